#pragma once
// THttpClass: the program's one HTTP client. One instance per thread, one request at a time; a query
// answers with a Boolean and keeps an error text, it never throws. On top of the transfer it adds the
// IDN form of the URL, redirects made absolute and followed, the body converted from the page's
// charset, a MIME filter applied as soon as the headers are in, the page title, the favicon address,
// the MD5 of the URL, proxies (or the next one of a rotating list), a request body, a byte range, a
// time-out and progress events. Stop may come from any thread.
#include "HttpTransfer.h"

#include "foundation/core/ElementLists.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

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
    // A TProxySwitcherList gives its next proxy; any other object (or none) means no proxy.
    TProxySwitcherItem *SetProxyFromList(TObject *list);
    TProxySwitcherItem *SetProxyFromList2(TObject *item);

    void SetTimeout(int milliseconds);
    void SetContendSend(const QString &text);
    THttpClass *SetfGetFavIcon(bool value);
    THttpClass *SetFlagStronglyUtf8(bool value);
    void SetFRangeEnd(int32_t value) { RangeEnd = value; }
    // The largest body a query accepts; larger ones end with an error.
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
    bool request(const QString &url, const QString &method, int hops);
    void statusHook(const QString &reason, const QString &value);
    bool urlAnswers(const QString &url);

    std::unique_ptr<TEncodeClass> m_encoder;
    std::unique_ptr<THTMLTagParser> m_tagParser;
    QString m_contentToSend;
    std::mutex m_proxyLock;
};

// The .ico at `url` as file bytes in `icon` (empty on failure); offered to scripts as well.
bool LoadPictureFromURL(const QString &url, QByteArray &icon);
