#pragma once
// The records and the caller interface of the feature runs: what a feature hands a script run and
// what it gets back.
#include <QString>
#include <cstdint>
#include <functional>

namespace qx {

// Inputs of a site-parameter script.
struct TSetSeoScanItem {
    QString Url, HostUrl, HostNoWWW, HostWithWWW, HostWithHttp, URLMd5, HostMd5, IP;
    bool UseProxy = false;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int32_t ProxyType = 0;   // 0 HTTP, 1 SOCKS4, 2 SOCKS5
};

// Result of a site-parameter script.
struct TGetSeoScanItem {
    QString Value;
    int64_t IntValue = 0;
    QString SecondPicFile;
};

// Result of a position-monitor engine script.
struct TScanMonitorParamsPack {
    bool Found = false;
    int64_t Page = 0, Position = 0, AllCountPages = 0;
    QString QueryLinkEngine;
};

// The kinds of worker that run scripts; an entry point serves some of them.
enum class ScriptCallerKind { ParamsScanner, ParamsMultiScanner, PassiveScanner, PositionCheck, KeywordGenerator, Other };

struct ScriptProxy {
    bool use = false;          // the worker sends its requests through it
    QString host, port, user, pass;
    int32_t type = 0;
    QString passProblem; // why the stored password could not be read back: no script is run with it
};

// What a position check tells its engine scripts besides its URL forms and proxy.
struct PositionCheckInputs {
    QString QueryString, QueryCorrect;
    uint32_t SleepPageInterval = 0;
    bool WWWasNoWWW = false;
    bool NewProxyInNewEnginePage = false, NewProxyInEveryParams = false, NewProxyInNewQuery = false;
    QString RegionCode, RegionName;
    int32_t MaxGeepLook = 0;
};

// The keyword generator's script and the settings of its window at the start of the run.
struct KeyGenSettings {
    QString Script;
    QString ContentSourceString;
    bool kIgnoreStopWords = false, kDeleteLinesBreak = false, kCheckForBodyExists = false, kDeleteHtmlTags = false;
    bool kUseShablonData = false, kIgnoreTagNames = false;
    int32_t kMaxKeyWordsGen = 0, kMaxCharactersInWord = 0, kPersentCompereGet = 0;
    QString kPrazeBreaks, kShablonsText, kIgnoreTagsText;
};

// The worker that runs a script, as the script host sees it. Callers are told apart by Kind().
class TScriptRunCaller {
public:
    virtual ~TScriptRunCaller() = default;
    virtual ScriptCallerKind Kind() const = 0;
    // The URL forms (Url .. HostMd5) of the caller's current parameter fetcher; false when it has none.
    virtual bool UrlForms(TSetSeoScanItem &) const { return false; }
    virtual ScriptProxy CurrentProxy() const { return {}; }
    virtual PositionCheckInputs PositionInputs() const { return {}; }
    // Position checks: takes the next proxy of the check's list (rotation on) for its own clients.
    virtual void CheckForSetProxy(bool /*rotate*/) {}
    // Position checks: the page-number event; false when the check has none set.
    virtual bool PageNumberChanged(int /*page*/) { return false; }
    virtual KeyGenSettings GeneratorSettings() const { return {}; }
};

// A complex-analysis parameter item.
struct TFullCheckParamItem {
    QString Name;
    QString Script;
};

// A competitor-search request: the engine and the values its script sees as POSINGINES constants.
struct TFindConcurentsRequest {
    bool HasEngine = true;
    QString EngineName, EngineScript, EngineStatus;
    bool EngineTrusted = false;   // an imported engine's script runs only once the user trusted it
    QString EngineContentData, PostedURL, PostedQuery, EngineQueryLink;
    bool OnlyPositionCheck = false, UseOnlyHosts = false;
    int32_t CountOfReturnConcurents = 0, GetConcurentsFrom = 0;
    bool UseProxy = false;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int32_t ProxyType = 0;
    QString Query;
    int32_t TimeOut = 0, LimitLookResults = 0;
};

using TrafficCallback = std::function<void(int64_t traf)>;
using TextCallback = std::function<void(const QString &)>;
using ResultElementCallback = std::function<void(int32_t position, const QString &url, const QString &title, bool getIcon, bool isMyItem)>;

} // namespace qx
