// SYSTEM, SYSUTILS, CLASSES, COMOBJ, APPLIB and OBJELEMENTS: the stock units old scripts expect and
// the program's own routines, bound to the real classes.
#include "HostUnitTable.h"
#include "HostUnits_p.h"
#include "ScriptExecClass.h"
#include "ScriptOutput.h"
#include "SynaCodecs.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/StringLists.h"
#include "foundation/formats/Md5.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/text/FuzzyMatch.h"
#include "foundation/threads/MainThreadQueue.h"
#include "script/engine/HostObjects.h"
#include "script/stdlib/ScriptStrings.h"
#include "script/stdlib/StockUnits.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <mutex>

namespace qx {

using pscript::ClassInfo;
using pscript::NativeCall;
using pscript::ScriptEngine;
using pscript::Value;

namespace hostunits {

// Describes stock and program routines to the script engine as native functions, methods and
// properties, each a lambda that reads its arguments from a NativeCall and writes its result back
// to it. The build functions fill one unit each, and Prepare turns that into a prepared unit kept
// in a function-local static, so the work is done once and shared by later engines. The
// registration functions at the end bind such a unit to one engine. Because units are shared,
// natives must take run-specific state from the call, and the APPLIB constants are added per
// engine after binding. A declaration the engine refuses stops the build with an exception naming
// it.
void fn(ScriptEngine &e, const char *declaration, pscript::NativeFn f)
{
    // The exception carries the declaration's own text, so a mistyped signature shows itself while
    // the unit is built and not later as a routine that scripts cannot find.
    if (!e.registerFunction(QString::fromUtf8(declaration), std::move(f)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}

// Inside a method, argument 0 is the object itself and the declared parameters start at 1. In
// plain functions and constructors they start at 0. Moving a lambda between the two kinds
// therefore means shifting its indexes.
void method(ScriptEngine &e, ClassInfo *cls, const char *declaration, pscript::NativeFn f)
{
    if (!e.registerMethod(cls, QString::fromUtf8(declaration), std::move(f)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}

// The cast is unchecked: an engine running these natives must carry a TScriptExecClass as its
// host, or none. A null host stays null, which is why Writeln and RunStopped test for it before
// use.
TScriptExecClass *HostOf(NativeCall &c) { return static_cast<TScriptExecClass *>(c.host()); }

bool RunStopped(NativeCall &c)
{
    // A call without a host counts as not stopped, so code that polls this simply goes on waiting.
    TScriptExecClass *h = HostOf(c);
    return h && h->Engine().stopRequested();
}

// Turns a failed build into an exception that names the unit and the engine's reason. The units in
// uses must be prepared before this call, since the builder may refer to classes they declare.
pscript::PreparedUnit Prepare(const char *name, void (*build)(ScriptEngine &), const std::vector<pscript::PreparedUnit> &uses)
{
    QString error;
    pscript::PreparedUnit u = pscript::prepareUnit(QString::fromLatin1(name), build, uses, &error);
    if (!u) throw std::runtime_error(QStringLiteral("host unit %1: %2").arg(QLatin1String(name), error).toStdString());
    return u;
}

void Bind(ScriptEngine &e, const pscript::PreparedUnit &unit)
{
    // A failed bind is raised as a compile error through the engine, so it belongs to the script
    // being compiled. A failed build, in contrast, throws std::runtime_error from Prepare.
    if (!e.bindUnit(unit)) e.raiseCompileError(pscript::HostCompileError::UnitNotFound, QStringLiteral("host unit"));
}

// Finds a class that one of the used units has declared, such as TStrings. A missing class ends
// the build here, before a null pointer can be captured by lambdas that run much later.
ClassInfo *KnownClass(ScriptEngine &e, const char *name)
{
    ClassInfo *cls = e.classInfo(QString::fromLatin1(name));
    if (!cls) throw std::runtime_error(std::string("host unit: class missing: ") + name);
    return cls;
}

} // namespace hostunits

using namespace hostunits;

namespace {

// The instance may be null. The cache routines below test it on each call, so without a cache they
// do nothing, return false or return an empty string.
TCashClass *cache() { return TCashClass::Instance(); }

// ---- SYSTEM ----------------------------------------------------------------------------------------

void buildSystem(ScriptEngine &e)
{
    fn(e, "procedure Writeln(s: string);", [](NativeCall &c) {
        TScriptExecClass *h = HostOf(c);
        // A host with its own output gets the line through the call, which keeps the output of
        // that run apart. Without a host, or with one that has no output of its own, the line goes
        // to the common ScriptWriteln.
        if (h && h->HasOwnOutput()) c.writeLine(c.toStr(0));
        else ScriptWriteln(c.toStr(0));
    });
    fn(e, "procedure Readln(var s: string);", [](NativeCall &c) {
        QString answer;
        // The second argument lets the wait for an answer end when the run is stopped. It holds
        // the call by reference, so it must not be used after ScriptReadln has returned.
        ScriptReadln(answer, [&c] { return RunStopped(c); });
        c.arg(0).setStr(answer);
    });
    pscript::RegisterSystemClasses(e);
    fn(e, "procedure WriteToCash(const Md5Data, Identifier, Value: string; const AsLongString: boolean);", [](NativeCall &c) {
        if (TCashClass *k = cache()) k->WriteToCash(c.toStr(0), c.toStr(1), c.toStr(2), c.toBool(3));
    });
    fn(e, "function GetFromCash(const Md5Data, Identifier: string; var Value: string; const AsLongString: boolean): boolean;",
       [](NativeCall &c) {
           // The value is read into a local first, so on a miss the script's Value variable keeps
           // what it held. Scripts must look at the returned boolean before using it.
           QString v;
           const bool ok = cache() && cache()->GetFromCash(c.toStr(0), c.toStr(1), v, c.toBool(3));
           if (ok) c.arg(2).setStr(v);
           c.setBool(ok);
       });
    fn(e, "function AddNewCashSection(const Name,Identifier: string; const Days: Integer): string;", [](NativeCall &c) {
        // The section is filed under the upper-case MD5 of Identifier, and that key is what the
        // script gets back. DeleteCashSection and ChangeCashSection pass their argument on
        // unhashed, so they need the returned key and not the original identifier.
        const QString key = MD5(c.toStr(1)).toUpper();
        TCashClass *k = cache();
        // A section that already exists is left alone and the result is an empty string, so a
        // script cannot tell this case from a failed creation. Days has a floor of one: 0 or -5
        // becomes max(1, Days) = 1.
        const bool made = k && !k->GetOptItemByIdentify(key)
                          && k->AddNewOptionUser(c.toStr(0), key, int32_t(std::max<int64_t>(1, c.toInt(2))));
        c.setStr(made ? key : QString());
    });
    fn(e, "function DeleteCashSection(const Identifier: string): boolean;",
       [](NativeCall &c) { c.setBool(cache() && cache()->DeleteOptionUser(c.toStr(0))); });
    fn(e, "procedure ChangeCashSection(const Identifier: string; const Days: Integer; const Use: boolean);", [](NativeCall &c) {
        // With Days at zero or below the whole call is ignored, the Use flag included. To change
        // only the flag a script must still pass a positive number of days.
        if (c.toInt(1) > 0 && cache()) cache()->SetCashParamOpt(c.toStr(0), int32_t(c.toInt(1)), c.toBool(2));
    });
    // The native ends the action by throwing, so no result is set. The script's text becomes the
    // message of an error of class Exception.
    fn(e, "procedure AbortAction(const Error: string);",
       [](NativeCall &c) { throw pscript::ScriptError(QStringLiteral("Exception"), c.toStr(0)); });
    fn(e, "function PersentMatch(MaxMatch: Integer; InputStr,SourceStr: WideString): Integer;",
       [](NativeCall &c) { c.setInt(IndistinctMatching(int32_t(c.toInt(0)), c.toStr(1), c.toStr(2))); });
    BuildSystemSlotRoutines(e);
}

// ---- SYSUTILS --------------------------------------------------------------------------------------

void setVarStr(NativeCall &c, int n, const QString &s) { c.arg(n).setStr(s); }

void buildSysUtils(ScriptEngine &e)
{
    // The stock unit goes in first, and the program's own routines are then added to the same
    // unit, so scripts reach both through one name.
    pscript::RegisterSysUtilsUnit(e);
    using namespace syna;
    fn(e, "function TimeZone: string;", [](NativeCall &c) { c.setStr(TimeZone()); });
    // Dates cross as floating-point numbers. By the Delphi convention the whole part counts days
    // from 30 December 1899 and the fraction is the time of day, so 1.5 is noon on 31 December
    // 1899.
    fn(e, "function Rfc822DateTime(t: TDateTime): string;", [](NativeCall &c) { c.setStr(Rfc822DateTime(c.toFloat(0))); });
    fn(e, "function CDateTime(t: TDateTime): string;", [](NativeCall &c) { c.setStr(CDateTime(c.toFloat(0))); });
    fn(e, "function SimpleDateTime(t: TDateTime): string;", [](NativeCall &c) { c.setStr(SimpleDateTime(c.toFloat(0))); });
    fn(e, "function AnsiCDateTime(t: TDateTime): string;", [](NativeCall &c) { c.setStr(AnsiCDateTime(c.toFloat(0))); });
    fn(e, "function GetTimeFromStr(Value: string): TDateTime;", [](NativeCall &c) { c.setFloat(GetTimeFromStr(c.toStr(0))); });
    fn(e, "function DecodeRfcDateTime(Value: string): TDateTime;", [](NativeCall &c) { c.setFloat(DecodeRfcDateTime(c.toStr(0))); });
    fn(e, "function GetUTTime: TDateTime;", [](NativeCall &c) { c.setFloat(GetUTTime()); });
    // the program never sets the system clock
    fn(e, "function SetUTTime(Newdt: TDateTime): Boolean;", [](NativeCall &c) { c.setBool(false); });
    fn(e, "function SeparateLeft(const Value, Delimiter: string): string;",
       [](NativeCall &c) { c.setStr(SeparateLeft(c.toStr(0), c.toStr(1))); });
    fn(e, "function SeparateRight(const Value, Delimiter: string): string;",
       [](NativeCall &c) { c.setStr(SeparateRight(c.toStr(0), c.toStr(1))); });
    fn(e, "function IntToBin(Value: Integer; Digits: Byte): string;",
       [](NativeCall &c) { c.setStr(IntToBin(int32_t(c.toInt(0)), int(c.toInt(1)))); });
    fn(e, "function BinToInt(const Value: string): Integer;", [](NativeCall &c) { c.setInt(BinToInt(c.toStr(0))); });
    fn(e, "function ReplaceString(Value, Search, Replace: AnsiString): AnsiString;",
       [](NativeCall &c) { c.setStr(ReplaceString(c.toStr(0), c.toStr(1), c.toStr(2))); });
    fn(e, "function IsBinaryString(const Value: AnsiString): Boolean;", [](NativeCall &c) { c.setBool(IsBinaryString(c.toStr(0))); });
    fn(e, "function Fetch(var Value: string; const Delimiter: string): string;", [](NativeCall &c) {
        // Fetch works on a string by reference, so it gets a local copy and the remainder is
        // stored back into argument 0 afterwards. Without that step a script loop that takes piece
        // after piece would see the same text each time.
        QString v = c.toStr(0);
        const QString r = Fetch(v, c.toStr(1));
        setVarStr(c, 0, v);
        c.setStr(r);
    });
    fn(e, "function FetchBin(var Value: string; const Delimiter: string): string;", [](NativeCall &c) {
        // The same copy and write-back as in Fetch above. The var parameter and the function
        // result are two separate outputs, and both must be set.
        QString v = c.toStr(0);
        const QString r = FetchBin(v, c.toStr(1));
        setVarStr(c, 0, v);
        c.setStr(r);
    });
    fn(e, "function RPos(const Sub, Value: String): Integer;", [](NativeCall &c) { c.setInt(RPos(c.toStr(0), c.toStr(1))); });
    fn(e, "function RPosEx(const Sub, Value: string; From: integer): Integer;",
       [](NativeCall &c) { c.setInt(RPosEx(c.toStr(0), c.toStr(1), int(c.toInt(2)))); });
    fn(e, "function PosFrom(const SubStr, Value: String; From: integer): integer;",
       [](NativeCall &c) { c.setInt(PosFrom(c.toStr(0), c.toStr(1), int(c.toInt(2)))); });
    fn(e, "function SwapBytes(Value: integer): integer;", [](NativeCall &c) { c.setInt(SwapBytes(int32_t(c.toInt(0)))); });
    fn(e, "function NumberToWebNumber(const Num: Int64): string;", [](NativeCall &c) { c.setStr(NumberToWebNumber(c.toInt(0))); });
    fn(e, "function NumberToWebNumberX(const val: Int64; const divchar: char; const divat: byte): string;", [](NativeCall &c) {
        const Value &d = c.arg(1);
        // A script char can arrive as a string value or as an ordinal, and both must give the same
        // separator: a comma comes either as the string "," or as the number 44. An empty string
        // gives a null QChar, since taking its first character would read past the end.
        const QChar ch = d.t == pscript::VT::Str ? (d.str().isEmpty() ? QChar() : d.str()[0]) : QChar(char16_t(d.i));
        c.setStr(NumberToWebNumberX(c.toInt(0), ch, int(c.toInt(2))));
    });
    fn(e, "function BytesToStr(const i64Size: Int64): string;", [](NativeCall &c) { c.setStr(BytesToStr(c.toInt(0))); });
    fn(e, "procedure CopyTextToClipbrd(const Str: WideString);", [](NativeCall &c) {
        const QString text = c.toStr(0);
        // The clipboard needs a QGuiApplication. In a program without one the copy is silently
        // skipped, and GetClipbrdText returns an empty string.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
        // Scripts may run on a worker thread while Qt's clipboard belongs to the GUI thread, so
        // the access goes through the main thread's queue. The lambda borrows the local text,
        // which relies on Run returning only after the job is done.
        TMainThreadQueue::Instance().Run([&text] { QGuiApplication::clipboard()->setText(text); });
    });
    fn(e, "function GetClipbrdText: WideString;", [](NativeCall &c) {
        QString text;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            TMainThreadQueue::Instance().Run([&text] { text = QGuiApplication::clipboard()->text(); });
        c.setStr(text);
    });
    fn(e, "function GetWinFormatdate(const s: string): string;", [](NativeCall &c) { c.setStr(GetWinFormatdate(c.toStr(0))); });
    fn(e, "function _IsInteger(const S: string): Boolean;", [](NativeCall &c) {
        bool ok = false;
        const QString s = c.toStr(0);
        (void)s.toInt(&ok, 10);
        // Qt's conversion tolerates white space around the digits, so the edges are tested
        // separately. "12" is accepted, " 12" and "12 " are not, and "2147483648" already fails in
        // toInt because it does not fit 32 bits.
        c.setBool(ok && !s.isEmpty() && !s.front().isSpace() && !s.back().isSpace());
    });
    fn(e, "function _StrToInt64(const S: string; var V: Int64): Boolean;", [](NativeCall &c) {
        int64_t v = 0;
        const bool ok = TryStrToInt64(c.toStr(0), v);
        // V is assigned only after a successful conversion, so a default that the script put there
        // survives a bad string.
        if (ok) c.arg(1).setInt(v);
        c.setBool(ok);
    });
}

// ---- CLASSES ---------------------------------------------------------------------------------------

::TStream &streamSelf(NativeCall &c)
{
    ::TStream *s = pscript::ScriptStream(c.arg(0));
    // Where no native stream stands behind the object, the script gets the access violation it
    // would expect from Delphi, and the process does not follow a null pointer. The typed stream
    // methods all come through here.
    if (!s) throw pscript::ScriptError(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation"));
    return *s;
}

::TStream &streamArg(NativeCall &c, int n)
{
    ::TStream *s = pscript::ScriptStream(c.arg(n));
    // The same check for a stream passed as parameter n of a plain routine, where there is no
    // object in argument 0.
    if (!s) throw pscript::ScriptError(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation"));
    return *s;
}

void buildClasses(ScriptEngine &e)
{
    // This must come before the registration of TObjectsStream, which names TFileStream as its
    // base class.
    const pscript::ClassesUnitClasses k = pscript::RegisterClassesUnit(e);
    namespace t = qx::typed;
    // the typed-value stream: a script TFileStream with the typed readers and writers
    ClassInfo *objects = e.registerClass(QStringLiteral("TObjectsStream"), QStringLiteral("TFileStream"));
    method(e, objects, "procedure WriteDataString(const Data: string)", [](NativeCall &c) { t::WriteString(streamSelf(c), c.toStr(1)); });
    method(e, objects, "procedure WriteDataInt(const Data: integer)", [](NativeCall &c) { t::WriteInt(streamSelf(c), int32_t(c.toInt(1))); });
    // The script's number arrives as 64 bits and is narrowed to an unsigned 32-bit value, so -1 is
    // written as 4294967295. Values are read back from the stream's current position, so a script
    // must read them in the order it wrote them.
    method(e, objects, "procedure WriteDataCar(const Data: cardinal)", [](NativeCall &c) { t::WriteCardinal(streamSelf(c), uint32_t(c.toInt(1))); });
    method(e, objects, "procedure WriteDataExt(const Data: extended)", [](NativeCall &c) { t::WriteExtended(streamSelf(c), c.toFloat(1)); });
    method(e, objects, "procedure WriteDataBool(const Data: boolean)", [](NativeCall &c) { t::WriteBool(streamSelf(c), c.toBool(1)); });
    method(e, objects, "procedure WriteDataInt64(const Data: Int64)", [](NativeCall &c) { t::WriteInt64(streamSelf(c), c.toInt(1)); });
    method(e, objects, "function  GetCurrentDataString: string", [](NativeCall &c) { c.setStr(t::ReadString(streamSelf(c))); });
    method(e, objects, "function  GetCurrentDataInt: integer", [](NativeCall &c) { c.setInt(t::ReadInt(streamSelf(c))); });
    method(e, objects, "function  GetCurrentDataCar: cardinal", [](NativeCall &c) { c.setInt(t::ReadCardinal(streamSelf(c))); });
    method(e, objects, "function  GetCurrentDataFloat: extended", [](NativeCall &c) { c.setFloat(t::ReadExtended(streamSelf(c))); });
    method(e, objects, "function  GetCurrentDataBool: boolean", [](NativeCall &c) { c.setBool(t::ReadBool(streamSelf(c))); });
    method(e, objects, "function  GetCurrentDataInt64: Int64", [](NativeCall &c) { c.setInt(t::ReadInt64(streamSelf(c))); });
    method(e, objects, "procedure WriteHeaderDataInfo", [](NativeCall &c) { t::WriteMarker(streamSelf(c)); });
    method(e, objects, "function  ReadHeaderDataInfo: boolean", [](NativeCall &c) { c.setBool(t::ReadMarker(streamSelf(c))); });
    (void)k;
    fn(e, "function ReadStrFromStream(const Stream: TStream; len: integer): AnsiString;", [](NativeCall &c) {
        ::TStream &s = streamArg(c, 0);
        // The wanted length is held between 0 and what the stream still has: 100 asked with 40
        // left gives 40, and -1 gives 0. The inner max keeps the upper bound from falling below
        // the lower one, for which std::clamp is undefined.
        const int64_t want = std::clamp<int64_t>(c.toInt(1), 0, std::max<int64_t>(0, s.Remaining()));
        QByteArray b(qsizetype(want), '\0');
        const int64_t got = want > 0 ? s.Read(b.data(), want) : 0;
        // Read may deliver fewer bytes than asked, so the buffer is cut to the real count.
        // Otherwise the string would end in zero characters from the initial fill. A negative
        // count gives an empty string.
        b.resize(qsizetype(std::max<int64_t>(0, got)));
        // Latin-1 maps each byte to the character of the same code, so binary data passes through
        // a script string unchanged and WriteStrToStream can turn it back into the same bytes.
        c.setStr(QString::fromLatin1(b));
    });
    fn(e, "procedure WriteStrToStream(const Stream: TStream; Value: AnsiString);", [](NativeCall &c) {
        const QByteArray b = c.toStr(1).toLatin1();
        // The stream is looked up only when there is something to write, so an empty Value with a
        // nil stream passes quietly. Characters above code 255 have no Latin-1 byte and do not
        // survive the conversion.
        if (!b.isEmpty()) streamArg(c, 0).WriteBuffer(b.constData(), b.size());
    });
    fn(e, "Procedure StringsTrim(const value: TStrings);", [](NativeCall &c) {
        // Blank lines go from the two ends only. The lines "", "a", " ", "b", "" become "a", " ",
        // "b". A nil list is ignored, and a list of nothing but blank lines ends up empty.
        pscript::ScriptStrings *s = pscript::ScriptStringsOf(c.arg(0));
        if (!s) return;
        while (s->count() > 0 && s->lines().front().trimmed().isEmpty()) s->removeAt(0);
        while (s->count() > 0 && s->lines().back().trimmed().isEmpty()) s->removeAt(s->count() - 1);
    });
}

void buildComObj(ScriptEngine &e) { pscript::RegisterComObjUnit(e); }

// ---- APPLIB ----------------------------------------------------------------------------------------

QString iconFileName(const QString &url, bool onlyHost)
{
    const QString u = url.trimmed();
    if (u.isEmpty()) return QString();
    // Lower-casing lets addresses that differ only in case share one icon file. The full form is
    // hashed with its path, so two pages of one site get different files unless onlyHost is set.
    QString key = u.toLower();
    if (onlyHost) {
        // Without a scheme QUrl would take "Example.com/a" for a relative path with no host. With
        // one put in front, the host comes out as "example.com".
        const QUrl parsed(u.contains(QStringLiteral("://")) ? u : QStringLiteral("http://") + u);
        key = parsed.host().toLower();
    }
    // The data root is joined without a separator, so DataRoot() must end in one. The digest gives
    // a name free of characters that a file system would refuse.
    return DataRoot() + QStringLiteral("projects/icons/") + MD5(key).toUpper() + QStringLiteral(".ico");
}

void buildAppLib(ScriptEngine &e)
{
    fn(e, "function IconURLExists(const URL: string; const UseOnlyHost: boolean):boolean;", [](NativeCall &c) {
        const QString f = iconFileName(c.toStr(0), c.toBool(1));
        // A blank address gives an empty name, which counts as no icon and never reaches the file
        // system.
        c.setBool(!f.isEmpty() && QFileInfo::exists(f));
    });
    fn(e, "function GenerateIconFilename(const URL: string; const UseOnlyHost: boolean):string;",
       [](NativeCall &c) { c.setStr(iconFileName(c.toStr(0), c.toBool(1))); });
    fn(e, "function GetVariableValue(const Param: string): string;", [](NativeCall &c) {
        const QString p = c.toStr(0);
        // A blank name is answered with an empty string before the global list is asked. Any other
        // name is passed as the script wrote it, surrounding spaces included.
        c.setStr(p.trimmed().isEmpty() ? QString() : TVariableListClass::Global().GetVarValue(p));
    });
}

// ---- OBJELEMENTS -----------------------------------------------------------------------------------

// The scripts' object list: script objects by reference, in order.
struct ScriptObjectsList {
    std::vector<Value> items;
    // The one bounds check for reading, writing and deleting. With two items, 0 and 1 pass while
    // -1 and 2 raise EListError. The returned reference holds only until the vector next changes.
    Value &at(int64_t i)
    {
        if (i < 0 || i >= int64_t(items.size()))
            throw pscript::ScriptError(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(i));
        return items[size_t(i)];
    }
};

// Accessors of an indexed property get the object in argument 0 and the index in argument 1. The
// setter finds the new value in argument 2.
void property(ScriptEngine &e, ClassInfo *cls, const char *declaration, pscript::NativeFn get, pscript::NativeFn set)
{
    if (!e.registerProperty(cls, QString::fromUtf8(declaration), std::move(get), std::move(set)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}

// A constructor has no object yet: it makes one and leaves it in the call's result, so its
// declared parameters begin at argument 0.
void constructor(ScriptEngine &e, ClassInfo *cls, const char *declaration, pscript::NativeFn f)
{
    if (!e.registerConstructor(cls, QString::fromUtf8(declaration), std::move(f)))
        throw std::runtime_error(std::string("declaration refused: ") + declaration);
}

void freeSelf(NativeCall &c) { ScriptEngine::freeObject(c.arg(0)); }

void buildObjElements(ScriptEngine &e)
{
    using pscript::self;
    ClassInfo *objects = e.registerClass(QStringLiteral("TObjectsList"), QStringLiteral("TObject"));
    // The class comes from constructedClass() and not from the captured pointer, so that an object
    // created through a derived class is recorded under that class.
    constructor(e, objects, "constructor Create;",
                [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new ScriptObjectsList); });
    method(e, objects, "procedure Free", freeSelf);
    method(e, objects, "function Count: LongInt", [](NativeCall &c) { c.setInt(int64_t(self<ScriptObjectsList>(c)->items.size())); });
    // Nothing is checked here, so nil and repeated objects are both accepted, and each Add takes a
    // slot of its own.
    method(e, objects, "procedure Add(const P: TObject)", [](NativeCall &c) { self<ScriptObjectsList>(c)->items.push_back(c.arg(1)); });
    method(e, objects, "procedure Delete(NR: LongInt)", [](NativeCall &c) {
        auto *l = self<ScriptObjectsList>(c);
        // Called only for its range check. Erasing at a bad position would be undefined behaviour,
        // so the script error has to come first.
        l->at(c.toInt(1));
        l->items.erase(l->items.begin() + c.toInt(1));
    });
    method(e, objects, "function FindObject(const s: TObject): boolean", [](NativeCall &c) {
        // Objects are compared by identity and not by content. For nil the pointer stays null and
        // the answer is false, even when the list holds a nil entry.
        const void *wanted = pscript::classOf(c.arg(1)) ? c.arg(1).p : nullptr;
        bool found = false;
        for (const Value &v : self<ScriptObjectsList>(c)->items) found = found || (wanted && v.p == wanted);
        c.setBool(found);
    });
    method(e, objects, "procedure Clear", [](NativeCall &c) { self<ScriptObjectsList>(c)->items.clear(); });
    // Assignment replaces an existing slot and cannot extend the list: writing at index Count
    // raises EListError, so growth goes through Add.
    property(e, objects, "Items[Index: LongInt]: TObject", [](NativeCall &c) { c.result() = self<ScriptObjectsList>(c)->at(c.toInt(1)); },
             [](NativeCall &c) { self<ScriptObjectsList>(c)->at(c.toInt(1)) = c.arg(2); });

    ClassInfo *strings = e.registerClass(QStringLiteral("TObjStringList"), QStringLiteral("TObject"));
    constructor(e, strings, "constructor Create;",
                [](NativeCall &c) { c.result() = pscript::wrapOwned(c.constructedClass(), new TObjStringList); });
    method(e, strings, "procedure Free", freeSelf);
    method(e, strings, "function Count: LongInt", [](NativeCall &c) { c.setInt(self<TObjStringList>(c)->Count()); });
    method(e, strings, "procedure Add(const P: string)", [](NativeCall &c) { self<TObjStringList>(c)->Add(c.toStr(1)); });
    // Shared by Delete and both Items accessors. The index is checked as 64 bits before the
    // callers narrow it: 4294967296 would turn into 0 as an int32_t and hit the first entry, but
    // here it is refused.
    auto checked = [](NativeCall &c) {
        auto *l = self<TObjStringList>(c);
        const int64_t i = c.toInt(1);
        if (i < 0 || i >= l->Count())
            throw pscript::ScriptError(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(i));
        return l;
    };
    method(e, strings, "procedure Delete(NR: LongInt)", [checked](NativeCall &c) { checked(c)->Delete(int32_t(c.toInt(1))); });
    method(e, strings, "function FindString(const s: string): boolean",
           [](NativeCall &c) { c.setBool(self<TObjStringList>(c)->FindString(c.toStr(1))); });
    method(e, strings, "procedure Clear", [](NativeCall &c) { self<TObjStringList>(c)->Clear(); });
    property(e, strings, "Items[Index: LongInt]: string", [checked](NativeCall &c) { c.setStr(checked(c)->GetItem(int32_t(c.toInt(1)))); },
             [checked](NativeCall &c) { checked(c)->SetItem(int32_t(c.toInt(1)), c.toStr(2)); });
}

} // namespace

// ---- the prepared units ----------------------------------------------------------------------------

namespace hostunits {

const pscript::PreparedUnit &SystemUnit()
{
    // Built on the first call, with C++ making sure that concurrent first callers wait for one
    // result. If Prepare throws, the static stays unset and the next call tries again.
    static const pscript::PreparedUnit u = Prepare("SYSTEM", &buildSystem);
    return u;
}
const pscript::PreparedUnit &SysUtilsUnit()
{
    // Naming SystemUnit() in the list also prepares it if nobody has asked for it yet, so callers
    // need not fetch the units in a particular order.
    static const pscript::PreparedUnit u = Prepare("SYSUTILS", &buildSysUtils, {SystemUnit()});
    return u;
}
const pscript::PreparedUnit &ClassesUnit()
{
    static const pscript::PreparedUnit u = Prepare("Classes", &buildClasses, {SystemUnit()});
    return u;
}
const pscript::PreparedUnit &ComObjUnit()
{
    static const pscript::PreparedUnit u = Prepare("COMOBJ", &buildComObj, {SystemUnit()});
    return u;
}
const pscript::PreparedUnit &AppLibUnit()
{
    static const pscript::PreparedUnit u = Prepare("APPLIB", &buildAppLib, {SystemUnit()});
    return u;
}
const pscript::PreparedUnit &ObjElementsUnit()
{
    static const pscript::PreparedUnit u = Prepare("OBJELEMENTS", &buildObjElements, {SystemUnit()});
    return u;
}

} // namespace hostunits

// ---- registrations of the table ----

void RegisterSysUtilsHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, SysUtilsUnit()); }
// The host parameter is not needed for binding. Natives that want it ask the running call through
// HostOf, which lets one prepared unit serve many hosts.
void RegisterClassesHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, ClassesUnit()); }
void RegisterComObjHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, ComObjUnit()); }
void RegisterObjElementsHostUnit(ScriptEngine &e, TScriptExecClass &) { Bind(e, ObjElementsUnit()); }

void RegisterAppLibHostUnit(ScriptEngine &e, TScriptExecClass &host)
{
    // The constants below are registered on this engine and not in buildAppLib, because the
    // prepared unit is built once and would keep the first values for every later run.
    Bind(e, AppLibUnit());
    // the folders follow the data root of the moment; the mode follows the host
    const QString app = DataRoot();
    auto str = [&e](const char *name, const QString &v) {
        (void)e.registerConstant(QString::fromLatin1(name), QStringLiteral("string"), Value::fromStr(v));
    };
    (void)e.registerConstant(QStringLiteral("AppIsDesignedMode"), QStringLiteral("boolean"), Value::fromBool(host.IsEditorMode()));
    str("AppPath", app);
    // applicationFilePath() needs an application object, so without one the constant exists but is
    // empty, and scripts that mention it still compile.
    str("AppFile", QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
    str("AppUnitsPath", app + QStringLiteral("projects/redactor/units/"));
    str("AppIconsPath", app + QStringLiteral("projects/icons/"));
    str("AppTempPath", app + QStringLiteral("projects/temp/"));
    str("AppCashPath", app + QStringLiteral("projects/cash/"));
    str("AppSearchEnginesPath", app + QStringLiteral("projects/engines/"));
    str("AppFullCheckParamsTempPath", app + QStringLiteral("projects/full_c_analiz/temp/"));
}

} // namespace qx
