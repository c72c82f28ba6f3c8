#pragma once
// The crawler of one site project. TSiteMapNewScaner holds what the scan's threads share (the URL sets,
// robots.txt, the pending links of a continued scan, the locks); TSiteMapScanerItem is one crawl
// thread. A thread processes its start link and then, depth first, the links of every page it fetches,
// recording pages, outside links and images in the project's link database. A stop writes the links
// found but not yet visited to the pending table, where the next continued scan picks them up.
//
// The link loop keeps its pages on an explicit stack of frames (a page's links and image sources, not
// its body), so long chains of links need no deep call stack.
#include "LinkDatabase.h"

#include "foundation/core/TObject.h"
#include "foundation/threads/ThreadObject.h"

#include <QSet>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>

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

    // Starts a scan unless one runs; `restart` scans anew (database and counters emptied).
    void StartScaning(bool restart);
    // Stops every registered thread without waiting for them.
    void StopScaning();
    bool Scanning() const;
    // Waits (serving the GUI-thread queue) until the scan has ended. False when `timeoutMs` ran out.
    bool WaitForEnd(int timeoutMs = -1);

    void ClearTempLists();
    void ClearThreads();
    // Whether the set holds the URL (false when no scan runs).
    bool CheckTemp(const QString &url, Set set) const;
    bool AddTemp(const QString &url, Set set);
    void RefreshURLParameters();
    void InitializeDataBase(bool restart, const std::function<bool()> &stopped);

    // The threads' shared state ------------------------------------------------------------------------
    std::mutex ThreadListLock;
    QVector<TSiteMapScanerItem *> Threads;
    std::mutex ExistenceLock;
    std::mutex ThreadStartLock;
    std::atomic<bool> ThreadStartPending{false};
    QVector<PendingEntry> PendingLinks;
    std::mutex RobotsLock;
    QStringList RobotsLines;
    std::atomic<int> RobotsState{0};
    std::atomic<int64_t> LinksSinceSave{0};
    std::atomic<bool> ScanningFlag{false};
    // The scheme of the scan's pages: "http", or the start page's after a redirect within the site.
    QString Scheme() const;
    void SetScheme(const QString &scheme);
    std::stop_token StopToken() const { return m_stop.get_token(); }

private:
    TSiteMapItemNew *m_project;
    mutable std::mutex m_setLock;
    QSet<QString> m_sets[4];
    mutable std::mutex m_schemeLock;
    QString m_scheme = QStringLiteral("http");
    std::stop_source m_stop;
    qx::WorkerPtr<TSiteMapScanerItem> m_root;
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
    };
    enum class Visit { Stopped, Done, Page };

    Visit visit(const QString &url, const QString &origin, const QString &referrer, int linkType, uint8_t pageMeta,
                uint8_t linkRel, qint64 pendingRow, Frame &page);
    bool query(const QString &url, const QString &method);
    void record(int linkType, const QString &url, const QString &key, const QString &origin, const QString &referrer,
                bool broken);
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
    bool registerThread();
    void unregisterThread();
    bool running() const { return Running(); }

    QString m_startUrl, m_startReferrer;
    uint8_t m_pageMeta, m_linkRel;
    bool m_restart;
    std::unique_ptr<THttpClass> m_http;
    int64_t m_lastStreamPos = 0;
    QString m_errorText;
};
