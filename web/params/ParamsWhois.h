#pragma once
// The fetcher's whois, IP, server-name and location look-ups: the text parameters 2 to 5 and the
// location of an address. Answers are kept at the cache's long-text level (whois_domain,
// whois_site_ip, geo_pos_server), keyed by the MD5 of the question; a failed question caches nothing.
#include "web/whois/WhoisDates.h"

#include <QString>

class TValParameterClass;

// The current site's IP address (resolved once per URL; an empty result is not kept).
QString GetIpdata(TValParameterClass &fetcher);
// The whois record of the site's domain (dates read when `getDates`), or of its IP address.
TWhoisDomainInfo GetWhoisInfo(TValParameterClass &fetcher, bool getDates, bool asIpSympleWhois);
// The whois record of an IP address (Source only), following a referral to RIPE, APNIC or the
// Brazilian registry.
TWhoisDomainInfo GetWhoisIpInfo(TValParameterClass &fetcher, const QString &ip);
void GetGeoLocaleIP2(TValParameterClass &fetcher, const QString &ip, TGeoLocaleData &data);
TGeoLocaleData GetGeoLocaleIP(TValParameterClass &fetcher);

namespace qx {

// Registers the text parameters 2 (IP), 3 (expiry date), 4 (creation date) and 5 (server name).
void RegisterWhoisTextFetches();

} // namespace qx
