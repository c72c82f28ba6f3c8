#pragma once
// Loads or packs the history tables of a list of position monitor sites, saving each site afterwards.
// Progress goes into a ScanProgress: the site line and the step line.
#include "positions/model/PositionSites.h"
#include "shell/monitor/MonitorHistoryLoader.h"

class TPositionMonitorHLoader : public qx::SiteListHistoryLoader<TPositionURLListElement> {
    Q_OBJECT
public:
    // load: true loads the history (sites already loaded are passed over), false packs it.
    TPositionMonitorHLoader(qx::ScanProgress *progress, bool load, std::vector<TPositionURLListElement *> sites,
                            QObject *ownerForm = nullptr);
    ~TPositionMonitorHLoader() override;

protected:
    QString SiteAddress(int i) const override;
    bool SiteHistoryLoaded(int i) const override;
    void LoadSiteHistory(int i) override;
    void PackSiteHistory(int i) override;
    // The site line says "Выполнено" alone.
    void ShowDone(qx::ScanProgress &progress, int total) const override;
};
