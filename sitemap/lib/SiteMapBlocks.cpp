/*
 * Keeps a site's sitemap output and FTP settings, and starts the workers that generate and upload
 * the files. Generated files are recognised by the site's address and an underscore at the start
 * of their names; listing, deleting and remote naming all rest on that. Each settings object owns
 * at most one worker and uses Busy to refuse a second start. Upload progress goes through the
 * site's own link counters, which can be saved and restored around it. The FTP account object
 * guards its client with a lock, so that an abort can come from another thread.
 */
#include "SiteMapBlocks.h"

#include "SiteMapFTPActioner.h"
#include "SiteMapItemNew.h"
#include "SiteMapItemsNew.h"
#include "SiteMapNewFileCreater.h"

#include "foundation/core/DataFolder.h"
#include "foundation/formats/Md5.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/text/TextScramble.h"
#include "foundation/locale/CommonStrings.h"
#include "web/ftp/FtpClient.h"
#include "SitemapStrings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace qx::typed;

namespace {

// The plain text of a stored login field; empty with the cause in `problem` when it cannot be read.
QString unprotect(const QString &stored, const QString &fieldWord, QString &problem)
{
    problem.clear();
    if (stored.isEmpty())
        return QString();
    if (qx::SecretBox::IsProtected(stored)) {
        bool ok = false;
        const QString plain = qx::SecretBox::Unprotect(stored, &ok, &problem);
        return ok ? plain : QString();
    }
    // Text that SecretBox does not recognise is descrambled with a key made from the field's word.
    // Here failure arrives as an exception, not through a flag, and becomes a problem text.
    try {
        return DeCraptSourceText(ScrambleFieldName(fieldWord), stored);
    } catch (...) {
        problem = QStringLiteral("the stored value is damaged");
        return QString();
    }
}

} // namespace

// A problem counts only while the field still holds what loading put there. Once the user enters
// another value, the unreadable stored one no longer matters. The user name's problem is reported
// before the password's.
QString TSiteMapFTPInfo::LoginProblem() const
{
    if (!m_userProblem.isEmpty() && UserName == m_readUser)
        return m_userProblem;
    if (!m_passwordProblem.isEmpty() && Password == m_readPassword)
        return m_passwordProblem;
    return QString();
}

// With UseFTP off only that flag is written. Otherwise the result is false when a non-empty login
// value could not be protected, but all fields are still written, so the layout LoadParams expects
// stays whole.
bool TSiteMapFTPInfo::SaveParams(TStreamEx &s, QString *why) const
{
    WriteBool(s, UseFTP);
    if (!UseFTP)
        return true;
    bool ok = true;
    // An unchanged value keeps its stored text: a protected one, and one that could not be read back.
    auto secret = [&ok, why](const QString &plain, const QString &read, const QString &stored, const QString &problem) {
        // A value that was read from scrambled text meets neither condition, so it is protected
        // now even if unchanged. An unreadable password was loaded as empty; if it is still empty,
        // its stored text is returned, so saving does not erase it.
        if (plain == read && (qx::SecretBox::IsProtected(stored) || !problem.isEmpty()))
            return stored;
        bool done = false;
        const QString p = qx::SecretBox::Protect(plain, &done, why);
        ok = ok && (done || plain.isEmpty());
        return p;
    };
    WriteMarker(s);
    WriteString(s, Host);
    WriteString(s, Port);
    WriteMarker(s);
    WriteString(s, secret(UserName, m_readUser, m_storedUser, m_userProblem));
    WriteMarker(s);
    WriteString(s, secret(Password, m_readPassword, m_storedPassword, m_passwordProblem));
    WriteMarker(s);
    WriteString(s, RemoteFolder);
    WriteString(s, RemoteFileName);
    WriteMarker(s);
    WriteString(s, IndexFileName);
    WriteMarker(s);
    return ok;
}

// Reads the fields in the order SaveParams writes them; a change in one must be made in the other.
void TSiteMapFTPInfo::LoadParams(TStream &s)
{
    UseFTP = ReadBool(s);
    if (!UseFTP)
        return;
    const TScrambleSettings words;
    // A return in this lambda leaves only the block of marked fields: after a missing marker the
    // remaining ones keep their values, and IndexFileName is still read.
    [&] {
        if (!ReadMarker(s))
            return;
        Host = ReadString(s);
        Port = ReadString(s);
        if (!ReadMarker(s))
            return;
        m_storedUser = ReadString(s);
        // Both fields get the same text, so SaveParams and LoginProblem can later tell an edited
        // value from a loaded one.
        UserName = m_readUser = unprotect(m_storedUser, words.UserFieldWord, m_userProblem);
        if (!ReadMarker(s))
            return;
        m_storedPassword = ReadString(s);
        Password = m_readPassword = unprotect(m_storedPassword, words.PasswordFieldWord, m_passwordProblem);
        if (!ReadMarker(s))
            return;
        RemoteFolder = ReadString(s);
        RemoteFileName = ReadString(s);
        (void)ReadMarker(s);
    }();
    IndexFileName = ReadString(s);
    (void)ReadMarker(s);
}

// The order and types here are the stored format and must match LoadParams.
void TSiteMapGenerateFileObj::SaveParams(TStreamEx &s) const
{
    WriteMarker(s);
    WriteString(s, OutputFolder);
    WriteString(s, Template);
    WriteBool(s, CreateFolder);
    WriteBool(s, SiteSubfolder);
    WriteBool(s, SkipBroken);
    WriteBool(s, StandardEntries);
    WriteBool(s, Gzip);
    WriteBool(s, Split);
    WriteInt64(s, EntriesPerPart);
    WriteInt(s, Format);
    WriteBool(s, EncodeHost);
    WriteMarker(s);
}

// Without the leading marker all settings keep their present values.
void TSiteMapGenerateFileObj::LoadParams(TStream &s)
{
    if (!ReadMarker(s))
        return;
    OutputFolder = ReadString(s);
    if (OutputFolder.isEmpty())
        OutputFolder = DefaultFolder();
    Template = ReadString(s);
    CreateFolder = ReadBool(s);
    SiteSubfolder = ReadBool(s);
    SkipBroken = ReadBool(s);
    StandardEntries = ReadBool(s);
    Gzip = ReadBool(s);
    Split = ReadBool(s);
    EntriesPerPart = ReadInt64(s);
    Format = ReadInt(s);
    EncodeHost = ReadBool(s);
    (void)ReadMarker(s);
}

// The site's generated files -------------------------------------------------------------------------------

QString TSiteMapFTPInfo::GetReplacedFileName(const QString &localFile, bool isIndex) const
{
    // The name is compared and returned in lower case. A file without the site's prefix keeps its
    // own name and is not renamed to RemoteFileName or IndexFileName.
    QString name = QFileInfo(localFile).fileName().toLower();
    const QString prefix = (Site ? Site->URL.toLower() : QString()) + QLatin1Char('_');
    if (!name.startsWith(prefix))
        return name;
    name = name.mid(prefix.size());
    // Skips the local base name up to the first digit or dot, so that part number and extensions
    // survive. For the site example.com, "example.com_sitemap2.xml.gz" becomes "sitemap2.xml.gz",
    // then "2.xml.gz"; with RemoteFileName "map" the result is "map2.xml.gz".
    qsizetype i = 0;
    while (i < name.size() && !name[i].isDigit() && name[i] != QLatin1Char('.'))
        ++i;
    return (isIndex ? IndexFileName : RemoteFileName) + name.mid(i);
}

namespace {
void deleteRun(TSiteMapNewFileCreaterSuspend *run)
{
    qx::WorkerDeleter()(run);
}
} // namespace

TSiteMapGenerateFileObj::TSiteMapGenerateFileObj(TSiteMapItemNew *site) : Site(site), m_run(nullptr, &deleteRun) {}

TSiteMapGenerateFileObj::~TSiteMapGenerateFileObj() = default;

// Gets the root by cutting the 14 characters of "projects/temp/" off the list's temp folder:
// "/data/projects/temp/" gives "/data/". This relies on TempFolder() ending with exactly that
// text. A site without a list uses the global root.
QString TSiteMapGenerateFileObj::DataRoot() const
{
    const TSiteMapItemsNew *list = Site ? Site->List() : nullptr;
    if (!list)
        return qx::DataRoot();
    QString temp = list->TempFolder();
    temp.chop(int(QStringLiteral("projects/temp/").size()));
    return temp;
}

// Turns the OutputFolder setting into a path with forward slashes and a trailing one. With the
// root "/data/", "$quorvexpath$\maps" becomes "/data\maps", then "/data/maps/", and with
// SiteSubfolder "/data/maps/example.com/". The root loses its slash first so that it is not
// doubled.
QString TSiteMapGenerateFileObj::GetRealPath() const
{
    QString root = DataRoot();
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QString path = OutputFolder;
    path.replace(QStringLiteral("$quorvexpath$"), root, Qt::CaseInsensitive);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.trimmed().isEmpty())
        path = DataRoot() + QStringLiteral("projects/sitemap/sitemapstemp/");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Only an address that cannot lead out of the folder names a folder in it.
    if (SiteSubfolder && Site && qx::IsSiteAddressName(Site->URL))
        path += Site->URL + QLatin1Char('/');
    return path;
}

// Numbers other than 1 to 3 mean XML. TemplateOfFormat uses the same numbers, so a format added to
// one needs its case in the other.
QString TSiteMapGenerateFileObj::ExtOfFormat(int32_t format)
{
    switch (format) {
    case 1: return QStringLiteral(".html");
    case 2: return QStringLiteral(".csv");
    case 3: return QStringLiteral(".txt");
    default: return QStringLiteral(".xml");
    }
}

QString TSiteMapGenerateFileObj::TemplateOfFormat(int32_t format)
{
    switch (format) {
    case 1: return QStringLiteral("<a href=\"[URL_DATA]\">[URL_DATA]</a>");
    case 2: return QStringLiteral("[URL_DATA],[MODIFY_DATE_DATA]");
    case 3: return QStringLiteral("[URL_DATA]");
    default:
        return QStringLiteral(" <url>\r  <loc>[URL_DATA]</loc>\r  <lastmod>[MODIFY_DATE_DATA]</lastmod>\r"
                              "  <changefreq>[FREG_DATA]</changefreq>\r  <priority>[PRIORITY_DATA]</priority>\r </url>");
    }
}

// Three cases: without a dialog the site's settings and folder apply; a dialog with UseSiteParams
// supplies only the target file; any other dialog supplies everything, and OutputFolder is
// cleared. EntriesPerPart is passed on only when splitting, otherwise the run keeps its own value.
void TSiteMapGenerateFileObj::ApplySettings(TSiteMapNewFileCreater *run, const DialogChoice *dialog) const
{
    if (dialog && !dialog->UseSiteParams) {
        run->OutputFolder.clear();
        run->TargetFile = dialog->TargetFile;
        run->SkipBroken = dialog->SkipBroken;
        run->StandardEntries = dialog->StandardEntries;
        run->Gzip = dialog->Gzip;
        run->Split = dialog->Split;
        run->EncodeHost = dialog->EncodeHost;
        run->Format = dialog->Format;
        run->Template = dialog->Template;
        if (dialog->Split)
            run->EntriesPerPart = dialog->EntriesPerPart;
    } else {
        if (dialog)
            run->TargetFile = dialog->TargetFile;
        else
            run->OutputFolder = GetRealPath();
        run->SkipBroken = SkipBroken;
        run->StandardEntries = StandardEntries;
        run->Gzip = Gzip;
        run->Split = Split;
        run->EncodeHost = EncodeHost;
        run->Format = Format;
        run->Template = Template;
        if (Split)
            run->EntriesPerPart = EntriesPerPart;
    }
}

bool TSiteMapGenerateFileObj::StartGenerate(const DialogChoice *dialog, bool startedByChain)
{
    if (Busy || !Site)
        return false;
    // The previous run may have cleared Busy and still be finishing, so it is waited for before
    // reset() below destroys it.
    if (m_run)
        (void)WaitForRun();
    m_run.reset(new TSiteMapNewFileCreaterSuspend(Site));
    TSiteMapNewFileCreaterSuspend *run = m_run.get();
    run->StartedByChain = startedByChain;
    // The settings must be in place before ProcessAction starts the work.
    ApplySettings(run, dialog);
    // Busy from here: a second start before the run's first step finds it.
    Busy = true;
    run->ProcessAction();
    return true;
}

void TSiteMapGenerateFileObj::StopGenerate()
{
    if (Busy && m_run)
        m_run->Stop(true);
}

// True at once when no run was ever created.
bool TSiteMapGenerateFileObj::WaitForRun(int timeoutMs)
{
    return !m_run || m_run->WaitFor(timeoutMs);
}

bool TSiteMapGenerateFileObj::CanLookGeneratedFilesPath() const
{
    if (!Site)
        return false;
    const QDir dir(GetRealPath());
    if (!dir.exists())
        return false;
    // Unlike in GetReplacedFileName, the case of the address matters here. One match is enough,
    // and a folder with such a name counts too.
    const QString prefix = Site->URL + QLatin1Char('_');
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix))
            return true;
    return false;
}

// Calls back once per generated file, sorted by name, before returning. Nothing is called when
// there is no site.
void TSiteMapGenerateFileObj::CollectGeneratedFiles(const std::function<void(const GeneratedFile &)> &callback) const
{
    if (!Site)
        return;
    const QDir dir(GetRealPath());
    const QString prefix = Site->URL + QLatin1Char('_');
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name)) {
        if (!fi.fileName().startsWith(prefix))
            continue;
        GeneratedFile f;
        f.Path = fi.absoluteFilePath();
        // Index files are told apart by "_sitemap-index" in the name:
        // "example.com_sitemap-index.xml" is uploaded as IndexFileName plus ".xml".
        f.UploadName = Site->FTPInfo.GetReplacedFileName(f.Path, fi.fileName().contains(QLatin1String("_sitemap-index")));
        f.Time = fi.lastModified().toSecsSinceEpoch();
        f.Size = fi.size();
        // Only the last extension: "a.xml.gz" gives ".gz".
        f.Ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
        callback(f);
    }
}

// Deletes nothing unless the address passes IsSiteAddressName, since both the name prefix and the
// subfolder are built from it.
void TSiteMapGenerateFileObj::DeleteGeneratedFiles() const
{
    if (!Site || !qx::IsSiteAddressName(Site->URL))
        return;
    const QString path = GetRealPath();
    QDir dir(path);
    if (!dir.exists())
        return;
    const QString prefix = Site->URL + QLatin1Char('_');
    // Any folder or file with another name clears this, and the site's subfolder then stays. A
    // generated file that could not be removed keeps it as well, because rmdir takes only empty
    // folders.
    bool allWereOurs = true;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!fi.isDir() && fi.fileName().startsWith(prefix))
            QFile::remove(fi.absoluteFilePath());
        else
            allWereOurs = false;
    }
    if (SiteSubfolder && allWereOurs)
        dir.rmdir(path);
}

// The hash gives a folder name of fixed length without any characters of the address that a path
// could not hold.
QString TSiteMapGenerateFileObj::TempFilesDir() const
{
    return DataRoot() + QStringLiteral("projects/temp/") + MD5(Site ? Site->URL : QString()).toUpper() +
           QLatin1Char('/');
}

// An empty address is refused because it too has a hash and would name a folder. Subfolders are
// left alone, and then the folder itself remains.
void TSiteMapGenerateFileObj::DeleteTempFilesDir() const
{
    if (!Site || Site->URL.isEmpty())
        return;
    QDir dir(TempFilesDir());
    if (!dir.exists())
        return;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(fi.absoluteFilePath());
    (void)dir.rmdir(dir.absolutePath());
}

// The FTP account and its upload ----------------------------------------------------------------------------

TFTPObjectItem::TFTPObjectItem() = default;

TFTPObjectItem::~TFTPObjectItem() { CheckDeInit(); }

void TFTPObjectItem::CheckInit()
{
    std::lock_guard g(m_clientLock);
    if (!m_client)
        m_client = std::make_unique<qx::FtpClient>(); // passive transfers
}

// Abort comes first so that a running transfer is told to stop before the disconnect. Both calls
// take the lock themselves, so it is held here only for the reset.
void TFTPObjectItem::CheckDeInit()
{
    Abort();
    Disconnect();
    std::lock_guard g(m_clientLock);
    m_client.reset();
}

void TFTPObjectItem::OnWork(int64_t sent) { BytesSent = sent; }

// The lock keeps the client from being destroyed during the call. Connect and UploadFile do their
// network work without holding it, otherwise an abort would have to wait for the transfer it
// should break.
void TFTPObjectItem::Abort()
{
    std::lock_guard g(m_clientLock);
    if (m_client)
        m_client->Abort();
}

bool TFTPObjectItem::Connected() const
{
    std::lock_guard g(m_clientLock);
    return m_client && m_client->Connected();
}

void TFTPObjectItem::Connect()
{
    CheckInit();
    Disconnect();
    bool ok = false;
    // Text that is no number leaves the port as it was: " 2121 " sets 2121, "abc" changes nothing.
    const int port = Port.trimmed().toInt(&ok);
    if (ok)
        m_clientPort = port;
    qx::FtpAccount a;
    a.Host = Host;
    a.Port = m_clientPort;
    a.UserName = UserName;
    a.Password = Password;
    a.Folder = RemoteFolder;
    // Keeps a stored number within the range cast to the enum: 5 becomes 2, -1 becomes 0.
    a.Tls = qx::FtpTls(std::clamp(Tls, 0, 2));
    a.CaFile = CaFile;
    BytesSent = 0;
    m_client->Connect(a); // only this thread replaces the client
}

void TFTPObjectItem::Disconnect()
{
    std::lock_guard g(m_clientLock);
    if (m_client && m_client->Connected())
        m_client->Disconnect();
}

// Returns silently when there is no client or connection, so a caller has to check Connected() to
// notice.
void TFTPObjectItem::UploadFile(const QString &localPath, const QString &remoteName)
{
    if (!m_client)
        return;
    if (!m_client->Connected())
        return;
    m_client->Upload(localPath, remoteName.isEmpty() ? RemoteFileName : remoteName,
                     [this](int64_t sent) { OnWork(sent); });
}

// A negative size means unknown and is read from the disk.
void TFTPObjectItemFiles::Add(const QString &localPath, const QString &remoteName, int64_t size)
{
    m_items.push_back({localPath, remoteName, size < 0 ? QFileInfo(localPath).size() : size});
}

// Each line is a local path, optionally followed by "<<||>>" and the remote name:
// "/tmp/a.xml<<||>>map.xml" uploads a.xml as map.xml. Without a remote name the file's own is
// used. Lines that name no existing file are skipped and do not count in the returned byte total.
int64_t TFTPObjectItemFiles::AddFiles(const QStringList &lines)
{
    int64_t total = 0;
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("<<||>>"));
        const QString local = (at < 0 ? line : line.left(at)).trimmed();
        QString remote = at < 0 ? QString() : line.mid(at + 6).trimmed();
        const QFileInfo fi(local);
        if (local.isEmpty() || !fi.isFile())
            continue;
        if (remote.isEmpty())
            remote = fi.fileName();
        Add(local, remote, fi.size());
        total += fi.size();
    }
    return total;
}

namespace {
void deleteUpload(TSiteMapFTPActioner *upload)
{
    qx::WorkerDeleter()(upload);
}
} // namespace

TSiteMapFTPInfo::TSiteMapFTPInfo(TSiteMapItemNew *site) : Site(site), m_upload(nullptr, &deleteUpload)
{
    RemoteFileName = QStringLiteral("sitemap");
}

// The upload was created with a pointer to this object, so it is stopped and released while the
// fields still exist.
TSiteMapFTPInfo::~TSiteMapFTPInfo()
{
    StopUpload();
    m_upload.reset();
}

void TSiteMapFTPInfo::OnWork(int64_t sent)
{
    CurrentFileSent = sent;
    // DoneSize covers the files before this one. With 1000 bytes done and 250 of 500 sent, the
    // total is 1250 and the status shows 50.00 %.
    BytesSent = DoneSize + sent;
    int64_t size = CurrentFileSize.load();
    // An empty file would otherwise divide by zero in the percentage.
    if (size < 1)
        size = 1;
    if (Site) {
        Site->Stats.LinksFound = TotalSize.load();
        Site->Stats.LinksProcessed = BytesSent.load();
        Site->SetStatusText(qx::SmFormat(qx::str::sm_ftp_upload_file,
                                         {CurrentRemoteName, qx::BytesToText(sent), qx::BytesToText(size),
                                          QString::number(double(sent) * 100.0 / double(size), 'f', 2)
                                              + QStringLiteral(" %")}));
    }
}

bool TSiteMapFTPInfo::StartUpload(const QStringList *files, bool startedByChain)
{
    if (Busy || !UseFTP || !Site)
        return false;
    // As with generating, an earlier upload that is no longer busy may still be ending and must
    // finish before it is replaced.
    if (m_upload)
        (void)WaitForUpload();
    StartedByChain = startedByChain;
    m_upload.reset(new TSiteMapFTPActioner(this, files));
    // Busy from here: a second start before the upload's first step finds it.
    Busy = true;
    m_upload->ProcessAction();
    return true;
}

void TSiteMapFTPInfo::StopUpload()
{
    if (Busy && UseFTP && m_upload)
        m_upload->Stop(true);
}

bool TSiteMapFTPInfo::WaitForUpload(int timeoutMs)
{
    return !m_upload || m_upload->WaitFor(timeoutMs);
}

void TSiteMapFTPInfo::AddCriticalScanError(const QString &message)
{
    if (!Site)
        return;
    Site->ReportCriticalError(qx::SmFormat(
        qx::str::sm_ftp_critical,
        {QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), message}));
}

// Must run before the first OnWork of an upload, which overwrites these counters with byte counts.
// A second call during the upload would save those instead of the link numbers.
void TSiteMapFTPInfo::RememberURLParams()
{
    if (!Site)
        return;
    m_savedFound = Site->Stats.LinksFound.load();
    m_savedProcessed = Site->Stats.LinksProcessed.load();
}

// Belongs after the last OnWork, or further progress would overwrite the restored numbers.
void TSiteMapFTPInfo::RestoreURLParams()
{
    if (!Site)
        return;
    Site->Stats.LinksFound = m_savedFound;
    Site->Stats.LinksProcessed = m_savedProcessed;
}
