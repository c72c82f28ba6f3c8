/*
 * Keeps one callback per proxy window or page and calls it on request, so callers need no widget
 * code. Setters swap a callback in under one shared mutex; the show functions take a copy, report
 * false if it is empty, and otherwise run it. An empty hook passed to a setter unregisters the
 * earlier one.
 */
#include "ProxyWindowHooks.h"

#include "ProxySwitcher.h"

#include <mutex>

namespace qx {

namespace {
// Hooks are set at start-up and read by the main thread; the lock only keeps a late registration safe.
std::mutex g_lock;
ProxyListWindowHook g_list;
ProxyCheckerWindowHook g_checker;
ProxyOptionsPageHook g_options;

// Returns a copy, so the lock is released before the hook runs: a hook that opens a window may
// itself register or query hooks without deadlocking on this non-recursive mutex.
template <typename Hook> Hook current(const Hook &hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return hook;
}
} // namespace

void SetProxyListWindowHook(ProxyListWindowHook hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_list = std::move(hook);
}

void SetProxyCheckerWindowHook(ProxyCheckerWindowHook hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_checker = std::move(hook);
}

void SetProxyOptionsPageHook(ProxyOptionsPageHook hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_options = std::move(hook);
}

bool HasProxyCheckerWindow()
{
    return bool(current(g_checker));
}

bool HasProxyOptionsPage()
{
    return bool(current(g_options));
}

bool ShowProxyListWindowHook(TProxySwitcherList &list)
{
    const ProxyListWindowHook hook = current(g_list);
    if (!hook)
        return false;
    hook(list);
    return true;
}

bool ShowProxyCheckerWindow(const QVector<ProxyCheckEntry> &proxies)
{
    const ProxyCheckerWindowHook hook = current(g_checker);
    if (!hook)
        return false;
    hook(proxies);
    return true;
}

bool ShowProxyOptionsPage()
{
    const ProxyOptionsPageHook hook = current(g_options);
    if (!hook)
        return false;
    hook();
    return true;
}

} // namespace qx

void TProxySwitcherList::ShowControllerWindow()
{
    qx::ShowProxyListWindowHook(*this);
}
