// FULLCHECKLIST, POSINGINES, KEYGENLIST and POSITIONMONITORLIB, with their run-input constants
// (dummy values of the right types).
#include "HostDeclarer.h"

namespace hostdecl {

using pscript::ScriptEngine;

namespace {

// A result page of the size an engine answers, for EngineContentData.
const QString &resultPage()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid and later calls do not pay for the string building again. C++ runs the
    // initialiser only once even when several threads arrive together.
    static const QString page = [] {
        QString s = QStringLiteral("<html><head><title>results</title></head><body>\n");
        // The size is tested before each item is added, so the list stops with the first item that
        // reaches 60000 UTF-16 units. The head has 48 units and an item 149, 152 or 155, for one,
        // two or three digits of n. That gives 60013 units after n = 388, or 389 items.
        // QString::arg puts the same number into every %1 of an item.
        for (int n = 0; s.size() < 60000; ++n)
            s += QStringLiteral("<li class=\"serp-item\"><a href=\"http://site%1.example/page\">Result %1</a>"
                                "<div class=\"text\">Snippet text of result number %1 with a few words.</div></li>\n")
                     .arg(n);
        // The closing tags are added after the limit is met and are not counted by it: 60013 plus
        // 15 gives a page of 60028 units.
        return s + QStringLiteral("</body></html>\n");
    }();
    return page;
}

} // namespace

void DeclareFullCheckList(ScriptEngine &e)
{
    Declarer d(e, "FULLCHECKLIST");
    // The two literals join into one declaration. The key of a type holds only its name, so the
    // fields can change without touching the list of known gaps.
    d.type("TSetSeoScanItem", "record Url, HostUrl, HostNoWWW, HostWithWWW, HostWithHttp, URLMd5,HostMd5, IP: string; "
                              "UseProxy: boolean; ProxyHost, ProxyPort, ProxyUser, ProxyPass: string; end;");
    d.type("TGetSeoScanItem", "record Value: string; IntValue: Int64; SecondPicFile: string; end;");
    // A routine's key contains the declaration text, so rewording a signature changes the key by
    // which a known gap is matched. The parameters repeat the fields of TGetSeoScanItem in name,
    // type and order.
    d.routine("procedure SetResultData(Value: string; IntValue: Int64; SecondPicFile: string);");
}

// Uses built-in type names only, so it does not depend on the records that DeclareFullCheckList
// adds.
void DeclareFullCheckListRunInputs(ScriptEngine &e)
{
    Declarer d(e, "FULLCHECKLIST");
    d.constStr("fCheckUrl", QStringLiteral("http://www.example.com/page.html"));
    d.constStr("fCheckHostUrl", QStringLiteral("www.example.com"));
    d.constStr("fCheckHostNoWWW", QStringLiteral("example.com"));
    d.constStr("fCheckHostWithWWW", QStringLiteral("www.example.com"));
    d.constStr("fCheckHostWithHttp", QStringLiteral("http://www.example.com"));
    // 32 hex digits, the length of an MD5 in hex. The text is fixed and not computed from
    // fCheckUrl.
    d.constStr("fCheckURLMd5", QStringLiteral("0F2A8B6C1D3E4F5A6B7C8D9E0F1A2B3C"));
    d.constStr("fCheckHostMd5", QStringLiteral("1A2B3C4D5E6F7A8B9C0D1E2F3A4B5C6D"));
    d.constStr("fCheckIP", QString());
    d.constBool("fCheckUseProxy", false);
    d.constStr("fCheckProxyHost", QString());
    d.constStr("fCheckProxyPort", QString());
    d.constStr("fCheckProxyUser", QString());
    d.constStr("fCheckProxyPass", QString());
    // 0 is the value that DeclareHttp gives to ikHttpProxy.
    d.constInt("fCheckProxyType", "Integer", 0);
}

void DeclarePosingInes(ScriptEngine &e)
{
    Declarer d(e, "POSINGINES");
    d.routine("procedure AddURLElement(const Position: Integer; const URL,Title: string; const aGetIcon,IsMyItem: boolean);");
    d.routine("procedure SetNewProgressStatus(const NewStatus: string);");
    d.routine("procedure SetNewQueryLink(const NewLink: string);");
}

void DeclarePosingInesRunInputs(ScriptEngine &e)
{
    Declarer d(e, "POSINGINES");
    // By far the largest input of this unit; the page is built on the first call that gets here
    // and reused afterwards.
    d.constStr("EngineContentData", resultPage());
    d.constStr("iPostedURL", QStringLiteral("http://www.example.com/"));
    d.constStr("iPostedQuery", QStringLiteral("site audit"));
    // Carries iPostedQuery in its query part, with the blank written as a plus sign: "site audit"
    // becomes "site+audit". The two literals have to be changed together.
    d.constStr("EngineQueryLink", QStringLiteral("http://search.example/?q=site+audit"));
    d.constBool("iOnlyPositionCheck", false);
    d.constBool("iUseOnlyHosts", true);
    d.constInt("iCountOfReturnConcurents", "integer", 10);
    d.constInt("iGetConcurentsFrom", "integer", 0);
    d.constBool("iUseProxyq", false);
    d.constStr("iProxyHostq", QString());
    d.constStr("iProxyPortq", QString());
    d.constStr("iProxyUserq", QString());
    d.constStr("iProxyPassq", QString());
    d.constInt("iProxyTypeq", "Integer", 0);
    d.constStr("iQueryq", QStringLiteral("GET"));
    d.constInt("iTimeOutq", "integer", 30000);
    d.constInt("iLimitLookResults", "integer", 50);
    // The text is not ASCII, so the compiler must read this file in the encoding it is saved in.
    // Values travel as QString, unlike names and declarations, which are plain char strings.
    d.constStr("iStatusq", QStringLiteral("обработка поисковика: Example"));
}

void DeclareKeyGenList(ScriptEngine &e)
{
    Declarer d(e, "KEYGENLIST");
    d.routine("procedure PostNewResultData(const Val: string);");
    d.routine("procedure SetNewProgressKeyGenStatus(const NewStatus: string);");
}

void DeclareKeyGenListRunInputs(ScriptEngine &e)
{
    Declarer d(e, "KEYGENLIST");
    d.constStr("ContentSourceString", QStringLiteral("<html><body>Some words of the source text</body></html>"));
    d.constBool("kIgnoreStopWords", true);
    d.constBool("kDeleteLinesBreak", true);
    d.constBool("kCheckForBodyExists", true);
    d.constBool("kDeleteHtmlTags", true);
    d.constBool("kUseShablonData", false);
    d.constBool("kIgnoreTagNames", false);
    // The value is handed over as a 64-bit integer, and the type name beside it tells which script
    // type the constant has.
    d.constInt("kMaxKeyWordsGen", "integer", 20);
    d.constInt("kMaxCharactersInWord", "integer", 3);
    d.constInt("kPersentCompereGet", "integer", 50);
    d.constStr("kPrazeBreaks", QStringLiteral(", "));
    d.constStr("kShablonsText", QStringLiteral("seo,site,audit"));
    d.constStr("kIgnoreTagsText", QStringLiteral("script,style"));
}

void DeclarePositionMonitorLib(ScriptEngine &e)
{
    Declarer d(e, "POSITIONMONITORLIB");
    d.routine("procedure SetResultEngineQueryAnaliz(const Page,Position,AllCountPages: Int64; QueryLinkEngine: string);");
    d.routine("procedure AddEngineAnalizeTraff(const Value: Int64);");
    d.routine("procedure SetNewScanEnginePageNumber(const PageNumber: Integer);");
    // The only one of the four routines that returns a value.
    d.routine(" function DoChangeProxyDataOnEngineTime: boolean;");
}

void DeclarePositionMonitorLibRunInputs(ScriptEngine &e)
{
    Declarer d(e, "POSITIONMONITORLIB");
    d.constStr("fpCheckUrl", QStringLiteral("http://www.example.com/"));
    d.constStr("fpCheckHostUrl", QStringLiteral("www.example.com"));
    d.constStr("fpCheckHostNoWWW", QStringLiteral("example.com"));
    d.constStr("fpCheckHostWithWWW", QStringLiteral("www.example.com"));
    d.constStr("fpCheckHostWithHttp", QStringLiteral("http://www.example.com"));
    d.constStr("fpCheckURLMd5", QStringLiteral("0F2A8B6C1D3E4F5A6B7C8D9E0F1A2B3C"));
    d.constStr("fpCheckHostMd5", QStringLiteral("1A2B3C4D5E6F7A8B9C0D1E2F3A4B5C6D"));
    d.constBool("fpCheckUseProxy", false);
    d.constStr("fpCheckProxyHost", QString());
    d.constStr("fpCheckProxyPort", QString());
    d.constStr("fpCheckProxyUser", QString());
    d.constStr("fpCheckProxyPass", QString());
    d.constInt("fpCheckProxyType", "Integer", 0);
    d.constStr("fpCheckQueryString", QStringLiteral("site audit"));
    d.constStr("fpCheckQueryCorrect", QStringLiteral("site audit"));
    // Declared Cardinal, the unsigned 32-bit type, unlike the other numbers of this unit, so a
    // negative value would not fit.
    d.constInt("fpCheckSleepPageInterval", "Cardinal", 1500);
    d.constBool("fpCheckWWWasNoWWW", true);
    d.constBool("fpCheckNewProxyInNewEnginePage", false);
    d.constBool("fpCheckNewProxyInEveryParams", false);
    d.constBool("fpCheckNewProxyInNewQuery", false);
    d.constStr("fpCheckRegionCode", QStringLiteral("213"));
    d.constStr("fpCheckRegionName", QStringLiteral("Moscow"));
    d.constInt("fpCheckMaxGeepLook", "Integer", 100);
}

} // namespace hostdecl
