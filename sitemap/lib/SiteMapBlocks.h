#pragma once
// The FTP account and the generation settings of a site project, as far as its binary file holds them:
// both blocks are read and written here; the upload and the generation runs come with their own jobs.
#include "foundation/core/TObject.h"
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TSiteMapItemNew;
class TSiteMapNewFileCreaterSuspend;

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

    // The name a generated file gets on the server.
    QString GetReplacedFileName(const QString &localFile, bool isIndex) const;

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
    explicit TSiteMapGenerateFileObj(TSiteMapItemNew *site);
    ~TSiteMapGenerateFileObj() override;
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

    // The output folder: "$quorvexpath$" is the data root, backslashes count as '/', always with a
    // closing '/', plus host + '/' with the site subfolder.
    QString GetRealPath() const;
    QString GetCurrentExt() const { return ExtOfFormat(Format); }
    // ".html", ".csv", ".txt" for formats 1 to 3, else ".xml".
    static QString ExtOfFormat(int32_t format);

    // The generation dialog's choice (none: the site's own settings into its output folder).
    struct DialogChoice {
        bool UseSiteParams = true;
        QString TargetFile;
        bool SkipBroken = true, StandardEntries = true, Gzip = false, Split = false, EncodeHost = false;
        int64_t EntriesPerPart = 10000;
        int32_t Format = 0;
        QString Template;
    };
    // Starts a site run unless one is under way; false when it started nothing.
    bool StartGenerate(const DialogChoice *dialog, bool startedByChain);
    void StopGenerate();
    void Abort() { StopGenerate(); }
    // The current site run (until the next starts); waits serving GUI-thread steps.
    TSiteMapNewFileCreaterSuspend *CurrentRun() const { return m_run.get(); }
    [[nodiscard]] bool WaitForRun(int timeoutMs = -1);

    bool CanLookGeneratedFilesPath() const;
    struct GeneratedFile {
        QString Path, UploadName;
        qint64 Time = 0; // seconds since the epoch
        int64_t Size = 0;
        QString Ext;
    };
    void CollectGeneratedFiles(const std::function<void(const GeneratedFile &)> &callback) const;
    // Every file the site's runs made in its folder (and the folder, when it is the site's own).
    void DeleteGeneratedFiles() const;
    void DeleteTempFilesDir() const;
    // The data root the site's files live under.
    QString DataRoot() const;
    QString TempFilesDir() const;

private:
    std::unique_ptr<TSiteMapNewFileCreaterSuspend, void (*)(TSiteMapNewFileCreaterSuspend *)> m_run;
};
