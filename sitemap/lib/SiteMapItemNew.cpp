#include "SiteMapItemNew.h"

#include "SiteMapItemsNew.h"
#include "SiteMapNewScaner.h"
#include "SitemapStrings.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/TextCodec.h"
#include "foundation/formats/Md5.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/threads/MainThreadQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

using namespace qx::typed;

namespace {


QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

QStringList splitLines(const QString &text)
{
    const QList<QStringView> parts = QStringView(text).split(u'\n');
    QStringList out;
    out.reserve(parts.size());
    for (QStringView line : parts)
        out << (line.endsWith(u'\r') ? line.chopped(1) : line).toString();
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void iniError()
{
    throw std::runtime_error("Can`t initialize list urls item to save\\write! Check Algoritm of free URL list!");
}

} // namespace

TSiteMapItemNew::TSiteMapItemNew(TSiteMapItemsNew *list, const QString &id)
    : TElementItemList(list), MimeTypes(DefaultMimeTypes()), m_list(list),
      m_scanner(std::make_unique<TSiteMapNewScaner>(this))
{
    ID = id.isEmpty() ? MD5(qx::GetNewDateIdentifier()) : id;
}

TSiteMapItemNew::~TSiteMapItemNew()
{
    AbortAll(true);
    if (Modified && m_list) {
        try {
            (void)SaveData();
        } catch (...) {
        }
    }
    CloseDb();
    m_scanner.reset();
}

QStringList TSiteMapItemNew::DefaultMimeTypes()
{
    return {"text/html", "text/plain", "text/richtext", "text/xml", "application/xml"};
}

// The text is copied in and out whole: crawl threads and the window never share its buffer (a shared
// buffer's last owner would free it in whichever thread dropped it last).
QString TSiteMapItemNew::StatusText() const
{
    std::lock_guard g(m_textLock);
    return QString(m_statusText.constData(), m_statusText.size());
}

void TSiteMapItemNew::SetStatusText(const QString &text)
{
    QString own(text.constData(), text.size());
    std::lock_guard g(m_textLock);
    m_statusText.swap(own);
}

QStringList TSiteMapItemNew::CriticalErrors() const
{
    std::lock_guard g(m_textLock);
    return m_criticalErrors;
}

void TSiteMapItemNew::AddCriticalError(const QString &text)
{
    std::lock_guard g(m_textLock);
    m_criticalErrors << text;
}

void TSiteMapItemNew::ClearCriticalErrors()
{
    std::lock_guard g(m_textLock);
    m_criticalErrors.clear();
}

QString TSiteMapItemNew::BinFileName() const
{
    return m_list ? m_list->Folder() + QStringLiteral("mUl/") + ID + QStringLiteral(".bin") : QString();
}

QString TSiteMapItemNew::GetDbFileName() const
{
    if (!m_list)
        return QString();
    const QString dir = m_list->Folder() + QStringLiteral("mDb/");
    QDir().mkpath(dir);
    return dir + ID + QStringLiteral(".db");
}

QByteArray TSiteMapItemNew::WriteBinary(bool *ok, QString *why) const
{
    TStreamEx s;
    WriteMarker(s);
    TMemoryStream icon;
    icon.SetBytes(Favicon);
    WriteBlock(s, icon);
    WriteMarker(s);
    WriteWideText(s, joinLines(MimeTypes));
    WriteWideText(s, joinLines(IgnoredPrefixes));
    WriteMarker(s);
    WriteWideText(s, Note);
    WriteMarker(s);
    WriteInt64(s, Stats.LinksFound);
    WriteInt64(s, Stats.LinksProcessed);
    WriteInt64(s, Stats.BrokenLinks);
    WriteInt64(s, Stats.BrokenOutsideLinks);
    WriteInt64(s, Stats.BrokenImages);
    WriteWideText(s, Stats.CurrentURL());
    WriteString(s, Stats.LastStart());
    WriteRawByte(s, Stats.CurrentPageMeta);
    WriteRawByte(s, Stats.CurrentLinkRel);
    WriteWideText(s, Stats.CurrentReferrer());
    WriteMarker(s);
    WriteInt64(s, Stats.BytesLoaded);
    const bool secretsKept = FTPInfo.SaveParams(s, why);
    if (ok)
        *ok = secretsKept;
    Generator.SaveParams(s);
    return s.Bytes();
}

namespace {

// The file's bytes as a stream that notes when a value needed more than was left: the file was cut
// short. (A typed-value reader that finds too little goes to the end of the data instead of reading.)
class CutShortWatch : public TStreamEx {
public:
    int64_t Read(void *buffer, int64_t count) override
    {
        const int64_t n = TStreamEx::Read(buffer, count);
        if (n < count)
            RanOut = true;
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        if (origin == TSeekOrigin::End)
            RanOut = true;
        return TStreamEx::Seek(offset, origin);
    }
    bool RanOut = false;
};

} // namespace

bool TSiteMapItemNew::ReadBinary(const QByteArray &bytes)
{
    CutShortWatch s;
    s.SetBytes(bytes);
    (void)s.Seek(0, TSeekOrigin::Beginning);
    MimeTypes.clear();
    // A bad marker ends the reading, keeping what was read before (a damaged file). A file that ends
    // within a record or block is cut short: only after the counters' record (an older file without the
    // traffic count) or a whole block may it end.
    const auto endsHere = [&s] { return s.Position() >= s.Size() && !s.RanOut; };
    try {
        if (!ReadMarker(s))
            return !s.RanOut;
        TMemoryStream icon;
        ReadBlock(s, icon);
        Favicon = icon.Bytes();
        if (!ReadMarker(s))
            return !s.RanOut;
        MimeTypes = splitLines(ReadWideText(s));
        IgnoredPrefixes = splitLines(ReadWideText(s));
        if (!ReadMarker(s))
            return !s.RanOut;
        Note = ReadWideText(s);
        if (!ReadMarker(s))
            return !s.RanOut;
        Stats.LinksFound = ReadInt64(s);
        Stats.LinksProcessed = ReadInt64(s);
        Stats.BrokenLinks = ReadInt64(s);
        Stats.BrokenOutsideLinks = ReadInt64(s);
        Stats.BrokenImages = ReadInt64(s);
        Stats.SetCurrentURL(ReadWideText(s));
        Stats.SetLastStart(ReadString(s));
        Stats.CurrentPageMeta = ReadRawByte(s);
        Stats.CurrentLinkRel = ReadRawByte(s);
        Stats.SetCurrentReferrer(ReadWideText(s));
        if (endsHere())
            return true;
        if (!ReadMarker(s))
            return !s.RanOut;
        Stats.BytesLoaded = ReadInt64(s);
        if (endsHere())
            return true;
        FTPInfo.LoadParams(s);
        if (endsHere())
            return true;
        Generator.LoadParams(s);
        return !s.RanOut;
    } catch (...) {
        // A text longer than what is left of the data.
        return false;
    }
}

bool TSiteMapItemNew::LoadData(QString *error)
{
    if (!m_list)
        iniError();
    {
        auto lock = m_list->LockIni();
        URL = m_list->ListFile().ReadString(ID, "URL", URL);
        Collapsed = m_list->ListFile().ReadBool(ID, "Collapse", false);
    }
    // A section without an address is what a save cut short leaves: no project can be made of it, and
    // the entry stays in the list file as it is.
    if (URL.isEmpty()) {
        if (error)
            *error = qx::SmFormat(qx::str::sm_site_address_missing, {m_list->ListFile().FileName(), ID});
        return false;
    }
    // The address names the site's generated files and folder: one that could lead elsewhere is refused.
    if (!qx::IsSiteAddressName(URL)) {
        if (error)
            *error = qx::SmFormat(qx::str::sm_site_address_unusable_at, {m_list->ListFile().FileName(), ID, URL});
        return false;
    }
    MimeTypes = DefaultMimeTypes();
    QFile f(BinFileName());
    const QFileInfo info(f.fileName());
    if (!info.exists() || (info.isFile() && info.size() == 0)) {
        // Nothing stored beyond the list file (a save cut short): the project is shown with its
        // defaults, which are nothing to save, and the list names it to the user (LoadAll).
        Modified = false;
        return true;
    }
    // A file that is there but cannot be read (a folder in its place, no permission) must not pass
    // for an empty project: a later save would write the defaults over it. The file is small and read
    // whole: no read buffer of its own (a list of thousands of projects opens as many).
    if (!info.isFile() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.fileName() + QStringLiteral(": ")
                     + (info.isDir() ? QStringLiteral("is a folder") : f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (!ReadBinary(bytes)) {
        // Its figures would be gone at the next save: told and left out, as an unreadable file is.
        if (error)
            *error = f.fileName() + QStringLiteral(": the file is cut short (%1 bytes)").arg(bytes.size());
        return false;
    }
    Modified = false;
    return true;
}

bool TSiteMapItemNew::SaveData(QString *error)
{
    if (!Modified)
        return true;
    if (!m_list)
        iniError();
    // The site's own file goes first, the list that names it last: a program killed in between leaves
    // a file no list names yet, never a listed site without its file.
    QString why;
    bool ok = SaveBinary(&why);
    if (ok) {
        {
            auto lock = m_list->LockIni();
            m_list->ListFile().WriteString(ID, "URL", URL);
        }
        SaveSections();
        ok = m_list->FlushIni(&why);
    }
    if (ok)
        Modified = false;
    else if (error)
        *error = why;
    return ok;
}

bool TSiteMapItemNew::SaveBinary(QString *error)
{
    if (!m_list)
        iniError();
    QDir().mkpath(m_list->Folder() + QStringLiteral("mUl"));
    bool secretsKept = true;
    QString secretWhy;
    TMemoryStream out;
    out.SetBytes(WriteBinary(&secretsKept, &secretWhy));
    if (!secretsKept) {
        // Written without them, the FTP login would be lost at the next start.
        if (error)
            *error = qx::SmFormat(qx::str::sm_ftp_login_unprotected, {secretWhy});
        return false;
    }
    return out.SaveToFile(BinFileName(), error);
}

void TSiteMapItemNew::LoadParams()
{
    if (!m_list)
        iniError();
    auto lock = m_list->LockIni();
    Params.LoadParams(m_list->ListFile(), ID);
    // A site stored before the setting existed keeps what it did then: TLS when the server offers it.
    FTPInfo.Tls = std::clamp(m_list->ListFile().ReadInteger(ID, "FtpTls", 1), 0, 2);
}

bool TSiteMapItemNew::SaveParams(QString *error)
{
    if (!m_list)
        iniError();
    {
        auto lock = m_list->LockIni();
        Params.SaveParams(m_list->ListFile(), ID);
        m_list->ListFile().WriteInteger(ID, "FtpTls", FTPInfo.Tls);
    }
    return m_list->FlushIni(error);
}

void TSiteMapItemNew::LoadSections()
{
    Sections.clear();
    if (!m_list)
        return;
    QString hex;
    {
        auto lock = m_list->LockIni();
        hex = m_list->ListFile().ReadString(ID, "Sections", QString());
    }
    const QByteArray bytes = HexToBytes(hex.toLatin1());
    if (!bytes.isEmpty())
        Sections = splitLines(qx::DecodeText(bytes));
    IncSections();
}

void TSiteMapItemNew::IncSections()
{
    if (!m_list)
        return;
    for (const QString &name : Sections)
        m_list->Sections()->IncSectionCount(name, false);
}

void TSiteMapItemNew::SaveSections()
{
    if (!SectionsModified || !m_list)
        return;
    {
        auto lock = m_list->LockIni();
        m_list->ListFile().WriteString(ID, "Sections", QString::fromLatin1(BytesToHex(joinLines(Sections).toUtf8())));
    }
    if (m_list->FlushIni())
        SectionsModified = false;
}

void TSiteMapItemNew::SetNewSectionList(const QStringList &names)
{
    if (names == Sections)
        return;
    if (m_list)
        for (const QString &name : Sections)
            m_list->Sections()->DecSectionCount(name, false);
    Sections = names;
    IncSections();
    SectionsModified = true;
    if (m_list) {
        // A site the list does not name yet gets its sections with its first save, after its file.
        auto lock = m_list->LockIni();
        if (!m_list->ListFile().SectionExists(ID))
            return;
    }
    SaveSections();
}

void TSiteMapItemNew::DeleteSectionItem(const QString &name)
{
    const int i = Sections.indexOf(name);
    if (i < 0)
        return;
    Sections.removeAt(i);
    SectionsModified = true;
    SaveSections();
}

void TSiteMapItemNew::RenameSectionItem(const QString &oldName, const QString &newName)
{
    const int i = Sections.indexOf(oldName);
    if (oldName == newName || i < 0)
        return;
    Sections[i] = newName;
    SectionsModified = true;
    SaveSections();
}

void TSiteMapItemNew::SetFCollapseInfo(bool value)
{
    if (value == Collapsed)
        return;
    Collapsed = value;
    if (!m_list)
        return;
    {
        auto lock = m_list->LockIni();
        m_list->ListFile().WriteBool(ID, "Collapse", value);
    }
    (void)m_list->FlushIni();
}

void TSiteMapItemNew::InitDB()
{
    std::lock_guard g(m_database.Lock());
    m_database.Close();
    m_database.Open(GetDbFileName());
}

bool TSiteMapItemNew::FInProcess() const
{
    return (m_scanner && m_scanner->Scanning()) || FTPInfo.Busy || Generator.Busy;
}

void TSiteMapItemNew::AbortAll(bool wait)
{
    if (m_scanner)
        m_scanner->StopScaning();
    Generator.StopGenerate();
    FTPInfo.StopUpload();
    if (wait) {
        TMainThreadQueue::Instance().ServeUntil([this] { return !FInProcess(); });
        (void)Generator.WaitForRun();
        (void)FTPInfo.WaitForUpload();
    }
}

void TSiteMapItemNew::ReportCriticalError(const QString &text)
{
    AddCriticalError(text);
    if (!m_list)
        return;
    if (m_list->Options.DropJobOnCriticalError)
        m_list->CompliteAction = 0;
    if (m_list->Options.KeepSessionLog)
        m_list->AddStringToLog(URL + QStringLiteral(": ") + text);
}

void TSiteMapItemNew::DeleteData()
{
    Modified = false;
    SectionsModified = false;
    CloseDb();
    if (!m_list || !qx::IsPlainFileName(ID))
        return;
    // The site's generated files (when the service options say so) and its generation temp folder.
    if (m_list->Options.DeleteFilesWithSite)
        Generator.DeleteGeneratedFiles();
    Generator.DeleteTempFilesDir();
    const QString db = GetDbFileName();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(db + suffix);
    QFile::remove(BinFileName());
    {
        auto lock = m_list->LockIni();
        m_list->ListFile().EraseSection(ID);
    }
    (void)m_list->FlushIni();
}

QString TSiteMapItemNew::GetStatusActionText() const
{
    const QString status = StatusText();
    if (!FInProcess() && status == qx::str::sm_scan_stopping.Text())
        return qx::str::sm_status_idle;
    return status;
}

QString TSiteMapItemNew::GetHTMLData(bool active) const
{
    auto &stats = const_cast<TSiteMapNewStaticInfo &>(Stats);
    const int errors = int(CriticalErrors().size());
    const QString errorsText = errors > 0 ? QStringLiteral("<font color=\"#FF0000\">%1</font>").arg(errors)
                                          : QStringLiteral("0");
    QString html = qx::SmFormat(qx::str::sm_html_scanned,
                                {QString::number(stats.LinksProcessed.load()), QString::number(stats.LinksFound.load()),
                                 QString::number(stats.PersentPosition(), 'f', 2) + QLatin1Char('%'),
                                 qx::BytesToText(stats.BytesLoaded)});
    html += qx::SmFormat(qx::str::sm_html_broken,
                         {QString::number(stats.BrokenLinks.load()), QString::number(stats.BrokenOutsideLinks.load()),
                          QString::number(stats.BrokenImages.load()), errorsText});
    if (FTPInfo.Busy) {
        html += qx::str::sm_html_ftp.Text();
        html += qx::SmFormat(qx::str::sm_html_ftp_sent,
                             {qx::BytesToText(FTPInfo.BytesSent.load()), qx::BytesToText(FTPInfo.TotalSize.load()),
                              QString::number(FTPInfo.CurrentFileNumber.load()), QString::number(FTPInfo.FileCount.load())});
    } else {
        const QString current = stats.CurrentURL().isEmpty() ? QStringLiteral("?") : stats.CurrentURL();
        html += qx::SmFormat(active ? qx::str::sm_html_page_active : qx::str::sm_html_page, {current});
        html += qx::SmFormat(qx::str::sm_html_last_start,
                             {stats.LastStart().isEmpty() ? qx::str::sm_html_never_started.Text() : stats.LastStart()});
    }
    html += (FInProcess() || !StatusText().isEmpty()) ? GetStatusActionText() : QString(qx::str::sm_status_idle);
    return html;
}
