#pragma once
// What the site dialog makes of the address the user typed.
#include <QString>

namespace qx {

// The host of an address (trimmed, lower case; "http://" is assumed when it names no scheme); empty
// when it has none.
QString MonitorSiteHost(const QString &address);
// A host that may become a site: not empty and not "localhost".
bool MonitorHostAccepted(const QString &host);

} // namespace qx
