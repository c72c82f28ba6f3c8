/*
 * Fetches one page or data file per import, picks region names and codes out of it and passes them
 * to OnGetRegion. An import runs begin, then fetch, then one parser. Two things carry a stop: the
 * running flag, which the parser loops poll between regions, and the stop token, which the fetcher
 * gets so that a transfer can be ended. ParseGoogle and ParseSelect both finish in optionsOf,
 * while the Yandex and Aport parsers read their data with regular expressions alone.
 */
#include "YandexRegionImporter.h"

#include "foundation/regex/RegExtClass.h"
#include "settings/SettingsStore.h"
#include "web/captcha/Endpoints.h"
#include "web/extract/TagExtractorEx.h"
#include "web/fetch/Fetcher.h"

namespace {

struct Source {
    const char *endpoint;
    const char *address;
};

// The hosts the region lists come from today.
constexpr Source kSources[] = {
    {"regions.yandex", "http://export.yandex.ru"},
    {"regions.google.ru", "http://www.google.ru"},
    {"regions.google.com", "http://www.google.com"},
    {"regions.bing", "http://www.bing.com"},
    {"regions.yahoo.ru", "http://ru.search.yahoo.com"},
    {"regions.yahoo.com", "http://search.yahoo.com"},
    {"regions.aport", "http://www.aport.ru"},
};

// Compares the text of the names, not their pointers, and never returns null, so the result can go
// straight into a QLatin1String.
const char *defaultAddress(const char *endpoint)
{
    for (const Source &s : kSources)
        if (qstrcmp(s.endpoint, endpoint) == 0)
            return s.address;
    return "";
}

} // namespace

// Walks the same table that fetch takes its fallback from, so a registered default and the
// fallback cannot drift apart.
void qx::RegisterRegionEndpoints(TSettingsStore &store)
{
    for (const Source &s : kSources)
        store.RegisterEndpoint(QLatin1String(s.endpoint), QLatin1String(s.address));
}

TYandexRegionImporter::TYandexRegionImporter() = default;

// Stop only asks and does not wait: an import on another thread must have returned before the
// object is destroyed.
TYandexRegionImporter::~TYandexRegionImporter()
{
    Stop();
}

void TYandexRegionImporter::Stop()
{
    // The flag falls before the request goes out, so an import woken by the cancelled transfer
    // already reads it as false.
    m_running.store(false);
    std::lock_guard guard(m_stopLock);
    m_stop.request_stop();
}

bool TYandexRegionImporter::begin()
{
    m_running.store(true);
    std::lock_guard guard(m_stopLock);
    // A stop source that was once asked to stop stays that way, so the next import needs a fresh
    // one or its fetch would start out cancelled. The lock keeps this swap apart from a Stop on
    // another thread.
    if (m_stop.stop_requested())
        m_stop = std::stop_source();
    return bool(OnGetRegion);
}

bool TYandexRegionImporter::fetch(const char *endpoint, const char *path, QString &body)
{
    std::stop_token token;
    {
        // Only the copy of the token is made under the lock. Holding it during the transfer would
        // make Stop wait for the very fetch it is meant to end.
        std::lock_guard guard(m_stopLock);
        token = m_stop.get_token();
    }
    if (!m_running.load())
        return false;
    qx::FetchRequest request;
    QString base = qx::EndpointAddress(QLatin1String(endpoint), QLatin1String(defaultAddress(endpoint)));
    while (base.endsWith(u'/'))
        base.chop(1);
    request.url = base + QLatin1String(path);
    request.bodyLimit = qx::kPageAnswerLimit; // a page or a data file of regions
    qx::Fetcher fetcher;
    const qx::FetchResult result = fetcher.fetch(request, token);
    // A page that arrived whole is still dropped if Stop came meanwhile; body is written only on
    // success.
    if (!result.ok() || !m_running.load())
        return false;
    body = result.text;
    return true;
}

void TYandexRegionImporter::ParseYandex(const QString &source)
{
    TRegExtClass regex;
    const QString closing = QStringLiteral("</o>");
    // Brings closing tags such as "< / o >" to the one form "</o>", so that a plain text search
    // can find the end of each item.
    const QString body = regex.Replace(source, closing, QStringLiteral("<[\\s]*/[\\s]*o[\\s]*>"));
    const QString pattern = QStringLiteral("v[\\s]*=[\\s]*[\"|'](.*)[\"|'][\\s]*>([^A-Za-z]*)<");
    qsizetype start = body.indexOf(u'<');
    while (start >= 0 && m_running.load()) {
        const qsizetype end = body.indexOf(closing, start + 1);
        if (end < 0)
            break;
        // The closing tag is put back because the pattern needs a "<" after the name. From <o
        // v="213">Москва</o> it takes 213 as the code and Москва as the name; a name with Latin
        // letters does not match.
        const QString piece = body.mid(start, end - start) + closing;
        TMatchList match;
        if (regex.preg_match_all(pattern, piece, match, 4) && match.size() >= 3) {
            const QString name = match[2].trimmed();
            if (!name.isEmpty() && !OnGetRegion(name, match[1]))
                return;
        }
        // Continues behind the closing tag, whose own "<" would otherwise be taken for the start
        // of the next item.
        start = body.indexOf(u'<', end + closing.size());
    }
}

// Walks the option tags of the text, skips those with a blank name and ignores the callback's
// answer, so only Stop ends the list early.
void TYandexRegionImporter::optionsOf(const QString &text)
{
    TTagExtractorEx options;
    options.ExactName = true;
    options.SetText(text, QStringLiteral("option"));
    while (m_running.load() && options.GetTag()) {
        const QString name = options.GetParamValue(QString()).trimmed();
        if (!name.isEmpty())
            OnGetRegion(name, options.GetParamValue(QStringLiteral("value")));
    }
}

void TYandexRegionImporter::ParseGoogle(const QString &body)
{
    TTagExtractorEx select;
    select.ExactName = true;
    select.SetText(body, QStringLiteral("select"));
    if (!select.FindTag({QStringLiteral("name")}, {QStringLiteral("cr")}, true))
        return;
    TRegExpr &re = select.RegExt.RegExpr();
    // Takes the text up to the next "<", so options without a closing tag are read too. The loop
    // rebuilds each with one: <option value="a">B becomes <option value="a">B</option>, which
    // optionsOf then reads. Nothing reaches the callback before the whole list is joined.
    re.SetExpression(QStringLiteral("<[\\s]*option[\\s]+value[\\s]*=[\\s]*[\"|']([^\"|^']*)[\"|'][\\s]*>([^<]*)"));
    QString joined;
    bool more = re.Exec(select.TagSource);
    while (more && m_running.load()) {
        joined += re.Substitute(QStringLiteral("<option value=\"$1\">$2</option> "));
        more = re.ExecNext();
    }
    if (!m_running.load())
        return;
    optionsOf(joined);
}

// Names and values pair up by index: the Yahoo imports ask for id "f0vc" and name "vc".
void TYandexRegionImporter::ParseSelect(const QString &body, const QStringList &names, const QStringList &values)
{
    TTagExtractorEx select;
    select.ExactName = true;
    select.SetText(body, QStringLiteral("select"));
    if (select.FindTag(names, values, true))
        optionsOf(select.TagSource);
}

void TYandexRegionImporter::ParseAport(const QString &body)
{
    TRegExtClass regex;
    TRegExpr &re = regex.RegExpr();
    // Expects the id directly before the name: from "id":213,"name":"Москва" group 1 is 213,
    // everything up to the comma, and group 2 is Москва.
    re.SetExpression(QStringLiteral("[\"|'][\\s]*id[\\s]*[\"|'][\\s]*:[\\s]*([^,]*),[\\s]*[\"|'][\\s]*name[\\s]*[\"|'][\\s]*:"
                                    "[\\s]*[\"|']([^\"|^']*)[\"|']"));
    bool more = re.Exec(body);
    while (more && m_running.load()) {
        const QString name = re.SubExprMatchCount() >= 2 ? re.Match(2).trimmed() : QString();
        if (!name.isEmpty())
            OnGetRegion(name, re.Match(1));
        more = re.ExecNext();
    }
}

// Each import: running flag, callback present, one GET, then its parser; nothing escapes.
#define QX_REGION_IMPORT(method, endpoint, path, parse)                                                       \
    void TYandexRegionImporter::method()                                                                      \
    {                                                                                                         \
        try {                                                                                                 \
            if (!begin())                                                                                     \
                return;                                                                                       \
            QString body;                                                                                     \
            if (fetch(endpoint, path, body))                                                                  \
                parse;                                                                                        \
        } catch (...) {                                                                                       \
        }                                                                                                     \
    }

// The last macro argument is pasted in where the local body is in scope. Its inner commas are
// shielded by the parentheses of the call. An exception thrown by the callback also ends the
// import silently.
QX_REGION_IMPORT(ActionGetRegions, "regions.yandex", "/geoselectorData.xml", ParseYandex(body))
QX_REGION_IMPORT(GetGoogleRegions, "regions.google.ru", "/advanced_search?q=&hl=ru&lr=&newwindow=1", ParseGoogle(body))
QX_REGION_IMPORT(GetGoogleRegionsEn, "regions.google.com", "/advanced_search?q=&hl=en&lr=&newwindow=1",
                 ParseGoogle(body))
QX_REGION_IMPORT(GetMSNRegions, "regions.bing", "/search?q=&CP=65001&sy=0&mkt=ru-ru&qb=1&FORM=AXRE",
                 ParseSelect(body, {QStringLiteral("id")}, {QStringLiteral("qb_country")}))
QX_REGION_IMPORT(GetYahooRegions, "regions.yahoo.ru", "/web/advanced",
                 ParseSelect(body, {QStringLiteral("id"), QStringLiteral("name")},
                             {QStringLiteral("f0vc"), QStringLiteral("vc")}))
QX_REGION_IMPORT(GetYahooRegionsEn, "regions.yahoo.com", "/web/advanced",
                 ParseSelect(body, {QStringLiteral("id"), QStringLiteral("name")},
                             {QStringLiteral("f0vc"), QStringLiteral("vc")}))
QX_REGION_IMPORT(GetAportRegions, "regions.aport", "/js/regions.js", ParseAport(body))
