/*
 * Keeps the site projects in step with their list file and section counts, and decides what
 * happens when a job ends. LoadAll, AddURL and DeleteURL change the list; DoRunCompliteAction
 * turns an ended job and the chosen options into a plan, then starts the chain's next job, the
 * next queued site or the closing action. That dispatch relies on RunningCount, which
 * UpdateRuningCount must have refreshed by then. The ini file and the session log each have their
 * own lock, as jobs reach them from other threads.
 */
#include "SiteMapItemsNew.h"

#include "SiteMapFTPActioner.h"
#include "SiteMapNewFileCreater.h"
#include "SiteMapNewScaner.h"
#include "SiteMapPublishedSet.h"
#include "SitemapStrings.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/TextCodec.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/threads/GuiThreadDelete.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

// m_ini is built from m_folder, so m_folder must stay declared before it. Sections handed in are
// not owned; m_ownSections is filled only when none came.
TSiteMapItemsNew::TSiteMapItemsNew(const QString &dataRoot, TSiteMapNewSections *sections)
    : m_folder((dataRoot.isEmpty() ? qx::DataRoot() : dataRoot) + QStringLiteral("projects/sitemap/")),
      m_tempFolder((dataRoot.isEmpty() ? qx::DataRoot() : dataRoot) + QStringLiteral("projects/temp/")),
      m_sections(sections), m_ini(m_folder + QStringLiteral("mUlList.ini"))
{
    if (!m_sections) {
        m_ownSections = std::make_unique<TSiteMapNewSections>(m_folder + QStringLiteral("mr_sectlist.bin"));
        m_ownSections->LoadList();
        m_sections = m_ownSections.get();
    }
    InitLogs();
    m_completeAction = std::make_unique<TSiteMapNewCompleteAction>(this);
}

TSiteMapItemsNew::~TSiteMapItemsNew()
{
    // Done here and not left to the base destructor, which runs when the ini, the locks and the
    // log are already gone.
    Clear(); // each project stops, saves and closes its database
    std::lock_guard g(m_logLock);
    m_log.reset();
}

// Takes the ini lock itself, so a caller still holding LockIni() would block itself. An unchanged
// file counts as success without touching the disk.
bool TSiteMapItemsNew::FlushIni(QString *error)
{
    std::lock_guard g(m_iniLock);
    if (!m_ini.Modified())
        return true;
    QDir().mkpath(m_folder);
    return m_ini.UpdateFile(error);
}

QList<TSiteMapItemsNew::TSkippedProject> TSiteMapItemsNew::LoadAll(const LoadStep &step)
{
    QStringList ids;
    {
        // Held only while the names are copied: the mutex is not recursive, and loading a project
        // needs the list file too.
        std::lock_guard g(m_iniLock);
        ids = m_ini.ReadSections();
    }
    QList<TSkippedProject> skipped;
    const int count = int(ids.size());
    for (int n = 0; n < count; ++n) {
        // Sections passed over below are counted as well: three sections give (1,3), (2,3), (3,3).
        // On false, the projects loaded so far stay in the list.
        if (step && !step(n + 1, count))
            break;
        const QString &id = ids[n];
        // The identifier becomes part of file names, so one that is not a plain file name is
        // passed over, without an entry in the answer.
        if (id.isEmpty() || id.compare(QLatin1String("DEFOPTLIST"), Qt::CaseInsensitive) == 0
            || !qx::IsPlainFileName(id))
            continue;
        auto item = std::make_unique<TSiteMapItemNew>(this, id);
        QString error;
        if (!item->LoadData(&error)) {
            // Left out, its ini section and files untouched: nothing of it may be saved over them.
            item->Modified = false;
            item->SectionsModified = false;
            skipped.push_back({id, error});
            // A loader thread hands it to the GUI thread: a project waits for its jobs as it goes.
            qx::DeleteInGuiThread(std::move(item));
            continue;
        }
        // A missing or empty file is no load error, so it is tested apart; the project goes on
        // into the list, and the last field marks it as shown there.
        if (const QFileInfo file(item->BinFileName()); !file.exists() || file.size() == 0)
            skipped.push_back({id, qx::SmFormat(qx::str::sm_site_file_missing, {item->URL, item->BinFileName()}), true});
        item->LoadParams();
        item->LoadSections();
        // A placement of its sitemap that a killed run left is put right before the site is shown.
        QString why;
        // A failed recovery does not keep the site out; the reason goes to its status line.
        if (!qx::RecoverSiteMapSet(*item, &why))
            item->SetStatusText(qx::SmFormat(qx::str::sm_set_not_whole_status, {why}));
        // The list owns the project from here on. The empty name with true addresses the all-sites
        // count.
        AddItem(item.release());
        m_sections->IncSectionCount(QString(), true);
    }
    UpdateIndex();
    return skipped;
}

bool TSiteMapItemsNew::IsProjectHost(const QString &url) { return qx::IsSiteAddressName(url); }

// The text is trimmed and lower-cased before the check, so " Example.COM:8080 " is stored as
// "example.com:8080". An address already listed is not refused; GetURL(url, -1) tells whether
// there is one. With `renumber` false the caller must run UpdateIndex itself after its last
// addition.
TSiteMapItemNew *TSiteMapItemsNew::AddURL(const QString &url, const QString &id, bool renumber)
{
    const QString host = url.trimmed().toLower();
    if (!IsProjectHost(host) || (!id.isEmpty() && !qx::IsPlainFileName(id)))
        return nullptr;
    auto *item = new TSiteMapItemNew(this, id);
    item->URL = host;
    AddItem(item);
    m_sections->IncSectionCount(QString(), true);
    if (renumber)
        UpdateIndex();
    return item;
}

void TSiteMapItemsNew::DeleteURL(int index)
{
    TSiteMapItemNew *item = GetURL(index);
    if (!item)
        return;
    // The order matters: the jobs end first so that none writes to the files, and the flags are
    // cleared so that the project does not save itself back after DeleteData. Its section names
    // are read before DeleteItem destroys it.
    item->AbortAll(true);
    item->Modified = false;
    item->SectionsModified = false;
    item->DeleteData();
    m_sections->DecSectionCount(QString(), true);
    for (const QString &name : item->Sections)
        m_sections->DecSectionCount(name, false);
    DeleteItem(index, true);
}

TSiteMapItemNew *TSiteMapItemsNew::GetURL(int index) const
{
    // The cast is unchecked, so nothing but TSiteMapItemNew may be added to this list.
    return static_cast<TSiteMapItemNew *>(GetItem(index));
}

// `exceptIndex` lets a site being edited keep its own address: with 2, project 2 is not reported
// as its own duplicate. Unlike in AddURL, `url` is not trimmed here.
TSiteMapItemNew *TSiteMapItemsNew::GetURL(const QString &url, int exceptIndex) const
{
    const QString low = url.toLower();
    for (int i = 0; i < GetCount(); ++i) {
        TSiteMapItemNew *item = GetURL(i);
        if (i != exceptIndex && item->URL.toLower() == low)
            return item;
    }
    return nullptr;
}

void TSiteMapItemsNew::DeleteSection(const QString &name)
{
    for (int i = 0; i < GetCount(); ++i)
        GetURL(i)->DeleteSectionItem(name);
}

void TSiteMapItemsNew::RenameSection(const QString &oldName, const QString &newName)
{
    // The comparison minds letter case, so "News" to "news" is still carried out.
    if (oldName == newName)
        return;
    for (int i = 0; i < GetCount(); ++i)
        GetURL(i)->RenameSectionItem(oldName, newName);
}

void TSiteMapItemsNew::AbortAll()
{
    // Cleared before the stops, so that a job ending because of them finds no action code. The
    // call does not wait: jobs may still be running when it returns.
    CompliteAction = 0;
    for (int i = 0; i < GetCount(); ++i)
        GetURL(i)->AbortAll(false);
}

void TSiteMapItemsNew::UpdateRuningCount()
{
    // Counted afresh in a local and stored once, so other threads never read a half-made sum.
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        n += GetURL(i)->FInProcess() ? 1 : 0;
    RunningCount = n;
}

void TSiteMapItemsNew::AssignServiceParams(const qx::TSettingsSnapshot &s)
{
    // The numbers hand in their present value as the fallback; the flags are taken as the snapshot
    // answers them. The time-out comes from the ConnectData section.
    const QString sec = QStringLiteral("SMServNewLib");
    Options.MaxScanThreads = s.Whole(sec, "SM1", Options.MaxScanThreads);
    Options.KeepStartPagesPriority = s.Bool(sec, "SM2");
    Options.WwwSameHost = s.Bool(sec, "SM3");
    Options.HostLinksWithoutProtocol = s.Bool(sec, "SM4");
    Options.OutsideHeadersOnly = s.Bool(sec, "SM5");
    Options.SlashDirsSame = s.Bool(sec, "SM6");
    Options.UseProxyList = s.Bool(sec, "SM7");
    Options.DeleteFilesWithSite = s.Bool(sec, "SM8");
    Options.DropJobOnCriticalError = s.Bool(sec, "SM9");
    Options.KeepSessionLog = s.Bool(sec, "SM10");
    Options.TimeoutMs = s.Whole(QStringLiteral("ConnectData"), "TimeOut", Options.TimeoutMs);
}

// Works in three steps: gather the facts about the ended job, let DecideCompletion make the plan,
// carry it out. The job's class tells its kind. A crawl counts as failed only when it could not
// start, a site run whenever its outcome is not Done.
void TSiteMapItemsNew::DoRunCompliteAction(TThreadObject *ended)
{
    qx::TCompletionFacts f;
    TSiteMapItemNew *site = nullptr;
    TSiteMapNewFileCreaterSuspend *run = nullptr;
    QString failure;
    if (auto *crawl = dynamic_cast<TSiteMapScanerItem *>(ended)) {
        f.Kind = qx::TSiteMapJobKind::Crawl;
        site = crawl->Scanner->Project();
        failure = crawl->Scanner->StartFailure();
        f.Failed = !failure.isEmpty();
    } else if ((run = dynamic_cast<TSiteMapNewFileCreaterSuspend *>(ended))) {
        f.Kind = qx::TSiteMapJobKind::SiteRun;
        site = run->Site;
        f.Manual = !run->StartedByChain;
        f.Failed = run->Outcome() != TSiteMapNewFileCreater::RunOutcome::Done;
        failure = run->ResultText();
    } else if (auto *upload = dynamic_cast<TSiteMapFTPActioner *>(ended)) {
        f.Kind = qx::TSiteMapJobKind::Upload;
        site = upload->Account->Site;
        f.Manual = !upload->StartedByChain();
    }
    const TSiteMapNewCompleteAction &c = *m_completeAction;
    f.Code = CompliteAction.load();
    f.AllIdle = RunningCount.load() < 1;
    f.FtpInUse = site && site->FTPInfo.UseFTP;
    f.QueueShown = Window && Window->QueueShown();
    f.GenerateAfterCrawl = c.CreateSiteMapFiles;
    f.UploadAfterGeneration = c.UploadFilesToServer;
    f.PlaySoundAtEnd = c.PlaySound;
    f.PowerOffAtEnd = c.PowerOffSystem;
    const qx::TCompletionPlan p = qx::DecideCompletion(f);

    if (p.Halted) {
        // Told where the site's state is shown: what was to follow does not, and why.
        const QString why = failure;
        if (site)
            site->SetStatusText(qx::SmFormat(qx::str::sm_chain_halted, {why}));
        if (OnChainHalted)
            OnChainHalted(site, why);
        return;
    }
    // The old log goes before the next job starts; deleting it later would take that job's lines
    // along.
    if (p.EndSessionFirst)
        DeleteLogs();
    // Returns after the start because the new job's finish step calls this method again. A crawl
    // followed by generation and upload thus passes through here three times.
    if (p.StartJob != qx::TCompletionPlan::None) {
        if (site && p.StartJob == qx::TCompletionPlan::Generate)
            (void)site->Generator.StartGenerate(nullptr, true);
        else if (site)
            (void)site->FTPInfo.StartUpload(nullptr, true);
        return;
    }
    // Once a queued site has started, the sounds, openings and power step below are left out.
    const bool started = p.QueueNext && RunNextItem(site);
    if (!started) {
        TSiteMapNewCompleteAction &a = *m_completeAction;
        const int power = p.PowerCode;
        // Captures by value, since a sound may call it after this method has returned; the list
        // and the site must still exist then. With a power code the log is not deleted here.
        auto afterSound = [this, power, site, endSession = p.EndSessionAfter] {
            if (power != 0)
                windows_action(power, site);
            else if (endSession)
                DeleteLogs();
        };
        switch (p.Then) {
        case qx::TCompletionPlan::Sound: a.DoPlaySound(afterSound); break;
        case qx::TCompletionPlan::OpenFile:
            a.DoOpenFileDirectory(a.FileName, a.OpenFileType);
            afterSound();
            break;
        case qx::TCompletionPlan::OpenFolder:
            a.DoOpenFileDirectory(a.DirName, a.OpenDirType);
            afterSound();
            break;
        case qx::TCompletionPlan::ChainEnd: a.DoPlaySound(a.SoundFile, afterSound); break;
        case qx::TCompletionPlan::Nothing: afterSound(); break;
        }
    }
    // The count is read again, not taken from the facts, as the steps above may have started a
    // crawl.
    if (p.EndSessionIfIdle && RunningCount.load() < 1)
        DeleteLogs();
}

bool TSiteMapItemsNew::RunNextItem(TSiteMapItemNew *site)
{
    // One site at a time: nothing starts while any job is still counted as running.
    if (RunningCount.load() >= 1 || !Window || !site || !Window->QueueShown())
        return false;
    const QVector<TSiteMapScanQueue::Entry> entries = Window->QueueEntries();
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size() && at < 0; ++i)
        if (entries[i].SiteId == site->Id())
            at = i;
    if (at < 0)
        return false;
    // Only entries after `site` are tried, with no return to the top. In a queue A, B (unchecked),
    // C (busy), D, the end of A starts D, and the end of D starts nothing. Entries hold
    // identifiers, so one whose project is gone finds no match and is passed over.
    for (qsizetype i = at + 1; i < entries.size(); ++i) {
        if (!entries[i].Checked)
            continue;
        TSiteMapItemNew *next = nullptr;
        for (int k = 0; k < GetCount() && !next; ++k)
            if (GetURL(k)->Id() == entries[i].SiteId)
                next = GetURL(k);
        if (!next || next->FInProcess())
            continue;
        next->Scanner()->StartScaning(false);
        return true;
    }
    return false;
}

void TSiteMapItemsNew::windows_action(int code, TSiteMapItemNew *site)
{
    if (RunNextItem(site))
        return;
    // Only codes 5 to 9 reach the desktop; 4 or 10, say, ends here.
    if (code < 5 || code > 9 || !m_desktop)
        return;
    // The user may still cancel it (the completion action then falls back to nothing).
    m_desktop->Power(code, [this] { RestoreCompliteAvtion(); });
}

// Moves the last session's lines into PreviousSessionLog, then removes the file, even when it
// could not be opened, so the new session starts without old lines.
void TSiteMapItemsNew::InitLogs()
{
    PreviousSessionLog.clear();
    QFile f(SessionLogFile());
    if (!f.exists())
        return;
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = qx::DecodeText(f.readAll());
        // AddStringToLog ends lines with "\r\n", so "a\r\nb\r\n" splits into "a\r", "b\r" and an
        // empty rest, and yields "a" and "b".
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.isEmpty())
                PreviousSessionLog << line;
        }
        // Windows does not remove a file that is still open here, so it is closed before
        // DeleteLogs.
        f.close();
    }
    DeleteLogs();
}

void TSiteMapItemsNew::AddStringToLog(const QString &text)
{
    std::lock_guard g(m_logLock);
    // The file is made with the first line, so a session without errors leaves none. A failed
    // opening is not repeated for each line; DeleteLogs allows a new try.
    if (!m_logTried) {
        m_logTried = true;
        QDir().mkpath(m_folder);
        auto file = std::make_unique<QFile>(SessionLogFile());
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_log = std::move(file);
    }
    if (!m_log)
        return;
    m_log->write((text.trimmed() + QStringLiteral("\r\n")).toUtf8());
    // Flushed line by line, so that the next start can read the lines even if the program is
    // killed.
    m_log->flush();
}

void TSiteMapItemsNew::DeleteLogs()
{
    std::lock_guard g(m_logLock);
    // The file is closed before its removal, and clearing m_logTried lets the next line open a new
    // one.
    m_log.reset();
    m_logTried = false;
    QFile::remove(SessionLogFile());
}
