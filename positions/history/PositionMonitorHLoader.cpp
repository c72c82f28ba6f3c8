#include "PositionMonitorHLoader.h"

#include "positions/model/PositionSites.h"

TPositionMonitorHLoader::TPositionMonitorHLoader(qx::ScanProgress *progress, bool load,
                                                 std::vector<TPositionURLListElement *> sites, QObject *ownerForm)
    : qx::MonitorHistoryLoader(progress, load, ownerForm), m_sites(std::move(sites))
{
}

TPositionMonitorHLoader::~TPositionMonitorHLoader() = default;

QString TPositionMonitorHLoader::SiteAddress(int i) const
{
    return m_sites[size_t(i)]->Text;
}

bool TPositionMonitorHLoader::SiteHistoryLoaded(int i) const
{
    return m_sites[size_t(i)]->HistoryLoaded;
}

void TPositionMonitorHLoader::LoadSiteHistory(int i)
{
    m_sites[size_t(i)]->LoadHistory([this](QObject *, int percent, TPositionURLListHistoryElement *) { OnLoadHistory(percent, true); },
                                    this);
}

void TPositionMonitorHLoader::PackSiteHistory(int i)
{
    // The pack reads the table back afterwards: the rows it reads show the load line.
    m_sites[size_t(i)]->PackHistory(
        [this](QObject *, int percent, TPositionURLListHistoryElement *check) { OnLoadHistory(percent, check != nullptr); },
        this);
}

void TPositionMonitorHLoader::StopSite(int i)
{
    m_sites[size_t(i)]->StopLoadHistory();
}

bool TPositionMonitorHLoader::SaveSite(int i, QString *error)
{
    return m_sites[size_t(i)]->SaveData(error);
}

void TPositionMonitorHLoader::ShowDone(qx::ScanProgress &progress, int) const
{
    progress.line1 = qx::str::fm_progress_done;
    progress.percent1 = 100;
}
