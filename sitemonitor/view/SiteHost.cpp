#include "SiteHost.h"

#include <QUrl>

namespace qx {

QString MonitorSiteHost(const QString &address)
{
    QString text = address.trimmed().toLower();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    return url.host().toLower();
}

bool MonitorHostAccepted(const QString &host)
{
    return !host.isEmpty() && host != QLatin1String("localhost");
}

} // namespace qx
