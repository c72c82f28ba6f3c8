#pragma once
// TPositionActionPoster: one unit of position-monitor work, one query of one site in one column. For an
// engine column it fetches result pages one after another until the site is found or the depth is
// used up and records position, page and found count; for number and text columns it fetches the
// site parameter. Errors raise std::runtime_error with the text the worker shows (a value not obtained
// too, with its cause); a unit that raised records nothing. Owned by one worker thread; Stop may come from any thread and ends every wait
// (pause, gate, captcha retry) and the request in progress. A stop is final: later units do nothing.
#include "positions/model/PositionSites.h"
#include "settings/SettingsStore.h"

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class THttpClass;
class TValParameterClass;
class TdefEngineExtractor;
class TPictureDownLoader;
class TEngineCaptchaWaiter;
class TProxySwitcherList;
class TThreadObject;
class TPositionActionPoster;

namespace qx {

// What a script engine or script value column reports.
struct PositionScriptResult {
    bool found = false; // the script reported a result
    int64_t position = 0;
    int64_t page = 0;
    int64_t allCountPages = 0;
    QString queryLinkEngine;
    QString text; // value columns: the script's result text
};

// Runs a column's script for the checker (engine columns: `engine` true). Raises on compile or run
// errors; returns false when stopped.
using PositionScriptRunner = std::function<bool(TPositionActionPoster &poster,
                                                const TPositionColumnListElement &column, bool engine,
                                                PositionScriptResult &result)>;
// The program's script host registers itself here; without one a script column raises.
void SetPositionScriptRunner(PositionScriptRunner runner);

// The message of an XML search answer's error element: the table's text of its code, else the
// element's own text; empty when the answer has none (or a code the table does not know).
QString XmlAnswerErrorMessage(const QString &answer);

} // namespace qx

class TPositionActionPoster {
public:
    using StatusCallback = std::function<void(int64_t receivedPosition)>;
    using PageCallback = std::function<void(int page)>;
    using TrafficCallback = std::function<void(int64_t bytes)>;

    TPositionActionPoster(TProxySwitcherList *proxies, TThreadObject *owner, const QStringList &usesPaths);
    ~TPositionActionPoster();
    TPositionActionPoster(const TPositionActionPoster &) = delete;
    TPositionActionPoster &operator=(const TPositionActionPoster &) = delete;

    // False only when stopped. Raises on errors.
    [[nodiscard]] bool ActionQuery(TPositionQueryElement *query, TPositionColumnListElement *column);
    [[nodiscard]] bool ActionEngineValue(TPositionQueryElement *query, TPositionColumnListElement *column);
    [[nodiscard]] bool ActionIntValue(TPositionQueryElement *query, TPositionColumnListElement *column);
    [[nodiscard]] bool ActionStringValue(TPositionQueryElement *query, TPositionColumnListElement *column);
    void CheckForSetProxy(bool change);
    void AddTraff(int64_t bytes);
    void Stop();

    // Page link and XML link (empty when the XML search is not in use).
    void GetQueryEngineLink(TPositionQueryElement *query, TPositionColumnListElement *column,
                            TPositionQueryRegionElement *setting, QString &pageLink, QString &xmlLink) const;
    void GetPagePriffex(TPositionColumnListElement *column, int page, QString &suffix, QString &xmlPage) const;
    int64_t GetCountInPage(TPositionColumnListElement *column, const QString &page, const QString &title) const;

    // The received-document position of the client in use (the fetcher's for value columns).
    int64_t ActiveReceived() const;
    bool Running() const { return m_running.load(); }
    // Requested by Stop: script runs of this check end with it.
    std::stop_token StopToken() const { return token(); }
    bool XmlInUse() const { return m_xml.use && !m_xml.login.isEmpty(); }
    THttpClass *PageClient() const { return m_http.get(); }
    TValParameterClass *Fetcher() const { return m_fetcher.get(); }

    StatusCallback OnStatus;
    PageCallback OnPage;
    TrafficCallback OnTraffic;

    bool ChangeProxyPerQuery = true;
    bool ChangeProxyPerColumn = true;
    bool ChangeProxyPerPage = false;
    bool UseWww = true;
    int32_t Pause = 800;
    qx::TxmlApiPackeg m_xml;
    QStringList UsesPaths;

    // The proxy applied last, for scripts.
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    QString ProxyPassProblem; // why the proxy's stored password could not be read back
    int32_t ProxyType = 0;
    // Script inputs.
    QString QueryText, EncodedQuery, RegionCode, RegionName;
    int32_t Depth = 30;

private:
    // The script host, when the script may run: raises without one, or when the proxy it would be
    // handed has no readable password.
    qx::PositionScriptRunner readyScriptRunner() const;
    // Sleeps `ms`; false when stopped first.
    bool pause(int ms);
    QString siteHost(const TPositionURLListElement *site) const;
    QString linkHost(const QString &href) const;
    void logError(const QString &text) const;
    std::stop_token token() const;

    TProxySwitcherList *m_proxies;
    TThreadObject *m_owner;
    std::unique_ptr<THttpClass> m_http; // mutable state read by ActiveReceived
    std::unique_ptr<TValParameterClass> m_fetcher;
    std::unique_ptr<TdefEngineExtractor> m_extractor;
    std::unique_ptr<TPictureDownLoader> m_pictures;
    std::unique_ptr<TEngineCaptchaWaiter> m_captcha;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_valueColumn{false};
    mutable std::mutex m_stopLock;
    std::stop_source m_stop;
    std::mutex m_pauseLock;
    std::condition_variable_any m_pauseWake;
};
