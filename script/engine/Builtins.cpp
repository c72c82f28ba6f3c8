// The run-time library every script has: intrinsic names, exception classes, string, number, math and
// date-time routines. Native routines are declared in script syntax, as a host registers its own.
#include <algorithm>
#include "Compiler_p.h"
#include "ExprNodes_p.h"
#include "Format_p.h"
#include "NativeCall.h"
#include "foundation/core/DelphiDateTime.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/Random.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <chrono>
#include <cmath>

namespace pscript {

namespace {

using NC = NativeCall;

// Fills the compiler with the names a script can use without declaring them, and holds the native
// code behind them. One registration run declares the intrinsics, then the class tree, then the
// types and routines, so a declaration string finds the types it names already there. At run time
// a native reads its arguments by index from the NativeCall and leaves its answer there or in a
// var argument; input it cannot accept may be reported through raise with a script exception
// class. Insert, StringOfChar, DupeString and StringReplace measure the text they build with
// checkLength.
long double checkedDateTime(NativeCall &c, long double dt)
{
    if (!qx::IsValidDateTime(dt)) c.raise(QStringLiteral("Invalid date/time value"), QStringLiteral("EConvertError"));
    return dt;
}


// Serves StrToInt and StrToInt64: `wide` selects the parser, and the message quotes the text as
// the script passed it.
void toIntOrRaise(NC &c, const QString &s, bool wide)
{
    int64_t v;
    int32_t v32;
    // The narrow parser needs an int32_t, so its result is widened into v by the comma expression,
    // which also yields true. A value such as 3000000000 can therefore only come through the wide
    // branch.
    if (wide ? qx::TryStrToInt64(s, v) : (qx::TryStrToInt(s, v32) ? (v = v32, true) : false)) { c.setInt(v); return; }
    c.raise(QStringLiteral("'%1' is not a valid integer value").arg(s), QStringLiteral("EConvertError"));
}

} // namespace

// The order of the sections matters: classes come before their descendants, and a type such as
// TReplaceFlags is added before the routine whose declaration names it. The lambdas run long after
// this method has returned, so they must not capture its locals by reference.
void Compiler::registerBuiltins()
{
    // Several names may share one id: GetArrayLength is Length and SetArrayLength is SetLength, so
    // the compiler handles both spellings in the same place.
    struct { const char *n; int id; } intr[] = {
        {"Write", inWrite}, {"Writeln", inWriteln}, {"Inc", inInc}, {"Dec", inDec}, {"Length", inLength},
        {"High", inHigh}, {"Low", inLow}, {"SetLength", inSetLength}, {"Ord", inOrd}, {"Chr", inChr},
        {"Succ", inSucc}, {"Pred", inPred}, {"Exit", inExit}, {"Break", inBreak}, {"Continue", inContinue},
        {"Assigned", inAssigned}, {"Include", inInclude}, {"Exclude", inExclude}, {"Copy", inCopy},
        {"Abs", inAbs}, {"Sqr", inSqr}, {"Round", inRound}, {"Trunc", inTrunc}, {"SizeOf", inSizeOf},
        {"Min", inMin}, {"Max", inMax}, {"Random", inRandom}, {"Halt", inHalt}, {"Concat", inConcat}, {"Odd", inOdd},
        {"GetArrayLength", inLength}, {"SetArrayLength", inSetLength}, {"RaiseException", inRaiseException},
    };
    for (auto &i : intr) {
        // Built-in names have no place in a source text, hence the empty position.
        Symbol *s = declare(QString::fromLatin1(i.n), Symbol::Intrinsic, SrcPos{});
        s->intrinsic = i.id;
    }

    // ---- classes ----
    ClassInfo *obj = addClass(QStringLiteral("TObject"), QString());
    tTObject = obj->type;
    // The last argument of addMethod is true for constructors and false for ordinary methods.
    addMethod(obj, QStringLiteral("constructor Create;"), [](NC &c) {
        auto *o = new ObjectObj;
        // The class comes from the call and is not fixed to TObject, so a descendant that uses
        // this constructor gets an object of its own class.
        o->cls = c.constructedClass();
        c.result().setHeap(o);
    }, true);
    // releases a host object's native part at once (files get closed); script-made objects and objects
    // the host keeps are left to their references
    addMethod(obj, QStringLiteral("procedure Free;"), [](NC &c) {
        Value &self = c.arg(0);
        // Free on a nil reference does nothing. The variable itself is not changed, so it still
        // refers to the object afterwards.
        if (self.t == VT::Heap && self.h) static_cast<ObjectObj *>(self.h)->releaseNative();
    }, false);
    addMethod(obj, QStringLiteral("function ClassName: string;"), [](NC &c) {
        auto *o = static_cast<ObjectObj *>(c.arg(0).h);
        // A nil object gives an empty name instead of being dereferenced.
        c.setStr(o && o->cls ? o->cls->name : QString());
    }, false);
    ClassInfo *exc = addClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    tException = exc->type;
    prog.exceptionClass = exc;
    // In a constructor, argument 0 is the first declared parameter. In methods and property
    // accessors argument 0 is the object, so their own parameters start at 1.
    addMethod(exc, QStringLiteral("constructor Create(const Msg: string);"), [](NC &c) {
        auto *o = new ObjectObj;
        o->cls = c.constructedClass();
        o->message = c.toStr(0);
        c.result().setHeap(o);
    }, true);
    addMethod(exc, QStringLiteral("constructor CreateFmt(const Msg: string; const Args: array of const);"), [](NC &c) {
        // The text is formatted before the object is allocated, so an error raised by the
        // formatting leaves no half-made object behind. The 1 is the index of the argument that
        // holds the open array.
        const QString text = c.format(c.toStr(0), 1);
        auto *o = new ObjectObj;
        o->cls = c.constructedClass();
        o->message = text;
        c.result().setHeap(o);
    }, true);
    // The first lambda reads the property and the second writes it; the writer finds the new value
    // in argument 1, after the object.
    addProperty(exc, QStringLiteral("Message: string"),
                [](NC &c) { c.setStr(static_cast<ObjectObj *>(c.arg(0).h)->message); },
                [](NC &c) { static_cast<ObjectObj *>(c.arg(0).h)->message = c.toStr(1); });
    // These classes sit directly below Exception. They have to exist before the lines that follow,
    // which hang further classes below EVariantError, EIntError and EMathError.
    for (const char *e : {"EAbort", "EConvertError", "EOutOfMemory", "EStackOverflow", "EAccessViolation", "EInvalidCast",
                          "EVariantError", "EMathError", "EIntError", "EExternal"})
        addClass(QString::fromLatin1(e), QStringLiteral("Exception"));
    addClass(QStringLiteral("EVariantTypeCastError"), QStringLiteral("EVariantError"));
    addClass(QStringLiteral("EDivByZero"), QStringLiteral("EIntError"));
    addClass(QStringLiteral("ERangeError"), QStringLiteral("EIntError"));
    addClass(QStringLiteral("EIntOverflow"), QStringLiteral("EIntError"));
    addClass(QStringLiteral("EZeroDivide"), QStringLiteral("EMathError"));
    addClass(QStringLiteral("EInvalidOp"), QStringLiteral("EMathError"));
    addClass(QStringLiteral("EOverflow"), QStringLiteral("EMathError"));

    // The order of the two names fixes their bits in the set: rfReplaceAll has ordinal 0 and bit
    // value 1, rfIgnoreCase has ordinal 1 and bit value 2. StringReplace tests exactly these bits.
    addType(QStringLiteral("TReplaceFlag"), QStringLiteral("(rfReplaceAll, rfIgnoreCase)"));
    addType(QStringLiteral("TReplaceFlags"), QStringLiteral("set of TReplaceFlag"));
    addType(QStringLiteral("TStringArray"), QStringLiteral("array of string"));

    auto N = [&](const char *decl, NativeFn fn) { addNative(QString::fromLatin1(decl), std::move(fn)); };

    // ---- strings ----
    N("function Pos(const SubStr, S: string): Integer;", [](NC &c) {
        const QString &sub = c.toStr(0);
        // indexOf is 0-based and gives -1 for no match, so adding 1 yields both the script's
        // 1-based position and 0 for not found: 'b' in 'abc' is index 1, answer 2. An empty SubStr
        // needs its own test, as indexOf would find it at once.
        c.setInt(sub.isEmpty() ? 0 : c.toStr(1).indexOf(sub) + 1);
    });
    N("function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer;", [](NC &c) {
        const QString &sub = c.toStr(0), &s = c.toStr(1);
        const int64_t off = c.toInt(2);
        // The offset must lie within 1..length. For PosEx('a', 'banana', 3) the search starts at
        // index 2, finds index 3 and answers 4.
        if (sub.isEmpty() || off < 1 || off > s.size()) { c.setInt(0); return; }
        c.setInt(s.indexOf(sub, int(off - 1)) + 1);
    });
    N("procedure Delete(var S: string; Index, Count: Integer);", [](NC &c) {
        // str() gives a reference to the script's own variable, so the removal below works in
        // place and nothing has to be stored back.
        QString &s = c.arg(0).str();
        const int64_t i = c.toInt(1), n = c.toInt(2);
        if (i < 1 || i > s.size() || n <= 0) return;
        // The count is cut to what is left of the string, in 64 bits so that a huge Count cannot
        // overflow. With 'abcde', Index 4 and Count 10 the minimum is 5 - 4 + 1 = 2, which leaves
        // 'abc'.
        s.remove(int(i - 1), int(qMin<int64_t>(n, s.size() - i + 1)));
    });
    N("procedure Insert(const Source: string; var S: string; Index: Integer);", [](NC &c) {
        // A copy, not a reference: the script may pass the same variable as Source and as S, and
        // the source must not change while S grows.
        const QString src = c.toStr(0);
        QString &s = c.arg(1).str();
        int64_t i = c.toInt(2);
        // The index is pulled into 1..length + 1 instead of being refused, so 0 inserts at the
        // front and a too large index appends.
        if (i < 1) i = 1;
        if (i > s.size() + 1) i = s.size() + 1;
        runContext(c).checkLength(int64_t(s.size()) + src.size());
        s.insert(int(i - 1), src);
    });
    // Cuts every code unit up to 32, that is control characters as well as spaces.
    // QString::trimmed would also take other Unicode blanks, such as the no-break space, which
    // stay here.
    auto trimL = [](const QString &s) { int i = 0; while (i < s.size() && s[i].unicode() <= 32) ++i; return s.mid(i); };
    auto trimR = [](const QString &s) { int i = s.size(); while (i > 0 && s[i - 1].unicode() <= 32) --i; return s.left(i); };
    // The helpers are captured by value because the native outlives the local variables trimL and
    // trimR.
    N("function Trim(const S: string): string;", [=](NC &c) { c.setStr(trimR(trimL(c.toStr(0)))); });
    N("function TrimLeft(const S: string): string;", [=](NC &c) { c.setStr(trimL(c.toStr(0))); });
    N("function TrimRight(const S: string): string;", [=](NC &c) { c.setStr(trimR(c.toStr(0))); });
    // Changes only a to z, so an accented letter stays as it is; AnsiUpperCase below uses Qt's
    // Unicode mapping instead. The parameter is a copy, so the loop may write into it.
    auto asciiUpper = [](QString s) { for (QChar &ch : s) if (ch >= u'a' && ch <= u'z') ch = QChar(char16_t(ch.unicode() - 32)); return s; };
    auto asciiLower = [](QString s) { for (QChar &ch : s) if (ch >= u'A' && ch <= u'Z') ch = QChar(char16_t(ch.unicode() + 32)); return s; };
    N("function UpperCase(const S: string): string;", [=](NC &c) { c.setStr(asciiUpper(c.toStr(0))); });
    N("function LowerCase(const S: string): string;", [=](NC &c) { c.setStr(asciiLower(c.toStr(0))); });
    N("function AnsiUpperCase(const S: string): string;", [](NC &c) { c.setStr(c.toStr(0).toUpper()); });
    N("function AnsiLowerCase(const S: string): string;", [](NC &c) { c.setStr(c.toStr(0).toLower()); });
    // A Char travels as its ordinal number, so 'b' arrives as 98 and leaves as 66.
    N("function UpCase(C: Char): Char;", [](NC &c) { int64_t v = c.toInt(0); c.setInt(v >= 'a' && v <= 'z' ? v - 32 : v); });
    N("function StringOfChar(C: Char; Count: Integer): string;", [](NC &c) {
        const int64_t n = c.toInt(1);
        if (n <= 0) { c.setStr(QString()); return; }
        // The length is checked before the string is allocated, so an excessive count fails
        // without first taking the memory.
        runContext(c).checkLength(n);
        c.setStr(QString(int(n), QChar(char16_t(c.toInt(0)))));
    });
    N("function DupeString(const S: string; Count: Integer): string;", [](NC &c) {
        const int64_t n = c.toInt(1);
        if (n <= 0) { c.setStr(QString()); return; }
        // The product is formed in 64 bits; in int it could wrap round and slip under the limit.
        runContext(c).checkLength(n * c.toStr(0).size());
        c.setStr(c.toStr(0).repeated(int(n)));
    });
    N("function ReverseString(const S: string): string;", [](NC &c) { QString s = c.toStr(0); std::reverse(s.begin(), s.end()); c.setStr(s); });
    // A negative count becomes 0 and gives an empty string. Passed on unchanged, it would make
    // QString::left return the whole string.
    N("function LeftStr(const S: string; Count: Integer): string;", [](NC &c) { c.setStr(c.toStr(0).left(int(std::clamp<int64_t>(c.toInt(1), 0, INT32_MAX)))); });
    N("function RightStr(const S: string; Count: Integer): string;", [](NC &c) { c.setStr(c.toStr(0).right(int(std::clamp<int64_t>(c.toInt(1), 0, INT32_MAX)))); });
    N("function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;", [](NC &c) {
        const QString &s = c.toStr(0), &from = c.toStr(1), &to = c.toStr(2);
        const Value &f = c.arg(3);
        const bool all = f.setWord(0) & 1;
        const bool ic = f.setWord(0) & 2;
        // An empty pattern matches everywhere without moving pos forward, so the loop below would
        // add the replacement again and again.
        if (from.isEmpty()) { c.setStr(s); return; }
        const Qt::CaseSensitivity cs = ic ? Qt::CaseInsensitive : Qt::CaseSensitive;
        QString r;
        int pos = 0;
        // Copies the stretch before each match and then the new text. Since pos moves through s
        // and not through r, replaced text is not searched again: 'aXbXc' with X to '--' gives
        // 'a--', then 'a--b--', and the tail after the loop completes 'a--b--c'.
        for (;;) {
            const int k = s.indexOf(from, pos, cs);
            if (k < 0) break;
            r += QStringView(s).mid(pos, k - pos);
            r += to;
            // Checked after each replacement, so a long replacement with many matches stops early
            // and not only when the result is complete.
            runContext(c).checkLength(r.size());
            pos = k + from.size();
            if (!all) break;
        }
        r += QStringView(s).mid(pos);
        c.setStr(r);
    });
    N("function QuotedStr(const S: string): string;", [](NC &c) {
        QString s = c.toStr(0);
        // Doubles the quotes inside before the outer ones are added, so it's becomes 'it''s'.
        s.replace(QLatin1String("'"), QLatin1String("''"));
        c.setStr(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    // QString::compare promises only the sign of its answer, so it is reduced to -1, 0 or 1 for
    // scripts that compare with these numbers.
    N("function CompareStr(const S1, S2: string): Integer;", [](NC &c) { int r = QString::compare(c.toStr(0), c.toStr(1)); c.setInt(r < 0 ? -1 : r > 0 ? 1 : 0); });
    N("function CompareText(const S1, S2: string): Integer;", [=](NC &c) { int r = QString::compare(asciiUpper(c.toStr(0)), asciiUpper(c.toStr(1))); c.setInt(r < 0 ? -1 : r > 0 ? 1 : 0); });
    // Ignores case for a to z only, as CompareText does. Two forms of an accented letter differ
    // here but are the same to AnsiSameText.
    N("function SameText(const S1, S2: string): Boolean;", [=](NC &c) { c.setBool(asciiUpper(c.toStr(0)) == asciiUpper(c.toStr(1))); });
    N("function AnsiCompareStr(const S1, S2: string): Integer;", [](NC &c) { int r = QString::compare(c.toStr(0), c.toStr(1)); c.setInt(r < 0 ? -1 : r > 0 ? 1 : 0); });
    N("function AnsiCompareText(const S1, S2: string): Integer;", [](NC &c) { int r = QString::compare(c.toStr(0), c.toStr(1), Qt::CaseInsensitive); c.setInt(r < 0 ? -1 : r > 0 ? 1 : 0); });
    N("function AnsiSameText(const S1, S2: string): Boolean;", [](NC &c) { c.setBool(QString::compare(c.toStr(0), c.toStr(1), Qt::CaseInsensitive) == 0); });

    // ---- conversions ----
    N("function IntToStr(Value: Int64): string;", [](NC &c) { c.setStr(QString::number(c.toInt(0))); });
    N("function IntToHex(Value: Int64; Digits: Integer): string;", [](NC &c) {
        // a negative value within Integer's range shows its 32-bit form, as Format's %x does
        const int64_t v = c.toInt(0);
        // The step through uint32_t drops the sign extension: -1 shows as FFFFFFFF, while
        // -2147483649 no longer fits and shows all 16 digits, FFFFFFFF7FFFFFFF.
        QString s = QString::number(v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v), 16).toUpper();
        const int d = int(std::clamp<int64_t>(c.toInt(1), 0, 64));
        // Digits is a minimum width and never shortens the number: 255 with 4 digits gives 00FF,
        // with 1 digit FF.
        if (s.size() < d) s = s.rightJustified(d, QLatin1Char('0'));
        c.setStr(s);
    });
    N("function StrToInt(const S: string): Integer;", [](NC &c) { toIntOrRaise(c, c.toStr(0), false); });
    N("function StrToInt64(const S: string): Int64;", [](NC &c) { toIntOrRaise(c, c.toStr(0), true); });
    N("function StrToIntDef(const S: string; Default: Integer): Integer;", [](NC &c) { c.setInt(qx::StrToIntDef(c.toStr(0), int32_t(c.toInt(1)))); });
    N("function StrToInt64Def(const S: string; Default: Int64): Int64;", [](NC &c) { c.setInt(qx::StrToInt64Def(c.toStr(0), c.toInt(1))); });
    N("function TryStrToInt(const S: string; out Value: Integer): Boolean;", [](NC &c) {
        int32_t v;
        const bool ok = qx::TryStrToInt(c.toStr(0), v);
        // On failure the out variable keeps its old value, since v holds nothing usable then.
        if (ok) c.arg(1).setInt(v);
        c.setBool(ok);
    });
    N("function TryStrToInt64(const S: string; out Value: Int64): Boolean;", [](NC &c) {
        int64_t v;
        const bool ok = qx::TryStrToInt64(c.toStr(0), v);
        if (ok) c.arg(1).setInt(v);
        c.setBool(ok);
    });
    N("function FloatToStr(Value: Extended): string;", [](NC &c) { c.setStr(qx::FloatToStr(c.toFloat(0))); });
    N("function StrToFloat(const S: string): Extended;", [](NC &c) {
        long double v;
        // v is set only on success, so the line after this one relies on raise not returning.
        if (!qx::TryStrToFloat(c.toStr(0), v)) c.raise(QStringLiteral("'%1' is not a valid floating point value").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setFloat(v);
    });
    N("function StrToFloatDef(const S: string; Default: Extended): Extended;", [](NC &c) { c.setFloat(qx::StrToFloatDef(c.toStr(0), c.toFloat(1))); });
    N("function TryStrToFloat(const S: string; out Value: Extended): Boolean;", [](NC &c) {
        long double v;
        const bool ok = qx::TryStrToFloat(c.toStr(0), v);
        if (ok) c.arg(1).setFloat(v);
        c.setBool(ok);
    });
    // The ordinal of the chosen name is passed to qx::FloatToStrF as a plain int, so the order
    // here must agree with the numbering used there.
    addType(QStringLiteral("TFloatFormat"), QStringLiteral("(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)"));
    N("function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string;", [](NC &c) {
        c.setStr(qx::FloatToStrF(c.toFloat(0), int(c.toInt(1)), int(c.toInt(2)), int(c.toInt(3))));
    });
    N("function FormatFloat(const Format: string; Value: Extended): string;", [](NC &c) { c.setStr(qx::FormatFloat(c.toStr(0), c.toFloat(1))); });
    N("function Format(const Fmt: string; const Args: array of const): string;", [](NC &c) {
        c.setStr(c.format(c.toStr(0), 1));
    });
    N("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string;", [](NC &c) {
        const bool b = c.toBool(0);
        if (c.toBool(1)) c.setStr(b ? QStringLiteral("True") : QStringLiteral("False"));
        else c.setStr(b ? QStringLiteral("-1") : QStringLiteral("0"));
    });

    // ---- math ----
    auto F1 = [&](const char *decl, long double (*f)(long double)) {
        // The function pointer is copied into the native. Only lambdas without captures convert to
        // such a pointer, so a routine that needs more state has to use N.
        addNative(QString::fromLatin1(decl), [f](NC &c) { c.setFloat(f(c.toFloat(0))); });
    };
    F1("function Sqrt(X: Extended): Extended;", [](long double x) { return std::sqrt(x); });
    F1("function Sin(X: Extended): Extended;", [](long double x) { return std::sin(x); });
    F1("function Cos(X: Extended): Extended;", [](long double x) { return std::cos(x); });
    F1("function Tan(X: Extended): Extended;", [](long double x) { return std::tan(x); });
    F1("function ArcTan(X: Extended): Extended;", [](long double x) { return std::atan(x); });
    F1("function Exp(X: Extended): Extended;", [](long double x) { return std::exp(x); });
    F1("function Ln(X: Extended): Extended;", [](long double x) { return std::log(x); });
    F1("function Log10(X: Extended): Extended;", [](long double x) { return std::log10(x); });
    // Frac and Int both cut towards zero and so keep the sign: -2.5 splits into -0.5 and -2, while
    // Floor gives -3.
    F1("function Frac(X: Extended): Extended;", [](long double x) { return x - std::trunc(x); });
    F1("function Int(X: Extended): Extended;", [](long double x) { return std::trunc(x); });
    N("function Pi: Extended;", [](NC &c) { c.setFloat(3.14159265358979323846264338327950288L); });
    N("function Power(Base, Exponent: Extended): Extended;", [](NC &c) { c.setFloat(std::pow(c.toFloat(0), c.toFloat(1))); });
    N("function Floor(X: Extended): Int64;", [](NC &c) {
        const long double v = std::floor(c.toFloat(0));
        // Infinity, NaN and values near the ends of Int64 are refused before the cast, whose
        // result would be undefined out of range. The bound 9.2e18 lies just below 2^63, about
        // 9.223e18.
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18L) c.raise(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"));
        c.setInt(int64_t(v));
    });
    N("function Ceil(X: Extended): Int64;", [](NC &c) {
        const long double v = std::ceil(c.toFloat(0));
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18L) c.raise(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"));
        c.setInt(int64_t(v));
    });
    // Kept as a routine without effect, so a script that calls it still compiles.
    N("procedure Randomize;", [](NC &) {});
    N("function RandomRange(AFrom, ATo: Integer): Integer;", [](NC &c) {
        int64_t a = c.toInt(0), b = c.toInt(1);
        // The bounds may come in either order. Equal bounds are answered directly, without asking
        // the generator for a number from an empty span.
        if (a > b) std::swap(a, b);
        c.setInt(a == b ? a : qx::RandomRange(int(a), int(b)));
    });

    // ---- date and time ----
    N("function Now: TDateTime;", [](NC &c) { c.setFloat(qx::QDateTimeToDateTime(QDateTime::currentDateTime())); });
    N("function Date: TDateTime;", [](NC &c) { c.setFloat(std::floor(qx::QDateTimeToDateTime(QDateTime::currentDateTime()))); });
    // The clock is read once into v, so both parts of the subtraction belong to the same moment.
    // Of 45000.75, Date keeps 45000 and Time keeps 0.75, which is 18:00.
    N("function Time: TDateTime;", [](NC &c) { long double v = qx::QDateTimeToDateTime(QDateTime::currentDateTime()); c.setFloat(v - std::floor(v)); });
    N("function EncodeDate(Year, Month, Day: Word): TDateTime;", [](NC &c) {
        const QDate d(int(c.toInt(0)), int(c.toInt(1)), int(c.toInt(2)));
        // QDate knows the length of each month: 29 February is accepted for 2024 and raises for
        // 2023.
        if (!d.isValid()) c.raise(QStringLiteral("Invalid argument to date encode"), QStringLiteral("EConvertError"));
        c.setFloat(qx::DateToDateTime(d));
    });
    N("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;", [](NC &c) {
        const QTime t(int(c.toInt(0)), int(c.toInt(1)), int(c.toInt(2)), int(c.toInt(3)));
        if (!t.isValid()) c.raise(QStringLiteral("Invalid argument to time encode"), QStringLiteral("EConvertError"));
        c.setFloat(qx::TimeToDateTime(t));
    });
    N("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);", [](NC &c) {
        const QDate d = qx::DateTimeToDate(checkedDateTime(c, c.toFloat(0)));
        c.arg(1).setInt(d.year()); c.arg(2).setInt(d.month()); c.arg(3).setInt(d.day());
    });
    N("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);", [](NC &c) {
        const QTime t = qx::DateTimeToTime(checkedDateTime(c, c.toFloat(0)));
        c.arg(1).setInt(t.hour()); c.arg(2).setInt(t.minute()); c.arg(3).setInt(t.second()); c.arg(4).setInt(t.msec());
    });
    // Qt counts Monday as 1 to Sunday as 7, the script counts from Sunday as 1. So Sunday gives 7
    // % 7 + 1 = 1, Monday 2 and Saturday 7.
    N("function DayOfWeek(const DateTime: TDateTime): Word;", [](NC &c) { c.setInt(qx::DateTimeToDate(checkedDateTime(c, c.toFloat(0))).dayOfWeek() % 7 + 1); });
    N("function IncDay(const AValue: TDateTime; ANumberOfDays: Integer = 1): TDateTime;", [](NC &c) { c.setFloat(c.toFloat(0) + c.toInt(1)); });
    N("function FormatDateTime(const Format: string; DateTime: TDateTime): string;", [](NC &c) { c.setStr(qx::FormatDateTime(c.toStr(0), checkedDateTime(c, c.toFloat(1)))); });
    // The pattern is fixed and does not follow the system's regional settings; StrToDate expects
    // the same day, month, year order.
    N("function DateToStr(const DateTime: TDateTime): string;", [](NC &c) { c.setStr(qx::FormatDateTime(QStringLiteral("dd.mm.yyyy"), checkedDateTime(c, c.toFloat(0)))); });
    N("function TimeToStr(const DateTime: TDateTime): string;", [](NC &c) { c.setStr(qx::FormatDateTime(QStringLiteral("hh:nn:ss"), checkedDateTime(c, c.toFloat(0)))); });
    N("function DateTimeToStr(const DateTime: TDateTime): string;", [](NC &c) { c.setStr(qx::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), checkedDateTime(c, c.toFloat(0)))); });
    N("function StrToDate(const S: string): TDateTime;", [](NC &c) {
        const QDate d = QDate::fromString(c.toStr(0).trimmed(), QStringLiteral("d.M.yyyy"));
        if (!d.isValid()) c.raise(QStringLiteral("'%1' is not a valid date").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setFloat(qx::DateToDateTime(d));
    });
    N("function GetTickCount: Cardinal;", [](NC &c) {
        // Uses the steady clock, so setting the system time does not disturb measured spans. The
        // cast keeps the low 32 bits, so the count starts again from 0 after 2^32 ms, about 49.7
        // days.
        c.setInt(uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()));
    });
    N("procedure Sleep(Milliseconds: Cardinal);", [](NC &c) {
        Ctx &x = runContext(c);
        const int64_t ms = c.toInt(0);
        if (ms > 0) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock<std::mutex> lock(m);
            // Nothing notifies cv and the predicate stays false, so only the timeout or a stop
            // request ends the wait. A plain thread sleep would hold up a stop for the whole time.
            cv.wait_for(lock, x.stop, std::chrono::milliseconds(ms), [] { return false; });
        }
        // Also tested when the time is 0, so Sleep(0) in a loop still lets a stop request through.
        if (x.stop.stop_requested()) throw RunAbort{QStringLiteral("Stopped"), true};
    });
    N("procedure Beep;", [](NC &) {});
    N("function VarToStr(const V: Variant): string;", [](NC &c) {
        const Value &v = c.arg(0);
        // Null is turned into an empty string here, before the general conversion sees it.
        c.setStr(v.t == VT::Null ? QString() : variantToString(runContext(c), v));
    });
    N("function VarIsNull(const V: Variant): Boolean;", [](NC &c) { c.setBool(c.arg(0).t == VT::Null); });
    N("function VarIsEmpty(const V: Variant): Boolean;", [](NC &c) { c.setBool(c.arg(0).t == VT::Empty); });
    // The slot is cleared before the tag is set, so VT::Null is not written over a value of
    // another kind.
    N("function Null: Variant;", [](NC &c) { c.result().clear(); c.result().t = VT::Null; });
    // RaiseException('text') and the dialect's RaiseException(Ex, Param): the intrinsic picks one
    N("procedure __RaiseMessage(const Msg: string);", [](NC &c) { c.raise(c.toStr(0)); });
    // Comes last, when the classes, types and routines above are already registered.
    registerDialectBuiltins();
}

} // namespace pscript
