#pragma once
// Reads the position monitor's folder into the window's model on a worker thread: the site sections,
// the columns (making the default set with imported region lists the first time), the sites and the
// proxy list, then, when asked, the engine update dates. Its GUI-thread steps go to a
// PositionLoaderView (the monitor window; tests and the console driver record them).
//
// Owned through qx::WorkerPtr: letting go of it stops the load, stops a region import under way and
// waits for the thread, serving its GUI-thread steps, before the lists it fills may be freed.
#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

class TEngineUpdatesList;
class TPositionColumnListElement;
class TPositionColumnListElements;
class TPositionMonitorSections;
class TPositionURLListElements;
class TProxySwitcherList;
class TYandexRegionImporter;

namespace qx {

// The window's half of the load, all in the GUI thread.
class PositionLoaderView {
public:
    virtual ~PositionLoaderView() = default;
    virtual void PrepereToAction() {}
    virtual void CreateSectionsList() {}
    virtual void CreateHeaderWorkSpace() {}
    virtual void CreateURLsList() {}
    virtual void TreeUpdateBegin() {}
    // `running`: the load was not stopped (the window applies its section filter then).
    virtual void TreeUpdateEnd(bool /*running*/) {}
    virtual void DoURLStatus(const QString & /*text*/, int /*percent*/) {}
    // `error` empty: loaded; else the error or stop message, and the window stays loading.
    virtual void FinishedAction(const QString & /*error*/) {}
};

// Where a section with stored tab position `stored` goes among `count` tabs: there when it is a tab's
// place, else at the end.
int SectionTabInsertIndex(int stored, int count);
// The tab selected after the sections are built: the only one, else the saved one, or 0 when the saved
// one is not below `count`; -1 for none.
int SectionActiveTab(int count, int saved);

// The default columns the first start makes (`english`: the English interface), each saved as soon
// as it is set up. Engine columns get their region lists from `regions(column, yandex)`, which returns
// false when the load was stopped: the remaining columns are not made then. `step` (1..6) comes before
// each column.
void CreateDefaultPositionColumns(TPositionColumnListElements &columns, bool english,
                                  const std::function<void(int step)> &step,
                                  const std::function<bool(TPositionColumnListElement *, bool yandex)> &regions);

} // namespace qx

class TPositionMonitorLoader : public TThreadObject {
    Q_OBJECT
public:
    // `updates` only when the engine update dates are to be fetched; `english`: the interface language.
    TPositionMonitorLoader(qx::PositionLoaderView *view, TProxySwitcherList *proxies, TPositionURLListElements *sites,
                           TPositionColumnListElements *columns, TEngineUpdatesList *updates,
                           TPositionMonitorSections *sections, bool english);
    ~TPositionMonitorLoader() override;

    void Stop(bool normal) override;
    // Column and site sections skipped because their id cannot name a file.
    QStringList SkippedIds() const;
    // Listed sites whose own file is missing or empty (a save cut short): shown, and said once
    // (pm_site_file_missing each).
    QStringList DamagedSites() const;

    // The region importer's callback: the region goes to the column being filled; false once stopped.
    bool GetNewRegion(const QString &name, const QString &code);
    bool OnLoadProxy(int percent);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    void ShowStatus(const QString &text, int64_t percent);
    void main(const std::function<void()> &step);
    void DoLoadColumnsList();
    void DoLoadURLList();
    void DoLoadProxyList();
    bool CreateDefaultRegionList(TPositionColumnListElement *column, bool yandex);

    qx::PositionLoaderView *m_view;
    TProxySwitcherList *m_proxies;
    TPositionURLListElements *m_sites;
    TPositionColumnListElements *m_columns;
    TEngineUpdatesList *m_updates;
    TPositionMonitorSections *m_sections;
    bool m_english;
    TPositionColumnListElement *m_regionTarget = nullptr;
    mutable std::mutex m_lock; // the importer (Stop comes from the GUI thread) and the skipped ids
    TYandexRegionImporter *m_importer = nullptr;
    QStringList m_skipped;
    QStringList m_damaged;
    std::atomic<bool> m_done{false};
};
