#pragma once
// The proxy checker's list and the check of one proxy: a SOCKS proxy is asked to connect to the check
// target; an HTTP proxy is asked for the target's page and has to answer in HTTP (or, with the CONNECT
// test, for a tunnel to the CONNECT host, answered with code 200). Then the server's address, name,
// location and flag are found. A failure says which step failed. One socket, fetcher and stopwatch
// serve every check.
#include "ProxyCheckerItem.h"
#include "foundation/core/ElementLists.h"
#include "foundation/core/TimeGetClass.h"
#include "web/proxy/ProxyWindowHooks.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TValParameterClass;
class TProxySwitcherList;

namespace qx {
class KeepAnswering;
class ProxyCheckSocket;

// Where a check asks a proxy to take it: the host and port a SOCKS server connects to, and the page an
// HTTP proxy fetches. The settings name it (the CONNECT test's host and port); otherwise it is the
// endpoint kProxyCheckTargetEndpoint, by default kProxyCheckTargetDefault.
struct ProxyCheckTarget {
    QString host;
    QString port;
    QString path = QStringLiteral("/");

    // host:port, an IPv6 host in brackets.
    QString HostPort() const;
    // The absolute address an HTTP proxy is asked for.
    QString Url() const;
    // An http:// address with a host (port 80 when it names none); nothing for anything else.
    static std::optional<ProxyCheckTarget> FromUrl(const QString &url);
};

inline constexpr char kProxyCheckTargetEndpoint[] = "proxycheck.target";
inline constexpr char kProxyCheckTargetDefault[] = "http://example.com/";

} // namespace qx

class TProxyCheckerList : public TElementsListx {
    QX_OBJECT(TProxyCheckerList, TElementsListx)
public:
    TProxyCheckerList();
    ~TProxyCheckerList() override;

    // None when the very same proxy (host, port, user, password and type, exact text) is listed.
    TProxyCheckerItem *AddServer(const QString &host, const QString &port, const QString &user,
                                 const QString &pass, uint8_t type);
    // Adds the proxies in order, each unless the very same one is listed or came before it in the batch;
    // the items added. One pass over the list, however many come; the windows answer between proxies
    // (through `answering` when the caller's work goes on with it).
    QVector<TProxyCheckerItem *> AddServers(const QVector<qx::ProxyCheckEntry> &proxies,
                                            qx::KeepAnswering *answering = nullptr);
    TProxyCheckerItem *Item(int32_t index) const { return static_cast<TProxyCheckerItem *>(GetItem(index)); }

    // Checks one proxy; blocks on the calling thread. True when the proxy works.
    bool CheckProxyServer(TProxyCheckerItem *item);
    // Cuts a running check short (any thread): the item stays untested.
    void Abort();
    // Asked as each check starts, after it can be aborted: true ends the check at once (a run being stopped).
    void SetCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    void SetfTimeOut(int32_t ms);
    int32_t TimeOut() const { return fTimeOut; }

    bool CanDisplayPic(const QString &fileName);
    bool LoadPictureFile(const QString &fileName, QImage &bitmap, int maxWidth);
    static void RescaleImage(const QImage &source, QImage &bitmap, int size);

    TValParameterClass *Parameter() const { return FParameter.get(); }
    bool InCheck() const { return FInCheck.load(); }

    QString FFlagsFolder;
    bool FUseGeoLocation = true;
    bool FUseConnectTest = false;
    QString FConnectHost;
    QString FConnectPort = QStringLiteral("80");
    TProxySwitcherList *FGeoProxyList = nullptr;

    void SetCheckTarget(const qx::ProxyCheckTarget &target) { m_target = target; }
    const qx::ProxyCheckTarget &CheckTarget() const { return m_target; }

private:
    bool check(TProxyCheckerItem *item);
    // The request through a connected HTTP proxy and its answer; false with the item's error text.
    bool askHttpProxy(TProxyCheckerItem *item);
    void locate(TProxyCheckerItem *item);

    std::unique_ptr<qx::ProxyCheckSocket> FSocket;
    std::unique_ptr<TValParameterClass> FParameter;
    int32_t fTimeOut = 0;
    std::atomic<bool> FInCheck{false};
    TTimeGetClass FStopwatch;
    bool FExtensionsReady = false;
    QStringList FExtensions;
    std::function<bool()> m_cancelled;
    qx::ProxyCheckTarget m_target;
};

// The status code of an HTTP status line; 0 when it holds none.
int GetAnswerCode(const QString &line);
