#pragma once
// The single-thread parameter scan: every column of every site, one after the other, each value saved
// with its site at once. Progress goes into a ScanProgress in GUI-thread steps.
#include "ColumnMeasurer.h"
#include "ScanProgress.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/progress/ScanFailures.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TURLListElement;
class TColumnListElement;
class TProxySwitcherList;
class TEngineUpdatesList;

class TFullParamsMonitorScaner : public TThreadObject {
    Q_OBJECT
public:
    // Settings are read here (qx::ScanSettings::FromStore). `updates` is used only when the setting to
    // check engine updates during scans is on. The lists are the worker's; the objects stay the caller's.
    TFullParamsMonitorScaner(qx::ScanProgress *progress, std::vector<TURLListElement *> sites,
                             std::vector<TColumnListElement *> columns, TEngineUpdatesList *updates,
                             TProxySwitcherList *proxies, QObject *ownerForm = nullptr);
    ~TFullParamsMonitorScaner() override;

    void Stop(bool normal) override;
    // Worker thread: every stored value and every failed one, as it happens.
    std::function<void(const qx::ScanEvent &)> OnEvent;
    const qx::ScanSettings &Settings() const { return m_settings; }
    void SetSettings(const qx::ScanSettings &settings) { m_settings = settings; }
    int64_t Traffic() const { return m_traffic.load(); }
    // What the run could not measure; its summary follows the run's message at the end.
    const qx::ScanFailures &Failures() const { return m_failures; }

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    void ShowURLStatus(int k, const QString &address);
    void ShowValStatus(int j, const QString &title);
    // Adds the bytes of a finished request or a script to the total and shows the traffic.
    void AddTraff(int64_t bytes);
    // Shows the total plus what the request in progress has received so far.
    void ShowTraffic();

    qx::ScanProgress *m_progress;
    std::vector<TURLListElement *> m_sites;
    std::vector<TColumnListElement *> m_columns;
    TEngineUpdatesList *m_updates;
    TProxySwitcherList *m_proxies;
    qx::ScanSettings m_settings;
    qx::MeasurerSlot m_measurer;
    qx::ScanFailures m_failures;
    std::atomic<int64_t> m_traffic{0};
    std::atomic<int64_t> m_received{0}; // of the fetcher's request in progress
};
