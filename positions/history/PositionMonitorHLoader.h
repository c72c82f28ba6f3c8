#pragma once
// Loads or packs the history tables of a list of position monitor sites, saving each site afterwards.
// Progress goes into a ScanProgress: the site line and the step line.
#include "foundation/threads/ThreadObject.h"
#include "shell/progress/ScanProgress.h"

#include <atomic>
#include <mutex>
#include <vector>

class TPositionURLListElement;

class TPositionMonitorHLoader : public TThreadObject {
    Q_OBJECT
public:
    // load: true loads the history (sites already loaded are passed over), false packs it.
    TPositionMonitorHLoader(qx::ScanProgress *progress, bool load, std::vector<TPositionURLListElement *> sites,
                            QObject *ownerForm = nullptr);
    ~TPositionMonitorHLoader() override;

    // Also asks the site being worked on to stop its table walk.
    void Stop(bool normal) override;
    // Sites whose table was read or packed in this run.
    int TablesRead() const { return m_tablesRead.load(); }

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    void OnLoadHistory(int percent, bool loading);

    qx::ScanProgress *m_progress;
    bool m_load;
    std::vector<TPositionURLListElement *> m_sites;
    std::mutex m_currentLock;
    TPositionURLListElement *m_current = nullptr;
    std::atomic<int> m_tablesRead{0};
};
