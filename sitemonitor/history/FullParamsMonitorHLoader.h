#pragma once
// Loads or packs the history tables of a list of site monitor sites, saving each site afterwards (its
// rebuilt last values). Progress goes into a ScanProgress: the site line and the step line.
#include "shell/monitor/MonitorHistoryLoader.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/scan/ScanProgress.h"

class TFullParamsMonitorHLoader : public qx::SiteListHistoryLoader<TURLListElement> {
    Q_OBJECT
public:
    // load: true loads the history, false packs it.
    TFullParamsMonitorHLoader(qx::ScanProgress *progress, std::vector<TURLListElement *> sites, bool load,
                              QObject *ownerForm = nullptr);
    ~TFullParamsMonitorHLoader() override;

protected:
    QString SiteAddress(int i) const override;
    bool SiteHistoryLoaded(int i) const override;
    void LoadSiteHistory(int i) override;
    void PackSiteHistory(int i) override;
};
