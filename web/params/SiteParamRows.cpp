#include "SiteParamRows.h"

#include "CountText.h"
#include "EngineGates.h"
#include "ParamFetch.h"
#include "ParamsWhois.h"
#include "ValParameterClass.h"
#include "foundation/core/Random.h"
#include "foundation/helpers/TextFormats.h"
#include "settings/SettingsStore.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/captcha/Endpoints.h"
#include "web/http/HttpClass.h"
#include "web/links/QueryEncoding.h"
#include "web/whois/WhoisServers.h"

#include <QRegularExpression>
#include <memory>
#include <optional>

namespace {

struct Endpoint {
    const char *name;
    const char *address;
};

// The services' published hosts (a test points each name at a loopback stand-in).
const Endpoint kEndpoints[] = {
    {"yandex.toolbar", "http://bar-navig.yandex.ru"},
    {"yandex.catalogue", "http://yaca.yandex.ru"},
    {"yandex.search", "http://yandex.ru"},
    {"yandex.blogs", "http://blogs.yandex.ru"},
    {"yandex.xml", "https://xmlsearch.yandex.ru"},
    {"google.search", "http://www.google.com"},
    {"google.toolbar.1", "http://toolbarqueries.google.com"},
    {"google.toolbar.2", "http://toolbarqueries.google.ru"},
    {"google.toolbar.3", "http://toolbarqueries.google.com.ua"},
    {"dmoz.search", "http://search.dmoz.org"},
    {"yahoo.explorer", "http://siteexplorer.search.yahoo.com"},
    {"rambler.search", "http://nova.rambler.ru"},
    {"rambler.top100", "http://top100.rambler.ru"},
    {"mail.catalogue", "http://list.mail.ru"},
    {"aport.catalogue", "http://catalog.aport.ru"},
    {"bing.search", "http://www.bing.com"},
    {"altavista.search", "http://www.altavista.com"},
    {"alexa.data", "http://data.alexa.com"},
    {"alexa.siteinfo", "http://www.alexa.com"},
    {"geoip", "http://www.geoplugin.net"},
    {"UpdateServer", ""}, // the maker's server: no request until it is set
    {"MakerSite", ""},
    {"SitemapConsole", "https://webmaster.yandex.ru/"}, // the sitemap announcer's console link
};

QString defaultOf(const char *name)
{
    for (const Endpoint &e : kEndpoints)
        if (qstrcmp(e.name, name) == 0)
            return QLatin1String(e.address);
    return {};
}

QString address(const char *name)
{
    QString base = qx::EndpointAddress(QLatin1String(name), defaultOf(name));
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

using qx::ParamFetch;
using qx::ParamFigure;

std::shared_ptr<ParamFetch> row(const char *option, const char *endpoint, const char *path)
{
    auto f = std::make_shared<ParamFetch>();
    f->cacheOption = QLatin1String(option);
    f->endpoint = QLatin1String(endpoint);
    f->defaultAddress = defaultOf(endpoint);
    f->pathTemplate = QString::fromUtf8(path);
    return f;
}

ParamFigure figure(const char *pattern, qx::NumberRule rule)
{
    ParamFigure f;
    f.pattern = QString::fromUtf8(pattern);
    f.rule = std::move(rule);
    return f;
}

void one(int id, std::shared_ptr<ParamFetch> f)
{
    qx::RegisterParamFetch(TColumnDataAction(id), std::move(f), 0);
}

void two(int first, int second, const std::shared_ptr<ParamFetch> &f)
{
    qx::RegisterParamFetch(TColumnDataAction(first), f, 0);
    qx::RegisterParamFetch(TColumnDataAction(second), f, 1);
}

// The count of a Yandex title (or of the XML answer's found-human element): always a value.
bool titledRule(const QString &text, int64_t &value)
{
    value = getTitledNumber(text);
    return true;
}

// The blog count: the found-block's text, then the figure between two words.
bool blogRule(const QString &block, int64_t &value)
{
    const QString text = block.trimmed();
    QString group;
    return !text.isEmpty()
        && qx::FirstGroup(QString::fromUtf8("[а-я][\\s]*<b>([0-9,.]+)</b>[\\s]*[а-я]"), text, group)
        && qx::Separated32Rule(group, value);
}

// The toolbar's answer for one query: the digits after the last ":".
bool toolbarRank(TValParameterClass &fetcher, const QString &base, int64_t &rank)
{
    try {
        // The checksum is the raw query's; the query itself goes out percent-encoded.
        const QString query = QStringLiteral("info:") + fetcher.URLLink;
        const QString link = base + QStringLiteral("/search?client=navclient-auto&ch=6")
            + QString::number(GooglePRCheckSum(query)) + QStringLiteral("&features=Rank&q=")
            + qx::PercentEncodeQueryText(query);
        THttpClass *http = fetcher.HttpData();
        fetcher.BeginFetch();
        return http->HttpQuery(link, QStringLiteral("GET"), true) && qx::Int32Rule(GetNumStr(http->Data), rank);
    } catch (...) {
        return false;
    }
}

int64_t googlePR(TValParameterClass &fetcher, const ParamFetch &fetch, int)
{
    int64_t rank = 0;
    if (fetcher.GetFromCash(fetch.cacheOption, rank, QString(), false)) {
        fetcher.SetLastActionOk(true);
        return rank;
    }
    static const char *const hosts[] = {"google.toolbar.1", "google.toolbar.2", "google.toolbar.3"};
    const char *host = hosts[qx::RandomRange(0, 3)];
    if (!toolbarRank(fetcher, address(host), rank))
        return 0;
    fetcher.WriteToCash(fetch.cacheOption, false, QString(), rank);
    fetcher.SetLastActionOk(true);
    return rank;
}

// The Yandex link and index counts: through the XML search API when the account is set, else the
// result page's title.
int64_t yandexCount(TValParameterClass &fetcher, const ParamFetch &fetch, int figureIndex, const ParamFetch &page,
                    const char *queryTemplate)
{
    const qx::TxmlApiPackeg &api = fetcher.xmlApiYandex();
    if (!api.use) {
        if (page.byHost == fetch.byHost)
            return fetcher.RunFetch(page, figureIndex);
        // A caller that keys the count by page (not host) gets the page row keyed the same way.
        ParamFetch keyed = page;
        keyed.byHost = fetch.byHost;
        return fetcher.RunFetch(keyed, figureIndex);
    }
    int64_t count = 0;
    if (fetcher.GetFromCash(fetch.cacheOption, count, QString(), fetch.byHost)) {
        fetcher.SetLastActionOk(true);
        return count;
    }
    const std::stop_token stop = fetcher.BeginFetch();
    qx::EngineGateLock gate(qx::YandexGate(), stop);
    if (!gate.Taken())
        return 0;
    const QString query = qx::GetEcranedURL(fetcher.ReplacedData(QString::fromLatin1(queryTemplate)));
    THttpClass *http = fetcher.HttpData();
    http->SetContendSend(GenerateXMLAPIYandexBody(query, QString(), QString()));
    http->SetFlagStronglyUtf8(true);
    const bool ok = http->HttpQuery(GenerateXMLAPIYandexLink(api.login, api.key, QString(), QString()),
                                    QStringLiteral("POST"), false);
    http->SetFlagStronglyUtf8(false);
    if (!api.key.isEmpty()) // the account's key never shows in a message
        http->Error.replace(api.key, QStringLiteral("***"));
    if (!ok) {
        if (api.abortOnError)
            throw EXmlApiError(QStringLiteral("Yandex XML Error: ") + http->Error);
        return 0;
    }
    static const QRegularExpression errorElement(QStringLiteral("<error\\b([^>]*)>(.*?)</error>"),
                                                 QRegularExpression::DotMatchesEverythingOption
                                                     | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression codeAttr(QStringLiteral("\\bcode\\s*=\\s*[\"']?([^\"'\\s>]*)"));
    const QRegularExpressionMatch error = errorElement.match(http->Data);
    if (error.hasMatch()) {
        DoRaiseErrorXMLYandexAPI(codeAttr.match(error.captured(1)).captured(1), error.captured(2), api.abortOnError);
        return 0; // an error answer is never taken for a count
    }
    http->DoLowerData(true);
    count = GetYandexCountBack(http->Data, http->Title, true);
    fetcher.WriteToCash(fetch.cacheOption, fetch.byHost, QString(), count);
    fetcher.SetLastActionOk(true);
    return count;
}

void registerYandexCount(int id, const char *option, const char *path, const char *queryTemplate)
{
    auto page = row(option, "yandex.search", path);
    page->gate = qx::GateKind::Yandex;
    page->captcha = qx::CaptchaKind::Yandex;
    page->cacheZero = true;
    ParamFigure f = figure("\\A(.*)\\z", titledRule);
    f.onTitle = true;
    page->figures = {f};
    auto api = row(option, "yandex.xml", "");
    api->figures = {f};
    std::shared_ptr<const ParamFetch> pageRow = page;
    api->custom = [pageRow, queryTemplate](TValParameterClass &p, const ParamFetch &fetch, int fig) {
        return yandexCount(p, fetch, fig, *pageRow, queryTemplate);
    };
    one(id, api);
}

} // namespace

void qx::RegisterWebEndpoints(TSettingsStore &store)
{
    for (const Endpoint &e : kEndpoints)
        store.RegisterEndpoint(QLatin1String(e.name), QLatin1String(e.address));
    for (const QString &row : WhoisServerTable()) {
        const qsizetype bar = row.indexOf(u'|');
        store.RegisterEndpoint(WhoisEndpointName(row.left(bar)), row.mid(bar + 1));
    }
    for (int i = 0; i < 4; ++i)
        store.RegisterEndpoint(QLatin1String(kIpWhoisEndpoints[i]), QLatin1String(kIpWhoisServers[i]));
}

void qx::RegisterSiteParameterFetches()
{
    // 2, 3: citation index and rank from one toolbar answer.
    auto cy = row("yandex_cy", "yandex.toolbar", "/u?ver=2&url=[url_host_http]&show=0");
    ParamFigure rank = figure("rang=[\"|'](.\\d*)[\"|']", Separated32Rule);
    rank.cacheOption = QStringLiteral("yandex_rang");
    cy->figures = {figure("value=[\"|'](.\\d*)[\"|']", Separated64Rule), rank};
    two(2, 3, cy);

    // 4: the catalogue figure of the URL, from the result page's title.
    auto dir = row("yandex_dir", "yandex.catalogue", "/yandsearch?text=[url_link]&rpt=rs2");
    dir->byHost = false;
    dir->gate = GateKind::Yandex;
    dir->captcha = CaptchaKind::Yandex;
    ParamFigure dirFigure = figure("\\((.\\d*)\\)", [](const QString &text, int64_t &v) {
        return Separated32Rule(text, v) && v >= 0;
    });
    dirFigure.onTitle = true;
    dir->figures = {dirFigure};
    one(4, dir);

    // 5, 6: link and index counts.
    registerYandexCount(5, "yandex_back", "/yandsearch?text=[url_host]", "[url_host]");
    registerYandexCount(6, "yandex_index", "/yandsearch?text=[url_link]&site=[url_host]&ras=1&site_manually=true&lr=225",
                        "[url_host_no_www] site:[url_host]");

    // 7: blog search.
    auto blogs = row("yandex_blogs", "yandex.blogs", "/search.xml?text=[url_host]");
    blogs->gate = GateKind::Yandex;
    blogs->captcha = CaptchaKind::Yandex;
    blogs->figures = {figure("<div class=\"b-search-found\">(.*?)</div>", blogRule)};
    one(7, blogs);

    // 8: PageRank from a toolbar host picked at random.
    auto pr = row("google_pr", "google.toolbar.1", "");
    pr->byHost = false;
    pr->figures = {ParamFigure()};
    pr->custom = googlePR;
    one(8, pr);

    // 9, 10: Google counts.
    const char *googleCount = "[of about|of|About|about|resultstats>][\\s]*([0-9.,]+)[\\s]*results";
    auto gIndex = row("google_index", "google.search", "/search?hl=en&q=site:[url_link]&newwindow=1&filter=0");
    gIndex->gate = GateKind::Google;
    gIndex->captcha = CaptchaKind::Google;
    gIndex->figures = {figure(googleCount, Separated64Rule)};
    one(9, gIndex);
    auto gBack = row("google_back", "google.search", "/search?hl=en&lr=&ie=UTF-8&q=link%3A[url_host]");
    gBack->gate = GateKind::Google;
    gBack->captcha = CaptchaKind::Google;
    ParamFigure back = figure(googleCount, Separated64Rule);
    back.altPattern = QString::fromUtf8("resultstats>[\\s]*результатов:[\\s]*примерно[\\s]*([0-9.,\\&nbsp;]+)[\\s]*<nobr>");
    gBack->figures = {back};
    one(10, gBack);

    // 11: DMOZ.
    auto dmoz = row("dmoz_dir", "dmoz.search", "/search?q=[url_host]");
    dmoz->figures = {figure("\\([0-9,.\\-\\s]+[\\s]*of[\\s]*([0-9,.\\s]+)\\)</small>", Separated64Rule)};
    one(11, dmoz);

    // 12, 13: Yahoo pages and inbound links from one answer.
    auto yahoo = row("yahoo_index", "yahoo.explorer", "/search?p=[url_host]&fr=sfp");
    ParamFigure inlinks = figure("inlinks[\\s]*\\(([0-9,.\\-\\s]+)\\)", Separated64Rule);
    inlinks.cacheOption = QStringLiteral("yahoo_back");
    yahoo->figures = {figure("pages[\\s]*\\(([0-9,.\\-\\s]+)\\)", Separated64Rule), inlinks};
    two(12, 13, yahoo);

    // 14-16: Rambler, answers read as UTF-8.
    auto rIndex = row("ramber_index", "rambler.search", "/search?sort=0&oe=1251&limit=50&filter=[url_host]");
    rIndex->utf8 = true;
    rIndex->figures = {figure("запросу[\\s]*найдено[\\s]*([0-9,.\\sа-я]+)</div>", RamblerRule)};
    one(14, rIndex);
    auto rBack = row("ramber_back", "rambler.search", "/srch?query=link:[url_host]");
    rBack->utf8 = true;
    ParamFigure sites = figure("запросу[\\s]*найдено[\\s]*([0-9,.\\sа-я]+)[\\s]*сайтов", RamblerRule);
    sites.keySuffix = QStringLiteral("1");
    sites.freshOnRequest = true; // a cached Sites figure gives way to the answer's (0 without one)
    ParamFigure docs = figure("сайтов[,\\s]*([0-9,.\\sа-я]+)[\\s|\\r|\\n]*документов", RamblerRule);
    docs.keySuffix = QStringLiteral("2");
    rBack->figures = {sites, docs};
    two(15, 16, rBack);

    // 17, 18: Rambler Top100.
    auto top = row("ramber_top", "rambler.top100", "/cgi-bin/counter_search?words=[url_host]&limit=10");
    ParamFigure topSites = figure("[\\s|&nbsp;]сайтов[\\s]*:[\\s|&nbsp;]*<b>([0-9,.\\s]+)</b>[\\s|&nbsp;|,|.]", RamblerRule);
    topSites.keySuffix = QStringLiteral("1");
    ParamFigure topRes = figure(",[\\s|&nbsp;]*ресурсов[\\s]*:[\\s|&nbsp;]*<b>([0-9,.\\s]+)</b>", RamblerRule);
    topRes.keySuffix = QStringLiteral("2");
    top->figures = {topSites, topRes};
    two(17, 18, top);

    // 19: the Mail portal's catalogue.
    auto mail = row("mail_dir", "mail.catalogue", "/?q=[url_host]");
    mail->figures = {figure("[\\s|&nbsp;]*сайтов[\\s|&nbsp;]*:[\\s|&nbsp;]<b>([0-9,.\\s]+)</b>", RamblerRule)};
    one(19, mail);

    // 20, 21: Aport's catalogue, sites from the page (else its title), documents from the title.
    auto aport = row("aport_dir", "aport.catalogue", "/search?r=[url_host]&That=cat&Base=aportCat&Tn=6&CL=0");
    ParamFigure aSites = figure("[\\s|&nbsp;]*<[b|B]>([0-9,.\\s]+)</[b|B]>[\\s|&nbsp;]*[сайтов|сайт|сайта]", RamblerRule);
    aSites.altPattern = QString::fromUtf8("([0-9,.\\s]+)[\\s|&nbsp;][сайтов|сайт|сайта][\\s|&nbsp;]*");
    aSites.altOnTitle = true;
    aSites.keySuffix = QStringLiteral("1");
    ParamFigure aDocs = figure("([0-9,.\\s]+)[\\s|&nbsp;][документов|документ|документа][\\s|&nbsp;|\\)]*", RamblerRule);
    aDocs.onTitle = true;
    aDocs.keySuffix = QStringLiteral("2");
    aport->figures = {aSites, aDocs};
    two(20, 21, aport);

    // 22, 23, 26: Bing.
    const char *bingCount = "[0-9]*[\\s]*[из|of][\\s]*([^a-zа-я]+)[\\s]*</span>";
    auto msnIndex = row("msn_index", "bing.search", "/search?q=site%3A[url_host]");
    msnIndex->figures = {figure(bingCount, DigitsOnly64Rule)};
    one(22, msnIndex);
    auto msnBack = row("msn_back", "bing.search", "/search?q=-site%3A[url_host]+[url_host]&go=&form=QBNO");
    msnBack->figures = {figure(bingCount, DigitsOnly64Rule)};
    one(23, msnBack);
    auto onIp = row("sites_count_ip", "bing.search", "/search?FORM=MSNH&q=IP:");
    onIp->keyByIp = true;
    onIp->appendIp = true;
    onIp->figures = {figure(bingCount, DigitsOnly64Rule)};
    one(26, onIp);

    // 24, 25: AltaVista.
    auto avIndex = row("altavista_index", "altavista.search", "/web/results?itag=ody&q=site:[url_host]&kgs=0&kls=0");
    avIndex->figures = {figure("pages[\\s]*\\(([0-9,.\\-\\s]+)\\)", Separated64Rule)};
    one(24, avIndex);
    auto avBack = row("altavista_back", "altavista.search", "/web/results?itag=ody&q=-site:[url_host]+[url_host]&kgs=0&kls=0");
    ParamFigure avFound = figure("found[\\s|&nbsp;]([0-9,.\\s]+)[\\s|&nbsp;]results", Separated64Rule);
    avFound.altPattern = QStringLiteral("id=\"resultcount\">([0-9,.\\s]+)</");
    avBack->figures = {avFound};
    one(25, avBack);

    // 27: Alexa.
    auto alexa = row("alexa_rang", "alexa.data", "/data?cli=10&dat=snbamz&url=[url_host]");
    alexa->figures = {figure("[\\s]*rank=[\"|']([0-9,.\\s]+)[\"|']", Separated64Rule)};
    one(27, alexa);

    RegisterWhoisTextFetches();
}

int32_t GetGooglePRByDataCenter(TValParameterClass &fetcher, const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return 0;
    int64_t rank = 0;
    return toolbarRank(fetcher, h.contains(QStringLiteral("://")) ? h : QStringLiteral("http://") + h, rank)
        ? int32_t(rank)
        : 0;
}

QString GetPicCYWithWWW(TValParameterClass &fetcher)
{
    return address("yandex.search") + QStringLiteral("/cycounter/?") + fetcher.HostWithWWW;
}

QString GetPicCYNoWWW(TValParameterClass &fetcher)
{
    return address("yandex.search") + QStringLiteral("/cycounter/?") + fetcher.HostNoWWW;
}
