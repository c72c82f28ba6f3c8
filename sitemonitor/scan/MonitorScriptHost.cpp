/*
 * Keeps one process-wide script host factory behind a mutex; registering replaces it, and each
 * creation works on a copy.
 */
#include "MonitorScriptHost.h"

#include <mutex>

namespace qx {

namespace {
std::mutex g_lock;
MonitorScriptHostFactory g_factory;
} // namespace

void SetMonitorScriptHostFactory(MonitorScriptHostFactory factory)
{
    std::lock_guard guard(g_lock);
    g_factory = std::move(factory);
}

std::unique_ptr<MonitorScriptHost> CreateMonitorScriptHost(const QStringList &usesPaths)
{
    MonitorScriptHostFactory factory;
    {
        // Only the copy is made under the lock, so a factory may itself call these functions.
        std::lock_guard guard(g_lock);
        factory = g_factory;
    }
    return factory ? factory(usesPaths) : nullptr;
}

} // namespace qx
