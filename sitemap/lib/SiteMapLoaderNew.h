#pragma once
// The sitemap window's start-up loader: reads the site sections, every site project of the list file
// and the proxy list in its own thread, hands the tabs and the rows to the window through GUI-thread
// steps (rows in batches, never one blocking step a row) and reports on the main window's load status
// strip, whose stop link ends it.
#include "SiteMapItemsNew.h"

#include "foundation/threads/ThreadObject.h"

#include <QImage>
#include <QList>
#include <QString>

class TProxySwitcherList;
class TSiteMapNewSections;

// What the loader asks of its window; every call comes in the GUI thread.
class TSiteMapLoaderHost {
public:
    virtual ~TSiteMapLoaderHost() = default;
    struct TRow {
        QImage Icon; // null: the default icon
        TSiteMapItemNew *Site = nullptr;
    };
    // The tabs and the rows emptied, the load state 1.
    virtual void LoaderPrepare() = 0;
    virtual void LoaderBeginUpdate() = 0;
    // One tab per section of the (now loaded) section list, and the stored active tab selected.
    virtual void CreateSectionsList() = 0;
    virtual void AddSiteRows(const QList<TRow> &rows) = 0;
    // The end of the bulk update; `running`: the loader was not stopped (the rows get filtered).
    virtual void TreeUpdateEnd(bool running) = 0;
    // The end: `error` empty means loaded (state 2); `skipped` lists the unreadable project files.
    virtual void LoaderFinished(const QString &error,
                                const QList<TSiteMapItemsNew::TSkippedProject> &skipped) = 0;
};

class TSiteMapLoaderNew : public TThreadObject {
    Q_OBJECT
public:
    TSiteMapLoaderNew(QObject *window, TSiteMapLoaderHost *host, TProxySwitcherList *proxies,
                      TSiteMapItemsNew *projects, TSiteMapNewSections *sections);

    // Stores the text and percentage and shows them on the status strip.
    void ShowStatus(const QString &text, int percent);
    // The proxy list's progress: shows it while the loader runs; false ends the proxy loading.
    bool OnLoadProxy(int percent);

    // The icon of a project: its icon bytes decoded, null when there are none or they are no picture.
    static QImage DecodeIcon(const QByteArray &bytes);
    // Rows handed to the window in one step.
    static constexpr int kRowBatch = 256;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void DoURLStatus();

    TSiteMapLoaderHost *m_host;
    TProxySwitcherList *m_proxies;
    TSiteMapItemsNew *m_projects;
    TSiteMapNewSections *m_sections;
    QList<TSiteMapItemsNew::TSkippedProject> m_skipped;
    std::mutex m_statusLock;
    QString m_status;
    int m_percent = 0;
    std::atomic<bool> m_statusPosted{false};
};
