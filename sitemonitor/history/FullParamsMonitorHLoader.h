#pragma once
// Loads or packs the history tables of a list of sites, saving each site afterwards (its rebuilt last
// values). Progress goes into a ScanProgress: the site line and the step line.
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <mutex>
#include <vector>

class TURLListElement;

class TFullParamsMonitorHLoader : public TThreadObject {
    Q_OBJECT
public:
    // load: true loads the history, false packs it.
    TFullParamsMonitorHLoader(qx::ScanProgress *progress, std::vector<TURLListElement *> sites, bool load,
                              QObject *ownerForm = nullptr);
    ~TFullParamsMonitorHLoader() override;

    void Stop(bool normal) override;
    // Sites whose history was read or packed in this run (tests).
    int TablesRead() const { return m_tablesRead.load(); }

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    void OnLoadHistory(int percent, bool loading);

    qx::ScanProgress *m_progress;
    std::vector<TURLListElement *> m_sites;
    bool m_load;
    std::mutex m_currentLock;
    TURLListElement *m_current = nullptr;
    std::atomic<int> m_tablesRead{0};
};
