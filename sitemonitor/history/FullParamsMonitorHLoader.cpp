#include "FullParamsMonitorHLoader.h"

#include "sitemonitor/model/URLListElements.h"

TFullParamsMonitorHLoader::TFullParamsMonitorHLoader(qx::ScanProgress *progress, std::vector<TURLListElement *> sites,
                                                     bool load, QObject *ownerForm)
    : qx::MonitorHistoryLoader(progress, load, ownerForm), m_sites(std::move(sites))
{
}

TFullParamsMonitorHLoader::~TFullParamsMonitorHLoader() = default;

QString TFullParamsMonitorHLoader::SiteAddress(int i) const
{
    return m_sites[size_t(i)]->URL();
}

bool TFullParamsMonitorHLoader::SiteHistoryLoaded(int i) const
{
    return m_sites[size_t(i)]->HistoryLoaded();
}

void TFullParamsMonitorHLoader::LoadSiteHistory(int i)
{
    m_sites[size_t(i)]->LoadHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, true); });
}

void TFullParamsMonitorHLoader::PackSiteHistory(int i)
{
    m_sites[size_t(i)]->PackHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, false); });
}

void TFullParamsMonitorHLoader::StopSite(int i)
{
    m_sites[size_t(i)]->StopLoadHistory();
}

bool TFullParamsMonitorHLoader::SaveSite(int i, QString *error)
{
    return m_sites[size_t(i)]->SaveData(error);
}
