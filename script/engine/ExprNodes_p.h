/*
 * Evaluates script expressions as a tree of nodes: a parent calls evI, evF, evS or ev on its
 * children, so ordinals travel as int64_t, floats as long double, text as QString and other values
 * as a Value. Children and settings are filled in after a node is made. Nodes that hold an
 * IntOperand also need finish() before their first evaluation, because it binds the operand to its
 * child. Element nodes that can be assigned to add ref, which gives a pointer to the stored cell,
 * and array elements can also take an ordinal directly.
 */
#pragma once
// Expression nodes: arithmetic, comparison, conversion, element access, sets and Variants.
#include "Nodes_p.h"
#include "Variants_p.h"

namespace pscript {

// The values serve as template arguments, where the operator is chosen when compiled, and as the
// run-time op fields of VarBin, SetBin and SetCmp. intOp may be instantiated only with operators
// it has a branch for, which leaves out opDivF and everything from opEq on.
enum Op { opAdd, opSub, opMul, opDivF, opIDiv, opMod, opAnd, opOr, opXor, opShl, opShr,
          opEq, opNe, opLt, opGt, opLe, opGe, opIn, opIs, opAs };

// Callers depend on these two not returning: intOp goes straight on to the division and the
// element nodes to the access.
[[noreturn]] void raiseDivByZero(Ctx &c);
[[noreturn]] void raiseRange(Ctx &c);

// wrap: 0 none, 1 to 32-bit signed, 2 to 32-bit unsigned
template <int O> inline int64_t intOp(Ctx &c, int64_t x, int64_t y, int wrap)
{
    // Add, subtract and multiply go through uint64_t because signed overflow is undefined in C++,
    // while unsigned arithmetic wraps. A divisor of -1 is handled apart since the smallest int64_t
    // divided by -1 does not fit; the unsigned negation gives that same smallest value back. Shift
    // counts are masked to the operand width, so with wrap 1 a shift left of 1 by 33 shifts by 1
    // and gives 2. Shift right fills with zeros: -8 shifted by 1 with wrap 1 is 4294967288 >> 1 =
    // 2147483644.
    int64_t r;
    if constexpr (O == opAdd) r = int64_t(uint64_t(x) + uint64_t(y));
    else if constexpr (O == opSub) r = int64_t(uint64_t(x) - uint64_t(y));
    else if constexpr (O == opMul) r = int64_t(uint64_t(x) * uint64_t(y));
    else if constexpr (O == opIDiv) { if (y == 0) raiseDivByZero(c); r = (y == -1) ? int64_t(0 - uint64_t(x)) : x / y; }
    else if constexpr (O == opMod) { if (y == 0) raiseDivByZero(c); r = (y == -1) ? 0 : x % y; }
    else if constexpr (O == opAnd) r = x & y;
    else if constexpr (O == opOr) r = x | y;
    else if constexpr (O == opXor) r = x ^ y;
    else if constexpr (O == opShl) r = wrap == 0 ? int64_t(uint64_t(x) << (y & 63)) : int64_t(uint64_t(x) << (y & 31));
    else if constexpr (O == opShr) r = wrap == 0 ? int64_t(uint64_t(x) >> (y & 63)) : int64_t(uint64_t(uint32_t(x)) >> (y & 31));
    // The 64-bit result is cut to 32 bits last: 2147483647 + 1 gives -2147483648 with wrap 1 and
    // 2147483648 with wrap 2.
    if (wrap == 1) return int32_t(r);
    if (wrap == 2) return uint32_t(r);
    return r;
}

template <int O> struct BinI : Expr {
    Expr *a, *b;
    IntOperand fa, fb;
    int wrap = 0;
    // Must run after a and b are set, since evI reads the bound operands and not the child
    // pointers.
    void finish() override { fa.bind(a); fb.bind(b); }
    int64_t evI(Ctx &c) override
    {
        const int64_t x = fa.get(c);   // left operand first
        const int64_t y = fb.get(c);
        return intOp<O>(c, x, y, wrap);
    }
};
// The same with the kinds of both operands fixed when compiled: no look at them per evaluation.
template <int O, int KA, int KB> struct BinIK final : BinI<O> {
    int64_t evI(Ctx &c) override
    {
        const int64_t x = this->fa.template at<KA>(c);
        const int64_t y = this->fb.template at<KB>(c);
        return intOp<O>(c, x, y, this->wrap);
    }
};

// A node of class N<KA, KB> for the operand kinds of a and b (IntOperand's kinds); G when the left one
// is a constant.
template <template <int, int> class N, class G> G *makeByKinds(ProgramData &prog, Expr *a, Expr *b)
{
    IntOperand x, y;
    x.bind(a);
    y.bind(b);
    // Turns the run-time kind of the right operand into a template argument; the switch below does
    // the same for the left one. Together they cover 3 x 4 specialised classes, and a left operand
    // of kind 0 gets the general G.
    auto right = [&]<int KA>() -> G * {
        switch (y.kind) {
        case 0: return prog.make<N<KA, 0>>();
        case 1: return prog.make<N<KA, 1>>();
        case 2: return prog.make<N<KA, 2>>();
        default: return prog.make<N<KA, 3>>();
        }
    };
    switch (x.kind) {
    case 0: return prog.make<G>();
    case 1: return right.template operator()<1>();
    case 2: return right.template operator()<2>();
    default: return right.template operator()<3>();
    }
}
// Fixes the operator so that BinIK fits the two-int template parameter of makeByKinds.
template <int O> struct BinIKOf { template <int KA, int KB> using T = BinIK<O, KA, KB>; };
template <int O> BinI<O> *makeBinI(ProgramData &prog, Expr *a, Expr *b)
{
    return makeByKinds<BinIKOf<O>::template T, BinI<O>>(prog, a, b);
}

template <int O> struct BinF : Expr {
    Expr *a, *b;
    long double evF(Ctx &c) override
    {
        // The two initialisers run in order, so the left operand is evaluated first.
        long double x = a->evF(c), y = b->evF(c);
        if constexpr (O == opAdd) return x + y;
        else if constexpr (O == opSub) return x - y;
        else if constexpr (O == opMul) return x * y;
        else { if (y == 0) raiseZeroDivide(c); return x / y; }
    }
    static void raiseZeroDivide(Ctx &c);
};
void raiseFloatZeroDivide(Ctx &c);
template <int O> void BinF<O>::raiseZeroDivide(Ctx &c) { raiseFloatZeroDivide(c); }

// The last branch takes whatever is left as >=, so O has to be one of the six comparisons.
template <int O, class T> inline bool cmpVals(const T &x, const T &y)
{
    if constexpr (O == opEq) return x == y;
    else if constexpr (O == opNe) return x != y;
    else if constexpr (O == opLt) return x < y;
    else if constexpr (O == opGt) return x > y;
    else if constexpr (O == opLe) return x <= y;
    else return x >= y;
}

template <int O> inline bool cmpInts(int64_t x, int64_t y, bool unsignedCmp)
{
    // The same bits order differently by signedness: -1 < 1 is true when signed, but false when
    // unsigned, where -1 reads as 18446744073709551615.
    return unsignedCmp ? cmpVals<O>(uint64_t(x), uint64_t(y)) : cmpVals<O>(x, y);
}

template <int O> struct CmpI : Expr {
    Expr *a, *b;
    IntOperand fa, fb;
    bool unsignedCmp = false;
    void finish() override { fa.bind(a); fb.bind(b); }
    int64_t evI(Ctx &c) override
    {
        const int64_t x = fa.get(c), y = fb.get(c);   // left operand first
        return cmpInts<O>(x, y, unsignedCmp);
    }
};
template <int O> struct CmpF : Expr {
    Expr *a, *b;
    int64_t evI(Ctx &c) override { return cmpVals<O>(a->evF(c), b->evF(c)); }
};
template <int O> struct CmpS : Expr {
    Expr *a, *b;
    int64_t evI(Ctx &c) override
    {
        const QString x = a->evS(c), y = b->evS(c);
        if constexpr (O == opEq) return x == y;
        else if constexpr (O == opNe) return x != y;
        else return cmpVals<O>(QString::compare(x, y, Qt::CaseSensitive), 0);
    }
};

// The right operand is skipped when the left one settles the result, so its side effects do not
// happen then. OrB works the same way, while XorB needs both sides.
struct AndB : Expr { Expr *a, *b; int64_t evI(Ctx &c) override { return a->evI(c) && b->evI(c); } };
struct OrB : Expr { Expr *a, *b; int64_t evI(Ctx &c) override { return a->evI(c) || b->evI(c); } };
// Both sides are reduced to true or false first: 2 and 1 both count as true and give false, where
// a bitwise xor would give 3.
struct XorB : Expr { Expr *a, *b; int64_t evI(Ctx &c) override { return (a->evI(c) != 0) != (b->evI(c) != 0); } };
struct NotB : Expr { Expr *a; int64_t evI(Ctx &c) override { return !a->evI(c); } };
struct NotI : Expr { Expr *a; int wrap = 0; int64_t evI(Ctx &c) override { return wrapInt(type->ik, ~a->evI(c)); } };
// Negates in unsigned arithmetic so that the smallest value does not overflow. With wrap 1,
// -2147483648 becomes 2147483648 and is cut back to -2147483648.
struct NegI : Expr { Expr *a; int wrap = 0; int64_t evI(Ctx &c) override { int64_t r = int64_t(0 - uint64_t(a->evI(c))); return wrap == 1 ? int32_t(r) : r; } };
struct NegF : Expr { Expr *a; long double evF(Ctx &c) override { return -a->evF(c); } };

struct ConcatS : Expr {
    std::vector<Expr *> parts;
    QString evS(Ctx &c) override
    {
        // There must be at least one part, and the first is read through evS whatever its type, so
        // a Char in that place has to be converted to a string beforehand. Only the later parts
        // are checked for Char.
        QString r = parts[0]->evS(c);
        for (size_t n = 1; n < parts.size(); ++n) {
            if (parts[n]->type->k == TK::Char) r += QChar(char16_t(parts[n]->evI(c)));
            else r += parts[n]->evS(c);
            // Checked after each append, so an overlong result stops at the part that crosses the
            // limit instead of growing to its full size.
            c.checkLength(r.size());
        }
        return r;
    }
};

// ---- conversions ----
struct I2F : Expr { Expr *a; long double evF(Ctx &c) override { return (long double)a->evI(c); } };
// An unsigned 64-bit value is carried in an int64_t, so its bits must be read as unsigned before
// widening: a stored -1 becomes 18446744073709551615.
struct U64toF : Expr { Expr *a; long double evF(Ctx &c) override { return (long double)uint64_t(a->evI(c)); } };
struct C2S : Expr { Expr *a; QString evS(Ctx &c) override { return QString(QChar(char16_t(a->evI(c)))); } };
struct WrapI : Expr { Expr *a; int64_t evI(Ctx &c) override { return wrapInt(type->ik, a->evI(c)); } };
struct RoundF : Expr { Expr *a; long double evF(Ctx &c) override { return roundFloatKind(type->fk, a->evF(c)); } };
struct Int2Bool : Expr { Expr *a; int64_t evI(Ctx &c) override { return a->evI(c) != 0; } };
// Picks the evaluation by the static type of the operand and tags the Value to match. An Enum
// becomes a plain integer and a Char a string of one character; other types already evaluate to a
// Value and pass through.
struct ToVar : Expr {
    Expr *a;
    void ev(Ctx &c, Value &out) override
    {
        switch (a->type->k) {
        case TK::Int: case TK::Enum: out.setInt(a->evI(c)); break;
        case TK::Bool: out.setBool(a->evI(c)); break;
        case TK::Char: out.setStr(QString(QChar(char16_t(a->evI(c))))); break;
        case TK::Float: out.setFloat(a->evF(c)); break;
        case TK::Str: out.setStr(a->evS(c)); break;
        default: a->ev(c, out); break;
        }
    }
};
// The typed calls evaluate the Variant and convert it to the node's own type. ev selects one of
// them by that type, so a conversion has the same result on either way in; types without a case
// pass through unconverted.
struct FromVar : Expr {
    Expr *a;
    int64_t evI(Ctx &c) override { Value v; a->ev(c, v); return variantToOrdinal(c, v, type); }
    long double evF(Ctx &c) override { Value v; a->ev(c, v); return variantToFloat(c, v); }
    QString evS(Ctx &c) override { Value v; a->ev(c, v); return variantToString(c, v); }
    void ev(Ctx &c, Value &out) override
    {
        switch (type->k) {
        case TK::Int: case TK::Enum: case TK::Char: out.setInt(evI(c)); break;
        case TK::Bool: out.setBool(evI(c)); break;
        case TK::Float: out.setFloat(evF(c)); break;
        case TK::Str: out.setStr(evS(c)); break;
        default: a->ev(c, out); break;
        }
    }
};
struct VarBin : Expr {
    Expr *a, *b;
    int op = 0;
    void ev(Ctx &c, Value &out) override
    {
        Value x, y;
        a->ev(c, x);
        // Only a left operand tagged Bool can cut the evaluation short. An integer 0 on the left
        // still evaluates b and leaves the result to variantBinary.
        if (op == opAnd && x.t == VT::Bool && !x.i) { out.setBool(false); return; }
        if (op == opOr && x.t == VT::Bool && x.i) { out.setBool(true); return; }
        b->ev(c, y);
        variantBinary(c, op, x, y, out);
    }
    int64_t evI(Ctx &c) override { Value v; ev(c, v); return v.i; }
};
struct VarNeg : Expr {
    Expr *a;
    bool isNot = false;
    void ev(Ctx &c, Value &out) override { Value x; a->ev(c, x); variantUnary(c, isNot, x, out); }
};

// ---- element access ----
struct FieldExpr : Expr {
    Expr *base;
    int idx = 0;
    // The fields are cells of an ArrayObj and idx is the cell number. The returned reference
    // points into the object held by tmp, so tmp has to outlive its use.
    const Value &get(Ctx &c, Value &tmp) const
    {
        base->ev(c, tmp);
        auto *a = static_cast<ArrayObj *>(tmp.h);
        return a->cells()[size_t(idx)];
    }
    int64_t evI(Ctx &c) override { Value t; return get(c, t).i; }
    long double evF(Ctx &c) override { Value t; return get(c, t).f; }
    QString evS(Ctx &c) override { Value t; return get(c, t).str(); }
    void ev(Ctx &c, Value &out) override { Value t; const Value &v = get(c, t); out = v; }
    // Works from the variable inwards: the base yields its storage, uniqueArray is applied to what
    // lies there, and only then is the cell's address taken. Taking the address earlier could
    // point into an array that is still shared. The result is nullptr when the base has no
    // storage.
    Value *ref(Ctx &c, HeapObj *&keep) override
    {
        Value *b = base->ref(c, keep);
        if (!b) return nullptr;
        ArrayObj *a = uniqueArray(c, b);
        // Replaces what the base left in keep, so that keep ends up naming the object the returned
        // pointer points into.
        keep = a;
        return &a->cells()[size_t(idx)];
    }
    bool isLvalue() const override { return base->isLvalue(); }
};

// An ordinal stored into an element without making a cell of it (a packed array stays packed).
template <class E> inline void storeOrdinalAt(E &e, Ctx &c, int64_t x, bool asBool)
{
    size_t k;
    HeapObj *keep = nullptr;
    // When the base is no variable, writeAt gives nullptr and the store is dropped, although the
    // value was already computed.
    if (ArrayObj *a = e.writeAt(c, k, keep)) a->setOrdinal(k, x, asBool);
}

struct IndexExpr : Expr {
    Expr *base, *index;
    int64_t lo = 0;
    bool cow = false;   // static array: copy on write
    // the array in `tmp` and the element's number in it
    size_t find(Ctx &c, Value &tmp) const
    {
        // Script indexes start at lo: index 5 with lo 3 is element 2.
        int64_t k = index->evI(c) - lo;
        base->ev(c, tmp);
        auto *a = static_cast<ArrayObj *>(tmp.h);
        // A null array has no elements, so every index into it is a range error.
        if (!a || k < 0 || k >= int64_t(a->size())) raiseRange(c);
        return size_t(k);
    }
    // An array not in Cells form has no Value to refer to, so the element is built in elem. The
    // reference then points into elem, otherwise into the array held by tmp; both must outlive it.
    const Value &get(Ctx &c, Value &tmp, Value &elem) const
    {
        const size_t k = find(c, tmp);
        auto *a = static_cast<ArrayObj *>(tmp.h);
        if (a->form != ArrayObj::Form::Cells) return elem = a->at(k);
        return a->cells()[k];
    }
    int64_t evI(Ctx &c) override { Value t; const size_t k = find(c, t); return static_cast<ArrayObj *>(t.h)->ordinal(k); }
    long double evF(Ctx &c) override { Value t, e; return get(c, t, e).f; }
    QString evS(Ctx &c) override { Value t, e; return get(c, t, e).str(); }
    void ev(Ctx &c, Value &out) override { Value t, e; const Value &v = get(c, t, e); out = v; }
    // the array made ready for a write (nullptr when the base is no variable) and the element's number
    ArrayObj *writeAt(Ctx &c, size_t &k, HeapObj *&keep)
    {
        const int64_t n = index->evI(c) - lo;
        Value *b = base->ref(c, keep);
        if (!b) return nullptr;
        // Without cow the write goes to the shared array itself and is seen through every variable
        // that refers to it; with cow the variable gets an array of its own first.
        ArrayObj *a = cow ? uniqueArray(c, b) : static_cast<ArrayObj *>(b->h);
        if (!a || n < 0 || n >= int64_t(a->size())) raiseRange(c);
        keep = a;
        k = size_t(n);
        return a;
    }
    Value *ref(Ctx &c, HeapObj *&keep) override
    {
        size_t k;
        ArrayObj *a = writeAt(c, k, keep);
        // A pointer to a cell needs the array in cells, which is why ordinal stores go through
        // storeOrdinal instead.
        return a ? &a->cells()[k] : nullptr;
    }
    void storeOrdinal(Ctx &c, int64_t x, bool asBool) override { storeOrdinalAt(*this, c, x, asBool); }
    bool isLvalue() const override { return base->isLvalue(); }
};

// Fast paths: element of an array held directly in a local or global variable (no copy of the array).
template <bool Global> struct VarIndexExpr final : Expr {
    int slot = 0;
    Expr *index;
    IntOperand fi;
    int64_t lo = 0;
    bool cow = false;
    void finish() override { fi.bind(index); }
    [[gnu::always_inline]] ArrayObj *array(Ctx &c, size_t &k) const
    {
        Value *b = Global ? &c.globals[slot] : &c.fp[slot];
        b = b->deref();
        const int64_t n = fi.get(c) - lo;
        // The array pointer is read after the index is evaluated, so an index expression that
        // assigns to this variable is taken into account.
        auto *a = static_cast<ArrayObj *>(b->h);
        // One unsigned comparison covers both bounds: index 0 with lo 1 gives -1, which as
        // uint64_t is larger than any size.
        if (!a || uint64_t(n) >= uint64_t(a->size())) raiseRange(c);
        k = size_t(n);
        return a;
    }
    const Value &get(Ctx &c, Value &elem) const
    {
        size_t k;
        ArrayObj *a = array(c, k);
        if (a->form != ArrayObj::Form::Cells) return elem = a->at(k);
        return a->cells()[k];
    }
    int64_t evI(Ctx &c) override
    {
        const Value *b = (Global ? &c.globals[slot] : &c.fp[slot])->deref();
        const int64_t k = fi.get(c) - lo;
        auto *a = static_cast<const ArrayObj *>(b->h);
        int64_t x;
        // ordinalAt does the bounds check itself and reports failure, so x is read only after it
        // succeeded.
        if (!a || !a->ordinalAt(uint64_t(k), x)) raiseRange(c);
        return x;
    }
    // the store of `a[i] := <ordinal>`
    [[gnu::always_inline]] void storeOrdinalHere(Ctx &c, int64_t x, bool asBool)
    {
        Value *b = (Global ? &c.globals[slot] : &c.fp[slot])->deref();
        const int64_t k = fi.get(c) - lo;
        ArrayObj *a = cow ? uniqueArray(c, b) : static_cast<ArrayObj *>(b->h);
        if (!a || !a->setOrdinalAt(uint64_t(k), x, asBool)) raiseRange(c);
    }
    long double evF(Ctx &c) override { Value e; return get(c, e).f; }
    QString evS(Ctx &c) override { Value e; return get(c, e).str(); }
    void ev(Ctx &c, Value &out) override { Value e; out = get(c, e); }
    [[gnu::always_inline]] ArrayObj *writeAt(Ctx &c, size_t &k, HeapObj *&keep)
    {
        Value *b = Global ? &c.globals[slot] : &c.fp[slot];
        b = b->deref();
        const int64_t n = fi.get(c) - lo;
        ArrayObj *a = cow ? uniqueArray(c, b) : static_cast<ArrayObj *>(b->h);
        if (!a || uint64_t(n) >= uint64_t(a->size())) raiseRange(c);
        keep = a;
        k = size_t(n);
        return a;
    }
    Value *ref(Ctx &c, HeapObj *&keep) override
    {
        size_t k;
        // Needs no null check, unlike IndexExpr::ref: a variable always has storage, and a bad
        // index leaves through raiseRange.
        return &writeAt(c, k, keep)->cells()[k];
    }
    void storeOrdinal(Ctx &c, int64_t x, bool asBool) override { storeOrdinalHere(c, x, asBool); }
    bool isLvalue() const override { return true; }
};

struct StrIndexExpr : Expr {
    Expr *base, *index;
    int64_t evI(Ctx &c) override
    {
        int64_t k = index->evI(c);
        QString s = base->evS(c);
        // Characters count from 1, so index 1 reads position 0 and an empty string rejects every
        // index. The check is made in 64 bits before the cast to int; otherwise 4294967297 would
        // be cut to 1.
        if (k < 1 || k > s.size()) raiseRange(c);
        return s.at(int(k - 1)).unicode();
    }
};
template <bool Global> struct VarStrIndexExpr : Expr {
    int slot = 0;
    Expr *index;
    int64_t evI(Ctx &c) override
    {
        Value *b = Global ? &c.globals[slot] : &c.fp[slot];
        b = b->deref();
        int64_t k = index->evI(c);
        // Bound only after the index has been evaluated, because it refers to the variable's own
        // text and not to a copy.
        const QString &s = b->str();
        if (k < 1 || k > s.size()) raiseRange(c);
        return s.at(int(k - 1)).unicode();
    }
};

// ---- sets ----
struct SetCtor : Expr {
    struct Item { Expr *lo, *hi; };
    std::vector<Item> items;
    void ev(Ctx &c, Value &out) override
    {
        uint64_t bits[4] = {0, 0, 0, 0};
        for (auto &it : items) {
            // A null hi marks a single element, which is treated as a range of one.
            int64_t a = it.lo->evI(c), b = it.hi ? it.hi->evI(c) : a;
            // Clamping keeps the word number within 0 to 3 and limits the loop: 250..300 adds 250
            // to 255, while a single 300 becomes the empty range 300..255 and adds nothing. A
            // reversed range is empty too.
            if (a < 0) a = 0;
            if (b > 255) b = 255;
            // Element 70 goes to word 70 >> 6 = 1, bit 70 & 63 = 6.
            for (int64_t n = a; n <= b; ++n) bits[n >> 6] |= uint64_t(1) << (n & 63);
        }
        out.setSet(bits);
    }
};
struct SetIn : Expr {
    Expr *elem, *set;
    int64_t evI(Ctx &c) override
    {
        int64_t e = elem->evI(c);
        Value s;
        set->ev(c, s);
        return s.setHas(e);
    }
};
struct SetBin : Expr {
    Expr *a, *b;
    int op = 0;
    void ev(Ctx &c, Value &out) override
    {
        Value x, y;
        a->ev(c, x);
        b->ev(c, y);
        uint64_t bits[4];
        for (int n = 0; n < 4; ++n) {
            const uint64_t p = x.setWord(n), q = y.setWord(n);
            // Union, difference, and intersection for any other op. For [1,2] and [2,3] the words
            // are 6 and 12, giving 14, 2 and 4.
            bits[n] = op == opAdd ? (p | q) : op == opSub ? (p & ~q) : (p & q);
        }
        out.setSet(bits);
    }
};
struct SetCmp : Expr {
    Expr *a, *b;
    int op = 0;
    int64_t evI(Ctx &c) override
    {
        Value x, y;
        a->ev(c, x);
        b->ev(c, y);
        // All three relations come out of one pass over the words, and one counterexample clears a
        // flag for good. For [1] and [1,2] the words are 2 and 6: 2 & ~6 is 0, so sub stays true,
        // and 6 & ~2 is 4, so sup becomes false.
        bool eq = true, sub = true, sup = true;
        for (int n = 0; n < 4; ++n) {
            const uint64_t p = x.setWord(n), q = y.setWord(n);
            if (p != q) eq = false;
            if (p & ~q) sub = false;
            if (q & ~p) sup = false;
        }
        switch (op) {
        case opEq: return eq;
        case opNe: return !eq;
        case opLe: return sub;
        // Any op other than the three above is answered as "contains", which also holds for equal
        // sets.
        default: return sup;
        }
    }
};

} // namespace pscript
