#pragma once
// Loads or packs the history tables of a list of position monitor sites, saving each site afterwards.
// Progress goes into a ScanProgress: the site line and the step line.
#include "shell/monitor/MonitorHistoryLoader.h"

#include <vector>

class TPositionURLListElement;

class TPositionMonitorHLoader : public qx::MonitorHistoryLoader {
    Q_OBJECT
public:
    // load: true loads the history (sites already loaded are passed over), false packs it.
    TPositionMonitorHLoader(qx::ScanProgress *progress, bool load, std::vector<TPositionURLListElement *> sites,
                            QObject *ownerForm = nullptr);
    ~TPositionMonitorHLoader() override;

protected:
    int SiteCount() const override { return int(m_sites.size()); }
    QString SiteAddress(int i) const override;
    bool SiteHistoryLoaded(int i) const override;
    void LoadSiteHistory(int i) override;
    void PackSiteHistory(int i) override;
    void StopSite(int i) override;
    bool SaveSite(int i, QString *error) override;
    void ForgetSites() override { m_sites.clear(); }
    // The site line says "Выполнено" alone.
    void ShowDone(qx::ScanProgress &progress, int total) const override;

private:
    std::vector<TPositionURLListElement *> m_sites;
};
