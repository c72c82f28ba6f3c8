#pragma once
// What the site dialog makes of the address the user typed.
#include <QString>

namespace qx {

// The host of an address (trimmed, lower case; "http://" is assumed when it names no scheme) with its
// port when the address names one other than its scheme's ("127.0.0.1:8871"); empty when it has no host.
QString MonitorSiteHost(const QString &address);
// A site's host name and its port part (":8871", empty when none).
struct SiteHostParts {
    QString name;
    QString port;
};
SiteHostParts SplitSiteHost(const QString &site);
// A host that may become a site: not empty and not "localhost" (on any port).
bool MonitorHostAccepted(const QString &host);

} // namespace qx
