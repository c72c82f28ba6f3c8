/*
 * Builds the addresses behind the web menu items from the maker's site, and tells which addresses
 * may be opened. The three search-engine pages are fixed, so they are filled in even when the site
 * is empty.
 */
#include "WebAddresses.h"

#include <QUrl>

namespace qx {

TWebAddresses MakeWebAddresses(const QString &makerSite)
{
    TWebAddresses out;
    out.yandexWebmaster = QStringLiteral("https://webmaster.yandex.ru/");
    out.googleWebmasters = QStringLiteral("https://search.google.com/search-console");
    out.yahooSiteExplorer = QStringLiteral("https://www.bing.com/webmasters/");
    QString site = makerSite.trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (site.isEmpty())
        return out;
    out.help = site + QStringLiteral("/quorvex/help/");
    out.feedback = site + QStringLiteral("/quorvex/feedback/");
    out.home = site + QStringLiteral("/quorvex/");
    out.engineUpdates = site + QStringLiteral("/quorvex/engineupdates/");
    // The position is the index in out.tools and matches the labels of appform_tools.
    static const char *const kTools[14] = {"html", "javascript", "css", "servercode", "urlencode", "headers",
                                           "email", "pagelinks", "urlparse", "whois", "whoisip", "robotstxt",
                                           "title", "speed"};
    for (int i = 0; i < 14; ++i)
        out.tools[i] = site + QStringLiteral("/quorvex/tools/") + QLatin1String(kTools[i]) + QLatin1Char('/');
    // QUrl finds a host only when the site has a scheme; a bare "example.org" gives none, and the
    // e-mail stays empty.
    const QString host = QUrl(site).host();
    if (!host.isEmpty())
        out.email = QStringLiteral("mailto:support@") + host;
    return out;
}

bool IsOpenableWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; the recipient is in its path, so that is what must not be
    // empty.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace qx
