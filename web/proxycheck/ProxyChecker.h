#pragma once
// The check of one proxy: a SOCKS proxy is asked to connect to the check target and to hand on the
// target's page; an HTTP proxy is asked for the target's page (or, with the CONNECT test, for a tunnel
// to the CONNECT host, through which the page is then asked for). The page has to be the target's: a
// server that answers with a page of its own, or passes on nothing, fails. Then the server's address,
// name, location and flag are found. A failure says which step failed. One checker checks one proxy at
// a time; a run with several threads has a checker for each.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/core/TimeGetClass.h"

class TProxyCheckerItem;
class TProxySwitcherList;
class TValParameterClass;

namespace qx {

class ProxyCheckSocket;

// Where a check asks a proxy to take it: the host and port a SOCKS server connects to, and the page an
// HTTP proxy fetches. The settings name it (the CONNECT test's host and port); otherwise it is the
// endpoint kProxyCheckTargetEndpoint, by default kProxyCheckTargetDefault.
struct ProxyCheckTarget {
    QString host;
    QString port;
    QString path = QStringLiteral("/");
    // Text the target's page holds (its title, say): a page without it is not the target's. Empty: any
    // HTTP answer from the target will do.
    QString marker;

    // host:port, an IPv6 host in brackets.
    QString HostPort() const;
    // The absolute address an HTTP proxy is asked for.
    QString Url() const;
    // An http:// address with a host (port 80 when it names none); nothing for anything else.
    static std::optional<ProxyCheckTarget> FromUrl(const QString &url);
};

inline constexpr char kProxyCheckTargetEndpoint[] = "proxycheck.target";
inline constexpr char kProxyCheckTargetDefault[] = "http://example.com/";
// The title of the default target's page.
inline constexpr char kProxyCheckTargetDefaultMarker[] = "Example Domain";

// What a check is told, copied from the checker list's settings as a check or a run starts.
struct ProxyCheckOptions {
    int timeoutMs = 15000;
    bool useGeoLocation = true;
    bool useConnectTest = false;
    QString connectHost;
    QString connectPort = QStringLiteral("80");
    TProxySwitcherList *geoProxies = nullptr;
    ProxyCheckTarget target;
    QString flagsFolder;
};

class ProxyChecker {
public:
    // `withLocation` false: this checker never looks a location up (whatever the options say).
    explicit ProxyChecker(bool withLocation = true);
    ~ProxyChecker();
    ProxyChecker(const ProxyChecker &) = delete;
    ProxyChecker &operator=(const ProxyChecker &) = delete;

    // Between checks, on the thread that checks.
    void SetOptions(const ProxyCheckOptions &options);
    const ProxyCheckOptions &Options() const { return m_options; }
    // Asked as each check starts, after it can be aborted: true ends the check at once (a run being stopped).
    void SetCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Checks one proxy; blocks on the calling thread. True when the proxy works; the item keeps the
    // result (and stays untested when the check was aborted).
    bool Check(TProxyCheckerItem *item);
    // Cuts a running check short (any thread).
    void Abort();
    bool InCheck() const { return m_inCheck.load(); }
    TValParameterClass *Parameter() const { return m_parameter.get(); }

private:
    bool check(TProxyCheckerItem *item);
    // The request through a connected HTTP proxy and its answer; false with the item's error text.
    bool askHttpProxy(TProxyCheckerItem *item);
    // Sends `request` and reads the answer: an HTTP status line (within a few lines), its headers and,
    // with the page's marker, the page. `anyCode`: any status shows the answer came from the page's host.
    bool askPage(TProxyCheckerItem *item, const QByteArray &request, const ProxyCheckTarget &page, bool anyCode);
    // The request of a page: to its host (origin form, through a tunnel) or to an HTTP proxy.
    static QByteArray pageRequest(const ProxyCheckTarget &page, bool originForm);
    void locate(TProxyCheckerItem *item);

    std::unique_ptr<ProxyCheckSocket> m_socket;
    std::unique_ptr<TValParameterClass> m_parameter;
    ProxyCheckOptions m_options;
    std::atomic<bool> m_inCheck{false};
    TTimeGetClass m_stopwatch;
    std::function<bool()> m_cancelled;
};

// Whether a picture file can be shown (a picture format Qt reads, by its suffix; GIF always).
bool CanDisplayPicture(const QString &fileName);

} // namespace qx
