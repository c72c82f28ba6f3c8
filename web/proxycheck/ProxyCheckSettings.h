#pragma once
// The check settings of the settings window's proxy-checker page, copied into a checker list before a
// check or a run: time-out, location look-up (optionally through the location proxy list), the
// CONNECT test of HTTP proxies and the check target (the CONNECT test's host and port while that test
// is on, else the endpoint kProxyCheckTargetEndpoint) with the text its page is known by; and how many
// proxies a run checks at once.
class TProxyCheckerList;
class TProxySwitcherList;

namespace qx {

class TSettingsStore;

// How many proxies a check run checks at once.
inline constexpr int kDefaultCheckThreads = 50;
inline constexpr int kMaxCheckThreads = 500;
int CheckThreads(const TSettingsStore &store);

// Values that are not whole numbers leave the list's earlier values in force.
void SetCheckOptions(TProxyCheckerList &list, const TSettingsStore &store, TProxySwitcherList *geoProxies);

} // namespace qx
