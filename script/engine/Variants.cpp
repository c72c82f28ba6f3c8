/*
 * Converts and combines script values whose kind is known only at run time, by looking at the tag
 * of each cell. The unary and binary operators choose a rule from the operand tags, turn the
 * operands into 64-bit integers, floats or text with the conversion functions, and write the
 * result into the caller's `out` cell. A conversion that has no meaning ends in castError, which
 * names both types in a script exception. References are not followed here, so a cell tagged Ref
 * is rejected like any other unsupported kind.
 */
#include "Variants_p.h"
#include "ExprNodes_p.h"
#include "foundation/core/DelphiNumbers.h"
#include <cmath>

namespace pscript {

// The name comes from the tag alone, so a Char or enumeration held as VT::Int is also reported as
// Int64.
QString variantTypeName(const Value &v)
{
    switch (v.t) {
    case VT::Empty: return QStringLiteral("Empty");
    case VT::Null: return QStringLiteral("Null");
    case VT::Int: return QStringLiteral("Int64");
    case VT::Bool: return QStringLiteral("Boolean");
    case VT::Float: return QStringLiteral("Double");
    case VT::Str: return QStringLiteral("String");
    default: return QStringLiteral("Unknown");
    }
}

namespace {
// Being noreturn, it lets the switch cases that end in a call to it go without a break or return.
[[noreturn]] void castError(Ctx &c, const Value &v, const QString &to)
{
    c.raise(QStringLiteral("EVariantTypeCastError"),
            QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(variantTypeName(v), to));
}
} // namespace

// `to` may be null for a plain 64-bit result. Otherwise it selects the text rules and the final
// narrowing, and it names the target in most cast errors.
int64_t variantToOrdinal(Ctx &c, const Value &v, Type *to)
{
    int64_t r = 0;
    switch (v.t) {
    case VT::Empty: r = 0; break;
    case VT::Int: case VT::Bool: r = v.i; break;
    case VT::Float:
        // The bound lies just under 2^63 (about 9.223e18), so the rounded value fits int64_t; NaN
        // and infinities must be stopped before rounding.
        if (!std::isfinite(v.f) || std::fabs(v.f) > 9.2e18L) castError(c, v, QStringLiteral("Int64"));
        r = qx::RoundHalfEven(v.f);
        break;
    case VT::Str: {
        if (to && to->k == TK::Char) { r = v.str().isEmpty() ? 0 : v.str().at(0).unicode(); break; }
        // Text other than true or false goes on to the number parsing below, so "2" ends up as
        // True.
        if (to && to->k == TK::Bool) {
            const QString u = v.str().trimmed().toUpper();
            if (u == QLatin1String("TRUE")) { r = 1; break; }
            if (u == QLatin1String("FALSE")) { r = 0; break; }
        }
        int64_t x;
        if (qx::TryStrToInt64(v.str(), x)) { r = x; break; }
        long double f;
        if (qx::TryStrToFloat(v.str(), f) && std::isfinite(f) && std::fabs(f) < 9.2e18L) { r = qx::RoundHalfEven(f); break; }
        castError(c, v, to ? to->displayName() : QStringLiteral("Integer"));
    }
    default: castError(c, v, to ? to->displayName() : QStringLiteral("Integer"));
    }
    if (to && to->k == TK::Bool) return r != 0;
    // Out-of-range values wrap instead of raising: 300 into a U8 gives 44.
    if (to && to->k == TK::Int) return wrapInt(to->ik, r);
    return r;
}

long double variantToFloat(Ctx &c, const Value &v)
{
    switch (v.t) {
    case VT::Empty: return 0;
    case VT::Int: case VT::Bool: return (long double)v.i;
    case VT::Float: return v.f;
    case VT::Str: {
        long double f;
        if (qx::TryStrToFloat(v.str(), f)) return f;
        castError(c, v, QStringLiteral("Double"));
    }
    default: castError(c, v, QStringLiteral("Double"));
    }
}

QString variantToString(Ctx &c, const Value &v)
{
    switch (v.t) {
    case VT::Empty: return QString();
    case VT::Int: return QString::number(v.i);
    case VT::Bool: return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Float: return qx::FloatToStr(v.f);
    case VT::Str: return v.str();
    case VT::Null: castError(c, v, QStringLiteral("String"));
    default: castError(c, v, QStringLiteral("String"));
    }
}

// `not` is logical for a Boolean only; anything else is inverted bitwise as an integer, so `not 5`
// is -6 and `not` of an Empty is -1.
void variantUnary(Ctx &c, bool isNot, const Value &a, Value &out)
{
    if (isNot) {
        if (a.t == VT::Bool) { out.setBool(!a.i); return; }
        out.setInt(~variantToOrdinal(c, a, nullptr));
        return;
    }
    if (a.t == VT::Float) { out.setFloat(-a.f); return; }
    // Whole-number text stays an integer when negated; other numeric text becomes a float.
    if (a.t == VT::Str) {
        int64_t x;
        if (qx::TryStrToInt64(a.str(), x)) { out.setInt(-x); return; }
        out.setFloat(-variantToFloat(c, a));
        return;
    }
    out.setInt(-variantToOrdinal(c, a, nullptr));
}

// The order of the tests decides the meaning. Two strings compare as text, so "10" < "9" is true,
// while "10" < 9 reaches the integer branch and is false. Likewise "5" + 3 is 8, not "53".
void variantBinary(Ctx &c, int op, const Value &a, const Value &b, Value &out)
{
    const bool cmp = op >= opEq && op <= opGe;
    if (a.t == VT::Null || b.t == VT::Null) {
        // Null equals only Null, and the ordering operators give False even for two Nulls. Any
        // other operator yields Null.
        if (cmp) { out.setBool(op == opNe ? !(a.t == b.t) : (op == opEq && a.t == b.t)); return; }
        // clear() releases what the cell owned; overwriting the tag alone would leak a string or
        // heap reference.
        out.clear();
        out.t = VT::Null;
        return;
    }
    // strings: concatenation and text comparison when both are strings (or one is and the op is +)
    if (a.t == VT::Str && b.t == VT::Str) {
        if (op == opAdd) { out.setStr(a.str() + b.str()); c.checkLength(out.str().size()); return; }
        if (cmp) {
            const int r = QString::compare(a.str(), b.str());
            bool res = false;
            switch (op) {
            case opEq: res = r == 0; break;
            case opNe: res = r != 0; break;
            case opLt: res = r < 0; break;
            case opGt: res = r > 0; break;
            case opLe: res = r <= 0; break;
            default: res = r >= 0; break;
            }
            out.setBool(res);
            return;
        }
    }
    if ((a.t == VT::Str || b.t == VT::Str) && op == opAdd && (a.t == VT::Empty || b.t == VT::Empty)) {
        out.setStr(variantToString(c, a) + variantToString(c, b));
        return;
    }
    // Both sides must be Boolean for logical operators. True and 6 mixes kinds, goes to the
    // integer branch and gives 1 & 6 = 0.
    if (a.t == VT::Bool && b.t == VT::Bool && (op == opAnd || op == opOr || op == opXor || cmp)) {
        bool x = a.i, y = b.i, res = false;
        switch (op) {
        case opAnd: res = x && y; break;
        case opOr: res = x || y; break;
        case opXor: res = x != y; break;
        case opEq: res = x == y; break;
        case opNe: res = x != y; break;
        case opLt: res = x < y; break;
        case opGt: res = x > y; break;
        case opLe: res = x <= y; break;
        default: res = x >= y; break;
        }
        out.setBool(res);
        return;
    }
    auto isIntLike = [&](const Value &v) {
        if (v.t == VT::Int || v.t == VT::Bool || v.t == VT::Empty) return true;
        if (v.t == VT::Str) { int64_t x; return qx::TryStrToInt64(v.str(), x); }
        return false;
    };
    // `/` is kept out of the integer branch so that 7 / 2 gives 3.5.
    const bool ints = isIntLike(a) && isIntLike(b) && op != opDivF;
    if (ints) {
        const int64_t x = variantToOrdinal(c, a, nullptr), y = variantToOrdinal(c, b, nullptr);
        int64_t r = 0;
        switch (op) {
        // Unsigned arithmetic makes overflow wrap around; signed overflow would be undefined in
        // C++.
        case opAdd: r = int64_t(uint64_t(x) + uint64_t(y)); break;
        case opSub: r = int64_t(uint64_t(x) - uint64_t(y)); break;
        case opMul: r = int64_t(uint64_t(x) * uint64_t(y)); break;
        // Dividing the smallest int64_t by -1 overflows, so -1 is handled by a wrapping negation
        // here and by a fixed 0 for the remainder below.
        case opIDiv: if (!y) raiseDivByZero(c); r = y == -1 ? int64_t(0 - uint64_t(x)) : x / y; break;
        case opMod: if (!y) raiseDivByZero(c); r = y == -1 ? 0 : x % y; break;
        case opAnd: r = x & y; break;
        case opOr: r = x | y; break;
        case opXor: r = x ^ y; break;
        case opShl: r = int64_t(uint64_t(x) << (y & 63)); break;
        // The shift fills with zeros, so -1 shr 1 is the largest int64_t. The count is taken
        // modulo 64, which keeps it in the range C++ defines.
        case opShr: r = int64_t(uint64_t(x) >> (y & 63)); break;
        case opEq: out.setBool(x == y); return;
        case opNe: out.setBool(x != y); return;
        case opLt: out.setBool(x < y); return;
        case opGt: out.setBool(x > y); return;
        case opLe: out.setBool(x <= y); return;
        case opGe: out.setBool(x >= y); return;
        default: c.raise(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
        }
        out.setInt(r);
        return;
    }
    // Reached by `/` and when an operand is not integer-like. Both operands are converted before
    // the operator is examined, so unconvertible text raises the cast error first, while 2.5 and 1
    // raises EVariantError.
    const long double x = variantToFloat(c, a), y = variantToFloat(c, b);
    switch (op) {
    case opAdd: out.setFloat(x + y); return;
    case opSub: out.setFloat(x - y); return;
    case opMul: out.setFloat(x * y); return;
    case opDivF: if (y == 0) raiseFloatZeroDivide(c); out.setFloat(x / y); return;
    case opEq: out.setBool(x == y); return;
    case opNe: out.setBool(x != y); return;
    case opLt: out.setBool(x < y); return;
    case opGt: out.setBool(x > y); return;
    case opLe: out.setBool(x <= y); return;
    case opGe: out.setBool(x >= y); return;
    default: c.raise(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
    }
}

} // namespace pscript
