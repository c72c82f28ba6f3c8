#pragma once
// The worker of one thread row of a multi-thread scan: measures every column of the site the runner
// hands it and saves the site once, at its end (also when it failed or was stopped). A site that failed
// lands in the runner's failure list with its text; a value that could not be measured is counted in
// the run's failures (Failures, shared by the run's workers); the worker goes on with the next site.
//
// The runner's queue holds TURLListElement pointers, its extra list the TColumnListElement pointers and
// its proxy object the TProxySwitcherList.
#include "ColumnMeasurer.h"
#include "foundation/threads/MultiThreadObject.h"

#include <functional>
#include <mutex>

class TFullParamsMonitorMultiScaner : public TMultiThreadObject {
    Q_OBJECT
public:
    TFullParamsMonitorMultiScaner(TMultiThreadItem *row, const qx::ScanSettings &settings);
    ~TFullParamsMonitorMultiScaner() override;

    void Stop(bool normal) override;
    std::function<void(const qx::ScanEvent &)> OnEvent;
    qx::ScanFailures *Failures = nullptr;

protected:
    void DoProcess() override;

private:
    qx::ScanSettings m_settings;
    std::mutex m_measurerLock;
    qx::ColumnMeasurer *m_measurer = nullptr;
};
