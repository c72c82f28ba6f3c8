#pragma once
// The parameter fetcher: one parameter of one URL at a time. Given a URL it derives the host forms;
// for a parameter id it runs the id's fetch: a cache lookup, else (at the engine gate where one is
// needed) the URL template filled from the current URL, the request through its own HTTP client, the
// captcha loop for engine pages, the figure read by the pattern and number rule, and the value written
// back to the cache. A value is written only when the request succeeded and the figure is valid.
//
// Owned by one worker thread; StopAction may come from any thread and also ends a wait at a gate.
#include "ParamFetch.h"
#include "ParamRecords.h"
#include "ParamsCatalogue.h"
#include "foundation/core/TObject.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>

class THttpClass;
class TRegExtClass;
class TPictureDownLoader;
class TEngineCaptchaWaiter;

class TValParameterClass : public TObject {
    QX_OBJECT(TValParameterClass, TObject)
public:
    explicit TValParameterClass(const QString &url = QString());
    ~TValParameterClass() override;
    TValParameterClass(const TValParameterClass &) = delete;
    TValParameterClass &operator=(const TValParameterClass &) = delete;

    // The client every request goes through. A client set here is borrowed, never freed; null puts
    // the fetcher's own back.
    THttpClass *HttpData() const { return m_http; }
    void SetHttpData(THttpClass *client);

    void SetfUrl(const QString &url);
    // Copies the XML search API account; the result is its abort-on-error flag.
    bool SetxmlApiYandex(const qx::TxmlApiPackeg &settings);
    const qx::TxmlApiPackeg &xmlApiYandex() const { return m_xmlApi; }
    // The template with "[url_link]", "[url_host]", "[url_host_www]", "[url_host_no_www]" and
    // "[url_host_http]" filled; a value that lands in the query (after the template's first "?") is
    // percent-encoded as UTF-8.
    QString ReplacedData(const QString &pattern) const;

    bool GetFromCash(const QString &option, int64_t &value, const QString &extraKey, bool byHost);
    void WriteToCash(const QString &option, bool byHost, const QString &extraKey, int64_t value);

    int64_t GetDataByAction(TColumnDataAction id);
    QString GetDataByAction_2(TColumnDataStringAction id);
    QString GetLinkDataByAction(TColumnDataAction id);
    QString GetLinkDataByAction_2(TColumnDataStringAction id);
    // True after a fetch whose value came from the cache or would be cached; LastActionError the
    // opposite (a failed request, no match, an invalid figure, a stop or a cancelled captcha).
    bool LastActionOk() const { return m_lastOk; }
    bool LastActionError() const { return !m_lastOk; }
    void SetLastActionOk(bool ok) { m_lastOk = ok; }
    // Why the last GetDataByAction / GetDataByAction_2 gave no value (empty after one that did): the
    // request's own error, no site address, a captcha not answered, or an answer without the value.
    QString LastFailure() const;

    // Runs one fetch row for figure `figure`; the routine behind GetDataByAction.
    int64_t RunFetch(const qx::ParamFetch &fetch, int figure);

    // The stop token of the run the fetcher works for: its stop ends requests and gate waits.
    void SetStopToken(std::stop_token token);
    void StopAction();
    // Starts a step of its own (a whois question, a location): the token StopAction reaches.
    std::stop_token BeginFetch() { return beginFetch(); }

    TEngineCaptchaWaiter *CaptchaWaiter() const { return m_waiter.get(); }
    TPictureDownLoader *PictureLoader() const { return m_pictures.get(); }
    TRegExtClass *RegExt() const { return m_regex.get(); }

    QString URLLink, URLMd5, HostMd5, HostWithHttp, HostWithWWW, HostNoWWW, HostLink;
    // The host's IPv4 address, resolved on first use after each URL change.
    QString UrlIP();

private:
    QString cacheKey(bool byHost, const QString &extraKey) const;
    bool request(const qx::ParamFetch &fetch, const QString &url, const std::stop_token &stop);
    std::stop_token beginFetch();

    std::unique_ptr<THttpClass> m_ownHttp;
    THttpClass *m_http;
    std::unique_ptr<TRegExtClass> m_regex;
    std::unique_ptr<TPictureDownLoader> m_pictures;
    std::unique_ptr<TEngineCaptchaWaiter> m_waiter;
    qx::TxmlApiPackeg m_xmlApi;
    QString m_ip;
    bool m_lastOk = false;
    QString m_failure; // a cause the fetch named itself
    std::mutex m_stopLock;
    std::stop_source m_fetchStop;
    std::stop_token m_owner;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_ownerLink;
};
