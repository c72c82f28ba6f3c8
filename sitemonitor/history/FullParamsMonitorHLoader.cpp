/*
 * Ties the general history loader to site monitor sites: the base class holds the list and the
 * load or pack choice, and these overrides carry out its steps on the site at a given position.
 */
#include "FullParamsMonitorHLoader.h"

TFullParamsMonitorHLoader::TFullParamsMonitorHLoader(qx::ScanProgress *progress, std::vector<TURLListElement *> sites,
                                                     bool load, QObject *ownerForm)
    : qx::SiteListHistoryLoader<TURLListElement>(progress, load, std::move(sites), ownerForm)
{
}

TFullParamsMonitorHLoader::~TFullParamsMonitorHLoader() = default;

QString TFullParamsMonitorHLoader::SiteAddress(int i) const
{
    return SiteAt(i)->URL();
}

bool TFullParamsMonitorHLoader::SiteHistoryLoaded(int i) const
{
    return SiteAt(i)->HistoryLoaded();
}

void TFullParamsMonitorHLoader::LoadSiteHistory(int i)
{
    // The flag given to OnLoadHistory tells loading (true) from packing (false); the element is
    // not used.
    SiteAt(i)->LoadHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, true); });
}

void TFullParamsMonitorHLoader::PackSiteHistory(int i)
{
    SiteAt(i)->PackHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, false); });
}
