#include "ParamsWhois.h"

#include "ParamFetch.h"
#include "ValParameterClass.h"
#include "foundation/formats/Md5.h"
#include "web/cache/CashClass.h"
#include "web/captcha/Endpoints.h"
#include "web/http/HttpClass.h"
#include "web/whois/NameLookup.h"
#include "web/whois/WhoisClient.h"
#include "web/whois/WhoisServers.h"

namespace {

QDate today()
{
    TCashClass *cache = TCashClass::Instance();
    return cache ? cache->Today() : QDate::currentDate();
}

bool cached(const char *option, const QString &key, QString &value)
{
    TCashClass *cache = TCashClass::Instance();
    return cache && cache->GetFromCash(key, QLatin1String(option), value, true);
}

void store(const char *option, const QString &key, const QString &value)
{
    if (TCashClass *cache = TCashClass::Instance())
        cache->WriteToCash(key, QLatin1String(option), value, true);
}

QString ipServer(int which)
{
    return qx::EndpointAddress(QLatin1String(qx::kIpWhoisEndpoints[which]),
                               QLatin1String(qx::kIpWhoisServers[which]));
}

// One question within the fetcher's time-out; a StopAction ends it.
bool ask(TValParameterClass &fetcher, const QString &server, const QString &question, QString &answer)
{
    const std::stop_token stop = fetcher.BeginFetch();
    QString error;
    const bool ok = qx::WhoisAsk(server, question, fetcher.HttpData()->HttpSend.Timeout, stop, answer, &error);
    if (!ok)
        fetcher.HttpData()->Error = error;
    return ok;
}

} // namespace

QString GetIpdata(TValParameterClass &fetcher)
{
    return fetcher.UrlIP();
}

TWhoisDomainInfo GetWhoisInfo(TValParameterClass &fetcher, bool getDates, bool asIpSympleWhois)
{
    if (asIpSympleWhois)
        return GetWhoisIpInfo(fetcher, GetIpdata(fetcher));
    TWhoisDomainInfo info;
    const QString domain = qx::WhoisDomainOf(fetcher.HostLink);
    if (domain.isEmpty())
        return info;
    QString question = domain;
    QString server;
    const QString key = qx::WhoisServerKey(domain);
    if (!key.isEmpty()) {
        server = qx::EndpointAddress(qx::WhoisEndpointName(key), qx::WhoisDefaultServer(key));
    } else {
        question = GetIpdata(fetcher);
        if (question.isEmpty())
            return info;
        server = ipServer(qx::IpWhoisArin);
    }
    const QString cacheKey = MD5(question).toUpper();
    QString answer;
    if (!cached("whois_domain", cacheKey, answer)) {
        if (!ask(fetcher, server, question, answer))
            return info;
        if (!answer.isEmpty())
            store("whois_domain", cacheKey, answer);
    }
    info.Source = answer;
    if (!answer.isEmpty() && getDates)
        ParseWhoisData(answer, info, today());
    return info;
}

TWhoisDomainInfo GetWhoisIpInfo(TValParameterClass &fetcher, const QString &ip)
{
    TWhoisDomainInfo info;
    if (ip.trimmed().isEmpty())
        return info;
    const QString cacheKey = MD5(ip).toUpper();
    if (cached("whois_site_ip", cacheKey, info.Source))
        return info;
    QString answer;
    if (!ask(fetcher, ipServer(qx::IpWhoisArin), ip, answer))
        return info;
    // A registry named from the second character on refers the question on.
    int referral = -1;
    if (answer.indexOf(QStringLiteral("ripe.net")) > 0)
        referral = qx::IpWhoisRipe;
    else if (answer.indexOf(QStringLiteral("whois.apnic.net")) > 0)
        referral = qx::IpWhoisApnic;
    else if (answer.indexOf(QStringLiteral("whois.registro.br")) > 0)
        referral = qx::IpWhoisBrazil;
    if (referral >= 0 && !ask(fetcher, ipServer(referral), ip, answer))
        return info;
    info.Source = answer;
    store("whois_site_ip", cacheKey, answer);
    return info;
}

void GetGeoLocaleIP2(TValParameterClass &fetcher, const QString &ip, TGeoLocaleData &data)
{
    data = TGeoLocaleData();
    const QString cacheKey = MD5(ip).toUpper();
    if (!cached("geo_pos_server", cacheKey, data.Source)) {
        const QString base = qx::EndpointAddress(QStringLiteral("geoip"), QStringLiteral("http://www.geoplugin.net"));
        THttpClass *http = fetcher.HttpData();
        fetcher.BeginFetch();
        if (!http->HttpQuery(base + QStringLiteral("/php.gp?base_currency=USD&ip=") + ip, QStringLiteral("GET"), false))
            return;
        data.Source = http->Data;
        store("geo_pos_server", cacheKey, data.Source);
    }
    ParseGeoLocale(data.Source, data);
}

TGeoLocaleData GetGeoLocaleIP(TValParameterClass &fetcher)
{
    TGeoLocaleData data;
    GetGeoLocaleIP2(fetcher, GetIpdata(fetcher), data);
    return data;
}

void qx::RegisterWhoisTextFetches()
{
    RegisterTextFetch(TColumnDataStringAction(2), [](TValParameterClass &f) { return GetIpdata(f); });
    RegisterTextFetch(TColumnDataStringAction(3),
                      [](TValParameterClass &f) { return GetWhoisInfo(f, true, false).ExpiredDate; });
    RegisterTextFetch(TColumnDataStringAction(4),
                      [](TValParameterClass &f) { return GetWhoisInfo(f, true, false).CreatedDate; });
    RegisterTextFetch(TColumnDataStringAction(5),
                      [](TValParameterClass &f) { return GetDomainNameByIP(GetIpdata(f)); });
}
