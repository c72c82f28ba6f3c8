/*
 * Lets position checks run column scripts in the program's script host.
 * UseProgramScriptHostInPositions installs a runner, and each run builds a new host and a
 * PositionCheckCaller. Through that caller the host reads the check's inputs and proxy and reports
 * page changes, while the script's outcome is copied into the result for the check.
 */
#include "PositionProgramScriptHost.h"

#include "positions/check/PositionActionPoster.h"
#include "script/host/FetcherUrlForms.h"
#include "script/host/ScriptExecClass.h"

namespace qx {
namespace {

// The check as the script host sees it.
class PositionCheckCaller final : public TScriptRunCaller {
public:
    // Keeps a reference and no copies, so the poster must outlive the caller; each question is
    // answered from the poster's values at that moment.
    explicit PositionCheckCaller(TPositionActionPoster &poster) : m_poster(poster) {}

    ScriptCallerKind Kind() const override { return ScriptCallerKind::PositionCheck; }

    bool UrlForms(TSetSeoScanItem &forms) const override
    {
        if (!m_poster.Fetcher())
            return false;
        forms = UrlFormsOf(*m_poster.Fetcher());
        return true;
    }

    ScriptProxy CurrentProxy() const override
    {
        ScriptProxy proxy;
        proxy.host = m_poster.ProxyHost;
        proxy.port = m_poster.ProxyPort;
        proxy.user = m_poster.ProxyUser;
        proxy.pass = m_poster.ProxyPass;
        proxy.passProblem = m_poster.ProxyPassProblem;
        proxy.type = m_poster.ProxyType;
        // An empty host means no proxy, whatever the other fields hold.
        proxy.use = !proxy.host.isEmpty();
        return proxy;
    }

    PositionCheckInputs PositionInputs() const override
    {
        PositionCheckInputs in;
        in.QueryString = m_poster.QueryText;
        in.QueryCorrect = m_poster.EncodedQuery;
        // A negative pause counts as 0; cast directly, -1 would become 4294967295.
        in.SleepPageInterval = uint32_t(std::max(0, m_poster.Pause));
        in.WWWasNoWWW = m_poster.UseWww;
        in.NewProxyInNewEnginePage = m_poster.ChangeProxyPerPage;
        in.NewProxyInEveryParams = m_poster.ChangeProxyPerColumn;
        in.NewProxyInNewQuery = m_poster.ChangeProxyPerQuery;
        in.RegionCode = m_poster.RegionCode;
        in.RegionName = m_poster.RegionName;
        in.MaxGeepLook = m_poster.Depth;
        return in;
    }

    void CheckForSetProxy(bool rotate) override { m_poster.CheckForSetProxy(rotate); }

    bool PageNumberChanged(int page) override
    {
        // Without a page handler the answer is false, so the host can tell that nobody took the
        // event.
        if (!m_poster.OnPage)
            return false;
        m_poster.OnPage(page);
        return true;
    }

private:
    TPositionActionPoster &m_poster;
};

bool runColumnScript(const QString &programFolder, TPositionActionPoster &poster,
                     const TPositionColumnListElement &column, bool engine, PositionScriptResult &result)
{
    // One host a run: every run compiles the column's script anew anyway, and a fresh host carries no
    // stop of an earlier check.
    TScriptExecClass host(nullptr, poster.UsesPaths, programFolder);
    // Set before the script starts, so that stopping the check reaches a script already running.
    host.SetStopToken(poster.StopToken());
    PositionCheckCaller caller(poster);
    const TrafficCallback traffic = [&poster](int64_t bytes) { poster.AddTraff(bytes); };
    try {
        if (engine) {
            TScanMonitorParamsPack pack;
            host.ExcecScriptForPositionMonitor(&caller, column.Script, traffic, pack);
            result.found = pack.Found;
            result.position = pack.Position;
            result.page = pack.Page;
            result.allCountPages = pack.AllCountPages;
            result.queryLinkEngine = pack.QueryLinkEngine;
        } else {
            result.text = host.ExcecScriptForParamsMonitor(&caller, column.Script, traffic);
            // A value script reports no found flag, so a run that returns counts as found, even
            // with an empty text.
            result.found = true;
        }
    } catch (const ScriptHostError &) {
        // A script ended by the check's stop reports a run error; the check only needs to see it stopped.
        if (!poster.Running())
            return false;
        throw;
    }
    // False also when the stop came just as the script finished, although the result is already
    // filled.
    return poster.Running();
}

} // namespace

void UseProgramScriptHostInPositions(const QString &programFolder)
{
    // The folder is captured by value because the runner is kept after this function returns.
    SetPositionScriptRunner([programFolder](TPositionActionPoster &poster, const TPositionColumnListElement &column,
                                            bool engine, PositionScriptResult &result) {
        return runColumnScript(programFolder, poster, column, engine, result);
    });
}

} // namespace qx
