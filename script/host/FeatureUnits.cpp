// The feature units FULLCHECKLIST, POSINGINES, KEYGENLIST and POSITIONMONITORLIB: their routines are
// prepared once per process and reach the running host through the engine's host data; the run-input
// constants are added per compile (names and types read once, values per compile). In the editor they
// hold stand-in values, so that a script compiles there as it is written for its run; a script's own
// declaration of such a name (a stand-in of its own) hides the host's.
#include "HostUnitTable.h"
#include "ScriptExecClass.h"
#include "HostUnits_p.h"

namespace qx {

using pscript::NativeCall;
using pscript::ScriptEngine;
using pscript::Value;

namespace {

// The cast is unchecked and the pointer is dereferenced at once, so these routines may run only on
// an engine whose host data is a TScriptExecClass. AddTrafValueData below goes through HostOf
// instead, as it must also work without a host.
TScriptExecClass &hostOf(NativeCall &c) { return *static_cast<TScriptExecClass *>(c.host()); }

// Turns a failed preparation into an exception. The callers use it to initialise function-local
// statics, so after a throw the static stays uninitialised and the next registration tries again.
pscript::PreparedUnit prepared(const char *name, void (*build)(ScriptEngine &))
{
    QString error;
    pscript::PreparedUnit u = pscript::prepareUnit(QString::fromLatin1(name), build, {}, &error);
    if (!u) throw std::runtime_error(error.toStdString());
    return u;
}

// The routine's lambda captures nothing: the prepared unit is shared by every run in the process,
// so the host has to be looked up at each call.
void buildFullCheckList(ScriptEngine &e)
{
    (void)e.registerType(QStringLiteral("TSetSeoScanItem"),
                         QStringLiteral("record Url, HostUrl, HostNoWWW, HostWithWWW, HostWithHttp, URLMd5,HostMd5, IP: string; "
                                        "UseProxy: boolean; ProxyHost, ProxyPort, ProxyUser, ProxyPass: string; end;"));
    (void)e.registerType(QStringLiteral("TGetSeoScanItem"),
                         QStringLiteral("record Value: string; IntValue: Int64; SecondPicFile: string; end;"));
    (void)e.registerFunction(QStringLiteral("procedure SetResultData(Value: string; IntValue: Int64; SecondPicFile: string);"),
                             [](NativeCall &c) {
                                 // Writes straight into the slot that the run's entry point checks
                                 // afterwards. A second call replaces all three fields, so the
                                 // last one counts.
                                 TGetSeoScanItem &r = hostOf(c).Slots().result;
                                 r.Value = c.toStr(0);
                                 r.IntValue = c.toInt(1);
                                 r.SecondPicFile = c.toStr(2);
                             });
}

void buildPosEngines(ScriptEngine &e)
{
    (void)e.registerFunction(QStringLiteral("procedure AddURLElement(const Position: Integer; const URL,Title: string; const aGetIcon,IsMyItem: boolean);"),
                             [](NativeCall &c) {
                                 auto &s = hostOf(c).Slots();
                                 // The callback runs inside the script's call, so the script waits
                                 // until it returns. The position is narrowed to 32 bits first.
                                 if (s.element) s.element(int32_t(c.toInt(0)), c.toStr(1), c.toStr(2), c.toBool(3), c.toBool(4));
                             });
    (void)e.registerFunction(QStringLiteral("procedure SetNewProgressStatus(const NewStatus: string);"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        if (s.status) s.status(c.toStr(0));
    });
    (void)e.registerFunction(QStringLiteral("procedure SetNewQueryLink(const NewLink: string);"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        if (s.newLink) s.newLink(c.toStr(0));
    });
}

// Each PostNewResultData replaces the previous text and does not append, so a script has to post
// its whole keyword list in one call. Progress goes through the same status slot that POSINGINES
// uses.
void buildKeyGenList(ScriptEngine &e)
{
    (void)e.registerFunction(QStringLiteral("procedure PostNewResultData(const Val: string);"),
                             [](NativeCall &c) { hostOf(c).Slots().keywordResult = c.toStr(0); });
    (void)e.registerFunction(QStringLiteral("procedure SetNewProgressKeyGenStatus(const NewStatus: string);"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        if (s.status) s.status(c.toStr(0));
    });
}

void buildPositionMonitorLib(ScriptEngine &e)
{
    (void)e.registerFunction(QStringLiteral("procedure SetResultEngineQueryAnaliz(const Page,Position,AllCountPages: Int64; QueryLinkEngine: string);"),
                             [](NativeCall &c) {
                                 auto &s = hostOf(c).Slots();
                                 // This flag is what ExcecScriptForPositionMonitor tests after the
                                 // run; without it the run ends in an error. It is kept apart from
                                 // the numbers, so a page or position of 0 is still a valid
                                 // report.
                                 s.positionFound = true;
                                 s.position.Found = true;
                                 s.position.Page = c.toInt(0);
                                 s.position.Position = c.toInt(1);
                                 s.position.AllCountPages = c.toInt(2);
                                 s.position.QueryLinkEngine = c.toStr(3);
                             });
    (void)e.registerFunction(QStringLiteral("procedure AddEngineAnalizeTraff(const Value: Int64);"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        if (s.traffic) s.traffic(c.toInt(0));
    });
    (void)e.registerFunction(QStringLiteral("procedure SetNewScanEnginePageNumber(const PageNumber: Integer);"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        // The kind is checked as well as the pointer, because the caller slot is also filled for
        // scanners and keyword generators; for those the page number is dropped.
        if (s.caller && s.caller->Kind() == ScriptCallerKind::PositionCheck) s.caller->PageNumberChanged(int(c.toInt(0)));
    });
    (void)e.registerFunction(QStringLiteral("function DoChangeProxyDataOnEngineTime: boolean;"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        // The result is set on this path too, so a script run by another kind of caller gets
        // False.
        if (!s.caller || s.caller->Kind() != ScriptCallerKind::PositionCheck) { c.setBool(false); return; }
        // The order matters: the proxy is read only after the caller has had its chance to change
        // it. True means that a proxy host is now set, not that it differs from the one before.
        // The fpCheck constants keep the values given at compile time.
        s.caller->CheckForSetProxy(true);
        c.setBool(!s.caller->CurrentProxy().host.isEmpty());
    });
}

} // namespace

void hostunits::BuildSystemSlotRoutines(ScriptEngine &e)
{
    (void)e.registerFunction(QStringLiteral("procedure AddTrafValueData(const Traf: Int64);"), [](NativeCall &c) {
        // The slot is optional as well, so traffic reported in a run that set no callback is
        // ignored.
        TScriptExecClass *h = hostunits::HostOf(c);   // none for an engine no host drives
        if (h && h->Slots().traffic) h->Slots().traffic(c.toInt(0));
    });
}

namespace {

void bindOrFail(ScriptEngine &e, const pscript::PreparedUnit &u)
{
    // A unit that cannot be bound stops the registration with an exception, before its constants
    // are added.
    if (!e.bindUnit(u)) throw std::runtime_error("host unit could not be bound");
}

// A unit's run-input constants: the same names and types at every compile, this run's values. The
// table of names and types is made once, at the first compile, and serves every later one, so a
// compile only hands over the values.
class RunInputs {
public:
    // The prefix is kept as a bare pointer, so pass a literal or something else that outlives the
    // object.
    explicit RunInputs(const char *prefix = "") : m_prefix(prefix) {}
    void add(const char *name, const QString &v) { push(name, "string", Value::fromStr(v)); }
    // A two-argument call with a string literal or an integer as its value lands here, because
    // conversion to bool beats conversion to QString. Wrap text in a QString and give integers a
    // type name through the overload below.
    void add(const char *name, bool v) { push(name, "Boolean", Value::fromBool(v)); }
    void add(const char *name, const char *type, int64_t v) { push(name, type, Value::fromInt(v)); }
    // Joins prefix and name, so "fCheck" and "Url" give the constant fCheckUrl. The table holds
    // its own strings and does not depend on this object afterwards.
    pscript::ConstantTable Table() const
    {
        pscript::ConstantTable table;
        for (const Name &n : m_names)
            table.add(QString::fromLatin1(n.prefix) + QLatin1String(n.name), QString::fromLatin1(n.type));
        return table;
    }
    // The table may come from an earlier compile, so the values must have been added in the same
    // order and number as when it was made. An entry added only under some condition would set
    // names and values out of step.
    void RegisterWith(ScriptEngine &e, const pscript::ConstantTable &table, bool standIns) const
    {
        (void)e.registerConstants(table, m_values, standIns);
    }

private:
    struct Name {
        const char *prefix, *name, *type;
    };
    // The only place that grows the two vectors, which keeps name and value at the same index.
    void push(const char *name, const char *type, Value v)
    {
        m_names.push_back({m_prefix, name, type});
        m_values.push_back(std::move(v));
    }
    const char *m_prefix;
    std::vector<Name> m_names;
    std::vector<Value> m_values;
};

// The URL forms of the site under check and a proxy, under the unit's prefix ("fCheck", "fpCheck").
void siteConstants(RunInputs &in, const TSetSeoScanItem &f, bool withIP, bool useProxy, const QString &host,
                   const QString &port, const QString &user, const QString &pass, int32_t type)
{
    in.add("Url", f.Url);
    in.add("HostUrl", f.HostUrl);
    in.add("HostNoWWW", f.HostNoWWW);
    in.add("HostWithWWW", f.HostWithWWW);
    in.add("HostWithHttp", f.HostWithHttp);
    in.add("URLMd5", f.URLMd5);
    in.add("HostMd5", f.HostMd5);
    // The flag is fixed for each unit, True for FULLCHECKLIST and False for POSITIONMONITORLIB.
    // Changing it between compiles of one unit would shift every later value against the saved
    // table.
    if (withIP) in.add("IP", f.IP);
    in.add("UseProxy", useProxy);
    in.add("ProxyHost", host);
    in.add("ProxyPort", port);
    in.add("ProxyUser", user);
    in.add("ProxyPass", pass);
    in.add("ProxyType", "Integer", type);
}

// The competitor-search inputs a script sees in the editor: a new engine's settings, no page.
const TFindConcurentsRequest &CompetitorStandIn()
{
    // Built once, at the first use; fields not set here keep the record's defaults.
    static const TFindConcurentsRequest standIn = [] {
        TFindConcurentsRequest r;
        r.CountOfReturnConcurents = 10;
        r.GetConcurentsFrom = 1;
        r.LimitLookResults = 20;
        r.Query = QStringLiteral("GET");
        r.TimeOut = 5000;
        return r;
    }();
    return standIn;
}

} // namespace

void RegisterSystemHostRoutines(ScriptEngine &e, TScriptExecClass &)
{
    // The host parameter goes unused, since the bound routines find their host through the call
    // itself.
    bindOrFail(e, hostunits::SystemUnit());
}

void RegisterFullCheckListUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("FULLCHECKLIST", &buildFullCheckList);
    bindOrFail(e, unit);
    static const TSetSeoScanItem standIn;
    // Editor mode wins over any inputs in the slots. With neither, as in a keyword run, the unit
    // still offers its types and routine but no constants.
    const TSetSeoScanItem *site = host.IsEditorMode() ? &standIn : host.Slots().siteInputs ? &*host.Slots().siteInputs : nullptr;
    if (!site) return;
    RunInputs in("fCheck");
    siteConstants(in, *site, true, site->UseProxy, site->ProxyHost, site->ProxyPort, site->ProxyUser, site->ProxyPass,
                  site->ProxyType);
    // Made from whichever compile gets here first, in the editor or in a run; both add the same
    // names and types, so one table fits both.
    static const pscript::ConstantTable table = in.Table();
    in.RegisterWith(e, table, host.IsEditorMode());
}

void RegisterPosEnginesUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("POSINGINES", &buildPosEngines);
    bindOrFail(e, unit);
    // A run that set no request gets the routines without the constants.
    const TFindConcurentsRequest *r = host.IsEditorMode() ? &CompetitorStandIn() : host.Slots().request;
    if (!r) return;
    RunInputs in;
    in.add("EngineContentData", r->EngineContentData);
    in.add("iPostedURL", r->PostedURL);
    in.add("iPostedQuery", r->PostedQuery);
    in.add("EngineQueryLink", r->EngineQueryLink);
    in.add("iOnlyPositionCheck", r->OnlyPositionCheck);
    in.add("iUseOnlyHosts", r->UseOnlyHosts);
    in.add("iCountOfReturnConcurents", "Integer", r->CountOfReturnConcurents);
    in.add("iGetConcurentsFrom", "Integer", r->GetConcurentsFrom);
    in.add("iUseProxyq", r->UseProxy);
    in.add("iProxyHostq", r->ProxyHost);
    in.add("iProxyPortq", r->ProxyPort);
    in.add("iProxyUserq", r->ProxyUser);
    in.add("iProxyPassq", r->ProxyPass);
    in.add("iProxyTypeq", "Integer", r->ProxyType);
    in.add("iQueryq", r->Query);
    in.add("iTimeOutq", "Integer", r->TimeOut);
    in.add("iLimitLookResults", "Integer", r->LimitLookResults);
    // A run takes the slot, not the request's field, because ExcecScriptForFindConcurents has
    // already put the standard text there for a blank status.
    in.add("iStatusq", host.IsEditorMode() ? r->EngineStatus : host.Slots().engineStatus);
    static const pscript::ConstantTable table = in.Table();
    in.RegisterWith(e, table, host.IsEditorMode());
}

void RegisterKeyGenListUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("KEYGENLIST", &buildKeyGenList);
    bindOrFail(e, unit);
    TScriptRunCaller *caller = host.Slots().caller;
    const bool run = caller && caller->Kind() == ScriptCallerKind::KeywordGenerator;
    // This return also guards the next line: outside editor mode, code past it has a caller that
    // is not null and is a keyword generator.
    if (!host.IsEditorMode() && !run) return;
    const KeyGenSettings k = host.IsEditorMode() ? KeyGenSettings{} : caller->GeneratorSettings();
    RunInputs in;
    in.add("ContentSourceString", k.ContentSourceString);
    in.add("kIgnoreStopWords", k.kIgnoreStopWords);
    in.add("kDeleteLinesBreak", k.kDeleteLinesBreak);
    in.add("kCheckForBodyExists", k.kCheckForBodyExists);
    in.add("kDeleteHtmlTags", k.kDeleteHtmlTags);
    in.add("kUseShablonData", k.kUseShablonData);
    in.add("kIgnoreTagNames", k.kIgnoreTagNames);
    in.add("kMaxKeyWordsGen", "Integer", k.kMaxKeyWordsGen);
    in.add("kMaxCharactersInWord", "Integer", k.kMaxCharactersInWord);
    in.add("kPersentCompereGet", "Integer", k.kPersentCompereGet);
    in.add("kPrazeBreaks", k.kPrazeBreaks);
    in.add("kShablonsText", k.kShablonsText);
    in.add("kIgnoreTagsText", k.kIgnoreTagsText);
    static const pscript::ConstantTable table = in.Table();
    in.RegisterWith(e, table, host.IsEditorMode());
}

void RegisterPositionMonitorLibUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("POSITIONMONITORLIB", &buildPositionMonitorLib);
    bindOrFail(e, unit);
    TScriptRunCaller *caller = host.Slots().caller;
    const bool run = caller && caller->Kind() == ScriptCallerKind::PositionCheck;
    if (!host.IsEditorMode() && !run) return;
    TSetSeoScanItem f;
    ScriptProxy p;
    PositionCheckInputs pos;
    if (!host.IsEditorMode()) {
        // The values come directly from the caller, as ExcecScriptForPositionMonitor does not fill
        // siteInputs. The return value is ignored: the constants are registered even if no URL
        // forms were supplied.
        caller->UrlForms(f);
        p = caller->CurrentProxy();
        pos = caller->PositionInputs();
    }
    RunInputs in("fpCheck");
    // No IP constant in this unit, and UseProxy is derived from the host: an empty host gives
    // False.
    siteConstants(in, f, false, !p.host.isEmpty(), p.host, p.port, p.user, p.pass, p.type);
    in.add("QueryString", pos.QueryString);
    in.add("QueryCorrect", pos.QueryCorrect);
    in.add("SleepPageInterval", "Cardinal", pos.SleepPageInterval);
    in.add("WWWasNoWWW", pos.WWWasNoWWW);
    in.add("NewProxyInNewEnginePage", pos.NewProxyInNewEnginePage);
    in.add("NewProxyInEveryParams", pos.NewProxyInEveryParams);
    in.add("NewProxyInNewQuery", pos.NewProxyInNewQuery);
    in.add("RegionCode", pos.RegionCode);
    in.add("RegionName", pos.RegionName);
    in.add("MaxGeepLook", "Integer", pos.MaxGeepLook);
    static const pscript::ConstantTable table = in.Table();
    in.RegisterWith(e, table, host.IsEditorMode());
}

} // namespace qx
