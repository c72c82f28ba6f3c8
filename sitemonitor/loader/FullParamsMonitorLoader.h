#pragma once
// Reads a monitor folder into the window's model on a thread of its own: sections, columns (creating the
// default set on first use), sites and the proxy list, then optionally the engine update dates. Its
// GUI-thread steps go to a MonitorLoaderView (the monitor window; tests record them).
//
// The destructor stops the loader and waits for its thread, serving its GUI-thread steps, so the
// model lists it fills are never freed under a running loader.
#include "sitemonitor/model/SectionCounters.h"
#include "foundation/threads/ReleasedThread.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TIniFile;
class TURLListElements;
class TColumnListElements;
class TEngineUpdatesList;
class TProxySwitcherList;

namespace qx {

// The site sections as the loader needs them: their counters and their list's loading.
class MonitorSections : public SiteSectionCounters {
public:
    virtual void LoadList() = 0;
};

// The window's half of the loading, all in the GUI thread.
class MonitorLoaderView {
public:
    virtual ~MonitorLoaderView() = default;
    virtual void PrepereToLoad() {}
    virtual void CreateSectionsList() {}
    virtual void CreateHeaderWorkSpace() {}
    virtual void CreateURLList() {}
    virtual void TreeUpdateBegin() {}
    virtual void TreeUpdateEnd() {}
    virtual void DoStastus(const QString & /*text*/, int /*percent*/) {}
    // resultText empty: loaded; else the error or stop message.
    virtual void FinishedLoad(const QString & /*resultText*/) {}
};

} // namespace qx

class TFullParamsMonitorLoader : public qx::ReleasedThread {
    Q_OBJECT
public:
    // `updates` only when the update dates are to be fetched at load; `russian`: the interface language
    // (for the default columns).
    TFullParamsMonitorLoader(qx::MonitorLoaderView *view, qx::MonitorSections *sections, TURLListElements *sites,
                             TColumnListElements *columns, TEngineUpdatesList *updates, TProxySwitcherList *proxies,
                             bool russian);
    ~TFullParamsMonitorLoader() override;

    void ProcessLoad() { Release(); }
    void Stop(bool clean);
    static int GetPosX(int total, int position);
    QString ResultText() const;
    // Entries skipped for an id that cannot name a file.
    QStringList SkippedIds() const;
    // Listed sites whose own file is missing or empty (a save cut short): shown without values, and
    // said once (fm_site_file_missing each).
    QStringList DamagedSites() const;

protected:
    void Job() override;

private:
    void DoLoadingDataList();
    void DoLoadColumnsList();
    void DoLoadURLList();
    void DoLoadProxyList();
    // The sections of an index file in file order, with the loading status; empty names and the
    // marker skipped, ids that cannot name a file skipped and kept in SkippedIds.
    void forEachEntry(TIniFile &ini, const QString &status, int positionOffset,
                      const std::function<void(const QString &id)> &take);
    void ShowStatus(const QString &text, int percent);
    void main(const std::function<void()> &step);
    void setResult(const QString &text);

    qx::MonitorLoaderView *m_view;
    qx::MonitorSections *m_sections;
    TURLListElements *m_sites;
    TColumnListElements *m_columns;
    TEngineUpdatesList *m_updates;
    TProxySwitcherList *m_proxies;
    bool m_russian;
    mutable std::mutex m_lock;
    QString m_result;
    // The last status the window was given (loader thread only): the same again is not sent.
    QString m_shownText;
    int m_shownPercent = -1;
    QStringList m_skipped;
    QStringList m_damaged;
};
