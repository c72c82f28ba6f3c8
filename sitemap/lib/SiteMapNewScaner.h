#pragma once
// The crawler of one site project. TSiteMapNewScaner holds what the scan's threads share (the URL sets,
// robots.txt, the pending links of a continued scan, the locks); TSiteMapScanerItem is one crawl
// thread. A thread processes its start link and then, depth first, the links of every page it fetches,
// recording pages, outside links and images in the project's link database. A stop writes the links
// found but not yet visited to the pending table, where the next continued scan picks them up.
//
// The link loop keeps its pages on an explicit stack of frames (a page's links and image sources, not
// its body), so long chains of links need no deep call stack. A thread that has followed two links of
// a page in a row hands the page's further links to other threads while the thread limit leaves a slot.
// The threads are a pool that lives for the scan: at most the limit of them, each with one HTTP client
// (its connection kept alive between requests). A hand-off queues the link under the thread-list lock,
// counting as a busy slot until a waiting thread takes it (a new thread is made only when none is free
// to take it); the thread that leaves the busy list last with nothing queued ends the scan and lets the
// others go. The scanner owns every thread of the scan.
#include "LinkDatabase.h"

#include "foundation/core/TObject.h"
#include "foundation/threads/ThreadObject.h"

#include <QSet>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <vector>
#include <mutex>
#include <stop_token>

class QLockFile;
class THttpClass;
class TSiteMapItemNew;
class TSiteMapScanerItem;

class TSiteMapNewScaner {
public:
    explicit TSiteMapNewScaner(TSiteMapItemNew *project);
    ~TSiteMapNewScaner();

    struct PendingEntry {
        qx::PendingLinkRow row;
        bool taken = false;
    };
    enum Set { VisitedPages, CheckedOutsideLinks, CheckedImages, AcceptedLinks };

    TSiteMapItemNew *Project() const { return m_project; }
    TObject *ProxyList = nullptr; // the window's proxy list, when the scan uses one

    // Starts a scan unless one runs; `restart` scans anew (database and counters emptied). A site that
    // another crawl holds (in this program or another on the same data folder) is not scanned: the
    // refusal is the start failure and the site's status.
    void StartScaning(bool restart);
    // The scan has ended: another crawl of the site may start.
    void UnlockSite();
    // Stops every registered thread without waiting for them.
    void StopScaning();
    bool Scanning() const;
    // Waits (serving the GUI-thread queue) until the scan has ended. False when `timeoutMs` ran out.
    bool WaitForEnd(int timeoutMs = -1);

    void ClearTempLists();
    void ClearThreads();
    // Whether the set holds the URL (false when no scan runs).
    bool CheckTemp(const QString &url, Set set) const;
    // Adds the URL to the set: true when it was not there (one lock hold, so that of threads adding
    // the same URL exactly one is first).
    bool AddTemp(const QString &url, Set set);
    void RefreshURLParameters();
    void InitializeDataBase(bool restart, const std::function<bool()> &stopped);

    // The most threads a scan runs when the limit is 0 or less ("no limit").
    static constexpr int kMaxThreadsCap = 64;
    // The thread limit in force (MaxScanThreads, "no limit" capped).
    int ThreadLimit() const;
    // Hands a link to another thread when a slot is free: true when a thread will take it (or it is
    // already taken by the scan), false when the caller must process it itself.
    bool HandOff(const QString &url, int linkType, const QString &referrer, uint8_t pageMeta, uint8_t linkRel);
    // Of the last scan: the most threads busy at once, how many links were handed off, how many crawl
    // threads were made and the most of them alive at once.
    std::atomic<int> PeakThreads{0};
    std::atomic<int> HandOffs{0};
    std::atomic<int> WorkersMade{0};
    std::atomic<int> PeakWorkers{0};

    // A handed-off link waiting for a thread.
    struct HandOffLink {
        QString url, referrer;
        uint8_t pageMeta = 0, linkRel = 0;
    };
    // Waits until a handed-off link is queued and takes it, registering `worker` as busy in the same
    // lock hold. False when the scan is over (or the worker was stopped) and nothing is queued.
    bool TakeHandOff(TSiteMapScanerItem *worker, HandOffLink &link);
    // The scan is over: waiting threads end.
    void ClosePool();
    // Wakes the threads waiting for a hand-off (after a stop of one of them).
    void WakePool();
    // A crawl thread's life, for the alive counts.
    void WorkerStarted();
    void WorkerEnded();

    // The threads' shared state ------------------------------------------------------------------------
    std::mutex ThreadListLock;
    QVector<TSiteMapScanerItem *> Threads; // the busy threads
    // Handed-off links not yet taken (under ThreadListLock).
    std::deque<HandOffLink> Queued;
    std::mutex ExistenceLock;
    std::mutex ThreadStartLock;
    std::atomic<bool> ThreadStartPending{false};
    QVector<PendingEntry> PendingLinks;
    // The next pending link not yet taken, marked taken; null when none is left (under ThreadListLock).
    PendingEntry *TakeNextPending();
    std::mutex RobotsLock;
    std::condition_variable RobotsLoaded; // with RobotsLock: the state left 1, or a thread was stopped
    QStringList RobotsLines;
    std::atomic<int> RobotsState{0};
    std::atomic<int64_t> LinksSinceSave{0};
    std::atomic<bool> ScanningFlag{false};
    std::atomic<bool> Continued{false}; // the scan continues an earlier one (its rows are known)
    // When the open transaction was last committed (a running scan commits at least every 30 s).
    std::atomic<int64_t> LastCommitMs{0};
    static int64_t NowMs();
    // The scheme of the scan's pages: "http", or the start page's after a redirect within the site.
    QString Scheme() const;
    void SetScheme(const QString &scheme);
    std::stop_token StopToken() const { return m_stop.get_token(); }
    // Why the scan's start page did not load (the scan then failed, and nothing follows it in the
    // completion chain); empty while it loaded or was not tried. Cleared by StartScaning.
    QString StartFailure() const;
    void SetStartFailure(const QString &text);

private:
    bool lockSite();

    TSiteMapItemNew *m_project;
    std::unique_ptr<QLockFile> m_siteLock; // held while a scan of the site runs
    qsizetype m_pendingCursor = 0; // under ThreadListLock
    // A lock for each set: every link of every page asks one of them, and threads asking different
    // sets do not wait for each other.
    mutable std::mutex m_setLocks[4];
    QSet<QString> m_sets[4];
    mutable std::mutex m_schemeLock; // also m_startFailure
    QString m_scheme = QStringLiteral("http");
    QString m_startFailure;
    std::stop_source m_stop;
    qx::WorkerPtr<TSiteMapScanerItem> m_root;
    std::mutex m_childLock;
    std::vector<qx::WorkerPtr<TSiteMapScanerItem>> m_children;
    // Under ThreadListLock: the crawl threads made and not yet gone, and whether the scan is over.
    int m_workers = 0;
    bool m_closed = false;
    std::condition_variable m_handOffWait;
    std::atomic<int> m_alive{0};
};

class TSiteMapScanerItem : public TThreadObject {
    // No signals of its own: a plain subclass of the worker base.
public:
    TSiteMapScanerItem(TSiteMapNewScaner *scanner, const QString &startUrl, const QString &referrer,
                       uint8_t pageMeta, uint8_t linkRel, bool root, bool restart);
    ~TSiteMapScanerItem() override;

    void Stop(bool normal) override;
    // Stops the thread, first showing the stopping status when asked.
    void StopScan(bool showStatus);

    // One link and, depth first, the pages it leads to. False when the thread has been stopped.
    bool ProcessScaning(const QString &url, const QString &origin, const QString &referrer, int linkType,
                        uint8_t pageMeta, uint8_t linkRel, qint64 pendingRow);
    bool OnFilterLink(const QString &url, int linkType);
    bool CheckForExistsLink(const QString &key, int linkType, bool databaseOnly);
    QString GetPriorityLink(const QString &url) const;
    // Thread number in status texts (position in the thread list + 1).
    int ThreadNumber() const;
    // Wakes this thread when it waits for robots.txt (after a stop).
    void WakeWaits();

    const bool IsRoot;
    TSiteMapNewScaner *const Scanner;

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    struct LinkItem {
        QString url, href;
        int type = 0;
        uint8_t rel = 0;
        bool done = false;
    };
    struct Frame {
        QString pageUrl; // the page's final URL: its links were resolved against it
        uint8_t pageMeta = 0;
        QVector<LinkItem> links;
        QStringList imageSources;
        int next = 0;
        int follow = 0; // links of this page followed in this thread in a row
    };
    enum class Visit { Stopped, Done, Page };

    // Whether a failure of the crawl's first fetch ends the crawl: always for the site's start page, for
    // another link when nothing answered at all.
    bool startLinkIsVital(const QString &url) const;
    Visit visit(const QString &url, const QString &origin, const QString &referrer, int linkType, uint8_t pageMeta,
                uint8_t linkRel, qint64 pendingRow, Frame &page);
    bool query(const QString &url, const QString &method);
    // A row for the link; with `redirectTo`, the link redirects there (a row of the site's table).
    void record(int linkType, const QString &url, const QString &key, const QString &origin, const QString &referrer,
                bool broken, const QString &redirectTo = QString());
    // The final address of a redirect, taken for this thread unless it is known (or of a kind the scan
    // does not check); counted as found when no page offered it yet.
    bool claimRedirectTarget(const QString &url, const QString &key, int linkType);
    // The form of a link the filter compares (lower case, the site's root and directories alike).
    QString acceptedKey(const QString &url) const;
    void deletePending(qint64 pendingRow, const QString &key);
    void addListToTempLinkList(const Frame &page);
    void checkImagesOnPage(const Frame &page);
    void waitForLoadRobots();
    void initializeRobotsTxt();
    void initializeHttp();
    void setProxy();
    void setStatus(const QString &text);
    void defaultStatus();
    void incCurrentLinksOnDomain(int64_t n);
    void saveElementItem(bool periodic);
    void addCriticalScanError(const QString &message);
    // The root's registration for its start link.
    bool registerThread();
    // The thread's current link (the start link, or a handed-off one) and, depth first, what it leads to.
    void runLink();
    // Leaves the thread list; true when this was the scan's last thread (one lock hold).
    bool unregisterThread();
    // The pending links of a continued scan, taken one by one while this is the only thread; leaves
    // the thread list in the same lock hold that finds it is not alone (or the list done).
    void workPendingAndLeave();
    void applyPriority();
    // The thread runs and its scan was not told to stop: a stop aborts transfers through the scan's stop
    // token before it reaches each thread, and a transfer cut that way must not count as a result.
    bool running() const { return Running() && !Scanner->StopToken().stop_requested(); }

    QString m_startUrl, m_startReferrer;
    uint8_t m_pageMeta, m_linkRel;
    bool m_restart;
    std::unique_ptr<THttpClass> m_http; // made, dropped and (from Stop) used under m_httpLock
    std::mutex m_httpLock;
    int64_t m_lastStreamPos = 0;
    QString m_errorText;
    QString m_statusText; // the running status for m_statusCount threads
    int m_statusCount = -1;
    bool m_last = false;       // left the thread list as the scan's last thread
    bool m_registered = false;
    bool m_startLink = false;  // the root works the scan's start link
    bool m_firstVisit = false; // the root has fetched no link of the scan yet
    QString m_startFailure;    // the scan's first link did not load: why (ends the scan)
};
