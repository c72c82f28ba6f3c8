#include "SiteMapBlocks.h"

#include "SiteMapItemNew.h"
#include "SiteMapItemsNew.h"
#include "SiteMapNewFileCreater.h"

#include "foundation/core/DataFolder.h"
#include "foundation/formats/Md5.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/text/TextScramble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qx::typed;

namespace {

QString protect(const QString &plain)
{
    return qx::SecretBox::Protect(plain); // "" when it cannot be protected: never in the clear
}

QString unprotect(const QString &stored, const QString &fieldWord)
{
    if (stored.isEmpty())
        return QString();
    if (qx::SecretBox::IsProtected(stored))
        return qx::SecretBox::Unprotect(stored);
    try {
        return DeCraptSourceText(ScrambleFieldName(fieldWord), stored);
    } catch (...) {
        return QString();
    }
}

} // namespace

void TSiteMapFTPInfo::SaveParams(TStreamEx &s) const
{
    WriteBool(s, UseFTP);
    if (!UseFTP)
        return;
    WriteMarker(s);
    WriteString(s, Host);
    WriteString(s, Port);
    WriteMarker(s);
    WriteString(s, UserName == m_readUser && qx::SecretBox::IsProtected(m_storedUser) ? m_storedUser : protect(UserName));
    WriteMarker(s);
    WriteString(s, Password == m_readPassword && qx::SecretBox::IsProtected(m_storedPassword) ? m_storedPassword : protect(Password));
    WriteMarker(s);
    WriteString(s, RemoteFolder);
    WriteString(s, RemoteFileName);
    WriteMarker(s);
    WriteString(s, IndexFileName);
    WriteMarker(s);
}

void TSiteMapFTPInfo::LoadParams(TStream &s)
{
    UseFTP = ReadBool(s);
    if (!UseFTP)
        return;
    const TScrambleSettings words;
    [&] {
        if (!ReadMarker(s))
            return;
        Host = ReadString(s);
        Port = ReadString(s);
        if (!ReadMarker(s))
            return;
        m_storedUser = ReadString(s);
        UserName = m_readUser = unprotect(m_storedUser, words.UserFieldWord);
        if (!ReadMarker(s))
            return;
        m_storedPassword = ReadString(s);
        Password = m_readPassword = unprotect(m_storedPassword, words.PasswordFieldWord);
        if (!ReadMarker(s))
            return;
        RemoteFolder = ReadString(s);
        RemoteFileName = ReadString(s);
        (void)ReadMarker(s);
    }();
    IndexFileName = ReadString(s);
    (void)ReadMarker(s);
}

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
    QString name = QFileInfo(localFile).fileName().toLower();
    const QString prefix = (Site ? Site->URL.toLower() : QString()) + QLatin1Char('_');
    if (!name.startsWith(prefix))
        return name;
    name = name.mid(prefix.size());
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

QString TSiteMapGenerateFileObj::DataRoot() const
{
    const TSiteMapItemsNew *list = Site ? Site->List() : nullptr;
    if (!list)
        return qx::DataRoot();
    QString temp = list->TempFolder();
    temp.chop(int(QStringLiteral("projects/temp/").size()));
    return temp;
}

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
    if (SiteSubfolder && Site)
        path += Site->URL + QLatin1Char('/');
    return path;
}

QString TSiteMapGenerateFileObj::ExtOfFormat(int32_t format)
{
    switch (format) {
    case 1: return QStringLiteral(".html");
    case 2: return QStringLiteral(".csv");
    case 3: return QStringLiteral(".txt");
    default: return QStringLiteral(".xml");
    }
}

bool TSiteMapGenerateFileObj::StartGenerate(const DialogChoice *dialog, bool startedByChain)
{
    if (Busy || !Site)
        return false;
    if (m_run)
        (void)WaitForRun();
    m_run.reset(new TSiteMapNewFileCreaterSuspend(Site));
    TSiteMapNewFileCreaterSuspend *run = m_run.get();
    run->StartedByChain = startedByChain;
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
    const QString prefix = Site->URL + QLatin1Char('_');
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix))
            return true;
    return false;
}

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
        f.UploadName = Site->FTPInfo.GetReplacedFileName(f.Path, fi.fileName().contains(QLatin1String("_sitemap-index")));
        f.Time = fi.lastModified().toSecsSinceEpoch();
        f.Size = fi.size();
        f.Ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
        callback(f);
    }
}

void TSiteMapGenerateFileObj::DeleteGeneratedFiles() const
{
    if (!Site || Site->URL.isEmpty())
        return;
    const QString path = GetRealPath();
    QDir dir(path);
    if (!dir.exists())
        return;
    const QString prefix = Site->URL + QLatin1Char('_');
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

QString TSiteMapGenerateFileObj::TempFilesDir() const
{
    return DataRoot() + QStringLiteral("projects/temp/") + MD5(Site ? Site->URL : QString()).toUpper() +
           QLatin1Char('/');
}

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
