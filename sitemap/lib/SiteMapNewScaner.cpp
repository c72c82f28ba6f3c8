/*
 * Crawls one site with a pool of worker threads and records its pages, outside links and images in
 * the site's link database. StartScaning makes a root worker, which prepares the database and
 * visits the start link; pages are then walked depth first, and some of their links pass through
 * the Queued list to other workers. ThreadListLock guards the busy workers, the queue and the
 * worker count together, so that exactly one worker finds itself the last. That last worker saves,
 * closes the pool and ends the scan. After a stop, links not yet visited go to the pending table,
 * from which a continued scan takes them up again.
 */
#include "SiteMapNewScaner.h"

#include "SiteMapItemsNew.h"
#include "SitemapStrings.h"
#include "sitemap_lib.h"

#include "foundation/core/DelphiDateTime.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/UnsharedCopy.h"
#include "web/html/HtmlLinkParser.h"
#include "web/http/HttpClass.h"
#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QLockFile>
#include <QRegularExpression>

namespace {

// The host part of a project's "host[:port]".
QString hostPart(const QString &projectUrl)
{
    // A port is cut at the last colon: "host:8080" gives "host". Text without a colon, or with one
    // only at its start, is returned whole.
    const int colon = projectUrl.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? projectUrl.left(colon) : projectUrl;
}

// The match is lazy, so each block ends at its nearest closing tag and the text between two blocks
// is kept. An opening tag that is never closed removes nothing.
QString stripNoindex(const QString &body)
{
    static const QRegularExpression re(QStringLiteral("<noindex>.*?</noindex>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return QString(body).remove(re);
}

QStringList imageSources(const QString &body)
{
    // Three ways to write the value: in double quotes, in single quotes, or bare up to a space or
    // '>'. Each has its own capture group.
    static const QRegularExpression re(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    auto it = re.globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        // Only one of the three groups takes part in a match and the others are empty, so joining
        // them gives the value however it was quoted. An empty src stays in the list;
        // checkImagesOnPage skips it.
        QString src = m.captured(1) + m.captured(2) + m.captured(3);
        src.remove(QLatin1Char('\r'));
        src.remove(QLatin1Char('\n'));
        out << src.trimmed();
    }
    return out;
}

// A robots.txt longer than this is no robots file (an HTML page, a dump): it blocks nothing.
constexpr qsizetype kMaxRobotsChars = 512 * 1024;
// The most a crawled page may weigh: a larger answer is recorded as an error, not held in memory by
// each of up to 64 threads.
constexpr qint64 kMaxCrawlBody = 16ll * 1024 * 1024;
// The open transaction of a running scan is committed at least this often.
constexpr int64_t kCommitEveryMs = 30000;

} // namespace

// Scanner ------------------------------------------------------------------------------------------------

TSiteMapNewScaner::TSiteMapNewScaner(TSiteMapItemNew *project) : m_project(project) {}

// The pool is closed even when no scan runs: a worker waiting in TakeHandOff would otherwise have
// no reason to leave, and its thread could not end.
TSiteMapNewScaner::~TSiteMapNewScaner()
{
    StopScaning();
    ClosePool();
    m_root.reset();
    std::vector<qx::WorkerPtr<TSiteMapScanerItem>> children;
    {
        // The workers are moved out under the lock and destroyed after it is released, so that one
        // still inside HandOff can take the lock and finish.
        std::lock_guard g(m_childLock);
        children.swap(m_children);
    }
    children.clear();
}

bool TSiteMapNewScaner::Scanning() const
{
    // A thread stopped before its job began never reaches its end step.
    if (m_root && m_root->Ended() && !m_root->JobStarted())
        return false;
    // StartScaning raises the flag before the root thread runs, and FinishedAction of the last
    // worker lowers it.
    return ScanningFlag.load();
}

bool TSiteMapNewScaner::WaitForEnd(int timeoutMs)
{
    // The main-thread queue is served during the wait, so work the crawl threads post to the main
    // thread still runs; a plain blocking wait would hold it up.
    return TMainThreadQueue::Instance().ServeUntil([this] { return !Scanning(); }, timeoutMs);
}

QString TSiteMapNewScaner::Scheme() const
{
    // Workers read the scheme while the one on the start link may change it after a redirect, so
    // callers get a copy made under the lock. The same lock guards the start failure text.
    std::lock_guard g(m_schemeLock);
    return m_scheme;
}

void TSiteMapNewScaner::SetScheme(const QString &scheme)
{
    std::lock_guard g(m_schemeLock);
    m_scheme = scheme;
}

QString TSiteMapNewScaner::StartFailure() const
{
    std::lock_guard g(m_schemeLock);
    return m_startFailure;
}

void TSiteMapNewScaner::SetStartFailure(const QString &text)
{
    std::lock_guard g(m_schemeLock);
    m_startFailure = text;
}

// False means that another crawl holds the site. A lock kept from an earlier start of this scanner
// is dropped first, since it would refuse the new one.
bool TSiteMapNewScaner::lockSite()
{
    // A lock file beside the site's database: another crawl of the site, in this program or another
    // one on the same data folder, holds it. One whose process has ended holds nothing.
    m_siteLock.reset();
    // Without a database file name there is nothing to put a lock beside, and the start goes on
    // unlocked.
    const QString db = m_project->GetDbFileName();
    if (db.isEmpty())
        return true;
    auto lock = std::make_unique<QLockFile>(db + QStringLiteral(".crawl.lock"));
    // QLockFile by default may take a lock older than 30 seconds for stale, and a crawl runs far
    // longer. Zero turns the age test off, so the lock of a live process holds however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_siteLock = std::move(lock);
    return true;
}

void TSiteMapNewScaner::UnlockSite() { m_siteLock.reset(); }

// Does nothing while a scan runs. The site lock comes before every change to the site's state, and
// the old workers go before the lists they share are reset.
void TSiteMapNewScaner::StartScaning(bool restart)
{
    if (Scanning())
        return;
    SetStartFailure(QString());
    if (!lockSite()) {
        // Refused before anything of the site changed: its database, counters and pending links are the
        // other crawl's.
        const QString why = qx::SmFormat(qx::str::sm_scan_site_busy, {m_project->URL});
        SetStartFailure(why);
        m_project->SetStatusText(qx::SmFormat(qx::str::sm_scan_error, {why}));
        return;
    }
    m_root.reset();
    {
        std::lock_guard g(m_childLock);
        m_children.clear();
    }
    TSiteMapNewStaticInfo &stats = m_project->Stats;
    // A restart, or a site with no stored address, begins at the site's root. Otherwise the crawl
    // goes on from the link that was current when it stopped, with that link's referrer and flags.
    if (stats.CurrentURL().isEmpty() || restart) {
        stats.SetCurrentURL(QStringLiteral("http://") + m_project->URL);
        stats.SetCurrentReferrer(QString());
        stats.CurrentPageMeta = 0;
        stats.CurrentLinkRel = 0;
        LinksSinceSave = 0;
    }
    const QString start = stats.CurrentURL();
    SetScheme(start.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ? QStringLiteral("https")
                                                                                : QStringLiteral("http"));
    // A stop source cannot take a stop back: with the one of the last scan, the new scan would be
    // stopped from its first step.
    m_stop = std::stop_source();
    {
        std::lock_guard g(ThreadListLock);
        Threads.clear();
        Queued.clear();
        // Workers are counted when they are made, not when their thread starts, so HandOff knows
        // about the ones still on their way.
        m_workers = 1; // the root
        m_closed = false;
    }
    PeakThreads = 0;
    HandOffs = 0;
    WorkersMade = 1;
    PeakWorkers = 0;
    LastCommitMs = NowMs();
    // Marked here, not in the thread's first step: a second start right after this one finds it.
    ScanningFlag = true;
    m_root = qx::MakeWorker<TSiteMapScanerItem>(this, start, stats.CurrentReferrer(), stats.CurrentPageMeta.load(),
                                                stats.CurrentLinkRel.load(), true, restart);
    // The link loop keeps its pages on the heap: a small stack is enough.
    m_root->setStackSize(2 * 1024 * 1024);
    m_root->ProcessAction();
}

int64_t TSiteMapNewScaner::NowMs()
{
    // The steady clock does not jump when the system time is set. Only differences between two
    // values mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int TSiteMapNewScaner::ThreadLimit() const
{
    const TSiteMapItemsNew *list = m_project->List();
    const int max = list ? list->Options.MaxScanThreads : 1;
    // A setting of 0 or less means as many threads as the cap allows, and a larger one is cut to
    // the cap. A project without a list crawls with one thread.
    return max >= 1 ? std::min(max, kMaxThreadsCap) : kMaxThreadsCap;
}

// True means the caller is done with the link: somebody has taken it already, or it is queued for
// another worker. False leaves it to the caller, who must visit it itself.
bool TSiteMapNewScaner::HandOff(const QString &url, int linkType, const QString &referrer, uint8_t pageMeta,
                                uint8_t linkRel)
{
    // A link another thread has taken meanwhile needs no thread of its own.
    const QString key = qx::LinkLookupKey(url.trimmed());
    if (CheckTemp(key, linkType == 2 ? CheckedOutsideLinks : VisitedPages))
        return true;
    bool makeWorker = false;
    {
        std::lock_guard g(ThreadListLock);
        // Queued links count against the limit like busy threads, since each will soon make a
        // worker busy. With a limit of 4, 3 busy threads and 1 queued link, the next link is
        // refused.
        if (m_stop.stop_requested() || m_closed || Threads.size() + qsizetype(Queued.size()) >= ThreadLimit())
            return false;
        // The link goes to another thread: it takes strings of its own (see UnsharedCopy).
        Queued.push_back({qx::UnsharedCopy(url), qx::UnsharedCopy(referrer), pageMeta, linkRel});
        ThreadStartPending = true;
        ++HandOffs;
        // Every thread not busy takes a queued link before it waits: a new one is needed only when the
        // queue outnumbers them.
        makeWorker = m_workers < Threads.size() + qsizetype(Queued.size());
        // With 3 workers, 2 of them busy and this link alone in the queue, 3 < 3 is false and the
        // idle worker takes it. With all 3 busy, 3 < 4 asks for a fourth. It is counted in the
        // same hold, so a hand-off at the same moment does not reckon without it.
        if (makeWorker)
            ++m_workers;
    }
    if (!makeWorker) {
        m_handOffWait.notify_one();
        return true;
    }
    // A new worker gets no link of its own. It takes one from the queue like the others, perhaps
    // not the one it was made for if another worker is quicker.
    auto child = qx::MakeWorker<TSiteMapScanerItem>(this, QString(), QString(), 0, 0, false, false);
    child->setStackSize(2 * 1024 * 1024);
    // The object was made on a crawl thread, which may end before it. It is moved to the
    // application's thread, so that events sent to it do not depend on that crawl thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        child->moveToThread(app->thread());
    TSiteMapScanerItem *raw = child.get();
    {
        // The scanner owns the worker before its thread starts; the plain pointer is kept because
        // the move empties child.
        std::lock_guard g(m_childLock);
        m_children.push_back(std::move(child));
    }
    ++WorkersMade;
    raw->ProcessAction();
    return true;
}

// Waits for a link and makes the worker busy with it. False means that the worker is to end; it is
// no longer counted by then.
bool TSiteMapNewScaner::TakeHandOff(TSiteMapScanerItem *worker, HandOffLink &link)
{
    std::unique_lock lk(ThreadListLock);
    m_handOffWait.wait(lk, [&] { return !Queued.empty() || m_closed || !worker->Running(); });
    // The queue is looked at before the reason for waking: a link still queued when the pool
    // closes or the worker is stopped is taken all the same, and runLink can then keep it as
    // pending instead of losing it.
    if (Queued.empty()) {
        --m_workers;
        return false;
    }
    link = std::move(Queued.front());
    Queued.pop_front();
    ThreadStartPending = !Queued.empty();
    // The worker joins the busy list in the same hold that takes its link from the queue. Between
    // the two the link would be in neither, and another worker leaving just then would think
    // itself the last.
    Threads.push_back(worker);
    const int count = int(Threads.size());
    m_project->Stats.ThreadCount = count;
    if (count > PeakThreads.load())
        PeakThreads = count;
    return true;
}

void TSiteMapNewScaner::ClosePool()
{
    {
        std::lock_guard g(ThreadListLock);
        // Set under the lock the waiting workers test it with, so none can miss the change. From
        // here HandOff also refuses new links.
        m_closed = true;
    }
    m_handOffWait.notify_all();
}

void TSiteMapNewScaner::WakePool()
{
    {
        // Taken so that a thread between its check and its wait cannot miss the wake-up.
        std::lock_guard g(ThreadListLock);
    }
    m_handOffWait.notify_all();
}

void TSiteMapNewScaner::WorkerStarted()
{
    const int now = ++m_alive;
    // A failed exchange puts the current peak into seen. If this thread brings 5 and another has
    // meanwhile stored 6, the loop ends and leaves the 6.
    for (int seen = PeakWorkers.load(); now > seen && !PeakWorkers.compare_exchange_weak(seen, now);) {
    }
}

void TSiteMapNewScaner::WorkerEnded() { --m_alive; }

void TSiteMapNewScaner::StopScaning()
{
    // Requested before the test for a running scan: HandOff and the HTTP clients watch this stop
    // source themselves.
    m_stop.request_stop();
    if (!Scanning())
        return;
    // The threads live until the scanner lets them go: stopped outside the lock, which a stop takes
    // to wake a thread waiting for a hand-off.
    QVector<TSiteMapScanerItem *> busy;
    {
        std::lock_guard g(ThreadListLock);
        busy = Threads;
        // With no busy thread listed, the root may not have registered yet, so it is stopped
        // directly. Idle workers are not in the list; they leave when the last busy one closes the
        // pool.
        if (m_root && Threads.isEmpty())
            busy.push_back(m_root.get());
    }
    for (TSiteMapScanerItem *t : std::as_const(busy))
        if (t->Running())
            t->StopScan(true);
    // Threads waiting for robots.txt see the stop at once.
    std::lock_guard g(RobotsLock);
    RobotsLoaded.notify_all();
}

void TSiteMapNewScaner::ClearThreads()
{
    std::lock_guard g(ThreadListLock);
    Threads.clear();
}

void TSiteMapNewScaner::ClearTempLists()
{
    // Each set has a lock of its own, so threads asking about pages do not wait for those asking
    // about images or outside links.
    for (int i = 0; i < 4; ++i) {
        std::lock_guard g(m_setLocks[i]);
        m_sets[i].clear();
    }
    {
        std::lock_guard g(RobotsLock);
        RobotsLines.clear();
    }
    m_project->ClearCriticalErrors();
    // State 0 makes the next worker that needs robots.txt load it again.
    RobotsState = 0;
    LinksSinceSave = 0;
}

bool TSiteMapNewScaner::CheckTemp(const QString &url, Set set) const
{
    // The sets answer for a running scan only. When none runs, what they still hold from the last
    // one does not count.
    if (!ScanningFlag.load())
        return false;
    std::lock_guard g(m_setLocks[set]);
    return m_sets[set].contains(url);
}

bool TSiteMapNewScaner::AddTemp(const QString &url, Set set)
{
    std::lock_guard g(m_setLocks[set]);
    // The growth of the set tells whether the key was new. As insertion and test share one hold,
    // exactly one of several threads adding the same key gets true, and visit uses that as the
    // claim on a link.
    const qsizetype before = m_sets[set].size();
    m_sets[set].insert(url);
    return m_sets[set].size() != before;
}

void TSiteMapNewScaner::RefreshURLParameters()
{
    TSiteMapNewStaticInfo &s = m_project->Stats;
    // The count starts at one because the start link is known before a page is parsed. The current
    // address is left alone, as StartScaning has already set it.
    s.LinksFound = 1;
    s.LinksProcessed = 0;
    s.BrokenLinks = 0;
    s.BrokenOutsideLinks = 0;
    s.BrokenImages = 0;
    s.BytesLoaded = 0;
    s.SetLastStart(QString());
    s.SetCurrentReferrer(QString());
    s.CurrentPageMeta = 0;
    s.CurrentLinkRel = 0;
}

// The root runs this before its first visit, as it empties the sets and refills the pending list
// that all workers use afterwards. The database stays locked throughout.
void TSiteMapNewScaner::InitializeDataBase(bool restart, const std::function<bool()> &stopped)
{
    qx::LinkDatabase &db = m_project->Database();
    std::lock_guard g(db.Lock());
    if (!db.IsOpen())
        m_project->InitDB();
    m_project->SetStatusText(qx::str::sm_scan_db);
    const bool pendingKept = db.PrepareTables(restart, stopped);
    // The links' look-ups answer from memory while the scan runs.
    db.TrackKeys(true);
    // In a continued scan the memory sets start out empty although the database already holds
    // pages; this flag makes visit ask the database as well.
    Continued = !restart;
    if (restart)
        RefreshURLParameters();
    ClearTempLists();
    m_project->Stats.SetLastStart(qx::SmNowText());
    m_project->SetStatusText(qx::str::sm_scan_pending);
    PendingLinks.clear();
    m_pendingCursor = 0;
    if (!pendingKept)
        return;
    // The rows are only copied here, and visit deletes each one as it deals with the link. A stop
    // halfway through this loop therefore leaves the rest in the table for the next scan.
    const auto rows = db.ReadPending();
    for (int i = 0; i < rows.size() && !(stopped && stopped()); ++i) {
        m_project->SetStatusText(qx::SmFormat(qx::str::sm_scan_pending_row, {QString::number(i + 1), QString::number(rows.size())}));
        PendingLinks.push_back({rows[i], false});
    }
}

// Called under ThreadListLock, which guards the cursor and the taken marks. The returned pointer
// stays good because the list is filled before the crawl and not changed while it runs.
TSiteMapNewScaner::PendingEntry *TSiteMapNewScaner::TakeNextPending()
{
    // Entries are taken in order and never given back: the cursor only moves forward.
    while (m_pendingCursor < PendingLinks.size()) {
        PendingEntry &e = PendingLinks[m_pendingCursor++];
        if (!e.taken) {
            e.taken = true;
            return &e;
        }
    }
    return nullptr;
}

// Crawl thread -------------------------------------------------------------------------------------------

TSiteMapScanerItem::TSiteMapScanerItem(TSiteMapNewScaner *scanner, const QString &startUrl, const QString &referrer,
                                       uint8_t pageMeta, uint8_t linkRel, bool root, bool restart)
    : IsRoot(root), Scanner(scanner), m_startUrl(startUrl), m_startReferrer(referrer), m_pageMeta(pageMeta),
      m_linkRel(linkRel), m_restart(restart)
{
}

TSiteMapScanerItem::~TSiteMapScanerItem() = default;

void TSiteMapScanerItem::Stop(bool normal)
{
    // First of all, so that the threads woken below already find Running() false when they test
    // their condition again.
    TThreadObject::Stop(normal);
    {
        // The crawl thread makes and drops its client; a stop from another thread meets it only here.
        std::lock_guard g(m_httpLock);
        if (m_http)
            m_http->Stop();
    }
    WakeWaits();
    Scanner->WakePool();
}

void TSiteMapScanerItem::WakeWaits()
{
    // Held for the notification, so that a thread between testing its condition and going to sleep
    // cannot miss it.
    std::lock_guard g(Scanner->RobotsLock);
    Scanner->RobotsLoaded.notify_all();
}

void TSiteMapScanerItem::StopScan(bool showStatus)
{
    if (showStatus)
        Scanner->Project()->SetStatusText(qx::str::sm_scan_stopping);
    Stop(true);
}

int TSiteMapScanerItem::ThreadNumber() const
{
    std::lock_guard g(Scanner->ThreadListLock);
    // The place in the busy list counted from 1, so the number of a thread drops when one before
    // it leaves. A thread not in the list gets 0. ThreadListLock is taken here, so callers must
    // not hold it.
    return int(Scanner->Threads.indexOf(const_cast<TSiteMapScanerItem *>(this))) + 1;
}

void TSiteMapScanerItem::setStatus(const QString &text) { Scanner->Project()->SetStatusText(text); }

void TSiteMapScanerItem::defaultStatus()
{
    // Shown before every link: formatted again only when the thread count has changed.
    const int count = Scanner->Project()->Stats.ThreadCount.load();
    if (count != m_statusCount || m_statusText.isEmpty()) {
        m_statusText = qx::SmFormat(qx::str::sm_scan_run, {QString::number(count)});
        m_statusCount = count;
    }
    setStatus(m_statusText);
}

void TSiteMapScanerItem::PrepereToAction()
{
    // Only the root marks the scan running: a thread made for a hand-off that another thread took may
    // start after the scan has ended.
    if (!Running() || !IsRoot)
        return;
    Scanner->ScanningFlag = true;
    if (TSiteMapItemsNew *list = Scanner->Project()->List()) {
        // Matched by the decrement in FinishedAction, which the last worker makes, whether or not
        // that is the root.
        ++list->RunningCount;
        if (list->OnBeginAction)
            list->OnBeginAction();
        list->JobEvent(qx::TSiteMapJobKind::Crawl, Scanner->Project(), true);
    }
}

// Each worker shows its own error, but only the last one ends the scan for the site and its list.
void TSiteMapScanerItem::FinishedAction()
{
    TSiteMapItemNew *project = Scanner->Project();
    const QString error = ResultText();
    if (!error.isEmpty())
        project->SetStatusText(qx::SmFormat(qx::str::sm_scan_error, {error}));
    if (!m_last)
        return;
    // The lock goes before the flag: whoever sees the scan ended can start the next one at once
    // and not be refused by the old lock.
    Scanner->UnlockSite();
    Scanner->ScanningFlag = false;
    TSiteMapItemsNew *list = project->List();
    // The test keeps the count from falling below zero when a root was stopped before it was
    // counted.
    if (list && list->RunningCount.load() > 0)
        --list->RunningCount;
    // After an error the status line keeps the message set above.
    if (error.isEmpty())
        project->SetStatusText(QString());
    if (list) {
        list->JobEvent(qx::TSiteMapJobKind::Crawl, project, false, error);
        list->DoRunCompliteAction(this);
        // Several sites may crawl at once, so the end of all work is reported only when the last
        // of them has finished.
        if (list->RunningCount.load() == 0 && list->OnEndAction)
            list->OnEndAction();
    }
}

bool TSiteMapScanerItem::registerThread()
{
    // The root's registration; the other threads register as they take a hand-off.
    std::lock_guard g(Scanner->ThreadListLock);
    Scanner->ThreadStartPending = !Scanner->Queued.empty();
    if (!Running() || Scanner->Threads.size() >= Scanner->ThreadLimit()) {
        // A root that is refused with nothing busy or queued is also the last worker, and must
        // still do the closing steps or the scan would never end.
        m_last = Scanner->Threads.isEmpty() && Scanner->Queued.empty();
        return false;
    }
    Scanner->Threads.push_back(this);
    const int count = int(Scanner->Threads.size());
    Scanner->Project()->Stats.ThreadCount = count;
    if (count > Scanner->PeakThreads.load())
        Scanner->PeakThreads = count;
    m_registered = true;
    return true;
}

// Leaving the list and deciding whether this worker is the last happen in one hold. In two steps,
// two workers leaving together could both, or neither, find themselves the last.
bool TSiteMapScanerItem::unregisterThread()
{
    std::lock_guard g(Scanner->ThreadListLock);
    if (m_registered) {
        Scanner->Threads.removeAll(this);
        m_registered = false;
    }
    Scanner->Project()->Stats.ThreadCount = int(Scanner->Threads.size());
    m_last = Scanner->Threads.isEmpty() && Scanner->Queued.empty();
    return m_last;
}

// A finished worker goes on with the pending links only while nobody else is busy or queued. Links
// found on those pages may be handed off, and then it is no longer alone: it leaves, and whoever
// ends up alone carries on.
void TSiteMapScanerItem::workPendingAndLeave()
{
    for (;;) {
        TSiteMapNewScaner::PendingEntry *entry = nullptr;
        {
            std::lock_guard g(Scanner->ThreadListLock);
            // This worker is itself in the list, so a size of 1 means alone.
            const bool alone = Scanner->Threads.size() <= 1 && Scanner->Queued.empty();
            if (alone && running())
                entry = Scanner->TakeNextPending();
            if (!entry) {
                // Not alone (the last thread works the rest), stopped, or nothing left: leave now,
                // in the same hold that decided it.
                Scanner->Threads.removeAll(this);
                m_registered = false;
                Scanner->Project()->Stats.ThreadCount = int(Scanner->Threads.size());
                m_last = Scanner->Threads.isEmpty() && Scanner->Queued.empty();
                return;
            }
        }
        // The row's targetUrl is the page the link was found on, and goes in as the referrer.
        const auto &r = entry->row;
        // False is a stop. The worker is then still registered, and runLink takes it off the list.
        if (!ProcessScaning(r.url, r.originalUrl, r.targetUrl, r.linkType, uint8_t(r.pageMeta), uint8_t(r.linkRel),
                            r.urlId))
            return;
    }
}

void TSiteMapScanerItem::applyPriority()
{
    // The setting from 0 to 6 is the index into this table. 3 is normal and leaves the thread as
    // it started, as does a value outside the range.
    static const QThread::Priority kMap[] = {QThread::IdlePriority,    QThread::LowestPriority,
                                             QThread::LowPriority,     QThread::NormalPriority,
                                             QThread::HighPriority,    QThread::HighestPriority,
                                             QThread::TimeCriticalPriority};
    const int p = Scanner->Project()->Params.ThreadsPriority;
    // Best effort: the system may refuse raising a thread above normal.
    if (p >= 0 && p <= 6 && p != 3)
        setPriority(kMap[p]);
}

void TSiteMapScanerItem::addCriticalScanError(const QString &message)
{
    Scanner->Project()->ReportCriticalError(
        qx::SmFormat(qx::str::sm_scan_critical, {QString::number(ThreadNumber()), qx::SmNowText(), message}));
}

void TSiteMapScanerItem::initializeHttp()
{
    auto http = std::make_unique<THttpClass>();
    {
        // Only this thread ever replaces the client, so it may use it below without the lock; the
        // lock is for Stop, which reaches in from another thread.
        std::lock_guard g(m_httpLock);
        m_http = std::move(http);
    }
    m_http->SetfGetFavIcon(false);
    m_http->fGetTitle = false;
    m_http->SetStopToken(Scanner->StopToken());
    TSiteMapItemsNew *list = Scanner->Project()->List();
    m_http->SetTimeout(list ? list->Options.TimeoutMs : 15000);
    m_http->SetMaxBodySize(kMaxCrawlBody);
    m_http->AddMimeTypes(Scanner->Project()->MimeTypes);
    m_http->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) {
        if (!running())
            return;
        // The event gives the total so far, so only the growth is added: 1000 and then 2500 add
        // 1000 and 1500.
        Scanner->Project()->Stats.BytesLoaded += loaded - m_lastStreamPos;
        m_lastStreamPos = loaded;
    };
}

void TSiteMapScanerItem::setProxy()
{
    TSiteMapItemsNew *list = Scanner->Project()->List();
    if (list && list->Options.UseProxyList)
        m_http->SetProxyFromList(Scanner->ProxyList);
    else
        m_http->SetProxyFromList(nullptr);
}

bool TSiteMapScanerItem::query(const QString &url, const QString &method)
{
    m_lastStreamPos = 0;
    // The proxy choice is read again for every request, so a setting changed during the scan holds
    // from the next one on.
    setProxy();
    const bool ok = m_http->HttpQuery(url, method, false);
    // Traffic the progress events did not report (a body read in one piece).
    const int64_t size = m_http->Size;
    // If the events reported 4000 bytes and the body has 5000, the missing 1000 are added here.
    // Nothing is counted twice, because the position was reset before the request.
    if (size > m_lastStreamPos) {
        Scanner->Project()->Stats.BytesLoaded += size - m_lastStreamPos;
        m_lastStreamPos = size;
    }
    return ok;
}

void TSiteMapScanerItem::initializeRobotsTxt()
{
    TSiteMapItemNew *project = Scanner->Project();
    if (!project->Params.UseFileRobots)
        return;
    int expected = 0;
    // RobotsState is 0 before loading, 1 while one thread loads and 2 when done. The exchange lets
    // a single thread through to load; the others go on to wait.
    if (Scanner->RobotsState.compare_exchange_strong(expected, 1)) {
        QStringList lines;
        // A failed request or an exception leaves the list without rules, but the state must still
        // reach 2 below, or the threads waiting for it would sleep until a stop.
        try {
            if (query(Scanner->Scheme() + QStringLiteral("://") + project->URL + QStringLiteral("/robots.txt"),
                      QStringLiteral("GET")) &&
                m_http->Data.size() <= kMaxRobotsChars) {
                for (QString l : m_http->Data.toLower().split(QLatin1Char('\n'))) {
                    if (l.endsWith(QLatin1Char('\r')))
                        l.chop(1);
                    // Allow lines block nothing (an empty "Allow:" must not close the site).
                    QString compact = l.trimmed();
                    compact.remove(QLatin1Char(' '));
                    compact.remove(QLatin1Char('\t'));
                    // Blanks were taken out first, so "Allow : /a" is recognised as "allow:/a". A
                    // "disallow:" line does not begin this way and is kept.
                    if (compact.startsWith(QLatin1String("allow:")))
                        continue;
                    lines << l;
                }
            }
        } catch (...) {
        }
        {
            // Lines and state change together under the lock, so a thread that sees state 2 in its
            // wait finds the lines complete.
            std::lock_guard g(Scanner->RobotsLock);
            Scanner->RobotsLines = lines;
            Scanner->RobotsState = 2;
            Scanner->RobotsLoaded.notify_all();
        }
        return;
    }
    waitForLoadRobots();
}

void TSiteMapScanerItem::waitForLoadRobots()
{
    // Returns at once when the file is loaded, or when the settings do not use it and the state
    // stays 0.
    if (Scanner->RobotsState.load() != 1)
        return;
    TSiteMapItemNew *project = Scanner->Project();
    const QString kept = project->StatusText();
    setStatus(qx::SmFormat(qx::str::sm_scan_robots_wait, {QString::number(ThreadNumber())}));
    {
        std::unique_lock lk(Scanner->RobotsLock);
        // A stop also ends the wait, so the caller must test running() afterwards.
        Scanner->RobotsLoaded.wait(lk, [this] { return Scanner->RobotsState.load() != 1 || !running(); });
    }
    setStatus(running() ? kept : QString(qx::str::sm_scan_stopping));
}

void TSiteMapScanerItem::DoActionDataList()
{
    Scanner->WorkerStarted();
    applyPriority();
    // A root that cannot register skips the crawl but still goes through the end steps below,
    // where m_last decides whether it closes the scan.
    if (!IsRoot || registerThread()) {
        if (IsRoot) {
            m_registered = true;
            m_startLink = true;
            runLink();
            m_startLink = false;
        }
        // Then the links other threads hand off, until the scan is over.
        TSiteMapNewScaner::HandOffLink link;
        // Each runLink sets m_last again. The last worker does not wait here: no busy thread is
        // left that could queue a link or close the pool for it.
        while (!m_last && Scanner->TakeHandOff(this, link)) {
            m_registered = true;
            m_startUrl = link.url;
            m_startReferrer = link.referrer;
            m_pageMeta = link.pageMeta;
            m_linkRel = link.linkRel;
            runLink();
        }
    }
    {
        // Dropped under the lock, as a Stop from another thread may be using the client at this
        // moment.
        std::lock_guard g(m_httpLock);
        m_http.reset();
    }
    if (m_last) {
        saveElementItem(false);
        Scanner->Project()->Database().TrackKeys(false);
        // Wakes the idle workers, which then find the queue empty and end.
        Scanner->ClosePool();
    }
    Scanner->WorkerEnded();
}

// Works one link and everything below it with the worker registered as busy, and leaves it
// unregistered. An exception ends only this link: it is reported as a critical error and the
// worker goes on to its end steps or the next hand-off.
void TSiteMapScanerItem::runLink()
{
    TSiteMapItemNew *project = Scanner->Project();
    bool left = false;
    m_errorText.clear();
    try {
        if (m_startLink || project->StatusText().isEmpty())
            setStatus(qx::str::sm_scan_init);
        if (!m_http)
            initializeHttp();
        if (m_startLink) {
            Scanner->InitializeDataBase(m_restart, [this] { return !running(); });
            m_firstVisit = true;
            m_startFailure.clear();
        }
        initializeRobotsTxt();
        defaultStatus();
        if (project->Stats.LinksFound.load() < 1)
            project->Stats.LinksFound = 1;
        TSiteMapItemsNew *list = project->List();
        const bool www = list ? list->Options.WwwSameHost : true;
        // The queue does not carry the kind of the link, so it is worked out again from the
        // address.
        const int type = GetLinkTypeOfState(hostPart(project->URL), m_startUrl, www);
        if (ProcessScaning(m_startUrl, m_startUrl, m_startReferrer, type, m_pageMeta, m_linkRel, -1)) {
            workPendingAndLeave();
            left = true;
        } else if (!m_startFailure.isEmpty()) {
            m_errorText = m_startFailure;
            Scanner->SetStartFailure(m_errorText);
        } else if (!m_startLink) {
            // A handed-off link stopped before it was taken: nobody else keeps it.
            const QString key = qx::LinkLookupKey(m_startUrl.trimmed());
            // A link already in the set was claimed by a visit, which writes it to the pending
            // table itself if it is stopped. One not in the set was stopped before its claim and
            // is written here.
            if (!Scanner->CheckTemp(key, type == 2 ? TSiteMapNewScaner::CheckedOutsideLinks
                                                              : TSiteMapNewScaner::VisitedPages))
                project->Database().AddLinkToTempList(qx::StringToSQL(m_startUrl.trimmed()), key,
                                                      qx::StringToSQL(m_startUrl), qx::StringToSQL(m_startReferrer),
                                                      type, m_pageMeta, m_linkRel);
        }
    } catch (const std::exception &e) {
        m_errorText = QString::fromUtf8(e.what());
    } catch (...) {
        m_errorText = QStringLiteral("unknown error");
    }
    if (!m_errorText.isEmpty()) {
        addCriticalScanError(m_errorText);
        SetResultText(m_errorText);
    }
    // A worker that left in workPendingAndLeave keeps the m_last decided there. If it asked again
    // after the others had left too, two workers could both be the last.
    if (!left || m_registered)
        (void)unregisterThread();
}

void TSiteMapScanerItem::incCurrentLinksOnDomain(int64_t n)
{
    Scanner->Project()->Stats.LinksProcessed += n;
    // Counted, not reset: with several threads every multiple is reached exactly once.
    const int64_t since = ++Scanner->LinksSinceSave;
    const int every = Scanner->Project()->Params.WriteToDataBaseEvery;
    // With a setting of 100, the links counted 100, 200 and so on trigger a save. Zero or less
    // turns these saves off and leaves only the commits by time.
    if (every > 0 && since % every == 0) {
        saveElementItem(true);
        return;
    }
    // A long scan commits now and then whatever the setting: a crash loses at most half a minute.
    const int64_t now = TSiteMapNewScaner::NowMs();
    int64_t last = Scanner->LastCommitMs.load();
    // Many threads may find the time up at once; the exchange succeeds for one of them, and that
    // one commits.
    if (now - last >= kCommitEveryMs && Scanner->LastCommitMs.compare_exchange_strong(last, now)) {
        TSiteMapItemNew *project = Scanner->Project();
        try {
            std::lock_guard g(project->Database().Lock());
            project->AssignDBChanged();
            project->Database().CheckTransaction();
        } catch (const std::exception &e) {
            addCriticalScanError(QString::fromUtf8(e.what()));
        }
    }
}

void TSiteMapScanerItem::saveElementItem(bool periodic)
{
    // The final save is the last thread's (m_last), decided when it left the thread list.
    TSiteMapItemNew *project = Scanner->Project();
    try {
        std::lock_guard g(project->Database().Lock());
        project->Modified = true;
        QString why;
        if (!project->SaveData(&why))
            addCriticalScanError(why);
        project->AssignDBChanged();
        // Any save restarts the interval, so the commit by time does not follow right behind it.
        Scanner->LastCommitMs = TSiteMapNewScaner::NowMs();
        // Only the saves during the scan renew the transaction here; the final one leaves that
        // out.
        if (periodic && project->Database().IsOpen())
            project->Database().CheckTransaction();
    } catch (const std::exception &e) {
        addCriticalScanError(QString::fromUtf8(e.what()));
    }
}

// True means "do not take this link": it is known, or its kind is not wanted. Kind 0 is refused
// outright, kinds 2 and 3 only when their setting is off. databaseOnly chooses between the sets of
// this scan and the stored rows.
bool TSiteMapScanerItem::CheckForExistsLink(const QString &key, int linkType, bool databaseOnly)
{
    TSiteMapItemNew *project = Scanner->Project();
    const auto &p = project->Params;
    if ((linkType == 3 && !p.ScanSubDomains) || (linkType == 2 && !p.CheckOutSiteLinks) || linkType == 0)
        return true;
    qx::LinkDatabase &db = project->Database();
    if (linkType == 2) {
        if (!databaseOnly)
            return Scanner->CheckTemp(key, TSiteMapNewScaner::CheckedOutsideLinks);
        return db.HasOutside(key);
    }
    if (!databaseOnly)
        return Scanner->CheckTemp(key, TSiteMapNewScaner::VisitedPages);
    return db.HasPage(key);
}

// The form in which found links are compared: lower case, and the site's root without its closing
// slash. When directories count as the same with and without a slash, a path "/docs" becomes
// "/docs/", while "/page.html" and "/docs?x=1" stay as they are.
QString TSiteMapScanerItem::acceptedKey(const QString &url) const
{
    TSiteMapItemNew *project = Scanner->Project();
    TSiteMapItemsNew *list = project->List();
    QString v = url.toLower();
    const QString root = Scanner->Scheme() + QStringLiteral("://") + project->URL + QStringLiteral("/");
    if (v == root) {
        v.chop(1);
    } else if (list && list->Options.SlashDirsSame) {
        const TUrlParts parts = ParseURL(v);
        const QString path = parts.Path;
        if (!path.isEmpty() && path != QLatin1String("/") && !path.endsWith(QLatin1Char('/')) &&
            parts.Query.isEmpty() && !GetRight(path, QLatin1Char('/')).contains(QLatin1Char('.')))
            v += QLatin1Char('/');
    }
    return v;
}

// The parser asks this for each link; true lets it into the page's list. The memory set comes
// first and the database after it. Links in the pending table are refused because the scan takes
// them from there.
bool TSiteMapScanerItem::OnFilterLink(const QString &url, int linkType)
{
    const QString v = acceptedKey(url);
    if (Scanner->CheckTemp(v, TSiteMapNewScaner::AcceptedLinks))
        return false;
    const QString key = qx::StringToSQL(v);
    if (CheckForExistsLink(key, linkType, true))
        return false;
    if (Scanner->Project()->Database().HasPending(key))
        return false;
    // Two pages parsed at once may offer the same link: one of them takes it.
    return Scanner->AddTemp(v, TSiteMapNewScaner::AcceptedLinks);
}

// Lowers the priority by one step for each directory above the page, and not at all at the top
// level. With a start value of 8 and a step of 2, "/a/b/c.html" lies below two directories and
// gets the value for 4.
QString TSiteMapScanerItem::GetPriorityLink(const QString &url) const
{
    const TSiteMapItemNew *project = Scanner->Project();
    const auto &p = project->Params;
    if (!(p.IntPriority > 1 && p.AutoDownPriorityOnSubPath))
        return p.Priority;
    TSiteMapItemsNew *list = project->List();
    const bool keepStart = list ? list->Options.KeepStartPagesPriority : true;
    QString path = ParseURL(url).Path.trimmed();
    // Drops what follows the last slash, so "/a/b.html" becomes "/a/". A lone "/" stays.
    auto cutSegment = [&path] {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        if (path.size() > 1)
            path = path.left(slash < 0 ? 0 : slash + 1);
    };
    if (path.endsWith(QLatin1Char('/'))) {
        // A directory's start page can count as lying in the directory above: "/a/b/" becomes
        // "/a/" and costs one step, and "/a/" becomes "/" and costs none. Without the option
        // "/a/b/" costs two.
        if (keepStart) {
            if (path.size() > 1)
                path.chop(1);
            cutSegment();
        }
    } else {
        cutSegment();
    }
    if (path.isEmpty() || path == QLatin1String("/"))
        return p.Priority;
    const int step = GetIndexPriority(p.AutoDownPriorityOnSubPathOn);
    int pr = p.IntPriority;
    for (const QString &seg : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Q_UNUSED(seg);
        pr -= step;
        if (pr <= 1)
            break;
    }
    // The loop stops at 1 or below, and the result is at least 1: from 4 with a step of 3, two
    // directories reach -2 and give 1.
    return GetPriorityByIndex(pr < 1 ? 1 : pr);
}

void TSiteMapScanerItem::deletePending(qint64 pendingRow, const QString &key)
{
    qx::LinkDatabase &db = Scanner->Project()->Database();
    // A link that did not come from the pending list may still have a row there from an earlier
    // scan, so it is looked up by its key.
    if (pendingRow >= 0)
        db.DeleteLinkFromTempList(pendingRow);
    else
        db.DeleteLinkFromTempList(key);
}

// Makes the final address of a redirect this thread's own. False means that it is already known or
// of a kind the settings leave out, and then only the redirect itself is recorded.
bool TSiteMapScanerItem::claimRedirectTarget(const QString &url, const QString &key, int linkType)
{
    {
        std::lock_guard g(Scanner->ExistenceLock);
        if (CheckForExistsLink(key, linkType, false) ||
            (Scanner->Continued.load() && CheckForExistsLink(key, linkType, true)))
            return false;
        Scanner->AddTemp(key, linkType == 2 ? TSiteMapNewScaner::CheckedOutsideLinks : TSiteMapNewScaner::VisitedPages);
    }
    // A link found on a page and not yet visited was counted then (its visit finds it known and counts
    // nothing); otherwise it is found here, and no later page lets it through the filter.
    if (Scanner->AddTemp(acceptedKey(url), TSiteMapNewScaner::AcceptedLinks))
        ++Scanner->Project()->Stats.LinksFound;
    return true;
}

void TSiteMapScanerItem::record(int linkType, const QString &url, const QString &key, const QString &origin,
                                const QString &referrer, bool broken, const QString &redirectTo)
{
    TSiteMapItemNew *project = Scanner->Project();
    const auto &p = project->Params;
    // Bytes become kilobytes: 2048 gives 2.0. Size and error come from the client's last answer,
    // so a link must be recorded before the next request.
    const double sizeKb = broken ? 0.0 : double(m_http->Size) / 1024.0;
    const QString error = broken ? qx::StringToSQL(m_http->Error) : QString();
    if (linkType == 2) {
        qx::LinkOutsideRow r;
        r.url = qx::StringToSQL(url);
        r.lowerUrl = key;
        r.sizeKb = sizeKb;
        r.dateScan = qx::LinkDateToday();
        r.broken = broken ? 1 : 0;
        r.errorText = error;
        r.targetUrl = qx::StringToSQL(referrer);
        project->Database().QueueOutside(r);
        if (broken)
            ++project->Stats.BrokenOutsideLinks;
        return;
    }
    qx::LinkPageRow r;
    r.url = qx::StringToSQL(url);
    r.lowerUrl = key;
    r.originalUrl = qx::StringToSQL(origin);
    r.sizeKb = sizeKb;
    r.dateScan = qx::LinkDateToday();
    r.broken = broken ? 1 : 0;
    r.dateLostUpdate = p.UseDateLostUpdate && !p.DateLostUpdate.isEmpty() ? p.DateLostUpdate : QString();
    r.freqUpdate = p.ChangeFreq;
    r.priority = GetPriorityLink(url);
    r.errorText = error;
    r.targetUrl = qx::StringToSQL(referrer);
    r.redirectUrl = redirectTo.isEmpty() ? QString() : qx::StringToSQL(redirectTo);
    // The size belongs to the page at the final address, which has a row of its own; the
    // redirect's row counts none.
    if (!redirectTo.isEmpty())
        r.sizeKb = 0;
    project->Database().QueuePage(r);
    if (broken)
        ++project->Stats.BrokenLinks;
}

// Claims, fetches and records one link, then reads its links. Done means nothing below it needs
// following, Page that the frame holds links to follow, and Stopped that the caller must unwind,
// because of a stop or a failed start link.
TSiteMapScanerItem::Visit TSiteMapScanerItem::visit(const QString &url, const QString &origin, const QString &referrer,
                                                    int linkType, uint8_t pageMeta, uint8_t linkRel, qint64 pendingRow,
                                                    Frame &page)
{
    TSiteMapItemNew *project = Scanner->Project();
    const auto &p = project->Params;
    TSiteMapItemsNew *list = project->List();
    const TSiteMapServiceOptions opts = list ? list->Options : TSiteMapServiceOptions{};
    qx::LinkDatabase &db = project->Database();

    // Outside links are not subject to the site's robots.txt and need not wait for it.
    if (linkType != 2)
        waitForLoadRobots();
    if (!running())
        return Visit::Stopped;
    defaultStatus();
    const QString u = url.trimmed();
    const QString key = qx::LinkLookupKey(u);
    // The link is this thread's when it adds it to the visited set first: no lock beyond the set's own,
    // which every thread takes for every link. A continued scan also asks the database first: one
    // thread may have recorded a link that another, stopped, wrote to the pending table.
    if (CheckForExistsLink(key, linkType, false) ||
        (Scanner->Continued.load() && CheckForExistsLink(key, linkType, true)) ||
        !Scanner->AddTemp(key, linkType == 2 ? TSiteMapNewScaner::CheckedOutsideLinks : TSiteMapNewScaner::VisitedPages)) {
        // The row of a link already known would otherwise come up again in every continued scan.
        if (pendingRow >= 0)
            db.DeleteLinkFromTempList(pendingRow);
        return Visit::Done;
    }
    const QString method = linkType == 2 && opts.OutsideHeadersOnly ? QStringLiteral("HEAD") : QStringLiteral("GET");
    // These values are where a stopped scan resumes: StartScaning reads them as its start link.
    project->Stats.SetCurrentURL(u);
    project->Stats.CurrentPageMeta = pageMeta;
    project->Stats.CurrentLinkRel = linkRel;
    project->Stats.SetCurrentReferrer(referrer);
    if (!running()) {
        // Taken but not fetched: kept for the next continued scan.
        db.AddLinkToTempList(qx::StringToSQL(u), key, qx::StringToSQL(origin), qx::StringToSQL(referrer), linkType,
                             pageMeta, linkRel);
        return Visit::Stopped;
    }
    bool ok = query(u, method);
    // A server may refuse HEAD as not allowed (405) or not implemented (501) though the page
    // exists, so the link is tried with GET before it counts as broken.
    if (!ok && method == QLatin1String("HEAD") && (m_http->GetHttpCode() == 405 || m_http->GetHttpCode() == 501) &&
        running())
        ok = query(u, QStringLiteral("GET"));
    // An answer cut short by a stop says nothing about the link. It is not recorded as broken but
    // kept for the next scan.
    if (!running()) {
        db.AddLinkToTempList(qx::StringToSQL(u), key, qx::StringToSQL(origin), qx::StringToSQL(referrer), linkType,
                             pageMeta, linkRel);
        return Visit::Stopped;
    }
    // Cleared by the first fetch whatever its outcome, so a later broken link cannot fail the
    // whole crawl.
    const bool firstVisit = std::exchange(m_firstVisit, false);
    if (!ok && firstVisit && startLinkIsVital(u)) {
        // Without its start link the crawl has nothing to go on: it fails with the cause, and nothing of
        // the link is recorded or counted (the links of the last crawl stay as they were).
        const QString cause = m_http->Error.isEmpty() ? QStringLiteral("HTTP %1").arg(m_http->GetHttpCode()) : m_http->Error;
        m_startFailure = qx::SmFormat(qx::str::sm_scan_start_failed, {u, cause});
        return Visit::Stopped;
    }
    if (!ok) {
        // Counted whether or not a row keeps it.
        if (!p.UseOnlyWorkLinks)
            record(linkType, u, key, origin, referrer, true);
        else
            ++(linkType == 2 ? project->Stats.BrokenOutsideLinks : project->Stats.BrokenLinks);
        incCurrentLinksOnDomain(1);
        deletePending(pendingRow, key);
        return Visit::Done;
    }
    // A link of the site that redirected is kept as a redirect to its final address; the page is
    // that address's (recorded once, whoever reaches it first), and its links are resolved against it.
    // An outside link is checked whatever its answer's address.
    QString finalUrl = u;
    if (linkType != 2 && !m_http->RedirectedList.isEmpty() && !m_http->CurrentURL.isEmpty()) {
        finalUrl = m_http->CurrentURL;
        record(linkType, u, key, origin, referrer, false, finalUrl);
        incCurrentLinksOnDomain(1);
        deletePending(pendingRow, key);
        const int finalType = GetLinkTypeOfState(hostPart(project->URL), finalUrl, opts.WwwSameHost);
        // When the start link redirects within the same kind, for example from http to https, the
        // crawl goes on with the scheme it arrived at. The comparison with the root just below
        // already uses the new one.
        if (finalType == linkType && u == m_startUrl && m_startLink)
            Scanner->SetScheme(ParseURL(finalUrl).Protocol.toLower());
        // The site's root is known without its closing '/', as the crawl starts from it.
        if (finalUrl.compare(Scanner->Scheme() + QStringLiteral("://") + project->URL + QLatin1Char('/'),
                             Qt::CaseInsensitive) == 0)
            finalUrl.chop(1);
        const QString finalKey = qx::LinkLookupKey(finalUrl);
        if (!claimRedirectTarget(finalUrl, finalKey, finalType))
            return Visit::Done;
        record(finalType, finalUrl, finalKey, origin, referrer, false);
        incCurrentLinksOnDomain(1);
        // The final address decides what follows: if it lies outside the site, it is recorded but
        // its links are not read.
        linkType = finalType;
    } else {
        record(linkType, u, key, origin, referrer, false);
        incCurrentLinksOnDomain(1);
        deletePending(pendingRow, key);
    }
    // The lowest bit of either flag value ends the visit here: the page is fetched and recorded,
    // but its links are not followed.
    if (linkType == 0 || linkType == 2 || (pageMeta & 1) || (linkRel & 1))
        return Visit::Done;

    // The page's links.
    const QString body = p.CheckForTagNoIndex ? stripNoindex(m_http->Data) : m_http->Data;
    THTMLLinkParser parser;
    parser.ReadRel = p.UseRelParamOnLink;
    parser.CheckMetaRobots = p.UseMetaRobots;
    parser.CheckRobotsTxt = p.UseFileRobots;
    parser.ObeyRobots = p.UseMetaRobots || p.UseFileRobots;
    {
        // A copy is taken under the lock, so parsing goes on without holding up other threads.
        std::lock_guard g(Scanner->RobotsLock);
        parser.RobotsTxtLines = Scanner->RobotsLines;
    }
    parser.DropHashLinks = !p.UseReshotka;
    parser.WwwEquivalent = opts.HostLinksWithoutProtocol;
    parser.IgnoreWwwInType = opts.WwwSameHost;
    parser.Host = hostPart(project->URL);
    parser.Protocol = Scanner->Scheme();
    parser.IgnoredPrefixes = DefaultIgnoredPrefixes();
    for (const QString &prefix : std::as_const(project->IgnoredPrefixes))
        parser.IgnoredPrefixes += QStringLiteral("\r\n") + prefix;
    // The filter claims each link as it accepts it, so a link found on two pages is listed, and
    // counted as found, for one of them only.
    parser.OnLinkFilter = [this](const QString &link, int type) { return OnFilterLink(link, type); };
    // Relative links are resolved against the address the page came from in the end, not the one
    // asked for.
    parser.SetData(body, finalUrl, int32_t(body.size()));
    parser.GetAllTags();

    page = Frame();
    page.pageUrl = finalUrl;
    page.pageMeta = uint8_t(parser.RobotsData);
    for (int i = 0; i < parser.Items.GetCount(); ++i) {
        const THTMLLinkParserItem *it = parser.Items.GetItem(i);
        page.links.push_back({it->URL, it->Href, it->LinkType, it->RelFlags, false});
    }
    // Taken now, because the client's data is overwritten by the next request, long before the
    // images are checked.
    if (p.CheckPicsAccess)
        page.imageSources = imageSources(body);
    project->Stats.LinksFound += page.links.size();
    if (!running()) {
        // The accepted links exist only in this frame, which the caller drops on a stop; without
        // this they would be lost to the next scan.
        addListToTempLinkList(page);
        return Visit::Stopped;
    }
    return Visit::Page;
}

bool TSiteMapScanerItem::startLinkIsVital(const QString &url) const
{
    // The site's start page, whatever it answered; a continued crawl's first link (a page in the middle
    // of the site) only when nothing answered at all: the server is down.
    const QString start = QStringLiteral("://") + Scanner->Project()->URL;
    const qsizetype at = url.indexOf(QStringLiteral("://"));
    // The comparison starts at "://", so http and https both match the start page. A closing slash
    // is ignored too.
    QString rest = at < 0 ? url : url.mid(at);
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return rest.compare(start, Qt::CaseInsensitive) == 0 || m_http->HttpSend.Headers.isEmpty();
}

bool TSiteMapScanerItem::ProcessScaning(const QString &url, const QString &origin, const QString &referrer,
                                        int linkType, uint8_t pageMeta, uint8_t linkRel, qint64 pendingRow)
{
    // The open pages lie in a heap vector instead of nested calls, so a deep site cannot exhaust
    // the small thread stack.
    QVector<Frame> stack(1);
    Visit v = visit(url, origin, referrer, linkType, pageMeta, linkRel, pendingRow, stack[0]);
    if (v != Visit::Page)
        return v == Visit::Done;
    // Depth first: a page's link is finished (marked done) only once everything below it is.
    while (!stack.isEmpty()) {
        Frame &f = stack.last();
        if (running() && f.next < f.links.size()) {
            const LinkItem &item = f.links[f.next];
            // After two of its own links that are not outside ones, the page offers the rest to
            // other workers. If the third is refused, this thread visits the third and fourth
            // itself and offers the fifth; if it is accepted, the fourth is offered straight away.
            if (f.follow >= 2) {
                if (Scanner->HandOff(item.url, item.type, f.pageUrl, f.pageMeta, item.rel)) {
                    // Done from this page's view: the worker that takes the link now answers for
                    // it and keeps it as pending if stopped.
                    f.links[f.next++].done = true;
                    continue;
                }
                f.follow = 0;
            }
            if (item.type != 2)
                ++f.follow;
            Frame child;
            v = visit(item.url, item.href, f.pageUrl, item.type, f.pageMeta, item.rel, -1, child);
            if (v == Visit::Stopped)
                break;
            if (v == Visit::Page) {
                // The push may move the vector's contents, so f must not be used after it. The
                // parent's link stays open until the child leaves the stack.
                stack.push_back(std::move(child));
                continue;
            }
            f.links[f.next++].done = true;
            continue;
        }
        if (!running())
            break;
        // Images come after all links of the page and everything below them, just before the page
        // leaves the stack.
        checkImagesOnPage(f);
        stack.removeLast();
        if (!stack.isEmpty())
            stack.last().links[stack.last().next++].done = true;
    }
    if (stack.isEmpty())
        return true;
    // Stopped: every open page writes the links it has not done, innermost first.
    for (int i = stack.size() - 1; i >= 0; --i)
        addListToTempLinkList(stack[i]);
    return false;
}

void TSiteMapScanerItem::addListToTempLinkList(const Frame &page)
{
    const int n = page.links.size();
    const int number = ThreadNumber();
    qx::LinkDatabase &db = Scanner->Project()->Database();
    for (int i = 0; i < n; ++i) {
        setStatus(qx::SmFormat(qx::str::sm_scan_write_pending,
                               {QString::number(number), QString::number(i + 1), QString::number(n),
                                QString::number(GetPosX(i + 1, n)) + QStringLiteral(" %")}));
        const LinkItem &item = page.links[i];
        if (item.done)
            continue;
        // Caught for each link, so that one failed write does not keep the others from being
        // saved.
        try {
            db.AddLinkToTempList(qx::StringToSQL(item.url), qx::LinkLookupKey(item.url),
                                 qx::StringToSQL(item.href), qx::StringToSQL(page.pageUrl), item.type, page.pageMeta,
                                 item.rel);
        } catch (...) {
        }
    }
    setStatus(qx::str::sm_scan_stopping);
}

void TSiteMapScanerItem::checkImagesOnPage(const Frame &page)
{
    TSiteMapItemNew *project = Scanner->Project();
    const auto &p = project->Params;
    if (!p.CheckPicsAccess || page.imageSources.isEmpty())
        return;
    TSiteMapItemsNew *list = project->List();
    const bool hostLinks = list ? list->Options.HostLinksWithoutProtocol : true;
    // The image addresses set below must not remain as the current address, or a stopped scan
    // would resume at an image instead of a page.
    const QString keptUrl = project->Stats.CurrentURL();
    const QStringList keptMimes = m_http->MimeTypes;
    // The content types set for the crawl are meant for pages; the list is emptied for the image
    // requests and put back at the end.
    m_http->MimeTypes.clear();
    qx::LinkDatabase &db = project->Database();
    for (const QString &src : page.imageSources) {
        // The setting is read again for each image, so switching the check off takes effect in the
        // middle of a page.
        if (!running() || !p.CheckPicsAccess)
            break;
        if (src.isEmpty())
            continue;
        const QString abs = CorrectLinkToHostAndPort(hostPart(project->URL), Scanner->Scheme(), page.pageUrl, src,
                                                     !p.UseReshotka, hostLinks, DefaultIgnoredPrefixes());
        if (abs.isEmpty())
            continue;
        const QString key = qx::LinkLookupKey(abs);
        {
            // Test and claim share one hold, so an image used on two pages is checked by one
            // thread. Unlike for pages, the database is asked in every scan, not only a continued
            // one.
            std::lock_guard g(Scanner->ExistenceLock);
            if (Scanner->CheckTemp(key, TSiteMapNewScaner::CheckedImages) || db.HasImage(key))
                continue;
            Scanner->AddTemp(key, TSiteMapNewScaner::CheckedImages);
        }
        project->Stats.SetCurrentURL(abs);
        bool ok = query(abs, QStringLiteral("HEAD"));
        if (!ok && (m_http->GetHttpCode() == 405 || m_http->GetHttpCode() == 501) && running())
            ok = query(abs, QStringLiteral("GET"));
        // Leaves the loop, not the method, so that the types and the address are still restored.
        // The interrupted image is not recorded.
        if (!running())
            break;
        qx::LinkImageRow r;
        r.url = qx::StringToSQL(abs);
        r.lowerUrl = key;
        r.originalUrl = qx::StringToSQL(src);
        r.targetUrl = qx::StringToSQL(page.pageUrl);
        r.dateScan = qx::LinkDateToday();
        r.broken = ok ? 0 : 1;
        r.errorText = ok ? QString() : qx::StringToSQL(m_http->Error);
        db.QueueImage(r);
        if (!ok)
            ++project->Stats.BrokenImages;
        // An image is counted as found only once it is checked, together with the processed count,
        // so images still to come do not show as open work.
        ++project->Stats.LinksFound;
        incCurrentLinksOnDomain(1);
    }
    m_http->MimeTypes = keptMimes;
    project->Stats.SetCurrentURL(keptUrl);
}
