#include "ValParameterClass.h"

#include "EngineGates.h"
#include "foundation/formats/Md5.h"
#include "foundation/regex/RegExpr.h"
#include "foundation/regex/RegExtClass.h"
#include "web/cache/CashClass.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/captcha/Endpoints.h"
#include "web/whois/NameLookup.h"
#include "web/captcha/PictureDownLoader.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"
#include "web/links/QueryEncoding.h"

#include <arpa/inet.h>
#include <QRegularExpression>
#include <condition_variable>
#include <optional>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// The host part of "scheme://[user@]host[:port]/...": empty when the URL names none.
QString hostPartOf(const QString &url)
{
    const qsizetype start = url.indexOf(QStringLiteral("://"));
    QString rest = start < 0 ? url : url.mid(start + 3);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        rest.truncate(end);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        rest = rest.mid(at + 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        rest.truncate(colon);
    return rest;
}

// Waits `ms` unless `stop` comes first; false when stopped.
bool pause(const std::stop_token &stop, int ms)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
}

} // namespace

TValParameterClass::TValParameterClass(const QString &url)
    : m_ownHttp(std::make_unique<THttpClass>()), m_http(m_ownHttp.get()),
      m_regex(std::make_unique<TRegExtClass>()), m_pictures(std::make_unique<TPictureDownLoader>(m_ownHttp.get())),
      m_waiter(std::make_unique<TEngineCaptchaWaiter>())
{
    m_ownHttp->GetFavIcon = false;
    m_ownHttp->SetMaxBodySize(qx::kPageAnswerLimit); // a count's page or a service's answer
    m_waiter->PictureLoader = m_pictures.get();
    if (!url.isEmpty())
        SetfUrl(url);
}

TValParameterClass::~TValParameterClass()
{
    m_ownerLink.reset();
}

void TValParameterClass::SetHttpData(THttpClass *client)
{
    m_http = client ? client : m_ownHttp.get();
}

void TValParameterClass::SetfUrl(const QString &url)
{
    const QString text = url.trimmed().toLower();
    if (text == URLLink)
        return;
    URLLink = text;
    if (!URLLink.contains(QStringLiteral("://")))
        URLLink = QStringLiteral("http://") + URLLink;
    m_ip.clear();
    const QString host = hostPartOf(URLLink).isEmpty() ? QString() : ParseURL(URLLink).Host;
    if (host.isEmpty()) {
        // No site in the URL: no host fields of the previous site stay behind for a request.
        HostLink.clear();
        HostNoWWW.clear();
        HostWithWWW.clear();
        HostWithHttp.clear();
        HostMd5.clear();
        URLMd5 = MD5(URLLink).toUpper();
        return;
    }
    HostLink = host;
    HostNoWWW = host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
    HostWithWWW = host.startsWith(QLatin1String("www.")) ? host : QStringLiteral("www.") + host;
    HostWithHttp = QStringLiteral("http://") + host;
    URLMd5 = MD5(URLLink).toUpper();
    HostMd5 = MD5(HostLink).toUpper();
}

bool TValParameterClass::SetxmlApiYandex(const qx::TxmlApiPackeg &settings)
{
    m_xmlApi = settings;
    return m_xmlApi.abortOnError;
}

QString TValParameterClass::ReplacedData(const QString &pattern) const
{
    const std::pair<QString, const QString *> fields[] = {
        {QStringLiteral("[url_link]"), &URLLink},         {QStringLiteral("[url_host]"), &HostLink},
        {QStringLiteral("[url_host_www]"), &HostWithWWW}, {QStringLiteral("[url_host_no_www]"), &HostNoWWW},
        {QStringLiteral("[url_host_http]"), &HostWithHttp},
    };
    const qsizetype query = pattern.indexOf(QLatin1Char('?'));
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        bool replaced = false;
        if (pattern[i] == QLatin1Char('[')) {
            for (const auto &f : fields) {
                if (QStringView(pattern).mid(i).startsWith(f.first)) {
                    out += query >= 0 && i > query ? qx::PercentEncodeQueryText(*f.second) : *f.second;
                    i += f.first.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += pattern[i++];
    }
    return out;
}

QString TValParameterClass::UrlIP()
{
    if (!m_ip.isEmpty() || HostLink.isEmpty())
        return m_ip;
    m_ip = GetUrlIP(HostLink);
    return m_ip;
}

QString TValParameterClass::cacheKey(bool byHost, const QString &extraKey) const
{
    if (!extraKey.isEmpty())
        return MD5(extraKey).toUpper();
    return byHost ? HostMd5 : URLMd5;
}

bool TValParameterClass::GetFromCash(const QString &option, int64_t &value, const QString &extraKey, bool byHost)
{
    value = 0;
    TCashClass *cache = TCashClass::Instance();
    QString text;
    if (!cache || !cache->GetFromCash(cacheKey(byHost, extraKey), option, text, false))
        return false;
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString number = text.mid(i);
    bool ok = whole.match(number).hasMatch();
    const qlonglong v = ok ? number.toLongLong(&ok) : 0;
    if (!ok)
        return false;
    value = v;
    return true;
}

void TValParameterClass::WriteToCash(const QString &option, bool byHost, const QString &extraKey, int64_t value)
{
    if (TCashClass *cache = TCashClass::Instance())
        cache->WriteToCash(cacheKey(byHost, extraKey), option, QString::number(value), false);
}

// ---------------------------------------------------------------------------------------- stops

void TValParameterClass::SetStopToken(std::stop_token token)
{
    std::lock_guard<std::mutex> guard(m_stopLock);
    m_owner = std::move(token);
}

std::stop_token TValParameterClass::beginFetch()
{
    std::lock_guard<std::mutex> guard(m_stopLock);
    m_ownerLink.reset();
    m_fetchStop = std::stop_source();
    if (m_owner.stop_possible())
        m_ownerLink = std::make_unique<std::stop_callback<std::function<void()>>>(
            m_owner, std::function<void()>([src = m_fetchStop]() mutable { src.request_stop(); }));
    const std::stop_token token = m_fetchStop.get_token();
    m_http->SetStopToken(token);
    return token;
}

void TValParameterClass::StopAction()
{
    std::lock_guard<std::mutex> guard(m_stopLock);
    m_fetchStop.request_stop();
    m_http->Stop();
    m_waiter->Stop();
}

// ---------------------------------------------------------------------------------------- fetch

bool TValParameterClass::request(const qx::ParamFetch &fetch, const QString &url, const std::stop_token &stop)
{
    if (stop.stop_requested())
        return false;
    return m_http->HttpQuery(url, fetch.method, fetch.captcha == qx::CaptchaKind::None);
}

int64_t TValParameterClass::RunFetch(const qx::ParamFetch &fetch, int figure)
{
    m_lastOk = false;
    if (fetch.custom)
        return fetch.custom(*this, fetch, figure);
    const int count = int(fetch.figures.size());
    if (figure < 0 || figure >= count)
        return 0;
    const std::stop_token stop = beginFetch();
    const auto optionOf = [&fetch](const qx::ParamFigure &f) {
        return f.cacheOption.isEmpty() ? fetch.cacheOption : f.cacheOption;
    };

    std::vector<QString> extra(static_cast<size_t>(count));
    std::vector<int64_t> values(size_t(count), 0);
    std::vector<bool> have(size_t(count), false);
    bool all = true;
    for (int i = 0; i < count; ++i) {
        const qx::ParamFigure &f = fetch.figures[size_t(i)];
        if (fetch.keyByIp)
            extra[size_t(i)] = UrlIP();
        else if (!f.keySuffix.isEmpty() && !HostMd5.isEmpty())
            extra[size_t(i)] = HostMd5 + f.keySuffix;
        have[size_t(i)] = GetFromCash(optionOf(f), values[size_t(i)], extra[size_t(i)], fetch.byHost);
        all = all && have[size_t(i)];
    }
    if (all) {
        m_lastOk = true;
        return values[size_t(figure)];
    }
    if (HostLink.isEmpty() || (fetch.keyByIp && extra[0].isEmpty()))
        return 0;

    qx::EngineGate *gate = fetch.gate == qx::GateKind::Yandex   ? &qx::YandexGate()
                           : fetch.gate == qx::GateKind::Google ? &qx::GoogleGate()
                                                                : nullptr;
    std::optional<qx::EngineGateLock> held;
    if (gate) {
        held.emplace(*gate, stop);
        if (!held->Taken())
            return 0;
    }
    QString base = qx::EndpointAddress(fetch.endpoint, fetch.defaultAddress);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString url = base + ReplacedData(fetch.pathTemplate);
    if (fetch.appendIp)
        url += qx::PercentEncodeQueryText(extra[0]);

    struct AcceptServerErrors {
        THttpClass *http;
        bool before;
        ~AcceptServerErrors() { http->fAcceptServerErrorBody = before; }
    } restore{m_http, m_http->fAcceptServerErrorBody};
    if (fetch.captcha == qx::CaptchaKind::Google)
        m_http->fAcceptServerErrorBody = true;

    struct Utf8Off {
        THttpClass *http;
        ~Utf8Off() { http->SetFlagStronglyUtf8(false); }
    } utf8Off{m_http};
    for (;;) {
        if (fetch.utf8)
            m_http->SetFlagStronglyUtf8(true);
        if (!request(fetch, url, stop))
            return 0;
        if (fetch.captcha == qx::CaptchaKind::None)
            break;
        const bool go = fetch.captcha == qx::CaptchaKind::Yandex ? m_waiter->ProcessHttp_Yandex(m_http)
                                                                 : m_waiter->ProcessHttp_Google(m_http);
        if (!go || m_waiter->Cancelled() || stop.stop_requested())
            return 0;
        if (m_waiter->Resubmitted() && m_http->CurrentURL != url) {
            if (!pause(stop, 800))
                return 0;
            continue;
        }
        m_http->DoLowerData(true);
        break;
    }

    // A page the captcha waiter let through but that is still a captcha (not the page asked for)
    // carries no figure.
    if (fetch.captcha != qx::CaptchaKind::None && m_http->CurrentURL != url
        && TEngineCaptchaWaiter::IsCaptchaPage(m_http, fetch.captcha == qx::CaptchaKind::Yandex))
        return 0;
    const QString page = m_http->Data;
    const QString title = m_http->Title;
    const auto firstGroup = [this](const QString &pattern, const QString &text, QString &matched) {
        try {
            TRegExpr &re = m_regex->RegExpr();
            re.SetExpression(pattern);
            if (re.Exec(text) && re.SubExprMatchCount() >= 1) {
                matched = re.Match(1);
                return true;
            }
        } catch (...) {
        }
        return false;
    };
    for (int i = 0; i < count; ++i) {
        const qx::ParamFigure &f = fetch.figures[size_t(i)];
        if (have[size_t(i)] && !f.freshOnRequest)
            continue;
        QString matched;
        bool found = firstGroup(f.pattern, f.onTitle ? title : page, matched);
        if (!found && !f.altPattern.isEmpty())
            found = firstGroup(f.altPattern, f.altOnTitle ? title : page, matched);
        int64_t v = 0;
        const bool valid = found && f.rule && f.rule(matched, v);
        values[size_t(i)] = valid ? v : 0;
        if (have[size_t(i)])
            continue; // a fresh figure over a cached one: the cache keeps its figure
        if (valid || fetch.cacheZero) {
            WriteToCash(optionOf(f), fetch.byHost, extra[size_t(i)], values[size_t(i)]);
            if (i == figure)
                m_lastOk = true;
        }
    }
    if (have[size_t(figure)])
        m_lastOk = true;
    return values[size_t(figure)];
}

int64_t TValParameterClass::GetDataByAction(TColumnDataAction id)
{
    m_lastOk = false;
    if (id < 2 || id >= qx::kColumnDataActionCount)
        return 0;
    const qx::RegisteredFetch reg = qx::FindParamFetch(id);
    if (!reg.fetch)
        return 0;
    return RunFetch(*reg.fetch, reg.figure);
}

QString TValParameterClass::GetDataByAction_2(TColumnDataStringAction id)
{
    m_lastOk = false;
    if (id < 2 || id >= qx::kColumnDataStringActionCount)
        return {};
    const auto fetch = qx::FindTextFetch(id);
    if (!fetch)
        return {};
    beginFetch();
    const QString result = fetch(*this);
    m_lastOk = !result.isEmpty();
    return result;
}

QString TValParameterClass::GetLinkDataByAction(TColumnDataAction id)
{
    const QString pattern = qx::CheckLinkTemplate(id);
    if (pattern.isEmpty())
        return {};
    QString link = ReplacedData(pattern);
    if (id == 26)
        link += qx::PercentEncodeQueryText(UrlIP());
    return link;
}

QString TValParameterClass::GetLinkDataByAction_2(TColumnDataStringAction)
{
    return {};
}
