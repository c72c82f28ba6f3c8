#pragma once
// The FTP account and the generation settings of a site project, as far as its binary file holds them:
// both blocks are read and written here; the upload and the generation runs come with their own jobs.
#include "foundation/core/TObject.h"
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>

class TSiteMapItemNew;

class TSiteMapFTPInfo : public TObject {
    QX_OBJECT(TSiteMapFTPInfo, TObject)
public:
    explicit TSiteMapFTPInfo(TSiteMapItemNew *site) : Site(site) {}

    TSiteMapItemNew *Site;
    bool Busy = false;
    QString Host;
    QString Port = QStringLiteral("21");
    QString UserName;
    QString Password;
    QString RemoteFolder = QStringLiteral("/");
    QString RemoteFileName = QStringLiteral("sitemap");
    bool UseFTP = false;
    QString IndexFileName = QStringLiteral("sitemap-index");

    // The user name and password are written protected (qx::SecretBox); values stored by the Windows
    // program are read through its own protection routine. One that cannot be read back is empty.
    void SaveParams(TStreamEx &s) const;
    void LoadParams(TStream &s);

private:
    // The protected forms as read, written again while the plain texts are unchanged (a new
    // protection differs every time), so an untouched file is written back the same.
    QString m_storedUser, m_storedPassword, m_readUser, m_readPassword;
};

class TSiteMapGenerateFileObj : public TObject {
    QX_OBJECT(TSiteMapGenerateFileObj, TObject)
public:
    explicit TSiteMapGenerateFileObj(TSiteMapItemNew *site) : Site(site) {}
    static QString DefaultFolder() { return QStringLiteral("$quorvexpath$\\projects\\sitemap\\sitemapstemp\\"); }

    TSiteMapItemNew *Site;
    QString OutputFolder = DefaultFolder();
    QString Template;
    bool CreateFolder = true;
    bool SiteSubfolder = false;
    bool SkipBroken = true;
    bool StandardEntries = true;
    bool Gzip = false;
    bool Split = false;
    bool EncodeHost = false;
    bool Busy = false;
    int64_t EntriesPerPart = 10000;
    int32_t Format = 0;

    void SaveParams(TStreamEx &s) const;
    void LoadParams(TStream &s);
};
