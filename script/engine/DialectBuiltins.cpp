// The Pascal Script dialect's own standard routines beside the Delphi-like ones: string characters by
// index, padding, 64-bit and unsigned number texts, Variant types, and the dialect's exceptions
// (TIFException, RaiseException(Ex, Param), ExceptionType, ExceptionParam, ...). GetArrayLength,
// SetArrayLength and RaiseException itself are intrinsics (Builtins.cpp).
#include "Compiler_p.h"
#include "ExprNodes_p.h"
#include "NativeCall.h"
#include "foundation/core/DelphiNumbers.h"

namespace pscript {

namespace {

using NC = NativeCall;

// The values count from 0 and travel to and from scripts as plain integers, so this order must
// match the names in kErrorNames: ErOutOfRange is 10 in both and erCustomError is 24.
enum DialectError : int {
    ErNoError, erCannotImport, erInvalidType, ErInternalError, erInvalidHeader, erInvalidOpcode,
    erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange, erOutOfProcRange, ErOutOfRange,
    erOutOfStackRange, ErTypeMismatch, erUnexpectedEof, erVersionError, ErDivideByZero, ErMathError,
    erCouldNotCallProc, erOutofRecordRange, erOutOfMemory, erException, erNullPointerException,
    erNullVariantError, erInterfaceNotSupported, erCustomError
};

// A declaration text in script syntax, from which addType makes the enumeration TIFException. The
// pieces join into one string, so each needs its separating comma and space.
const char *const kErrorNames =
    "(ErNoError, erCannotImport, erInvalidType, ErInternalError, erInvalidHeader, erInvalidOpcode, "
    "erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange, erOutOfProcRange, ErOutOfRange, "
    "erOutOfStackRange, ErTypeMismatch, erUnexpectedEof, erVersionError, ErDivideByZero, ErMathError, "
    "erCouldNotCallProc, erOutofRecordRange, erOutOfMemory, erException, erNullPointerException, "
    "erNullVariantError, erInterfaceNotSupported, erCustomError)";

// Only three errors use the parameter: erCannotImport and erException build it into their text,
// and erCustomError answers it unchanged. A number outside the enumeration gives "Unknown error"
// and does not fail.
QString errorText(int er, const QString &param)
{
    switch (er) {
    case ErNoError: return QStringLiteral("No Error");
    case erCannotImport: return QStringLiteral("Cannot Import %1").arg(param);
    case erInvalidType: return QStringLiteral("Invalid Type");
    case ErInternalError: return QStringLiteral("Internal error");
    case erInvalidHeader: return QStringLiteral("Invalid Header");
    case erInvalidOpcode: return QStringLiteral("Invalid Opcode");
    case erInvalidOpcodeParameter: return QStringLiteral("Invalid Opcode Parameter");
    case erNoMainProc: return QStringLiteral("no Main Proc");
    case erOutOfGlobalVarsRange: return QStringLiteral("Out of Global Vars range");
    case erOutOfProcRange: return QStringLiteral("Out of Proc Range");
    case ErOutOfRange: return QStringLiteral("Out Of Range");
    case erOutOfStackRange: return QStringLiteral("Out Of Stack Range");
    case ErTypeMismatch: return QStringLiteral("Type Mismatch");
    case erUnexpectedEof: return QStringLiteral("Unexpected End Of File");
    case erVersionError: return QStringLiteral("Version error");
    case ErDivideByZero: return QStringLiteral("divide by Zero");
    case ErMathError: return QStringLiteral("Math error");
    case erCouldNotCallProc: return QStringLiteral("Could not call proc");
    case erOutofRecordRange: return QStringLiteral("Out of Record Fields Range");
    case erOutOfMemory: return QStringLiteral("Out Of Memory");
    case erException: return QStringLiteral("Exception: %1").arg(param);
    case erNullPointerException: return QStringLiteral("Null Pointer Exception");
    case erNullVariantError: return QStringLiteral("Null variant error");
    case erInterfaceNotSupported: return QStringLiteral("Interface not supported");
    case erCustomError: return param;
    default: return QStringLiteral("Unknown error");
    }
}

// The exception being handled (innermost except block), or nullptr outside any.
ObjectObj *handled(NC &c)
{
    auto &stack = runContext(c).exceptStack;
    if (stack.empty()) return nullptr;
    const Value &v = stack.back();
    // The newest entry is last. A value that is not a heap object of the expected class counts as
    // no exception, so callers need just one null test.
    return v.t == VT::Heap ? dynamic_cast<ObjectObj *>(v.h) : nullptr;
}

// The dialect's error of an exception: what RaiseException gave, else from its class (a run error, a
// script's raise or a host routine's exception).
int errorOf(const ObjectObj *o)
{
    if (!o) return ErNoError;
    // A negative value means that no dialect error was attached. Zero is a given one, so an
    // exception raised with ErNoError reports ErNoError and not its class.
    if (o->dialectError >= 0) return o->dialectError;
    const QString cls = o->cls ? o->cls->name.toUpper() : QString();
    // The match is on the exact class name, not on ancestors: a script class derived from
    // ERangeError falls through to erException.
    if (cls == QLatin1String("EDIVBYZERO") || cls == QLatin1String("EZERODIVIDE")) return ErDivideByZero;
    if (cls == QLatin1String("ERANGEERROR")) return ErOutOfRange;
    if (cls == QLatin1String("EOUTOFMEMORY")) return erOutOfMemory;
    return erException;
}

QString paramOf(const ObjectObj *o)
{
    if (!o) return QString();
    // Uses the same test as errorOf, so type and parameter come from the same source. Otherwise an
    // exception of a general class answers its message, while an EDivByZero gives an empty string.
    if (o->dialectError >= 0) return o->dialectParam;
    const int er = errorOf(o);
    return er == erException ? o->message : QString();   // run errors carry no parameter
}

// 1-based character index of a string; outside it a range error.
int charIndex(NC &c, const QString &s, int64_t i)
{
    // For "abc" the indexes 1 to 3 become 0 to 2, while 0 and 4 raise. An empty string has no
    // valid index. The range is tested in 64 bits, before the cast to int.
    if (i < 1 || i > s.size()) c.raise(QStringLiteral("Out of string range"), QStringLiteral("ERangeError"));
    return int(i - 1);
}

QString padded(NC &c, const QString &s, int64_t width, QChar fill, bool left)
{
    if (width <= s.size()) return s;   // a longer string stays as it is
    // The width comes from the script as a 64-bit number, so it goes through checkLength before
    // the cast to int and the allocation. A zero or negative width has already returned the string
    // as it was.
    c.checkLength(width);
    const QString pad(int(width - s.size()), fill);
    return left ? pad + s : s + pad;
}

// Reads decimal, "$FF" and "0xFF" forms, the last two both giving 255, with blanks around them
// ignored. The result must be judged by the return value, since out is also written when the
// conversion fails.
bool parseUInt64(const QString &text, uint64_t &out)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-'))) return false;
    bool ok = false;
    if (t.startsWith(QLatin1Char('$'))) out = t.mid(1).toULongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) out = t.mid(2).toULongLong(&ok, 16);
    else out = t.toULongLong(&ok, 10);
    // A bare "$" or "0x" leaves no digits to convert and is refused, as is an empty text.
    return ok && !t.isEmpty();
}

} // namespace

void Compiler::registerDialectBuiltins()
{
    // Each declaration text is parsed when it is registered, so a type it names has to be declared
    // earlier in this function or among the built-ins. The functions read their arguments by
    // position, counted from 0.
    auto N = [&](const char *decl, NativeFn fn) { addNative(QString::fromLatin1(decl), std::move(fn)); };

    // ---- strings ----
    auto get = [](NC &c) { const QString &s = c.toStr(0); c.setInt(s[charIndex(c, s, c.toInt(1))].unicode()); };
    // Argument 2 is the var parameter, and the character is written into the caller's string in
    // place. The index is checked before the write, so a range error leaves the string unchanged.
    auto set = [](NC &c) {
        QString &s = c.arg(2).str();
        s[charIndex(c, s, c.toInt(1))] = QChar(char16_t(c.toInt(0)));
    };
    // One function serves the var, value and wide forms, since reading a character does not depend
    // on how the string was passed.
    N("function StrGet(var S: string; I: Integer): Char;", get);
    N("function StrGet2(S: string; I: Integer): Char;", get);
    N("function WStrGet(var S: WideString; I: Integer): WideChar;", get);
    N("procedure StrSet(C: Char; I: Integer; var S: string);", set);
    N("procedure WStrSet(C: WideChar; I: Integer; var S: WideString);", set);
    N("function PadL(S: string; I: LongInt): string;", [](NC &c) { c.setStr(padded(c, c.toStr(0), c.toInt(1), QLatin1Char(' '), true)); });
    N("function PadR(S: string; I: LongInt): string;", [](NC &c) { c.setStr(padded(c, c.toStr(0), c.toInt(1), QLatin1Char(' '), false)); });
    // Zeros go on the left without regard to a sign: PadZ('7', 3) gives "007", but PadZ('-7', 4)
    // gives "00-7".
    N("function PadZ(S: string; I: LongInt): string;", [](NC &c) { c.setStr(padded(c, c.toStr(0), c.toInt(1), QLatin1Char('0'), true)); });
    N("function Replicate(C: Char; I: LongInt): string;", [](NC &c) {
        const int64_t n = c.toInt(1);
        // A count of zero or less gives an empty string, not an error, and is handled before the
        // count is cast to int.
        if (n <= 0) { c.setStr(QString()); return; }
        c.checkLength(n);
        c.setStr(QString(int(n), QChar(char16_t(c.toInt(0)))));
    });

    // ---- numbers ----
    N("function Int64ToStr(I: Int64): string;", [](NC &c) { c.setStr(QString::number(c.toInt(0))); });
    N("function UIntToStr(I: Cardinal): string;", [](NC &c) { c.setStr(QString::number(uint32_t(c.toInt(0)))); });
    // A UInt64 is carried in a signed 64-bit field. The cast brings back the upper half: a stored
    // -1 prints as 18446744073709551615.
    N("function UInt64ToStr(I: UInt64): string;", [](NC &c) { c.setStr(QString::number(uint64_t(c.toInt(0)))); });
    N("function StrToUInt64(S: string): UInt64;", [](NC &c) {
        uint64_t v = 0;
        if (!parseUInt64(c.toStr(0), v))
            c.raise(QStringLiteral("'%1' is not a valid integer value").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        // The bits are kept and the sign is not: "18446744073709551615" is stored as -1, which
        // UInt64ToStr turns back into the same text.
        c.setInt(int64_t(v));
    });
    N("function StrToUInt64Def(S: string; Def: UInt64): UInt64;", [](NC &c) {
        uint64_t v = 0;
        // The default answers for whatever parseUInt64 refuses, such as an empty text, "-1" or
        // "12x"; no error is raised.
        c.setInt(parseUInt64(c.toStr(0), v) ? int64_t(v) : c.toInt(1));
    });

    // ---- variants ----
    addType(QStringLiteral("TVarType"), QStringLiteral("Word"));
    Type *varType = findType(QStringLiteral("TVarType"));
    // The literals that VarType answers below must agree with this table, so that a script can
    // compare its result with these names: 3 is varInteger there and 0x102 is varUString.
    const struct { const char *name; int value; } vars[] = {
        {"varEmpty", 0}, {"varNull", 1}, {"varSmallInt", 2}, {"varInteger", 3}, {"varSingle", 4}, {"varDouble", 5},
        {"varCurrency", 6}, {"varDate", 7}, {"varOleStr", 8}, {"varDispatch", 9}, {"varError", 10}, {"varBoolean", 11},
        {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16}, {"varByte", 17}, {"varWord", 18},
        {"varLongWord", 19}, {"varInt64", 20}, {"varUInt64", 21}, {"varStrArg", 0x48}, {"varString", 0x100},
        {"varAny", 0x101}, {"varUString", 0x102}, {"varTypeMask", 0xFFF}, {"varArray", 0x2000}, {"varByRef", 0x4000},
    };
    for (const auto &v : vars) addConst(QString::fromLatin1(v.name), varType, Value::fromInt(v.value));
    N("function VarType(const V: Variant): TVarType;", [](NC &c) {
        const Value &v = c.arg(0);
        switch (v.t) {
        case VT::Empty: c.setInt(0); break;
        case VT::Null: c.setInt(1); break;
        // Integers share one value kind, so the answer follows the size of the number and not the
        // declared type: 2147483647 gives varInteger, 2147483648 gives varInt64.
        case VT::Int: c.setInt(v.i >= INT32_MIN && v.i <= INT32_MAX ? 3 : 20); break;
        case VT::Bool: c.setInt(11); break;
        case VT::Float: c.setInt(5); break;
        case VT::Str: c.setInt(0x102); break;
        // Kinds without a case of their own, heap values among them, are reported as varUnknown.
        default: c.setInt(13); break;
        }
    });
    N("function Unassigned: Variant;", [](NC &c) { c.result().clear(); });
    // Only an empty variant counts as clear; a Null one gives False here, and VarType answers
    // varNull for it.
    N("function VarIsClear(const V: Variant): Boolean;", [](NC &c) { c.setBool(c.arg(0).t == VT::Empty); });

    // ---- exceptions ----
    addType(QStringLiteral("TIFException"), QString::fromLatin1(kErrorNames));
    N("procedure __RaiseError(Ex: TIFException; const Param: string);", [](NC &c) {
        const int er = int(c.toInt(0));
        const QString param = c.toStr(1);
        // raise() builds the exception object and throws it, so the object can only be reached by
        // catching it. The dialect's error and parameter are attached there, and ExceptionType and
        // ExceptionParam later read them back.
        try {
            c.raise(param);
        } catch (ScriptThrow &t) {
            auto *o = static_cast<ObjectObj *>(t.obj.h);
            o->dialectError = er;
            o->dialectParam = param;
            // Passes on the same throw, which was caught by reference, so whatever raise()
            // recorded in it is kept.
            throw;
        }
    });
    N("procedure RaiseLastException;", [](NC &c) {
        auto &stack = runContext(c).exceptStack;
        // Outside an except block there is nothing to raise again, and the call does nothing.
        if (stack.empty()) return;
        ScriptThrow t;
        // The innermost handled exception is thrown again with its own object, so its class,
        // message and dialect error stay. The position and routine are those of this call; with no
        // current node the position keeps its default.
        t.obj = stack.back();
        if (runContext(c).cur) t.pos = runContext(c).cur->pos;
        t.routine = runContext(c).routine;
        throw t;
    });
    // Outside an except block handled() answers null, and these functions then give ErNoError, an
    // empty string or 0 without failing.
    N("function ExceptionType: TIFException;", [](NC &c) { c.setInt(errorOf(handled(c))); });
    N("function ExceptionParam: string;", [](NC &c) { c.setStr(paramOf(handled(c))); });
    N("function ExceptionProc: Cardinal;", [](NC &c) { const ObjectObj *o = handled(c); c.setInt(o ? o->raisedIn : 0); });
    N("function ExceptionPos: Cardinal;", [](NC &c) { const ObjectObj *o = handled(c); c.setInt(o ? o->raisedAt : 0); });
    // Works from its arguments alone and does not look at the exception being handled: erException
    // with "x" gives "Exception: x" anywhere in a script.
    N("function ExceptionToString(Er: TIFException; Param: string): string;", [](NC &c) { c.setStr(errorText(int(c.toInt(0)), c.toStr(1))); });
}

} // namespace pscript
