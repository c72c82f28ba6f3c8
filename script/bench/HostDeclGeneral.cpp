// SYSTEM, SYSUTILS, CLASSES, COMOBJ, GRAPHICS, APPLIB and OBJELEMENTS.
#include "HostDeclarer.h"
#include "script/stdlib/StockUnits.h"
#ifdef QX_HOSTDECL_STOCK_GRAPHICS
#include "script/stdgfx/GraphicsUnit.h"
#endif

namespace hostdecl {

using pscript::ClassInfo;
using pscript::ScriptEngine;

// Mixes two ways of registering: single routines go through the Declarer and so get keys, while
// the base classes are added by one call on the engine itself.
void DeclareSystem(ScriptEngine &e)
{
    Declarer d(e, "SYSTEM");
    d.routine("procedure Writeln(s: string);");
    // The var parameter is how the line gets back to the script, so a call has to pass a string
    // variable and not an expression.
    d.routine("procedure Readln(var s: string);");
    // the engine's base-class import
    pscript::RegisterSystemClasses(e);
    // the program's own
    d.routine("procedure WriteToCash(const Md5Data, Identifier, Value: string; const AsLongString: boolean);");
    // Takes the same Md5Data, Identifier and AsLongString as WriteToCash, so a script can address
    // an entry the same way for writing and reading. The text comes back through the var
    // parameter, which leaves the function result free to be a boolean.
    d.routine("function GetFromCash(const Md5Data, Identifier: string; var Value: string; const AsLongString: boolean): boolean;");
    d.routine("function AddNewCashSection(const Name,Identifier: string; const Days: Integer): string;");
    // Sections are addressed by Identifier alone here and in ChangeCashSection, whereas single
    // entries also need Md5Data.
    d.routine("function DeleteCashSection(const Identifier: string): boolean;");
    d.routine("procedure ChangeCashSection(const Identifier: string; const Days: Integer; const Use: boolean);");
    d.routine("procedure AbortAction(const Error: string);");
    // WideString parameters, unlike the plain string used by the unit's other routines, so the
    // engine has to convert when a script passes string variables.
    d.routine("function PersentMatch(MaxMatch: Integer; InputStr,SourceStr: WideString): Integer;");
    d.routine("procedure AddTrafValueData(const Traf: Int64);");
}

// Registers two types first and then one flat list of routines. The list is walked in order and
// each text goes to routine() unchanged, so adding a routine means adding one line. The texts must
// be full Pascal headings, since name, parameters and result are all taken from them.
void DeclareSysUtils(ScriptEngine &e)
{
    Declarer d(e, "SYSUTILS");
    // An alias of string. The file routines below spell their parameters as string, so they do not
    // depend on this name.
    d.type("TFileName", "string");
    // Has to come before the routine list, because FloatToStrF and CurrToStrF name it as a
    // parameter type. Pascal numbers the members by position, from ffGeneral = 0 to ffCurrency =
    // 4, so reordering them would change the value a script passes.
    d.type("TFloatFormat", "(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)");
    // the system library's routines, with their own parameter lists
    for (const char *decl : {
             "function CompareStr(const S1, S2: string): Integer;",
             "function CompareText(const S1, S2: string): Integer;",
             "function SameText(const S1, S2: string): Boolean;",
             "function AnsiCompareStr(const S1, S2: string): Integer;",
             "function AnsiSameStr(const S1, S2: string): Boolean;",
             "function AnsiCompareText(const S1, S2: string): Integer;",
             "function AnsiSameText(const S1, S2: string): Boolean;",
             "function AnsiStrComp(S1, S2: PChar): Integer;",
             "function QuotedStr(const S: string): string;",
             "function AnsiQuotedStr(const S: string; Quote: Char): string;",
             "function AnsiDequotedStr(const S: string; AQuote: Char): string;",
             "function IsValidIdent(const Ident: string): Boolean;",
             "function IntToHex(Value: Integer; Digits: Integer): string;",
             "function FileExists(const FileName: string): Boolean;",
             "function DirectoryExists(const Directory: string): Boolean;",
             "function FileGetAttr(const FileName: string): Integer;",
             "function FileSetAttr(const FileName: string; Attr: Integer): Integer;",
             "function FileIsReadOnly(const FileName: string): Boolean;",
             "function FileSetReadOnly(const FileName: string; ReadOnly: Boolean): Boolean;",
             "function DeleteFile(const FileName: string): Boolean;",
             "function RenameFile(const OldName, NewName: string): Boolean;",
             "function ChangeFileExt(const FileName, Extension: string): string;",
             "function ExtractFilePath(const FileName: string): string;",
             "function ExtractFileDir(const FileName: string): string;",
             "function ExtractFileDrive(const FileName: string): string;",
             "function ExtractFileName(const FileName: string): string;",
             "function ExtractFileExt(const FileName: string): string;",
             "function ExpandFileName(const FileName: string): string;",
             "function GetCurrentDir: string;",
             "function SetCurrentDir(const Dir: string): Boolean;",
             "function CreateDir(const Dir: string): Boolean;",
             "function RemoveDir(const Dir: string): Boolean;",
             "function StrPas(const Str: PChar): string;",
             "function Format(const Format: string; const Args: array of const): string;",
             "procedure FmtStr(var Result: string; const Format: string; const Args: array of const);",
             "function CurrToStr(Value: Currency): string;",
             "function FloatToCurr(const Value: Extended): Currency;",
             "function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string;",
             "function CurrToStrF(Value: Currency; Format: TFloatFormat; Digits: Integer): string;",
             "function FormatFloat(const Format: string; Value: Extended): string;",
             "function FormatCurr(const Format: string; Value: Currency): string;",
             "function StrToCurr(const S: string): Currency;",
             "function StrToCurrDef(const S: string; const Default: Currency): Currency;",
             "function DateTimeToStr(const DateTime: TDateTime): string;",
             "function TimeToStr(const DateTime: TDateTime): string;",
             "function StrToTime(const S: string): TDateTime;",
             "function StrToDateTime(const S: string): TDateTime;",
             "procedure DateTimeToString(var Result: string; const Format: string; DateTime: TDateTime);",
             "function FloatToDateTime(const Value: Extended): TDateTime;",
             "function SysErrorMessage(ErrorCode: Integer): string;",
             "procedure GetFormatSettings;",
             "procedure Sleep(milliseconds: Cardinal);",
             "procedure Abort;",
             "procedure Beep;",
             "procedure OutOfMemoryError;",
             "function IsPathDelimiter(const S: string; Index: Integer): Boolean;",
             "function IsDelimiter(const Delimiters, S: string; Index: Integer): Boolean;",
             "function IncludeTrailingPathDelimiter(const S: string): string;",
             "function ExcludeTrailingPathDelimiter(const S: string): string;",
             "function LastDelimiter(const Delimiters, S: string): Integer;",
             "function AnsiCompareFileName(const S1, S2: string): Integer;",
             "function SameFileName(const S1, S2: string): Boolean;",
             "function AnsiLowerCaseFileName(const S: string): string;",
             "function AnsiUpperCaseFileName(const S: string): string;",
             // Synapse's utility routines
             "function TimeZone: string;",
             "function Rfc822DateTime(t: TDateTime): string;",
             "function CDateTime(t: TDateTime): string;",
             "function SimpleDateTime(t: TDateTime): string;",
             "function AnsiCDateTime(t: TDateTime): string;",
             "function GetTimeFromStr(Value: string): TDateTime;",
             "function DecodeRfcDateTime(Value: string): TDateTime;",
             "function GetUTTime: TDateTime;",
             "function SetUTTime(Newdt: TDateTime): Boolean;",
             "function SeparateLeft(const Value, Delimiter: string): string;",
             "function SeparateRight(const Value, Delimiter: string): string;",
             "function IntToBin(Value: Integer; Digits: Byte): string;",
             "function BinToInt(const Value: string): Integer;",
             "function ReplaceString(Value, Search, Replace: AnsiString): AnsiString;",
             "function IsBinaryString(const Value: AnsiString): Boolean;",
             "function Fetch(var Value: string; const Delimiter: string): string;",
             "function FetchBin(var Value: string; const Delimiter: string): string;",
             "function RPos(const Sub, Value: String): Integer;",
             "function RPosEx(const Sub, Value: string; From: integer): Integer;",
             "function PosFrom(const SubStr, Value: String; From: integer): integer;",
             "function SwapBytes(Value: integer): integer;",
             // the program's
             "function NumberToWebNumber(const Num: Int64): string;",
             "function NumberToWebNumberX(const val: Int64; const divchar: char; const divat: byte): string;",
             // added by the host
             "function BytesToStr(const i64Size: Int64): string;",
             "procedure CopyTextToClipbrd(const Str: WideString);",
             "function GetClipbrdText: WideString;",
             "function GetWinFormatdate(const s: string): string;",
             "function _IsInteger(const S: string): Boolean;",
             "function _StrToInt64(const S: string; var V: Int64): Boolean;",
         })
        d.routine(decl);
}

// The order matters: the engine's import comes first, since TObjectsStream names TFileStream as
// its parent and the routines at the end take TStream and TStrings. The import is called on the
// engine, so its declarations are not written out here, while the additions below go through the
// Declarer and get keys.
void DeclareClasses(ScriptEngine &e)
{
    Declarer d(e, "CLASSES");
    // the engine's Classes import (nothing when the compile has it already)
    pscript::RegisterClassesUnit(e);
    // the program's typed-value stream
    ClassInfo *objects = d.cls("TObjectsStream", "TFileStream");
    // Writers and readers form pairs by data type: string, integer, cardinal, extended, boolean
    // and Int64. The names do not always match: WriteDataExt belongs with GetCurrentDataFloat,
    // both extended. The readers take no argument that says where to read. No constructor is
    // declared for the class, so scripts depend on what it inherits from TFileStream.
    for (const char *decl : {
             "procedure WriteDataString(const Data: string)",
             "procedure WriteDataInt(const Data: integer)",
             "procedure WriteDataCar(const Data: cardinal)",
             "procedure WriteDataExt(const Data: extended)",
             "procedure WriteDataBool(const Data: boolean)",
             "procedure WriteDataInt64(const Data: Int64)",
             "function  GetCurrentDataString: string",
             "function  GetCurrentDataInt: integer",
             "function  GetCurrentDataCar: cardinal",
             "function  GetCurrentDataFloat: extended",
             "function  GetCurrentDataBool: boolean",
             "function  GetCurrentDataInt64: Int64",
             "procedure WriteHeaderDataInfo",
             "function  ReadHeaderDataInfo: boolean",
         })
        d.method(objects, decl);
    // Synapse's
    d.routine("function ReadStrFromStream(const Stream: TStream; len: integer): AnsiString;");
    // Value is an AnsiString, so its length counts bytes, as does the AnsiString that
    // ReadStrFromStream returns. This routine is given no separate length, while the reader needs
    // len from its caller.
    d.routine("procedure WriteStrToStream(const Stream: TStream; Value: AnsiString);");
    // Pascal keywords ignore case, so the capital in "Procedure" is valid, and code that reads the
    // routine name has to accept it. The const on an object parameter fixes only the reference;
    // the strings inside the list can still be changed.
    d.routine("Procedure StringsTrim(const value: TStrings);");
}

// No Declarer is created, so this function makes no keys for the unit, and a known gap cannot
// leave out a single declaration of it from here.
void DeclareComObj(ScriptEngine &e)
{
    // the engine's ComObj import; the program adds nothing
    pscript::RegisterComObjUnit(e);
}

// Either branch must leave TBitmap declared, because the program's routines after the #endif take
// it as a parameter type. TIcon matters beyond this unit: the HTTP declarations return it and take
// it as a var parameter. The QX_HOSTDECL_STOCK_GRAPHICS macro also guards the include of
// GraphicsUnit.h at the top, so the two blocks have to stay under the same condition.
void DeclareGraphics(ScriptEngine &e)
{
    // Created ahead of the #ifdef because the routines at the end need it in both builds, even
    // though the first branch does not use it.
    Declarer d(e, "GRAPHICS");
#ifdef QX_HOSTDECL_STOCK_GRAPHICS
    // the engine's Graphics import
    pscript::RegisterGraphicsUnit(e);
#else
    // stand-ins for the engine's Graphics import (a build without the GUI module has none)
    ClassInfo *graphic = d.cls("TGraphic", "TPersistent");
    // Width, Height and the two file methods are declared once on the base class; TBitmap and
    // TIcon get them by inheritance.
    d.property(graphic, "Width: Integer", Access::ReadWrite);
    d.property(graphic, "Height: Integer", Access::ReadWrite);
    d.method(graphic, "procedure LoadFromFile(const Filename: string);");
    d.method(graphic, "procedure SaveToFile(const Filename: string);");
    // The class is registered by the inner call and its ClassInfo goes straight into
    // constructor(). The parent is given by name, so TGraphic has to be registered before this
    // line.
    d.constructor(d.cls("TBitmap", "TGraphic"), "constructor Create;");
    d.constructor(d.cls("TIcon", "TGraphic"), "constructor Create;");
#endif
    // the program's
    d.routine("procedure RescaleImageBitmap(Source, Target: TBitmap; const ThumbSize: integer);");
    // Pic is passed without var: an object parameter is already a reference, so the script
    // supplies a bitmap that exists. The result only tells success or failure.
    d.routine("function LoadAnyPictureFile(const FileName: string; Pic: TBitmap; const PicSize: integer): boolean;");
    // Here the outcome is a file name, handed back through the var parameter, so the script has to
    // pass a string variable.
    d.routine("function LoadAnyPictureFromURL(const URL,ext: string; var FileName: string): boolean;");
}

// Gives scripts the program's folders as constants. They are only strings built from one root;
// nothing here looks at the disk, so the folders need not exist for the declarations to succeed.
void DeclareAppLib(ScriptEngine &e)
{
    Declarer d(e, "APPLIB");
    const QString app = QStringLiteral("C:\\Program Files\\Quorvex\\");
    d.constBool("AppIsDesignedMode", false);
    d.constStr("AppPath", app);
    // The one path here that names a file. The folder constants end in a backslash, so a script
    // can append a file name directly: AppTempPath + 'a.txt' gives a file inside projects\temp.
    d.constStr("AppFile", app + QStringLiteral("quorvex.exe"));
    d.constStr("AppUnitsPath", app + QStringLiteral("projects\\redactor\\units\\"));
    d.constStr("AppIconsPath", app + QStringLiteral("projects\\icons\\"));
    d.constStr("AppTempPath", app + QStringLiteral("projects\\temp\\"));
    d.constStr("AppCashPath", app + QStringLiteral("projects\\cash\\"));
    d.constStr("AppSearchEnginesPath", app + QStringLiteral("projects\\engines\\"));
    d.constStr("AppFullCheckParamsTempPath", app + QStringLiteral("projects\\full_c_analiz\\temp\\"));
    // Has the same two parameters as GenerateIconFilename, so a script can ask for an icon and
    // then for its file name with identical arguments.
    d.routine("function IconURLExists(const URL: string; const UseOnlyHost: boolean):boolean;");
    d.routine("function GenerateIconFilename(const URL: string; const UseOnlyHost: boolean):string;");
    d.routine("function GetVariableValue(const Param: string): string;");
}

// Declares two containers of the same shape, one for objects and one for strings. They differ in
// the element type and in the name of the search function, FindObject against FindString; a change
// to the common part has to be made in both lists.
void DeclareObjElements(ScriptEngine &e)
{
    Declarer d(e, "OBJELEMENTS");
    ClassInfo *objects = d.cls("TObjectsList", "TObject");
    d.constructor(objects, "constructor Create;");
    // Count is a function without parameters, not a property, so it can be read but not assigned.
    // Delete takes a position of the same LongInt type that indexes Items.
    for (const char *decl : {"procedure Free", "function Count: LongInt", "procedure Add(const P: TObject)",
                             "procedure Delete(NR: LongInt)", "function FindObject(const s: TObject): boolean", "procedure Clear"})
        d.method(objects, decl);
    // The bracketed part makes this an indexed property: the script writes list.Items[0] and gets
    // one TObject. ReadWrite lets it also replace the element at an index.
    d.property(objects, "Items[Index: LongInt]: TObject", Access::ReadWrite);
    ClassInfo *strings = d.cls("TObjStringList", "TObject");
    d.constructor(strings, "constructor Create;");
    for (const char *decl : {"procedure Free", "function Count: LongInt", "procedure Add(const P: string)",
                             "procedure Delete(NR: LongInt)", "function FindString(const s: string): boolean", "procedure Clear"})
        d.method(strings, decl);
    // Same index form as above, but the element is a string, so reading it yields text and not a
    // reference to an object.
    d.property(strings, "Items[Index: LongInt]: string", Access::ReadWrite);
}

} // namespace hostdecl
