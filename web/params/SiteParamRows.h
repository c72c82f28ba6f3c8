#pragma once
// The fetch of every numeric site parameter (ids 2 to 27) and text parameter (2 to 5), and the
// addresses of the services they ask, registered once at start-up (and by tests).
#include <QString>
#include <cstdint>

class TValParameterClass;

namespace qx {

class TSettingsStore;

// Every outside address the web layer fetches from, with its published default.
void RegisterWebEndpoints(TSettingsStore &store);
void RegisterSiteParameterFetches();

} // namespace qx

// The PageRank of the fetcher's URL from the toolbar host `host`, without the cache.
int32_t GetGooglePRByDataCenter(TValParameterClass &fetcher, const QString &host);
// The addresses of the Yandex citation-index counter pictures of the host, with and without www.
QString GetPicCYWithWWW(TValParameterClass &fetcher);
QString GetPicCYNoWWW(TValParameterClass &fetcher);
