#include "PositionActionPoster.h"

#include "DefEngineExtractor.h"
#include "EngineLinks.h"
#include "PositionStrings.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/captcha/PictureDownLoader.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"
#include "web/params/CountText.h"
#include "web/params/EngineGates.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxyLease.h"
#include "web/proxy/ProxySwitcher.h"

#include <QRegularExpression>
#include <QUrl>
#include <optional>
#include <stdexcept>

namespace {

std::mutex g_runnerLock;
qx::PositionScriptRunner g_runner;

qx::PositionScriptRunner scriptRunner()
{
    std::lock_guard lock(g_runnerLock);
    return g_runner;
}

[[noreturn]] void raise(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

qx::PositionScriptRunner TPositionActionPoster::readyScriptRunner() const
{
    const qx::PositionScriptRunner runner = scriptRunner();
    if (!runner)
        raise(qx::str::position_no_script_host);
    // The script is handed the proxy in use: never one without its password.
    if (!ProxyHost.trimmed().isEmpty() && !ProxyPassProblem.isEmpty())
        raise(qx::ProxyLease::UnreadablePasswordText(ProxyHost, ProxyPort, ProxyPassProblem));
    return runner;
}

QString qx::XmlAnswerErrorMessage(const QString &answer)
{
    static const QRegularExpression element(QStringLiteral("<error\\b([^>]*?)(/>|>(.*?)</error>)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression codeAttr(QStringLiteral("\\bcode\\s*=\\s*[\"']?([^\"'\\s/>]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = element.match(answer);
    if (!m.hasMatch())
        return {};
    const auto c = codeAttr.match(m.captured(1));
    bool isNumber = false;
    const int code = c.hasMatch() ? c.captured(1).toInt(&isNumber) : 0;
    if (isNumber)
        return XmlApiErrorMessage(code);
    return m.captured(3).trimmed();
}

namespace {

// The format's two "%s" filled in order (the texts themselves are not searched again).
QString fillTwo(const QString &format, const QString &first, const QString &second)
{
    QString text = format;
    const qsizetype a = text.indexOf(QStringLiteral("%s"));
    if (a < 0)
        return text;
    text.replace(a, 2, first);
    const qsizetype b = text.indexOf(QStringLiteral("%s"), a + first.size());
    if (b >= 0)
        text.replace(b, 2, second);
    return text;
}

} // namespace

void qx::SetPositionScriptRunner(PositionScriptRunner runner)
{
    std::lock_guard lock(g_runnerLock);
    g_runner = std::move(runner);
}

TPositionActionPoster::TPositionActionPoster(TProxySwitcherList *proxies, TThreadObject *owner,
                                             const QStringList &usesPaths)
    : UsesPaths(usesPaths), m_proxies(proxies), m_owner(owner), m_http(std::make_unique<THttpClass>()),
      m_fetcher(std::make_unique<TValParameterClass>()), m_extractor(std::make_unique<TdefEngineExtractor>()),
      m_pictures(std::make_unique<TPictureDownLoader>(m_http.get())),
      m_captcha(std::make_unique<TEngineCaptchaWaiter>())
{
    m_http->SetfGetFavIcon(false);
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // a result page or an XML search answer
    m_captcha->Interactive = true;
    m_captcha->OwnerThread = owner;
    m_captcha->PictureLoader = m_pictures.get();
    if (TEngineCaptchaWaiter *w = m_fetcher->CaptchaWaiter()) {
        w->Interactive = true;
        w->OwnerThread = owner;
    }
    const auto status = [this](THttpClass *, const QString &, int64_t) {
        if (m_running && OnStatus)
            OnStatus(ActiveReceived());
    };
    m_http->OnStatus = status;
    if (m_fetcher->HttpData())
        m_fetcher->HttpData()->OnStatus = status;
}

TPositionActionPoster::~TPositionActionPoster()
{
    Stop();
}

std::stop_token TPositionActionPoster::token() const
{
    std::lock_guard lock(m_stopLock);
    return m_stop.get_token();
}

void TPositionActionPoster::Stop()
{
    m_running = false;
    {
        std::lock_guard lock(m_stopLock);
        m_stop.request_stop();
    }
    {
        std::lock_guard lock(m_pauseLock);
        m_pauseWake.notify_all();
    }
    m_fetcher->StopAction();
    m_extractor->Stop();
    m_http->Stop();
    m_captcha->Stop();
}

bool TPositionActionPoster::pause(int ms)
{
    if (ms <= 0)
        return m_running;
    const std::stop_token stop = token();
    std::unique_lock lock(m_pauseLock);
    m_pauseWake.wait_for(lock, stop, std::chrono::milliseconds(ms), [this] { return !m_running.load(); });
    return m_running && !stop.stop_requested();
}

int64_t TPositionActionPoster::ActiveReceived() const
{
    THttpClass *client = m_valueColumn ? m_fetcher->HttpData() : m_http.get();
    return client ? client->HttpSend.Fetcher().progress().bytes.load() : 0;
}

void TPositionActionPoster::AddTraff(int64_t bytes)
{
    if (OnTraffic)
        OnTraffic(bytes);
}

void TPositionActionPoster::logError(const QString &text) const
{
    if (TCashClass *cache = TCashClass::Instance())
        cache->Errors().Add(text);
}

void TPositionActionPoster::CheckForSetProxy(bool change)
{
    TProxySwitcherItem *proxy = nullptr;
    if (change && m_proxies && m_proxies->Use())
        proxy = m_proxies->GetNextProxy();
    if (!proxy) {
        ProxyHost.clear();
        ProxyPort.clear();
        ProxyUser.clear();
        ProxyPass.clear();
        ProxyPassProblem.clear();
        return;
    }
    m_http->SetProxyFromList2(proxy);
    if (m_fetcher->HttpData())
        m_fetcher->HttpData()->SetProxyFromList2(proxy);
    ProxyType = proxy->Type;
    ProxyHost = proxy->Host;
    ProxyPort = proxy->Port;
    ProxyUser = proxy->User;
    ProxyPass = proxy->Pass;
    ProxyPassProblem = proxy->PasswordProblem();
}

// --- links -------------------------------------------------------------------------------------------

void TPositionActionPoster::GetQueryEngineLink(TPositionQueryElement *query, TPositionColumnListElement *column,
                                               TPositionQueryRegionElement *setting, QString &pageLink,
                                               QString &xmlLink) const
{
    pageLink.clear();
    xmlLink.clear();
    const int code = column->EngineType;
    if (code < qx::peYandex || code > qx::peAport)
        return;
    const QString region = setting ? setting->RegionCode : QString();
    if (code == qx::peYandex && XmlInUse())
        xmlLink = GenerateXMLAPIYandexLink(m_xml.login, m_xml.key, QString(), region);
    pageLink = qx::PositionEngineLink(code, query->GetEncodeQueryName(), region);
}

void TPositionActionPoster::GetPagePriffex(TPositionColumnListElement *column, int page, QString &suffix,
                                           QString &xmlPage) const
{
    suffix = qx::PositionPageSuffix(column->EngineType, page);
    xmlPage.clear();
    if (column->EngineType == qx::peYandex && XmlInUse())
        xmlPage = QString::number(page - 1);
}

int64_t TPositionActionPoster::GetCountInPage(TPositionColumnListElement *column, const QString &page,
                                              const QString &title) const
{
    return qx::PositionCountInPage(column->EngineType, page, title, XmlInUse());
}

// --- the unit ----------------------------------------------------------------------------------------

bool TPositionActionPoster::ActionQuery(TPositionQueryElement *query, TPositionColumnListElement *column)
{
    // A stop is for good (the worker ends): a unit that starts after it does nothing.
    if (token().stop_requested())
        return false;
    m_running = true;
    if (token().stop_requested()) {
        m_running = false;
        return false;
    }
    struct Clear {
        std::atomic<bool> &flag;
        ~Clear() { flag = false; }
    } clear{m_running};
    if (!query || !column || !query->Site)
        return true;
    m_http->SetStopToken(token());
    m_fetcher->SetStopToken(token());
    CheckForSetProxy(ChangeProxyPerQuery);
    m_valueColumn = column->ColumnType == qx::pctNumber || column->ColumnType == qx::pctText;
    switch (column->ColumnType) {
    case qx::pctEngine: (void)ActionEngineValue(query, column); break;
    case qx::pctNumber: (void)ActionIntValue(query, column); break;
    case qx::pctText: (void)ActionStringValue(query, column); break;
    default: return true;
    }
    return m_running;
}

bool TPositionActionPoster::ActionIntValue(TPositionQueryElement *query, TPositionColumnListElement *column)
{
    if (column->Action == 0)
        return true;
    CheckForSetProxy(ChangeProxyPerColumn);
    TPositionURLListElement *site = query->Site;
    m_fetcher->SetfUrl(site->Text);
    (void)m_fetcher->SetxmlApiYandex(m_xml);
    int64_t value = 0;
    bool ok = false;
    if (column->Action == 1) {
        const qx::PositionScriptRunner runner = readyScriptRunner();
        qx::PositionScriptResult result;
        if (!runner(*this, *column, false, result) || !m_running)
            return false;
        bool numeric = false;
        value = result.text.trimmed().toLongLong(&numeric);
        if (!numeric)
            raise(qx::str::position_script_not_numeric);
        ok = true;
    } else {
        value = m_fetcher->GetDataByAction(TColumnDataAction(column->Action));
        ok = m_fetcher->LastActionOk();
        AddTraff(m_fetcher->HttpData() ? m_fetcher->HttpData()->Size : 0);
        if (!ok && m_running)
            raise(m_fetcher->LastFailure()); // nothing recorded; the scan names the cause
    }
    if (m_running && ok)
        site->AddIntData(column->ID, qx::PositionDateText(), value);
    return m_running;
}

bool TPositionActionPoster::ActionStringValue(TPositionQueryElement *query, TPositionColumnListElement *column)
{
    if (column->StringAction == 0)
        return true;
    CheckForSetProxy(ChangeProxyPerColumn);
    TPositionURLListElement *site = query->Site;
    m_fetcher->SetfUrl(site->Text);
    (void)m_fetcher->SetxmlApiYandex(m_xml);
    QString value;
    bool ok = false;
    if (column->StringAction == 1) {
        const qx::PositionScriptRunner runner = readyScriptRunner();
        qx::PositionScriptResult result;
        if (!runner(*this, *column, false, result) || !m_running)
            return false;
        value = result.text;
        ok = true;
    } else {
        value = m_fetcher->GetDataByAction_2(TColumnDataStringAction(column->StringAction));
        ok = m_fetcher->LastActionOk();
        AddTraff(m_fetcher->HttpData() ? m_fetcher->HttpData()->Size : 0);
        if (!ok && m_running)
            raise(m_fetcher->LastFailure()); // nothing recorded; the scan names the cause
    }
    if (m_running && ok)
        site->AddStringData(column->ID, value, qx::PositionDateText());
    return m_running;
}

QString TPositionActionPoster::siteHost(const TPositionURLListElement *site) const
{
    QString host = site->Text.trimmed();
    if (host.contains(QLatin1Char('/')))
        host = ParseURL(host).Host;
    host = QString::fromLatin1(QUrl::toAce(host.toLower())).toLower();
    if (host.isEmpty())
        host = site->Text.trimmed().toLower();
    if (UseWww && !host.startsWith(QStringLiteral("www.")))
        host.prepend(QStringLiteral("www."));
    return host;
}

QString TPositionActionPoster::linkHost(const QString &href) const
{
    QString host = ParseURL(href.trimmed()).Host.toLower().trimmed();
    const QString ace = QString::fromLatin1(QUrl::toAce(host)).toLower();
    if (!ace.isEmpty())
        host = ace;
    if (UseWww && !host.startsWith(QStringLiteral("www.")))
        host.prepend(QStringLiteral("www."));
    return host;
}

bool TPositionActionPoster::ActionEngineValue(TPositionQueryElement *query, TPositionColumnListElement *column)
{
    QueryText.clear();
    EncodedQuery.clear();
    RegionCode.clear();
    RegionName.clear();
    Depth = 30;
    (void)m_fetcher->SetxmlApiYandex(m_xml);
    const int code = column->EngineType;
    if (code == qx::peNone)
        return true;
    // Chosen, the API is never left out nor asked without its key.
    if (code == qx::peYandex && !m_xml.keyProblem.isEmpty())
        raise(QStringLiteral("Yandex XML Error: the API key cannot be read: ") + m_xml.keyProblem);
    TPositionURLListElement *site = query->Site;
    TPositionQueryRegionElement *setting = query->GetQueryData(column->ID);
    if (!setting)
        setting = query->AddRegion(column->ID, QString(), 30, QString());
    if (!setting)
        return true;
    const QString today = qx::PositionDateText();

    if (code == qx::peScript) {
        m_fetcher->SetfUrl(site->Text); // the script's URL forms are the checked site's
        QueryText = query->Text;
        EncodedQuery = query->GetEncodeQueryName();
        RegionCode = setting->RegionCode;
        RegionName = setting->Text;
        Depth = setting->Depth;
        const qx::PositionScriptRunner runner = readyScriptRunner();
        qx::PositionScriptResult result;
        if (!runner(*this, *column, true, result))
            return false;
        if (m_running && result.found) {
            std::lock_guard lock(site->Lock());
            site->Modified = true;
            setting->LastUrl = result.queryLinkEngine;
            site->AddNewEngineData(column->ID, query->Text, setting, result.position, result.page,
                                   result.allCountPages, today);
        }
        return m_running;
    }

    QString pageLink, xmlLink;
    GetQueryEngineLink(query, column, setting, pageLink, xmlLink);
    if (pageLink.isEmpty())
        return true;
    const bool xml = code == qx::peYandex && XmlInUse();
    int page = 1;
    int64_t seen = 0, count = 0, position = 0;
    bool found = false;
    QString suffix, xmlPage;
    const QString host = siteHost(site);
    const int32_t depth = setting->Depth;

    while (seen < depth) {
        if (!m_running)
            return false;
        if (page > 1) {
            CheckForSetProxy(ChangeProxyPerPage);
            GetPagePriffex(column, page, suffix, xmlPage);
            if (OnPage)
                OnPage(page);
            if (!pause(Pause))
                return false;
        }
        if (!m_running)
            return false;
        const QString url = pageLink + suffix;
        {
            std::optional<qx::EngineGateLock> gate;
            if (code == qx::peYandex)
                gate.emplace(qx::YandexGate(), token());
            else if (code == qx::peGoogle)
                gate.emplace(qx::GoogleGate(), token());
            if (gate && !gate->Taken())
                return false;
            struct AcceptOff {
                THttpClass &http;
                ~AcceptOff() { http.fAcceptServerErrorBody = false; }
            } acceptOff{*m_http};
            m_http->fAcceptServerErrorBody = code == qx::peGoogle;
            if (xml) {
                m_http->SetContendSend(GenerateXMLAPIYandexBody(query->GetEncodeQueryNameXML(), setting->RegionCode,
                                                                xmlPage));
                m_http->SetFlagStronglyUtf8(true);
                const bool ok = m_http->HttpQuery(xmlLink, QStringLiteral("POST"), false);
                m_http->SetFlagStronglyUtf8(false);
                m_http->SetContendSend(QString());
                if (!m_running)
                    return false;
                if (!ok && m_xml.abortOnError)
                    raise(QStringLiteral("Yandex XML Error: ") + m_http->Error);
                const QString message = ok ? qx::XmlAnswerErrorMessage(m_http->Data) : m_http->Error;
                if (!message.isEmpty()) {
                    if (m_xml.abortOnError)
                        raise(QStringLiteral("Yandex XML Error: ") + message);
                    // Nothing recorded for an answer that is an error; the page link names it.
                    logError(QStringLiteral("[") + qx::PositionEngineCaption(code) +
                             QStringLiteral("] - Yandex XML Error: ") + message + QStringLiteral(" [") + url +
                             QStringLiteral("]"));
                    return true;
                }
            } else {
                if (!m_running)
                    return false;
                bool retried = false;
                while (true) {
                    if (!m_http->HttpQuery(url, QStringLiteral("GET"), false)) {
                        if (!m_running)
                            return false;
                        raise(QStringLiteral("Error: ") + m_http->Error);
                    }
                    if (code == qx::peYandex && !m_captcha->ProcessHttp_Yandex(m_http.get()))
                        raise(QStringLiteral("Error: No init captcha obj in Yandex engine [") + m_http->Error +
                              QStringLiteral("]"));
                    if (code == qx::peGoogle && !m_captcha->ProcessHttp_Google(m_http.get()))
                        raise(QStringLiteral("Error: No init captcha obj in Google engine [") + m_http->Error +
                              QStringLiteral("]"));
                    if ((code == qx::peYandex || code == qx::peGoogle) && m_captcha->Cancelled())
                        raise(QStringLiteral("Error: Process Aborted!"));
                    if (!retried && (code == qx::peYandex || code == qx::peGoogle) && m_captcha->Resubmitted() &&
                        m_http->CurrentURL != url) {
                        retried = true;
                        if (!pause(800))
                            return false;
                        continue;
                    }
                    break;
                }
            }
        }
        m_http->DoLowerData(true);
        AddTraff(m_http->Size);
        if (!m_running)
            return false;
        if (page == 1)
            count = GetCountInPage(column, m_http->Data, m_http->Title);
        m_extractor->SetText(m_http->Data);
        (void)m_extractor->ExtractByEngine(code, xml);
        const int32_t links = m_extractor->Count();
        if (page == 1 && count > 0 && links == 0) {
            // Nothing recorded: the page is not what the rule knows, so "not found" would be a guess.
            logError(fillTwo(qx::str::_engine_parse_error_text, qx::PositionEngineCaption(code), url));
            return true;
        }
        if (!m_running)
            return false;
        for (int32_t i = 0; i < links; ++i) {
            if (!m_running)
                return false;
            if (linkHost(m_extractor->Item(i)->hRef) == host) {
                position = seen + i + 1;
                found = true;
                break;
            }
        }
        if (found || links == 0)
            break;
        seen += links;
        ++page;
    }
    std::lock_guard lock(site->Lock());
    site->Modified = true;
    setting->LastUrl = pageLink + suffix;
    if (!found) {
        position = 0;
        page = 0;
    }
    site->AddNewEngineData(column->ID, query->Text, setting, position, page, count, today);
    return m_running;
}
