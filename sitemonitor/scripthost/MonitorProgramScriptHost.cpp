/*
 * Runs the scripts of scripted columns in the program's script engine. The registered factory
 * makes a new host per call, bound to the given unit folders. The host hands itself to the engine
 * as the caller, through which the current site's URL forms and proxy can be asked for. Those
 * answers come from the run in progress, so they exist only while a script runs.
 */
#include "MonitorProgramScriptHost.h"

#include "script/host/FetcherUrlForms.h"
#include "script/host/ScriptExecClass.h"
#include "sitemonitor/scan/MonitorScriptHost.h"
#include "web/proxy/ProxyLease.h"

#include <atomic>

namespace qx {
namespace {

class ProgramMonitorScriptHost final : public MonitorScriptHost, private TScriptRunCaller {
public:
    ProgramMonitorScriptHost(const QStringList &usesPaths, const QString &programFolder)
        : m_host(nullptr, usesPaths, programFolder)
    {
    }

    QString ExcecScriptForParamsMonitor(const MonitorScriptRun &run, const QString &script) override
    {
        m_run = &run;
        // Resets m_run on a return and on a throw alike, since the run belongs to the caller and
        // may be gone afterwards.
        struct Clear {
            const MonitorScriptRun *&run;
            ~Clear() { run = nullptr; }
        } clear{m_run};
        try {
            return m_host.ExcecScriptForParamsMonitor(this, script, run.addTraffic);
        } catch (const ScriptHostError &) {
            // A script ended by a stop reports a run error; the scan only needs to see it stopped.
            if (m_stopped.load())
                return QString();
            throw;
        }
    }

    void Stop() override
    {
        // Set before the host is stopped, so that the run error caused by the stop already finds
        // the flag in the catch above.
        m_stopped = true;
        m_host.Stop();
    }

private:
    ScriptCallerKind Kind() const override { return ScriptCallerKind::ParamsScanner; }

    bool UrlForms(TSetSeoScanItem &forms) const override
    {
        if (!m_run || !m_run->fetcher)
            return false;
        forms = UrlFormsOf(*m_run->fetcher);
        return true;
    }

    ScriptProxy CurrentProxy() const override
    {
        ScriptProxy proxy;
        if (!m_run || !m_run->proxy)
            return proxy;
        // A direct lease still passes its other fields on, but use stays false.
        proxy.use = m_run->useProxies && !m_run->proxy->isDirect();
        proxy.host = m_run->proxy->host;
        proxy.port = m_run->proxy->port;
        proxy.user = m_run->proxy->user;
        proxy.pass = m_run->proxy->password;
        proxy.passProblem = m_run->proxy->passwordProblem;
        proxy.type = m_run->proxy->type;
        return proxy;
    }

    TScriptExecClass m_host;
    const MonitorScriptRun *m_run = nullptr;
    std::atomic<bool> m_stopped{false};
};

} // namespace

void UseProgramScriptHostInMonitor(const QString &programFolder)
{
    SetMonitorScriptHostFactory([programFolder](const QStringList &usesPaths) -> std::unique_ptr<MonitorScriptHost> {
        return std::make_unique<ProgramMonitorScriptHost>(usesPaths, programFolder);
    });
}

} // namespace qx
