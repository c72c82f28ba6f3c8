#pragma once
// The check settings of the settings window's proxy-checker page, copied into a checker list before a
// check or a run: time-out, location look-up (optionally through the location proxy list), the
// CONNECT test of HTTP proxies and the check target (the CONNECT test's host and port while that test
// is on, else the endpoint kProxyCheckTargetEndpoint).
class TProxyCheckerList;
class TProxySwitcherList;

namespace qx {

class TSettingsStore;

// Values that are not whole numbers leave the list's earlier values in force.
void SetCheckOptions(TProxyCheckerList &list, const TSettingsStore &store, TProxySwitcherList *geoProxies);

} // namespace qx
