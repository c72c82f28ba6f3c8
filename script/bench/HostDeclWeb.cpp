// HTTP and REGEXT.
#include "HostDeclarer.h"

namespace hostdecl {

using pscript::ClassInfo;
using pscript::ScriptEngine;

namespace {

// Registers the texts in list order on one class. The Declarer comes by reference, so the unit
// name set by the caller still forms the keys, and the class must already have been created with
// cls().
void methods(Declarer &d, ClassInfo *cls, std::initializer_list<const char *> decls)
{
    for (const char *decl : decls) d.method(cls, decl);
}

// Access::Read lets a script read the property but not assign it. For an object-typed property
// this protects only the reference: the contents of a TStrings can still be altered through it.
void readOnly(Declarer &d, ClassInfo *cls, std::initializer_list<const char *> decls)
{
    for (const char *decl : decls) d.property(cls, decl, Access::Read);
}

// Each helper stands for one kind of access, so a class whose properties mix the two needs several
// calls, as the extractors below do.
void readWrite(Declarer &d, ClassInfo *cls, std::initializer_list<const char *> decls)
{
    for (const char *decl : decls) d.property(cls, decl, Access::ReadWrite);
}

} // namespace

// Goes from simple types to the classes that use them and then to free routines, because a
// declaration refers to other types by name. TStrings, TStringList and TStream belong to the
// CLASSES unit and TIcon to GRAPHICS, so those names have to be available as well.
void DeclareHttp(ScriptEngine &e)
{
    Declarer d(e, "HTTP");
    d.type("TMetaRobot", "(ikNOFOLOW,ikNOINDEX,ikINDEX,ikFOLOW)");
    // A set holds any combination of the four members, so RobotsData can report noindex and
    // nofollow together: 2 to the power of 4, or 16 values. The enumeration has to be declared
    // first.
    d.type("TMetaRobots", "set of TMetaRobot");
    // The three event types are needed by the OnBeginQuery, OnFinishQuery and OnStatus properties
    // of THttpClass, so they come before that class.
    d.type("TStartEvent", "procedure (Sender: TObject; const URL: string);");
    d.type("TFinishEvent", "procedure (Sender: TObject; const URL,status: string)");
    d.type("TStatusEvent", "procedure (Sender: TObject; const Value: String; const LoadedBytes: Int64)");
    // This and the following records let one function return several values at once:
    // GetCyRangValue, for example, returns CY and Rank together in a TCYData.
    d.type("TCYData", "record CY: Int64; Rank: Integer; end;");
    d.type("TYahooData", "record Index,Back: Int64; end;");
    d.type("TRamblerData", "record Sites,Documents: Int64; end;");
    d.type("TRamblerTop100Data", "record Sites,Resourses: Int64; end;");
    d.type("TAportDirData", "record Sites,Documents: Int64; end;");
    d.type("TWhoisDomainInfo", "record CreatedDate,ExpiredDate,Source : string; DaysLost: integer; end;");
    d.type("TGeoLocaleData", "record Country,CountryCode,Sity,Region,Source: string; end;");
    // Plain Integer constants rather than an enumeration, so they fit the Integer ProxyType
    // parameter of SetProxyData2 without a conversion.
    d.constInt("ikHttpProxy", "Integer", 0);
    d.constInt("ikSOCKS4Proxy", "Integer", 1);
    d.constInt("ikSOCKS5Proxy", "Integer", 2);

    // Declared before THttpClass, whose LinkExtractor property has this type.
    ClassInfo *links = d.cls("TLinkExtractor", "TObject");
    d.constructor(links, "constructor Create;");
    methods(d, links, {"procedure SetData(const data,url: string);", "procedure Clear", "function Extract:boolean"});
    readOnly(d, links, {"InSideLinks: TStrings", "OutSideLinks: TStrings", "SubDomainsLinks: TStrings"});
    readWrite(d, links, {"CheckInMetaRobots: boolean", "UseReshotka: boolean"});
    readOnly(d, links, {"RobotsData: TMetaRobots"});

    ClassInfo *http = d.cls("THttpClass", "TObject");
    d.constructor(http, "constructor Create");
    // SetProxyData2 is SetProxyData with a proxy type added; it has its own name, so the two are
    // not overloads and a script chooses one explicitly.
    methods(d, http, {
        "procedure SetProxyData(ProxyHost,ProxyPort,ProxyUser,ProxyPass: string)",
        "procedure SetProxyData2(ProxyHost,ProxyPort,ProxyUser,ProxyPass: string; const ProxyType: Integer)",
        "function HttpQuery(const URL: string; const Method: string; const ToLower: boolean): boolean",
        "function GetCorrectURL(const URLself,URL: string): string",
        "procedure Stop",
        "function GetFavoritIconData: TIcon",
        "function AddMimeType(const value: string): boolean",
        "procedure AddMimeTypes(val: TStrings)",
        "function DeleteMimeType(const value: string): boolean",
        "function ClearBreake(const s: string): string",
        "procedure SetFlagStronglyUtf8(const value: boolean)",
        "procedure SetContendSend(const Value: string)",
        "function GetSimplyFavIcon(const URL: string): TIcon",
        "procedure SetTimeOut(const val: Integer)",
    });
    // What a query leaves behind is read-only to the script. MimeTypes is read-only too, and the
    // list has its own methods for adding and deleting entries.
    readOnly(d, http, {"Data: string", "Error: string", "RedirectedList: TStrings", "HTTPCode: integer",
                       "MimeTypes: TStringList", "Title: string", "FavoritIconLink: string", "Md5URL: string",
                       "IsProcessing: boolean", "Size: Int64"});
    // These are assigned by the script: switches, a link extractor object and event handlers.
    readWrite(d, http, {"RangeEnd: integer", "GetFavIcon: boolean", "LinkExtractor: TLinkExtractor",
                        "OnBeginQuery: TStartEvent", "OnFinishQuery: TFinishEvent", "OnStatus: TStatusEvent"});

    ClassInfo *param = d.cls("TValParameterClass", "TObject");
    d.constructor(param, "constructor Create(const URL: string)");
    // Most of these functions take no arguments, so what they work on has to come from the object:
    // the URL given to the constructor or the URLLink property. GetGooglePRByDataCenter and
    // GetWhoisIpInfo are among those that take their own argument.
    methods(d, param, {
        "function GetUrlIP(const URL: string): string",
        "function GetDomainNameByIP(const IP:string): string",
        "function ExtractString(const Source,StartStr,EndStr: string): string",
        "function GetCyRangValue: TCYData",
        "function GetPicCYWithWWW: string",
        "function GetPicCYNoWWW: string",
        "function GetLinksFromYandexDir: Cardinal",
        "function GetYandexBackLinks: Int64",
        "function GetYandexIndexedLinks: int64",
        "function GetYandexBlogBackLinks: Int64",
        "function GetGooglePR: integer",
        "function GetGooglePRByDataCenter(const Host: string): Integer",
        "function GetGoogleIndexedLinks: Int64",
        "function GetGoogleBackLinks: Int64",
        "function GetLinksFromDMOZ: Int64",
        "function GetYahooIndexAndBackLinks: TYahooData",
        "function GetRamblerIndexLinks: Int64",
        "function GetRamblerBackLinks: TRamblerData",
        "function GetRamblerTop100Links: TRamblerTop100Data",
        "function GetMailDirLinks: Int64",
        "function GetAportDirLinks: TAportDirData",
        "function GetMsnIndexLinks: Int64",
        "function GetMsnBackLinks: Int64",
        "function GetAltaVistaIndexLinks: Int64",
        "function GetAltaVistaBackLinks: Int64",
        "function GetSitesListOnIP: Int64",
        "function GetAlexaRang: Int64",
        "function GetWhoisInfo(const GetDates: boolean; const AsIpSympleWhois: boolean): TWhoisDomainInfo",
        "function GetWhoisIpInfo(const IP: string): TWhoisDomainInfo",
        "function GetGeoLocaleIP: TGeoLocaleData",
    });
    // HttpData has type THttpClass, which is why that class is declared earlier.
    readWrite(d, param, {"HttpData: THttpClass", "URLLink: string"});
    readOnly(d, param, {"HostLink: string", "HostNoWWW: string", "HostWithWWW: string", "HostWithHttp: string",
                        "URLMd5: string", "HostMd5: string", "UrlIP: string"});

    // the extractor is named before its element so that each can refer to the other
    ClassInfo *extractor = d.cls("TLinkExtractorEx", "TObject");
    ClassInfo *element = d.cls("TLinkExElement", "TObject");
    d.constructor(element, "constructor Create(sender: TLinkExtractorEx; const sData: string)");
    methods(d, element, {"function GetParamValue(const ParamName: string): string"});
    readOnly(d, element, {"Name: string", "Source: string", "hRef: string", "PosStart: LongInt", "PosEnd: LongInt",
                          "sIndex: LongInt"});
    // The extractor is completed only now because its Items property returns TLinkExElement.
    // Moving these calls above the element's cls() call would leave that type name undeclared.
    d.constructor(extractor, "constructor Create(const value: string)");
    methods(d, extractor, {"procedure SetText(const value: string)", "procedure Clear", "function ProcessExtract: boolean"});
    readOnly(d, extractor, {"Count: LongInt"});
    readWrite(d, extractor, {"Items[Index: LongInt]: TLinkExElement"});
    readOnly(d, extractor, {"InProcess: boolean"});
    readWrite(d, extractor, {"IgnoreComment: boolean", "IgnoreScript: boolean", "IgnoreStyle: boolean"});
    readOnly(d, extractor, {"Source: string"});

    ClassInfo *tags = d.cls("TTagExtractorEx", "TObject");
    d.constructor(tags, "constructor Create");
    // The two array parameters of FindTag are open arrays: a script may pass any number of strings
    // in brackets, with no named array type.
    methods(d, tags, {
        "procedure SetText(const value,TagName: string)",
        "function GetParamValue(const ParamName: string): string",
        "function GetTag: boolean",
        "function FindTag(const ParamNames,ParamValues: array of string; AsAllCompere: boolean): boolean",
    });
    readOnly(d, tags, {"Source: string", "TagSource: string"});

    ClassInfo *engine = d.cls("TdefEngineExtractor", "TObject");
    d.constructor(engine, "constructor Create");
    // The seven page methods take nothing and return nothing. The page text goes in through
    // SetText, and the outcome is read from the one Links property they share.
    methods(d, engine, {
        "procedure SetText(const value: string)",
        "procedure GetLinksFronYandexPage",
        "procedure GetLinksFromGooglePage",
        "procedure GetLinksFromRamblerPage",
        "procedure GetLinksFromMailPage",
        "procedure GetLinksFromAportPage",
        "procedure GetLinksFromYahooPage",
        "procedure GetLinksFromBingPage",
    });
    readOnly(d, engine, {"Links: TLinkExtractorEx"});

    ClassInfo *stopWords = d.cls("TStopWordsClass", "TObject");
    d.constructor(stopWords, "constructor Create(const sFile: string)");
    methods(d, stopWords, {"function LoadStopWords: boolean", "function CheckStopWord(const s: string): boolean"});

    ClassInfo *word = d.cls("TWordItem", "TObject");
    d.constructor(word, "constructor Create");
    readWrite(d, word, {"WordName: string", "WordIndex: LongInt"});

    // Inherits WordName and WordIndex from TWordItem, so only the three additional properties are
    // listed, and the parent has to be registered first.
    ClassInfo *contentWord = d.cls("TContentWordItem", "TWordItem");
    d.constructor(contentWord, "constructor Create");
    readWrite(d, contentWord, {"Inputs: LongInt", "FReg: Extended", "IsRediclire: boolean"});

    // Crc32 returns a signed Integer, so a checksum with the top bit set appears negative:
    // $FFFFFFFF reads as -1. Crc16 returns a Word, which stays within 0 to 65535. ParseURL hands
    // back seven parts through var parameters besides its string result, so a call needs seven
    // string variables.
    for (const char *decl : {
             "function DecodeURL(const Value: AnsiString): AnsiString;",
             "function EncodeURLElement(const Value: AnsiString): AnsiString;",
             "function EncodeURL(const Value: AnsiString): AnsiString;",
             "function DecodeBase64(const Value: AnsiString): AnsiString;",
             "function EncodeBase64(const Value: AnsiString): AnsiString;",
             "function DecodeBase64mod(const Value: AnsiString): AnsiString;",
             "function EncodeBase64mod(const Value: AnsiString): AnsiString;",
             "function Crc32(const Value: AnsiString): Integer;",
             "function Crc16(const Value: AnsiString): Word;",
             "function MD5(const Value: string): string;",
             "function Md5File(const FileName: string): string;",
             "function MD5Stream(const Stream: TStream): string;",
             "function HMAC_MD5(Text, Key: AnsiString): AnsiString;",
             "function SHA1(const Value: AnsiString): AnsiString;",
             "function HMAC_SHA1(Text, Key: AnsiString): AnsiString;",
             "function MD4(const Value: AnsiString): AnsiString;",
             "function GetParameter(const Value, Parameter: string): string;",
             "function GetEmailAddr(const Value: string): string;",
             "function GetEmailDesc(Value: string): string;",
             "function ParseURL(URL: string; var Prot, User, Pass, Host, Port, Path, Para: string): string;",
             "function GetEcranedURL(const URL: string): string;",
             "function LoadPictureFromURL(const URL: string; var Pic: TIcon): boolean;",
             "function strip_tags(const source: string; const fromBody: boolean): string;",
         })
        d.routine(decl);
}

void DeclareRegExt(ScriptEngine &e)
{
    Declarer d(e, "REGEXT");
    // The array needs a name because "array of string" written directly in a parameter list means
    // an open array in Pascal. The named type lets preg_match_all take a dynamic array by var,
    // which can be resized to the number of matches.
    d.type("TMatchList", "array of string");
    ClassInfo *re = d.cls("TRegExtClass", "TObject");
    d.constructor(re, "constructor Create");
    // The argument order differs: Replace takes its expression last, while preg_match,
    // preg_match_all and Split take it first. All of them are strings, so swapped arguments would
    // still compile.
    methods(d, re, {
        "procedure Free",
        "function Replace(const input, replaced, exp: string): string",
        "function preg_match(const ext, sourcestr: string; var match: string): boolean",
        "function preg_match_all(const ext, sourcestr: string; var match: TMatchList; const count: integer): boolean",
        "procedure Split(const ext,source: string; List: TStrings)",
    });
}

} // namespace hostdecl
