/*
 * Tells the generic site list loader how to treat one position monitor site: its address, whether
 * its history is loaded already, and how to load or pack it. Both operations report back through
 * OnLoadHistory.
 */
#include "PositionMonitorHLoader.h"

TPositionMonitorHLoader::TPositionMonitorHLoader(qx::ScanProgress *progress, bool load,
                                                 std::vector<TPositionURLListElement *> sites, QObject *ownerForm)
    : qx::SiteListHistoryLoader<TPositionURLListElement>(progress, load, std::move(sites), ownerForm)
{
}

TPositionMonitorHLoader::~TPositionMonitorHLoader() = default;

QString TPositionMonitorHLoader::SiteAddress(int i) const
{
    return SiteAt(i)->Text;
}

bool TPositionMonitorHLoader::SiteHistoryLoaded(int i) const
{
    return SiteAt(i)->HistoryLoaded;
}

void TPositionMonitorHLoader::LoadSiteHistory(int i)
{
    // Each progress call passes true here, while packing passes true only when a check comes with
    // the call.
    SiteAt(i)->LoadHistory(
        [this](QObject *, int percent, TPositionURLListHistoryElement *) { OnLoadHistory(percent, true); }, this);
}

void TPositionMonitorHLoader::PackSiteHistory(int i)
{
    // The pack reads the table back afterwards: the rows it reads show the load line.
    SiteAt(i)->PackHistory(
        [this](QObject *, int percent, TPositionURLListHistoryElement *check) { OnLoadHistory(percent, check != nullptr); },
        this);
}

void TPositionMonitorHLoader::ShowDone(qx::ScanProgress &progress, int) const
{
    // The total is ignored, so the finished line carries no site count.
    progress.line1 = qx::str::fm_progress_done;
    progress.percent1 = 100;
}
