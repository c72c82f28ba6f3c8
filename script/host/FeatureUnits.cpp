// The feature units FULLCHECKLIST, POSINGINES, KEYGENLIST and POSITIONMONITORLIB: their routines are
// prepared once per process and reach the running host through the engine's host data; the run-input
// constants are added per compile, in run mode only.
#include "HostUnitTable.h"
#include "ScriptExecClass.h"
#include "HostUnits_p.h"

namespace qx {

using pscript::NativeCall;
using pscript::ScriptEngine;
using pscript::Value;

namespace {

TScriptExecClass &hostOf(NativeCall &c) { return *static_cast<TScriptExecClass *>(c.host()); }

pscript::PreparedUnit prepared(const char *name, void (*build)(ScriptEngine &))
{
    QString error;
    pscript::PreparedUnit u = pscript::prepareUnit(QString::fromLatin1(name), build, {}, &error);
    if (!u) throw std::runtime_error(error.toStdString());
    return u;
}

void buildFullCheckList(ScriptEngine &e)
{
    (void)e.registerType(QStringLiteral("TSetSeoScanItem"),
                         QStringLiteral("record Url, HostUrl, HostNoWWW, HostWithWWW, HostWithHttp, URLMd5,HostMd5, IP: string; "
                                        "UseProxy: boolean; ProxyHost, ProxyPort, ProxyUser, ProxyPass: string; end;"));
    (void)e.registerType(QStringLiteral("TGetSeoScanItem"),
                         QStringLiteral("record Value: string; IntValue: Int64; SecondPicFile: string; end;"));
    (void)e.registerFunction(QStringLiteral("procedure SetResultData(Value: string; IntValue: Int64; SecondPicFile: string);"),
                             [](NativeCall &c) {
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
        if (s.caller && s.caller->Kind() == ScriptCallerKind::PositionCheck) s.caller->PageNumberChanged(int(c.toInt(0)));
    });
    (void)e.registerFunction(QStringLiteral("function DoChangeProxyDataOnEngineTime: boolean;"), [](NativeCall &c) {
        auto &s = hostOf(c).Slots();
        if (!s.caller || s.caller->Kind() != ScriptCallerKind::PositionCheck) { c.setBool(false); return; }
        s.caller->CheckForSetProxy(true);
        c.setBool(!s.caller->CurrentProxy().host.isEmpty());
    });
}

} // namespace

void hostunits::BuildSystemSlotRoutines(ScriptEngine &e)
{
    (void)e.registerFunction(QStringLiteral("procedure AddTrafValueData(const Traf: Int64);"), [](NativeCall &c) {
        TScriptExecClass *h = hostunits::HostOf(c);   // none for an engine no host drives
        if (h && h->Slots().traffic) h->Slots().traffic(c.toInt(0));
    });
}

namespace {

void bindOrFail(ScriptEngine &e, const pscript::PreparedUnit &u)
{
    if (!e.bindUnit(u)) throw std::runtime_error("host unit could not be bound");
}

void constant(ScriptEngine &e, const char *name, const QString &v)
{
    (void)e.registerConstant(QString::fromLatin1(name), QStringLiteral("string"), Value::fromStr(v));
}
void constant(ScriptEngine &e, const char *name, bool v)
{
    (void)e.registerConstant(QString::fromLatin1(name), QStringLiteral("Boolean"), Value::fromBool(v));
}
void constant(ScriptEngine &e, const char *name, const char *type, int64_t v)
{
    (void)e.registerConstant(QString::fromLatin1(name), QString::fromLatin1(type), Value::fromInt(v));
}

// The URL forms of the site under check and a proxy, under the unit's prefix ("fCheck", "fpCheck").
void siteConstants(ScriptEngine &e, const char *prefix, const TSetSeoScanItem &f, bool withIP, bool useProxy,
                   const QString &host, const QString &port, const QString &user, const QString &pass, int32_t type)
{
    auto name = [prefix](const char *n) { return QByteArray(prefix) + n; };
    const std::pair<const char *, const QString *> forms[] = {
        {"Url", &f.Url}, {"HostUrl", &f.HostUrl}, {"HostNoWWW", &f.HostNoWWW}, {"HostWithWWW", &f.HostWithWWW},
        {"HostWithHttp", &f.HostWithHttp}, {"URLMd5", &f.URLMd5}, {"HostMd5", &f.HostMd5}};
    for (const auto &form : forms) constant(e, name(form.first).constData(), *form.second);
    if (withIP) constant(e, name("IP").constData(), f.IP);
    constant(e, name("UseProxy").constData(), useProxy);
    constant(e, name("ProxyHost").constData(), host);
    constant(e, name("ProxyPort").constData(), port);
    constant(e, name("ProxyUser").constData(), user);
    constant(e, name("ProxyPass").constData(), pass);
    constant(e, name("ProxyType").constData(), "Integer", type);
}

} // namespace

void RegisterSystemHostRoutines(ScriptEngine &e, TScriptExecClass &)
{
    bindOrFail(e, hostunits::SystemUnit());
}

void RegisterFullCheckListUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("FULLCHECKLIST", &buildFullCheckList);
    bindOrFail(e, unit);
    const auto &in = host.Slots().siteInputs;
    if (host.IsEditorMode() || !in) return;
    siteConstants(e, "fCheck", *in, true, in->UseProxy, in->ProxyHost, in->ProxyPort, in->ProxyUser, in->ProxyPass, in->ProxyType);
}

void RegisterPosEnginesUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("POSINGINES", &buildPosEngines);
    bindOrFail(e, unit);
    const TFindConcurentsRequest *r = host.Slots().request;
    if (host.IsEditorMode() || !r) return;
    constant(e, "EngineContentData", r->EngineContentData);
    constant(e, "iPostedURL", r->PostedURL);
    constant(e, "iPostedQuery", r->PostedQuery);
    constant(e, "EngineQueryLink", r->EngineQueryLink);
    constant(e, "iOnlyPositionCheck", r->OnlyPositionCheck);
    constant(e, "iUseOnlyHosts", r->UseOnlyHosts);
    constant(e, "iCountOfReturnConcurents", "Integer", r->CountOfReturnConcurents);
    constant(e, "iGetConcurentsFrom", "Integer", r->GetConcurentsFrom);
    constant(e, "iUseProxyq", r->UseProxy);
    constant(e, "iProxyHostq", r->ProxyHost);
    constant(e, "iProxyPortq", r->ProxyPort);
    constant(e, "iProxyUserq", r->ProxyUser);
    constant(e, "iProxyPassq", r->ProxyPass);
    constant(e, "iProxyTypeq", "Integer", r->ProxyType);
    constant(e, "iQueryq", r->Query);
    constant(e, "iTimeOutq", "Integer", r->TimeOut);
    constant(e, "iLimitLookResults", "Integer", r->LimitLookResults);
    constant(e, "iStatusq", host.Slots().engineStatus);
}

void RegisterKeyGenListUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("KEYGENLIST", &buildKeyGenList);
    bindOrFail(e, unit);
    TScriptRunCaller *caller = host.Slots().caller;
    if (host.IsEditorMode() || !caller || caller->Kind() != ScriptCallerKind::KeywordGenerator) return;
    const KeyGenSettings k = caller->GeneratorSettings();
    constant(e, "ContentSourceString", k.ContentSourceString);
    constant(e, "kIgnoreStopWords", k.kIgnoreStopWords);
    constant(e, "kDeleteLinesBreak", k.kDeleteLinesBreak);
    constant(e, "kCheckForBodyExists", k.kCheckForBodyExists);
    constant(e, "kDeleteHtmlTags", k.kDeleteHtmlTags);
    constant(e, "kUseShablonData", k.kUseShablonData);
    constant(e, "kIgnoreTagNames", k.kIgnoreTagNames);
    constant(e, "kMaxKeyWordsGen", "Integer", k.kMaxKeyWordsGen);
    constant(e, "kMaxCharactersInWord", "Integer", k.kMaxCharactersInWord);
    constant(e, "kPersentCompereGet", "Integer", k.kPersentCompereGet);
    constant(e, "kPrazeBreaks", k.kPrazeBreaks);
    constant(e, "kShablonsText", k.kShablonsText);
    constant(e, "kIgnoreTagsText", k.kIgnoreTagsText);
}

void RegisterPositionMonitorLibUnit(ScriptEngine &e, TScriptExecClass &host)
{
    static const pscript::PreparedUnit unit = prepared("POSITIONMONITORLIB", &buildPositionMonitorLib);
    bindOrFail(e, unit);
    TScriptRunCaller *caller = host.Slots().caller;
    if (host.IsEditorMode() || !caller || caller->Kind() != ScriptCallerKind::PositionCheck) return;
    TSetSeoScanItem f;
    caller->UrlForms(f);
    const ScriptProxy p = caller->CurrentProxy();
    const PositionCheckInputs in = caller->PositionInputs();
    siteConstants(e, "fpCheck", f, false, !p.host.isEmpty(), p.host, p.port, p.user, p.pass, p.type);
    constant(e, "fpCheckQueryString", in.QueryString);
    constant(e, "fpCheckQueryCorrect", in.QueryCorrect);
    constant(e, "fpCheckSleepPageInterval", "Cardinal", in.SleepPageInterval);
    constant(e, "fpCheckWWWasNoWWW", in.WWWasNoWWW);
    constant(e, "fpCheckNewProxyInNewEnginePage", in.NewProxyInNewEnginePage);
    constant(e, "fpCheckNewProxyInEveryParams", in.NewProxyInEveryParams);
    constant(e, "fpCheckNewProxyInNewQuery", in.NewProxyInNewQuery);
    constant(e, "fpCheckRegionCode", in.RegionCode);
    constant(e, "fpCheckRegionName", in.RegionName);
    constant(e, "fpCheckMaxGeepLook", "Integer", in.MaxGeepLook);
}

} // namespace qx
