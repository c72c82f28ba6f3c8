#pragma once
// How a scan runs the script of a scripted column. The script host of the program plugs in through
// SetMonitorScriptHostFactory; tests plug in a stub. Without a factory a scripted column fails.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TValParameterClass;

namespace qx {

struct ProxyLease;

struct MonitorScriptRun {
    TValParameterClass *fetcher = nullptr; // its address is the current site
    bool useProxies = false;
    const ProxyLease *proxy = nullptr;      // the current proxy (direct when its host is empty)
    std::function<void(int64_t bytes)> addTraffic;
};

class MonitorScriptHost {
public:
    virtual ~MonitorScriptHost() = default;
    // The script's result text; throws with the host's message on a compile or run error.
    virtual QString ExcecScriptForParamsMonitor(const MonitorScriptRun &run, const QString &script) = 0;
    // From any thread: ends a running script.
    virtual void Stop() = 0;
};

using MonitorScriptHostFactory = std::function<std::unique_ptr<MonitorScriptHost>(const QStringList &usesPaths)>;
void SetMonitorScriptHostFactory(MonitorScriptHostFactory factory);
// A new host, or null when none is registered.
std::unique_ptr<MonitorScriptHost> CreateMonitorScriptHost(const QStringList &usesPaths);

} // namespace qx
