// The entry points the features' workers call: set the run slots, compile and run the item's script,
// hand over the result, and leave the slots clean whatever happened.
#include "HostStrings.h"
#include "ScriptExecClass.h"
#include "foundation/core/DelphiFormat.h"
#include "web/proxy/ProxyLease.h"

namespace qx {

namespace {

// After a run the result is compared with this marker to tell whether the script handed anything
// over, so an empty string still counts as a result.
const QString kUnset = QStringLiteral("no_r_ddt");

// The routine's name fills the message's %s, telling the script's author which call was missed.
QString noResult(const char *routine)
{
    return Format(str::script_is_nuled_procd, {FormatArg::fromStr(QString::fromLatin1(routine))});
}

// Runs the functor in its destructor, on a plain return and on an exception alike. The functor
// itself must not throw, since a destructor is noexcept by default and the program would
// terminate.
template <class F> struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F> Finally(F) -> Finally<F>;

} // namespace

// A null caller or a kind outside the four below gets an empty string, with nothing compiled and
// no slot touched.
QString TScriptExecClass::ExcecScriptForParamsMonitor(TScriptRunCaller *caller, const QString &source, TrafficCallback traffic)
{
    if (!caller) return QString();
    switch (caller->Kind()) {
    case ScriptCallerKind::ParamsScanner:
    case ScriptCallerKind::ParamsMultiScanner:
    case ScriptCallerKind::PassiveScanner:
    case ScriptCallerKind::PositionCheck: break;
    default: return QString();
    }
    // Stands ahead of the first slot assignment so that a throw from the proxy check, the compile
    // or the run still empties the slots. The return value is copied out before this runs.
    Finally clean{[this] {
        m_slots.traffic = nullptr;
        m_slots.clearResult();
        m_slots.siteInputs.reset();
        m_slots.caller = nullptr;
    }};
    m_slots.caller = caller;
    m_slots.traffic = std::move(traffic);
    TSetSeoScanItem in;
    if (caller->UrlForms(in)) {
        in.IP.clear();
        const ScriptProxy p = caller->CurrentProxy();
        // A named proxy whose password could not be read ends the run before the script is
        // compiled; a blank host skips the check.
        if (!p.host.trimmed().isEmpty() && !p.passProblem.isEmpty())
            throw ScriptHostError(ProxyLease::UnreadablePasswordText(p.host, p.port, p.passProblem));
        in.ProxyHost = p.host;
        in.ProxyPort = p.port;
        in.ProxyUser = p.user;
        in.ProxyPass = p.pass;
        in.ProxyType = p.type;
        // A position check uses the proxy whenever it has a host, while the scanners follow the
        // proxy's own use flag.
        in.UseProxy = caller->Kind() == ScriptCallerKind::PositionCheck ? !p.host.isEmpty() : p.use;
    }
    // Must precede the compile, because FULLCHECKLIST turns these inputs into constants while the
    // script compiles.
    m_slots.siteInputs = in;
    CompileForRun(source);
    ExecuteForRun();
    if (m_slots.result.Value == kUnset) throw ScriptHostError(noResult("SetResultData"));
    return m_slots.result.Value;
}

std::unique_ptr<TGetSeoScanItem> TScriptExecClass::ExcecScriptForFullCheckParams(const TFullCheckParamItem *item, const TSetSeoScanItem *inputs)
{
    // Comes before the argument checks, so even a call that throws there leaves no earlier result
    // behind.
    m_slots.clearResult();
    if (!item || !inputs) throw ScriptHostError(QStringLiteral("Error get action parameters..."));
    if (item->Script.isEmpty()) throw ScriptHostError(Format(str::no_impassb_run_procsu, {FormatArg::fromStr(item->Name)}));
    Finally clean{[this] {
        m_slots.clearResult();
        m_slots.siteInputs.reset();
    }};
    m_slots.siteInputs = *inputs;
    CompileForRun(item->Script);
    ExecuteForRun();
    // Fails only if both fields still hold the marker; either one being set is enough, and
    // IntValue is not looked at.
    if (m_slots.result.Value == kUnset && m_slots.result.SecondPicFile == kUnset) throw ScriptHostError(noResult("SetResultData"));
    return std::make_unique<TGetSeoScanItem>(m_slots.result);
}

void TScriptExecClass::ExcecScriptForFindConcurents(const TFindConcurentsRequest *request, ResultElementCallback element,
                                                    TextCallback status, TextCallback newLink)
{
    if (!request || !request->HasEngine || !element) return;
    Finally clean{[this] {
        m_slots.element = nullptr;
        m_slots.status = nullptr;
        m_slots.newLink = nullptr;
        m_slots.request = nullptr;
        m_slots.engineStatus.clear();
    }};
    if (!request->EngineTrusted) throw ScriptHostError(Format(str::script_engine_untrusted, {FormatArg::fromStr(request->EngineName)}));
    m_slots.element = std::move(element);
    m_slots.status = std::move(status);
    m_slots.newLink = std::move(newLink);
    // Only the pointer is kept, so the request must outlive the run.
    m_slots.request = request;
    // A status of blanks only is replaced by the standard text with the engine's name; any other
    // is passed on untrimmed.
    m_slots.engineStatus = request->EngineStatus.trimmed().isEmpty()
                               ? Format(str::script_engine_status, {FormatArg::fromStr(request->EngineName)})
                               : request->EngineStatus;
    CompileForRun(request->EngineScript);
    ExecuteForRun();
}

void TScriptExecClass::ExcecScriptForPositionMonitor(TScriptRunCaller *caller, const QString &source, TrafficCallback traffic,
                                                     TScanMonitorParamsPack &pack)
{
    // Reset first, so a caller that is turned away or a run that throws leaves a default pack, not
    // old figures.
    pack = TScanMonitorParamsPack();
    Finally clean{[this] {
        m_slots.traffic = nullptr;
        m_slots.positionFound = false;
        m_slots.position = TScanMonitorParamsPack();
        m_slots.caller = nullptr;
    }};
    m_slots.positionFound = false;
    m_slots.position = TScanMonitorParamsPack();
    m_slots.traffic = std::move(traffic);
    m_slots.caller = caller;
    if (!caller || caller->Kind() != ScriptCallerKind::PositionCheck) return;
    CompileForRun(source);
    ExecuteForRun();
    if (!m_slots.positionFound) throw ScriptHostError(noResult("SetResultEngineQueryAnaliz"));
    pack = m_slots.position;
    pack.Found = true;
}

void TScriptExecClass::ExcecScriptForGenerateKeyWords(TScriptRunCaller *generator, TextCallback status, QString &result)
{
    if (!generator || generator->Kind() != ScriptCallerKind::KeywordGenerator) return;
    Finally clean{[this] {
        m_slots.status = nullptr;
        m_slots.keywordResult.clear();
        m_slots.caller = nullptr;
    }};
    m_slots.caller = generator;
    m_slots.status = std::move(status);
    m_slots.keywordResult.clear();
    CompileForRun(generator->GeneratorSettings().Script);
    ExecuteForRun();
    // Posting nothing is no error here: the result is then empty.
    result = m_slots.keywordResult;
}

} // namespace qx
