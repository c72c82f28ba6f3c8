#pragma once
// The windows a proxy list opens, reached through hooks so that this library stays without widgets:
// the window library of the proxy list registers the list window; the proxy checker registers its
// window; the settings window registers its proxy page. A hook not registered yet does nothing.
#include <QString>
#include <QVector>
#include <functional>

class TProxySwitcherList;

namespace qx {

struct ProxyCheckEntry {
    QString host;
    QString port;
    int type = 0;
    QString user;
    QString password;
    // Why the stored password cannot be read (it is then empty); such a proxy is not checked.
    QString passwordProblem;
};

using ProxyListWindowHook = std::function<void(TProxySwitcherList &)>;
// Opens the proxy checker window on these proxies and starts checking them as soon as it shows.
using ProxyCheckerWindowHook = std::function<void(const QVector<ProxyCheckEntry> &)>;
// Opens the settings window on its proxy page.
using ProxyOptionsPageHook = std::function<void()>;

void SetProxyListWindowHook(ProxyListWindowHook hook);
void SetProxyCheckerWindowHook(ProxyCheckerWindowHook hook);
void SetProxyOptionsPageHook(ProxyOptionsPageHook hook);
bool HasProxyCheckerWindow();
bool HasProxyOptionsPage();
// Each calls its hook; false when none is registered.
bool ShowProxyListWindowHook(TProxySwitcherList &list);
bool ShowProxyCheckerWindow(const QVector<ProxyCheckEntry> &proxies);
bool ShowProxyOptionsPage();

} // namespace qx
