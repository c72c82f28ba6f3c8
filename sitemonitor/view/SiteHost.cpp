/*
 * Reduces a typed address to "host" or "host:port" and takes that form apart again;
 * MonitorHostAccepted judges the name alone, so the port must be split off first.
 */
#include "SiteHost.h"

#include <QUrl>

namespace qx {

QString MonitorSiteHost(const QString &address)
{
    QString text = address.trimmed().toLower();
    if (text.isEmpty())
        return {};
    // Without a scheme QUrl reads "example.com" as a path and leaves the host empty.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    QString host = url.host().toLower();
    if (host.isEmpty())
        return {};
    // QUrl gives an IPv6 host without brackets; they keep its colons apart from the port's.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    // A port of the address's own stays with the site: the site answers there and nowhere else.
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int port = url.port(defaultPort);
    return port == defaultPort ? host : host + QLatin1Char(':') + QString::number(port);
}

SiteHostParts SplitSiteHost(const QString &site)
{
    const qsizetype colon = site.lastIndexOf(QLatin1Char(':'));
    // In "[::1]" a "]" follows the last colon, so there is no port; "[::1]:8080" splits before
    // ":8080".
    if (colon < 0 || site.indexOf(QLatin1Char(']'), colon) >= 0)
        return {site, QString()};
    return {site.left(colon), site.mid(colon)};
}

bool MonitorHostAccepted(const QString &host)
{
    const QString name = SplitSiteHost(host).name;
    return !name.isEmpty() && name != QLatin1String("localhost");
}

} // namespace qx
