#pragma once
// The FTP account and the generation settings of a site project: both blocks of its binary file, the
// account's client and upload state, and the starts of its upload and generation runs.
#include "foundation/core/TObject.h"
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>

class TSiteMapItemNew;
class TSiteMapNewFileCreater;
class TSiteMapNewFileCreaterSuspend;
namespace qx {
class FtpClient;
}

// An FTP account with its client (created at the first connection, kept until CheckDeInit).
class TFTPObjectItem : public TObject {
    QX_OBJECT(TFTPObjectItem, TObject)
public:
    TFTPObjectItem();
    ~TFTPObjectItem() override;

    // Set by the upload's main-thread steps only; read anywhere.
    std::atomic<bool> Busy{false};
    QString Host;
    QString Port = QStringLiteral("21"); // used only when it is an integer
    QString UserName;
    QString Password;
    QString RemoteFolder = QStringLiteral("/");
    QString RemoteFileName;
    bool UseFTP = false;
    bool Overwrite = true;
    // 0 plain, 1 TLS when the server offers it, 2 TLS required. A new account requires TLS: the
    // password goes in the clear only where the user chose so.
    int32_t Tls = 2;
    // A CA bundle to check servers against instead of the system store (tests and the driver).
    QString CaFile;
    // Bytes of the upload sent so far: the files finished plus the current file's bytes.
    std::atomic<int64_t> BytesSent{0};

    virtual void CheckInit();
    virtual void CheckDeInit();
    // The client's progress: bytes of the current file sent so far (in the uploading thread).
    virtual void OnWork(int64_t sent);
    // Ends the transfer in hand (any thread).
    virtual void Abort();
    // Login and the change into the remote folder. Throws qx::FtpError.
    virtual void Connect();
    virtual void Disconnect();
    // Stores the file under the remote name (the account's remote file name when empty). A missing
    // local file is an error: an upload never reports success for a file it did not send.
    virtual void UploadFile(const QString &localPath, const QString &remoteName);
    bool Connected() const;

protected:
    mutable std::mutex m_clientLock;
    std::unique_ptr<qx::FtpClient> m_client;
    int m_clientPort = 21; // a port text that is no integer leaves it
};

// One file of an upload list.
struct TFTPObjectItemFile {
    QString LocalPath;
    QString RemoteName;
    int64_t Size = 0;
};

class TFTPObjectItemFiles {
public:
    // A negative size: taken from the file on disk.
    void Add(const QString &localPath, const QString &remoteName, int64_t size);
    // Lines "local<<||>>remote" (or a bare local path: its own name on the server); files that do not
    // exist are left out. Gives the total size added.
    int64_t AddFiles(const QStringList &lines);
    int Count() const { return int(m_items.size()); }
    const TFTPObjectItemFile &Item(int i) const { return m_items[i]; }
    void Clear() { m_items.clear(); }

private:
    QVector<TFTPObjectItemFile> m_items;
};

class TSiteMapFTPActioner;

// The FTP account of a site project and the state of its upload.
class TSiteMapFTPInfo : public TFTPObjectItem {
    QX_OBJECT(TSiteMapFTPInfo, TFTPObjectItem)
public:
    explicit TSiteMapFTPInfo(TSiteMapItemNew *site);
    ~TSiteMapFTPInfo() override;

    TSiteMapItemNew *Site;
    QString IndexFileName = QStringLiteral("sitemap-index");

    // The upload in hand, read by the site's info text from the GUI thread.
    TFTPObjectItemFiles Files;
    QString CurrentLocalFile, CurrentRemoteName;
    std::atomic<int64_t> CurrentFileSize{0}, CurrentFileSent{0}, TotalSize{0};
    std::atomic<int32_t> CurrentFileNumber{0}, FileCount{0};
    int64_t DoneSize = 0; // sizes of the files of this upload already sent
    bool StartedByChain = false;

    // The name a generated file gets on the server.
    QString GetReplacedFileName(const QString &localFile, bool isIndex) const;

    // The user name and password are written protected (qx::SecretBox); values stored by the Windows
    // program are read through its own protection routine. One that cannot be read back is empty, and
    // is written back as it was stored while it is not given anew. False (with the cause in `why`) when
    // a secret could not be protected: the block then must not be saved.
    [[nodiscard]] bool SaveParams(TStreamEx &s, QString *why = nullptr) const;
    void LoadParams(TStream &s);
    // Why the stored user name or password cannot be read back (no key, a key that cannot be read,
    // another installation's key, a damaged value), while it has not been given anew; empty otherwise.
    // An upload stops with it before it connects: it never logs in without them.
    QString LoginProblem() const;

    void OnWork(int64_t sent) override;

    // Starts an upload of the listed files ("local<<||>>remote" lines) or, without a list, of the
    // site's generated files. Nothing when busy or the account is not in use; false then.
    bool StartUpload(const QStringList *files, bool startedByChain);
    void StopUpload();
    // The current upload (until the next starts); waits serving GUI-thread steps.
    TSiteMapFTPActioner *CurrentUpload() const { return m_upload.get(); }
    [[nodiscard]] bool WaitForUpload(int timeoutMs = -1);

    void AddCriticalScanError(const QString &message);
    void RememberURLParams();
    void RestoreURLParams();

private:
    // The protected forms as read, written again while the plain texts are unchanged (a new
    // protection differs every time), so an untouched file is written back the same.
    QString m_storedUser, m_storedPassword, m_readUser, m_readPassword;
    QString m_userProblem, m_passwordProblem; // why the stored values could not be read back
    int64_t m_savedFound = 0, m_savedProcessed = 0;
    std::unique_ptr<TSiteMapFTPActioner, void (*)(TSiteMapFTPActioner *)> m_upload;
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
    // The entry template of a format (0 XML, 1 HTML, 2 CSV, 3 TXT), lines separated by CR: the
    // template editor's text for the format, and the entries of a list format made from the scan data.
    static QString TemplateOfFormat(int32_t format);

    // The generation dialog's choice (none: the site's own settings into its output folder).
    struct DialogChoice {
        bool UseSiteParams = true;
        QString TargetFile;
        bool SkipBroken = true, StandardEntries = true, Gzip = false, Split = false, EncodeHost = false;
        int64_t EntriesPerPart = 10000;
        int32_t Format = 0;
        QString Template;
    };
    // A run's settings: the dialog's own (into its target file), or the site's (into the dialog's target
    // file, or without a dialog into the site's output folder).
    void ApplySettings(TSiteMapNewFileCreater *run, const DialogChoice *dialog) const;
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
