#pragma once
// THttpClass: the program's one HTTP client. One instance per thread, one request at a time; a query
// answers with a Boolean and keeps an error text, it never throws. On top of the transfer it adds the
// IDN form of the URL, redirects made absolute and followed, the body converted from the page's
// charset, a MIME filter applied as soon as the headers are in, the page title, the favicon address,
// the MD5 of the URL, proxies (or the next one of a rotating list), a request body, a byte range, a
// time-out and progress events. Stop may come from any thread.
//
// The client is a facade over the fetch flow (web/fetch): a query builds a FetchRequest from the
// client's settings, runs it on the transfer's Fetcher and fills the client's fields from the result.
// Each query is a run with a stop source of its own, so a Stop at any moment of it (also from
// OnBeginQuery, between redirects or during the favicon probe) ends it; a worker that owns a longer run
// hands its stop token in with SetStopToken and a stop of that run ends the client's queries too.
#include "HttpTransfer.h"

#include "foundation/core/ElementLists.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class TEncodeClass;
class THTMLTagParser;
class TLinkExtractor;
class TProxySwitcherItem;

class THttpClass : public TObject {
    QX_OBJECT(THttpClass, TObject)
public:
    using TStartEvent = std::function<void(THttpClass *sender, const QString &url)>;
    using TFinishEvent = std::function<void(THttpClass *sender, const QString &url, const QString &status)>;
    using TStatusEvent = std::function<void(THttpClass *sender, const QString &value, int64_t loaded)>;

    static constexpr int ikHttpProxy = 0;
    static constexpr int ikSOCKS4Proxy = 1;
    static constexpr int ikSOCKS5Proxy = 2;
    // Redirects of one query before it fails.
    static constexpr int kMaxRedirects = 20;
    static const char *UserAgent();

    THttpClass();
    ~THttpClass() override;

    bool HttpQuery(const QString &url, const QString &method, bool toLower);
    void Stop();

    void SetProxyData(const QString &host, const QString &port, const QString &user, const QString &password);
    void SetProxyData2(const QString &host, const QString &port, const QString &user, const QString &password,
                       int32_t type);
    // A proxy leased from a list, as it is (with its password's problem, if any).
    void SetProxyLease(const qx::ProxyLease &lease) { applyLease(lease); }
    // A TProxySwitcherList gives its next proxy; any other object (or none) means no proxy.
    TProxySwitcherItem *SetProxyFromList(TObject *list);
    TProxySwitcherItem *SetProxyFromList2(TObject *item);

    // The stop token of the run the client works for; a query stops when it is stopped.
    void SetStopToken(std::stop_token token);

    void SetTimeout(int milliseconds);
    void SetContendSend(const QString &text);
    THttpClass *SetfGetFavIcon(bool value);
    THttpClass *SetFlagStronglyUtf8(bool value);
    void SetFRangeEnd(int32_t value) { RangeEnd = value; }
    // The largest body a query accepts (qx::kPageAnswerLimit until set); a larger one ends the query
    // with an error that names the limit.
    void SetMaxBodySize(qint64 bytes) { HttpSend.MaxBodySize = bytes; }

    bool AddMimeType(const QString &type);
    void AddMimeTypes(const QStringList &types);
    bool DeleteMimeType(const QString &type);
    bool DeleteMimeType(int index);
    bool CheckForMimeType();
    bool CheckRedirect(QString &target) const;
    QString GetCorrectURL(const QString &pageUrl, const QString &link) const;
    int32_t GetHttpCode() const { return HttpSend.ResultCode; }
    static QString GetErrorCodeStr(int code, const QString &mimeType = QString());
    QString GetTitle();
    QString GetFovoritIcon();
    static QString ClearBreake(const QString &text);
    // The favicon's bytes (GetFavIcon on and FavoritIconLink set), or empty.
    QByteArray GetFavoritIconData();
    // favicon.ico beside `url`, when it answers, or empty.
    QByteArray GetSimplyFavIcon(const QString &url);
    void DoLowerData(bool lowerTitle);

    // Results and settings ---------------------------------------------------------------------------
    THttpTransfer HttpSend;
    QString Data;
    QString CurrentURL, CurrentPath, CurrentQuery, CurrentHost, CurrentProtocol;
    QString Error;
    std::atomic<bool> IsProcessing{false};
    bool GetFavIcon = true;
    bool fStronglyUtf8 = false;
    bool fGetTitle = true;
    bool fAcceptServerErrorBody = false;
    bool fNoDataText = false;
    TStartEvent OnBeginQuery;
    TFinishEvent OnFinishQuery;
    TStatusEvent OnStatus;
    QString StatusText;
    QStringList RedirectedList;
    QStringList MimeTypes;
    QString Title;
    QString FavoritIconLink;
    QString Md5URL;
    TLinkExtractor *LinkExtractor = nullptr; // owned; scripts may replace it
    int64_t Size = 0;
    int32_t RangeEnd = 0;
    int32_t ProxyType = 0;

    TEncodeClass *Encoder() const { return m_encoder.get(); }

private:
    bool request(const QString &url, const QString &method, const std::stop_token &stop);
    qx::FetchRequest baseRequest() const;
    qx::ProxyLease lease() const;
    void applyLease(const qx::ProxyLease &lease);
    bool urlAnswers(const QString &url);
    // A fresh stop source for the query that starts (Stop reaches it from any thread).
    std::stop_source beginRun();

    std::unique_ptr<TEncodeClass> m_encoder;
    std::unique_ptr<THTMLTagParser> m_tagParser;
    QString m_contentToSend;
    QString m_title, m_favicon; // what the last fetch found, taken when the query is still running
    std::mutex m_proxyLock;
    // The proxy's list identifier and where its outcome is reported (empty for a proxy set by hand).
    QString m_leaseId;
    std::weak_ptr<qx::ProxyReports> m_leaseReports;
    std::mutex m_runLock; // Stop comes from other threads
    std::stop_source m_run;
    std::stop_token m_owner;
};

// The .ico at `url` as file bytes in `icon` (empty on failure); offered to scripts as well.
bool LoadPictureFromURL(const QString &url, QByteArray &icon);
// The same within a run: a stop of `stop` ends the load.
// `connectTo`: the asking client's connect-to entries (HttpSend.ConnectTo), carried over.
bool LoadPictureFromURL(const QString &url, QByteArray &icon, std::stop_token stop,
                        const QStringList &connectTo = {});
