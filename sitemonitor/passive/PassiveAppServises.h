#pragma once
// The passive run. One TPassiveAppServises per process reads the options once, owns the worker
// TAppScanerData and ends the run: it closes the progress window, sends "app:finalmonitor" and hands
// the result text to the main window's exit timer (PassiveLink::RunFinished).
//
// The worker measures the sites and columns marked for the companion program with the single-thread
// scan's measuring (qx::ColumnMeasurer), every column (hidden ones too), nothing when the last complete
// run was today, and saves a site after each value. It holds the monitor folder's lock while it works
// on the folder. A complete run writes today into the options; a stopped or failed one does not.
#include "PassiveLink.h"
#include "PassiveOptions.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/scan/ColumnMeasurer.h"
#include "sitemonitor/scan/ScanSettings.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TURLListElements;
class TColumnListElements;
class TProxySwitcherList;
class TPassiveAppServises;

namespace qx {
class MonitorFolderLock;

// Where a passive run works and whom it tells.
struct PassiveSetup {
    std::shared_ptr<PassiveOptionStore> store; // null: "monitor.ini" in the data root
    PassiveLink *link = nullptr;               // null: the program's link
    PassiveView *view = nullptr;               // the progress window (may be null)
    QString monitorFolder;                     // empty: qx::MonitorFolder()
    QString languageSuffix;                    // "" (Russian) or "_en": the index files' names
    QString proxyFile;                         // empty: projects/list/fm_l_hismon_px.ini in the data root
    int startPauseMs = 1000;                   // the pause before the run begins (a stop ends it)
};
} // namespace qx

class TAppScanerData : public TThreadObject {
    Q_OBJECT
public:
    // Reads the scan settings (pause, proxies, script paths, XML settings) from the settings store.
    TAppScanerData(TPassiveAppServises *services, const qx::PassiveSetup &setup, const qx::PassiveOptions &options,
                   QObject *ownerForm = nullptr);
    ~TAppScanerData() override;

    void Stop(bool normal) override;
    // The bytes the run has received so far (any thread).
    int64_t Traffic() const { return m_traffic.load() + m_received.load(); }
    qx::ScanSettings &Settings() { return m_settings; }
    // Worker thread: every stored value and every failed one.
    std::function<void(const qx::ScanEvent &)> OnEvent;
    // The services are going: no GUI-thread step reaches them any more (GUI thread).
    void Detach() { m_services = nullptr; }

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    void MakeInitializeData();
    void InitParamsMonitorApp();
    void ProcessParamsMonitorApp();
    void WriteFinalTime();
    void ShowProgress1(const QString &text, int64_t total, int64_t position);
    void ShowProgress2(const QString &text, int64_t total, int64_t position);
    void AddTraff(int64_t bytes);
    // Sleeps up to `ms`; false when the run was stopped.
    bool pause(int ms);
    void freeLists();

    TPassiveAppServises *m_services;
    qx::PassiveSetup m_setup;
    qx::PassiveOptions m_options;
    qx::ScanSettings m_settings;
    std::unique_ptr<qx::MonitorFolderLock> m_folderLock;
    std::unique_ptr<TColumnListElements> m_columns;
    std::unique_ptr<TURLListElements> m_sites;
    std::unique_ptr<TProxySwitcherList> m_proxies;
    qx::MeasurerSlot m_measurer;
    std::mutex m_proxiesLock;
    std::atomic<int64_t> m_traffic{0};
    std::atomic<int64_t> m_received{0};
    std::mutex m_waitLock;
    std::condition_variable m_wake;
};

class TPassiveAppServises {
public:
    // Reads the options and creates the worker (not started).
    explicit TPassiveAppServises(qx::PassiveSetup setup = {});
    // Stops a running worker and waits for it, at most DestroyWaitMs, so a site being saved is saved.
    ~TPassiveAppServises();
    TPassiveAppServises(const TPassiveAppServises &) = delete;
    TPassiveAppServises &operator=(const TPassiveAppServises &) = delete;

    // The process's services, or null.
    static TPassiveAppServises *Instance();

    // Starts the worker (once); without a worker the run ends with that as its error.
    void StartAction();
    // Stops a running worker cleanly (its end then ends the run); without one, ends the run at once.
    void Stop();

    const qx::PassiveOptions &Options() const { return m_options; }
    bool AutoExitOnContinue() const { return m_options.AutoExitOnContinue; }
    TAppScanerData *Worker() const { return m_worker.get(); }
    int64_t Traffic() const { return m_worker ? m_worker->Traffic() : 0; }
    // Whether the run's end has been handed over.
    bool RunEnded() const { return m_ended; }

    int DestroyWaitMs = 60000;

private:
    friend class TAppScanerData;
    // GUI thread: the end of the run.
    void EndRun(const QString &resultText);
    qx::PassiveLink &link();

    qx::PassiveSetup m_setup;
    qx::PassiveOptions m_options;
    std::unique_ptr<qx::PassiveLink> m_ownLink;
    qx::WorkerPtr<TAppScanerData> m_worker;
    bool m_started = false;
    bool m_ended = false;
    QString m_lastResult;
};
