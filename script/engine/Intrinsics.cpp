// Routines the compiler handles itself because their arguments or results depend on argument types:
// Write/Writeln, Inc/Dec, Length, High/Low, SetLength, Ord/Chr/Succ/Pred, Exit/Break/Continue, Copy, ...
#include <algorithm>
#include "Compiler_p.h"
#include "ExprNodes_p.h"
#include "Format_p.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/Random.h"
#include <cmath>

namespace pscript {

Stmt *makeJump(ProgramData &prog, Flow f);
Stmt *makeExitWith(ProgramData &prog, Stmt *assign);
Stmt *makeExprStmt(ProgramData &prog, Expr *e);

namespace {

// Text gathers in the context's outLine, so several Write calls build one line and the next
// Writeln hands it to the output as a whole.
struct WriteNode : Expr {
    struct Item { Expr *e; Expr *width; Expr *prec; };
    std::vector<Item> items;
    bool newline = false;
    void ev(Ctx &c, Value &) override
    {
        QString &line = c.outLine;
        for (auto &it : items) {
            // -1 stands for "not given". Clamping before the cast to int keeps a huge script value
            // from changing sign, and bounds the padding one item can add to 4096 characters.
            const int w = it.width ? int(std::clamp<int64_t>(it.width->evI(c), -4096, 4096)) : -1;
            const int p = it.prec ? int(std::clamp<int64_t>(it.prec->evI(c), -1, 64)) : -1;
            QString s;
            Type *t = it.e->type;
            switch (t->k) {
            // Unsigned 64-bit values travel in a signed int64_t, so they are cast back for
            // printing; otherwise values from 2^63 up would show as negative.
            case TK::Int: s = t->ik == IK::U64 ? QString::number(uint64_t(it.e->evI(c))) : QString::number(it.e->evI(c)); break;
            case TK::Bool: s = it.e->evI(c) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
            case TK::Char: s = QString(QChar(char16_t(it.e->evI(c)))); break;
            case TK::Enum: {
                const int64_t v = it.e->evI(c);
                // An ordinal with no name, as arithmetic on an enum can produce, prints as its
                // number.
                s = (v >= 0 && v < t->enumNames.size()) ? t->enumNames.at(int(v)) : QString::number(v);
                break;
            }
            case TK::Float: s = formatWriteFloat(it.e->evF(c), t->fk, w, p); break;
            case TK::Str: s = it.e->evS(c); break;
            default: { Value v; it.e->ev(c, v); s = variantToString(c, v); break; }
            }
            // Padding goes on the left: 'ab':5 becomes three spaces and ab. Text longer than the
            // width is not cut.
            if (w > 0 && s.size() < w) s = QString(w - s.size(), QLatin1Char(' ')) + s;
            line += s;
            // Checked after each item, so an overlong line is caught before the next item is
            // evaluated.
            c.checkLength(line.size());
        }
        if (newline) {
            QString out;
            // The swap empties outLine before the callback runs, so text that the callback adds or
            // an exception it throws can't bring the old line back.
            out.swap(line);
            if (c.output) c.output(out);
        }
    }
};

// Fast form of Inc and Dec for an integer variable and a constant step. The slot is changed
// directly, and delta already carries the sign.
template <bool Global> struct IncSlot : Stmt {
    int slot; int64_t delta; IK ik;
    Flow exec(Ctx &c) override
    {
        Value &v = (Global ? c.globals : c.fp)[slot];
        // The sum is done unsigned because signed overflow is undefined in C++; wrapInt then
        // brings it back into the range of the variable's integer kind.
        v.i = wrapInt(ik, int64_t(uint64_t(v.i) + uint64_t(delta)));
        return Flow::Normal;
    }
};
// General form for the remaining targets, or for a step known only at run time. A null delta means
// 1.
struct IncAny : Stmt {
    Expr *target, *delta; int sign; Type *t;
    Flow exec(Ctx &c) override
    {
        // The step is evaluated before the target is resolved, since it may call script code that
        // resizes or replaces what the pointer would refer to.
        const int64_t d = delta ? delta->evI(c) : 1;
        HeapObj *keep = nullptr;
        Value *v = target->ref(c, keep);
        int64_t r = int64_t(uint64_t(v->i) + uint64_t(sign * d));
        // Integers wrap to their kind and characters to 16 bits, so 65535 + 1 becomes 0. Enums and
        // Booleans are stored with no range check.
        v->i = t->k == TK::Int ? wrapInt(t->ik, r) : t->k == TK::Char ? int64_t(uint16_t(r)) : r;
        return Flow::Normal;
    }
};

// ... of an array element (a packed array stays packed)
template <class E> struct IncElem : Stmt {
    // E is the concrete index node, which supplies writeAt(): it gives the array to write to and
    // sets k to the element's position.
    E *target; Expr *delta; int sign; Type *t;
    Flow exec(Ctx &c) override
    {
        const int64_t d = delta ? delta->evI(c) : 1;
        size_t k;
        HeapObj *keep = nullptr;
        ArrayObj *a = target->writeAt(c, k, keep);
        // Without an array there is nothing to change, and the statement ends quietly.
        if (!a) return Flow::Normal;
        const int64_t r = int64_t(uint64_t(a->ordinal(k)) + uint64_t(sign * d));
        // Reading and writing go through ordinal numbers rather than a pointer to a Value, so the
        // array need not be turned into cells.
        a->setOrdinal(k, t->k == TK::Int ? wrapInt(t->ik, r) : t->k == TK::Char ? int64_t(uint16_t(r)) : r, false);
        return Flow::Normal;
    }
};

struct StrLen : Expr {
    Expr *a;
    int64_t evI(Ctx &c) override { return a->evS(c).size(); }
};
// Reads the length straight from the variable's slot, which saves building a temporary string
// through evS(). The deref() lets the same node serve var parameters.
template <bool Global> struct VarStrLen : Expr {
    int slot;
    int64_t evI(Ctx &c) override { return (Global ? c.globals : c.fp)[slot].deref()->str().size(); }
};
// Serves Length with minus 0 and High with minus 1. A null heap pointer is the empty array, so its
// Length is 0 and its High is -1.
struct ArrLen : Expr {
    Expr *a; int64_t minus = 0;
    int64_t evI(Ctx &c) override
    {
        Value v;
        a->ev(c, v);
        auto *o = static_cast<ArrayObj *>(v.h);
        return (o ? int64_t(o->size()) : 0) - minus;
    }
};

// SetLength for strings and for dynamic arrays of one or more dimensions. For arrays, lens and
// defaults run in parallel, outermost dimension first.
struct SetLengthNode : Stmt {
    Expr *target;
    std::vector<Expr *> lens;       // one length per dimension
    std::vector<Value> defaults;    // element default per dimension
    bool isStr = false;
    Flow exec(Ctx &c) override
    {
        // All lengths are evaluated before the target is resolved, because a length expression may
        // itself change the target. A negative length counts as 0.
        std::vector<int64_t> ns;
        for (Expr *l : lens) {
            const int64_t n = l->evI(c);
            c.checkLength(n < 0 ? 0 : n);
            ns.push_back(n < 0 ? 0 : n);
        }
        HeapObj *keep = nullptr;
        Value *v = target->ref(c, keep);
        if (isStr) {
            QString &s = v->str();
            const int old = s.size();
            s.resize(int(ns[0]));
            // QString::resize() leaves added characters uninitialised, so they are set to spaces.
            // When the string shrinks, old is at least ns[0] and the loop doesn't run.
            for (int k = old; k < ns[0]; ++k) s[k] = QChar(u' ');
            return Flow::Normal;
        }
        resize(c, v, ns, 0);
        return Flow::Normal;
    }
    // Sets the array in v to ns[level] elements, then calls itself on each element for the next
    // dimension.
    void resize(Ctx &c, Value *v, const std::vector<int64_t> &ns, size_t level)
    {
        const int64_t n = ns[level];
        auto *a = static_cast<ArrayObj *>(v->h);
        // An empty array is represented by a null pointer, and CopyArr and ArrLen rely on the same
        // form. Inner dimensions go with it.
        if (n == 0) { v->setHeap(nullptr); return; }
        const Value &fill = defaults[level];
        // An array that others also refer to must not be resized in place, or their variables
        // would change length too. This variable gets its own array instead.
        if (!a || a->refs > 1) {
            c.checkCells(n);
            // a new array of ordinals or Booleans is packed; a copy keeps the form of its original
            ArrayObj *b;
            if (a) {
                // Only elements that survive are copied: going from 5 to 3 copies 3, going from 5
                // to 8 copies 5 and the resize below adds 3 defaults.
                b = a->slice(0, std::min(a->size(), size_t(n)));
            } else {
                b = new ArrayObj(fill.t == VT::Int ? ArrayObj::Form::Ints
                                 : fill.t == VT::Bool ? ArrayObj::Form::Bools : ArrayObj::Form::Cells);
            }
            v->setHeap(b);
            b->resize(size_t(n), fill);
            b->recount();
            a = b;
        } else {
            // Only the growth is checked here, since the existing cells stay in use: going from 10
            // to 12 asks for 2.
            c.checkCells(n - int64_t(a->size()));
            a->resize(size_t(n), fill);
            a->recount();
        }
        // Kept and new elements alike get the next length, so SetLength(a, 2, 3) leaves two rows
        // of three. Rows still shared after the slice above have more than one reference and are
        // copied in their own call.
        if (level + 1 < ns.size())
            for (Value &e : a->cells()) resize(c, &e, ns, level + 1);
    }
};

// Copy on a string, with positions counted from 1. For 'Hello', 2, 3 the rest from position 2 is 4
// characters, n stays 3, and mid(1, 3) gives 'ell'.
struct CopyStr : Expr {
    Expr *s, *from, *count;
    QString evS(Ctx &c) override
    {
        const QString str = s->evS(c);
        int64_t i = from->evI(c), n = count ? count->evI(c) : INT32_MAX;
        // A start below 1 moves to 1 without shortening the count, so starting at -1 with count 3
        // still returns the first three characters.
        if (i < 1) i = 1;
        if (i > str.size() || n <= 0) return QString();
        // Comparing with what is left avoids computing i + n, which could overflow for a huge
        // count, and makes the casts to int below fit.
        if (n > str.size() - i + 1) n = str.size() - i + 1;
        return str.mid(int(i - 1), int(n));
    }
};
// Copy on an array, with positions counted from 0. Without a start and count it copies the whole
// array.
struct CopyArr : Expr {
    Expr *a, *from, *count;
    void ev(Ctx &c, Value &out) override
    {
        Value v;
        a->ev(c, v);
        auto *o = static_cast<ArrayObj *>(v.h);
        const int64_t size = o ? int64_t(o->size()) : 0;
        int64_t i = from ? from->evI(c) : 0, n = count ? count->evI(c) : size;
        if (i < 0) i = 0;
        // With 5 elements, start 3 and count 9, n becomes 2. A start past the end becomes 5, which
        // leaves n at 0 and gives the empty array.
        if (i > size) i = size;
        if (n > size - i) n = size - i;
        // Past this line n is positive, which implies size is too, so o can't be null in the
        // slice.
        if (n <= 0) { out.setHeap(nullptr); return; }
        c.checkCells(n);
        out.setHeap(o->slice(size_t(i), size_t(n)));
    }
};

struct OrdOf : Expr { Expr *a; int64_t evI(Ctx &c) override { return a->evI(c); } };
// Keeps the low 16 bits: 65601 - 65536 is 65, so Chr(65601) is 'A'.
struct ChrOf : Expr { Expr *a; int64_t evI(Ctx &c) override { return uint16_t(a->evI(c)); } };
struct SuccPred : Expr {
    Expr *a; int d;
    // Uses the node's own result type, which must be set before evaluation or folding. Integers
    // wrap; Succ of the last enum value goes one past the end without an error.
    int64_t evI(Ctx &c) override { int64_t r = a->evI(c) + d; return type->k == TK::Int ? wrapInt(type->ik, r) : r; }
};
struct OddOf : Expr { Expr *a; int64_t evI(Ctx &c) override { return a->evI(c) & 1; } };
struct AssignedOf : Expr {
    Expr *a;
    // Looks at the raw pointer of the value, which has meaning only for the pointer-like types
    // that intrinsic() admits.
    int64_t evI(Ctx &c) override { Value v; a->ev(c, v); return v.p != nullptr; }
};
struct InclExcl : Stmt {
    Expr *set, *elem; bool incl;
    Flow exec(Ctx &c) override
    {
        const int64_t e = elem->evI(c);
        HeapObj *keep = nullptr;
        Value *v = set->ref(c, keep);
        // A set holds the ordinals 0 to 255; an element outside that range is ignored without an
        // error.
        if (e < 0 || e > 255 || v->t != VT::Set) return Flow::Normal;
        if (incl == v->setHas(e)) return Flow::Normal;
        uint64_t *bits = v->setBits();
        // The set is stored as 64-bit words: e >> 6 picks the word and e & 63 the bit. Element 70
        // is bit 6 of word 1.
        if (incl) bits[e >> 6] |= uint64_t(1) << (e & 63);
        else bits[e >> 6] &= ~(uint64_t(1) << (e & 63));
        return Flow::Normal;
    }
};
// Negating as unsigned keeps the lowest int64_t value defined: it has no positive counterpart and
// comes back unchanged.
struct AbsI : Expr { Expr *a; int64_t evI(Ctx &c) override { int64_t v = a->evI(c); return v < 0 ? int64_t(0 - uint64_t(v)) : v; } };
struct AbsF : Expr { Expr *a; long double evF(Ctx &c) override { return std::fabs(a->evF(c)); } };
// The product is taken modulo 2^64 and then wrapped to the result type; with a 32-bit type 100000
// squared gives 1410065408.
struct SqrI : Expr { Expr *a; int64_t evI(Ctx &c) override { int64_t v = a->evI(c); return wrapInt(type->ik, int64_t(uint64_t(v) * uint64_t(v))); } };
struct SqrF : Expr { Expr *a; long double evF(Ctx &c) override { long double v = a->evF(c); return v * v; } };

// Drops the fraction toward zero. The range is tested first, because casting NaN, an infinity or a
// value that doesn't fit to int64_t is undefined in C++; such values raise EInvalidOp in the
// script instead.
int64_t floatToInt64(Ctx &c, long double v)
{
    if (!std::isfinite(v) || v >= 9223372036854775807.0L || v < -9223372036854775808.0L)
        c.raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
    return int64_t(v);
}
struct RoundOf : Expr {
    Expr *a;
    int64_t evI(Ctx &c) override
    {
        const long double v = a->evF(c);
        // Called only for its range check; the truncated result is dropped and the rounding is
        // done from the original value.
        floatToInt64(c, v);
        return qx::RoundHalfEven(v);
    }
};
struct TruncOf : Expr { Expr *a; int64_t evI(Ctx &c) override { return floatToInt64(c, a->evF(c)); } };
// Both operands are evaluated once each, the left one first, so calls inside them run a single
// time.
template <bool IsMax> struct MinMaxI : Expr {
    Expr *a, *b;
    int64_t evI(Ctx &c) override { int64_t x = a->evI(c), y = b->evI(c); return IsMax ? (x > y ? x : y) : (x < y ? x : y); }
};
template <bool IsMax> struct MinMaxF : Expr {
    Expr *a, *b;
    // If either operand is NaN the comparison is false and b is returned, so the result depends on
    // the order of the arguments.
    long double evF(Ctx &c) override { long double x = a->evF(c), y = b->evF(c); return IsMax ? (x > y ? x : y) : (x < y ? x : y); }
};
struct RandomF : Expr { long double evF(Ctx &) override { return (long double)qx::RandomRange(0, 1 << 30) / (long double)(1 << 30); } };
struct RandomI : Expr {
    Expr *a;
    // A limit of zero or less gives 0 without drawing a number. Larger limits are capped at
    // INT32_MAX because RandomRange is given an int.
    int64_t evI(Ctx &c) override { int64_t n = a->evI(c); if (n <= 0) return 0; return qx::RandomRange(0, int(qMin<int64_t>(n, INT32_MAX))); }
};
// Throws instead of returning a Flow value, so the whole call stack unwinds; Flow::Exit is what
// ends a single routine.
struct HaltNode : Stmt { Flow exec(Ctx &) override { throw RunAbort{QString(), false, true}; } };

} // namespace

// Parses the arguments of intrinsic id itself, starting at the token after its name, and builds
// the node for it. Value intrinsics return their expression. Statement intrinsics store a Stmt in
// *asStmt and return a placeholder. Many intrinsics on constant arguments are folded to a constant
// here.
Expr *Compiler::intrinsic(int id, const SrcPos &pos, bool wantStmt, Stmt **asStmt)
{
    auto open = [&] { expectSym("(", QStringLiteral("opening parenthesis ('(')expected")); };
    auto close = [&] { expectSym(")", QStringLiteral("Closing parenthesis (')') expected")); };
    auto comma = [&] { expectSym(",", QStringLiteral("comma (',') expected")); };
    auto asStatement = [&](Stmt *s) -> Expr * {
        // Rejects statement-like intrinsics inside an expression, such as x := Inc(y).
        if (!wantStmt || !asStmt) errorAt(QStringLiteral("Type mismatch"), pos);
        s->pos = pos;
        *asStmt = s;
        // The nil constant only fills the return value; the caller finds the real result in
        // *asStmt.
        return constant(tNil, Value(), pos);
    };
    auto lvalue = [&]() {
        // Saved before parsing, so that the error points to the start of the argument and not to
        // the token after it.
        const SrcPos p = tok.pos;
        Expr *e = parseExpr();
        if (!e->isLvalue()) errorAt(QStringLiteral("Variable Expected"), p);
        return e;
    };
    // an argument that may also be a type name (High, Low, SizeOf)
    auto typeOrExpr = [&](Type *&asType) -> Expr * {
        // On return exactly one side is set: asType with a null result for a type name, or an
        // expression with asType null.
        asType = nullptr;
        if (isIdent()) {
            Symbol *s = lookup(tok.text.toUpper());
            if (s && s->kind == Symbol::TypeName) {
                Type *t = s->type;
                next();
                // A type name followed by a parenthesis is a cast, so High(Byte(x)) goes on as an
                // expression while High(Byte) yields the type.
                if (!isSym("(") && !isSym(".")) { asType = t; return nullptr; }
                if (isSym("(")) {
                    next();
                    Expr *e = parseExpr();
                    close();
                    return typeCast(t, e, pos);
                }
            }
        }
        // "string" is a keyword and not an identifier, so the symbol lookup above never sees it.
        if (isKw(KW::String)) { next(); asType = tStr; return nullptr; }
        return parseExpr();
    };

    switch (id) {
    case inWrite: case inWriteln: {
        auto *w = prog.make<WriteNode>();
        w->newline = id == inWriteln;
        w->type = tNil;
        // The parentheses are optional and may be empty: a bare Writeln and Writeln() both just
        // end the line.
        if (acceptSym("(")) {
            if (!isSym(")")) {
                do {
                    const SrcPos p = tok.pos;
                    WriteNode::Item it{parseExpr(), nullptr, nullptr};
                    if (it.e->type->k == TK::Nil || it.e->type->k == TK::Record || it.e->type->isArray() || it.e->type->k == TK::Set
                        || it.e->type->k == TK::Proc || it.e->type->k == TK::Class)
                        errorAt(QStringLiteral("Type mismatch"), p);
                    // In Writeln(x:8:2) the width is 8 and the precision 2. The precision can only
                    // follow a width, and only floats use it.
                    if (acceptSym(":")) {
                        it.width = coerce(parseExpr(), tInt64, tok.pos);
                        if (acceptSym(":")) it.prec = coerce(parseExpr(), tInt64, tok.pos);
                    }
                    w->items.push_back(it);
                } while (acceptSym(","));
            }
            close();
        }
        return asStatement(makeExprStmt(prog, w));
    }
    case inInc: case inDec: {
        open();
        Expr *t = lvalue();
        if (!t->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), pos);
        Expr *d = nullptr;
        if (acceptSym(",")) d = coerce(parseExpr(), tInt64, tok.pos);
        close();
        const int sign = id == inInc ? 1 : -1;
        auto *lv = dynamic_cast<LocalVar *>(t);
        auto *gv = dynamic_cast<GlobalVar *>(t);
        // The sign is applied at compile time: Dec(i, 5) stores delta -5. Var parameters aren't
        // LocalVar or GlobalVar nodes here and take the general path through ref().
        if ((lv || gv) && t->type->k == TK::Int && (!d || d->isConstant())) {
            const int64_t delta = sign * (d ? static_cast<ConstExpr *>(d)->v.i : 1);
            if (lv) { auto *s = prog.make<IncSlot<false>>(); s->slot = lv->slot; s->delta = delta; s->ik = t->type->ik; return asStatement(s); }
            auto *s = prog.make<IncSlot<true>>(); s->slot = gv->slot; s->delta = delta; s->ik = t->type->ik; return asStatement(s);
        }
        auto any = [&](auto *s) { s->target = t; s->delta = d; s->sign = sign; s->t = t->type; return asStatement(s); };
        auto elem = [&](auto *x, auto *s) { s->target = x; s->delta = d; s->sign = sign; s->t = t->type; return asStatement(s); };
        // Boolean elements are left to IncAny; other elements get the node made for their kind of
        // index expression.
        if (t->type->k != TK::Bool) {
            if (auto *x = dynamic_cast<VarIndexExpr<false> *>(t)) return elem(x, prog.make<IncElem<VarIndexExpr<false>>>());
            if (auto *x = dynamic_cast<VarIndexExpr<true> *>(t)) return elem(x, prog.make<IncElem<VarIndexExpr<true>>>());
            if (auto *x = dynamic_cast<IndexExpr *>(t)) return elem(x, prog.make<IncElem<IndexExpr>>());
        }
        return any(prog.make<IncAny>());
    }
    case inLength: {
        open();
        Expr *a = parseExpr();
        close();
        Expr *r;
        if (a->type->k == TK::Str) {
            if (auto *lv = dynamic_cast<LocalVar *>(a)) { auto *n = prog.make<VarStrLen<false>>(); n->slot = lv->slot; r = n; }
            else if (auto *rv = dynamic_cast<RefVar *>(a)) { auto *n = prog.make<VarStrLen<false>>(); n->slot = rv->slot; r = n; }
            else if (auto *gv = dynamic_cast<GlobalVar *>(a)) { auto *n = prog.make<VarStrLen<true>>(); n->slot = gv->slot; r = n; }
            else { auto *n = prog.make<StrLen>(); n->a = a; r = n; }
        } else if (a->type->k == TK::Char) {
            // The answer is known from the type, so the argument is dropped and a function call in
            // it doesn't run. The same holds for static arrays below, where array[3..7] gives 7 -
            // 3 + 1 = 5.
            return constant(tInt, Value::fromInt(1), pos);
        } else if (a->type->k == TK::StaticArray) {
            return constant(tInt, Value::fromInt(a->type->hi - a->type->lo + 1), pos);
        } else if (a->type->isArray()) {
            auto *n = prog.make<ArrLen>(); n->a = a; r = n;
        } else if (a->type->k == TK::Variant) {
            // A Variant is converted first, so this counts the characters of its string form.
            auto *n = prog.make<StrLen>(); n->a = coerce(a, tStr, pos); r = n;
        } else {
            errorAt(QStringLiteral("Type mismatch"), pos);
        }
        r->type = tInt;
        r->pos = pos;
        return a->isConstant() ? fold(r) : r;
    }
    case inHigh: case inLow: {
        open();
        Type *t = nullptr;
        Expr *a = typeOrExpr(t);
        close();
        if (a) t = a->type;
        const bool high = id == inHigh;
        if (t->isOrdinal()) {
            if (a && !t) errorAt(QStringLiteral("Type mismatch"), pos);
            // Integer bounds get a type wide enough to hold them, while enums, characters and
            // Booleans keep their own type, so High of an enum can be assigned to a variable of
            // that enum.
            Type *rt = t->k == TK::Int ? (t->ik == IK::S64 || t->ik == IK::U64 ? tInt64 : t->ik == IK::U32 ? tCardinal : tInt) : t;
            return constant(rt, Value::fromInt(high ? t->hi : t->lo), pos);
        }
        if (t->k == TK::StaticArray) {
            // An array indexed by an enum or a character returns its bounds in that index type;
            // integer indexes give a plain Integer.
            Type *rt = t->index && t->index->k != TK::Int ? t->index : tInt;
            return constant(rt, Value::fromInt(high ? t->hi : t->lo), pos);
        }
        // From here on the result may depend on a value, so a type name alone isn't enough.
        if (!a) errorAt(QStringLiteral("Type mismatch"), pos);
        if (t->isArray()) {
            if (!high) return constant(tInt, Value::fromInt(0), pos);
            auto *n = prog.make<ArrLen>(); n->a = a; n->minus = 1; n->type = tInt; n->pos = pos;
            return n;
        }
        if (t->k == TK::Str) {
            // Strings count from 1, so High of a string equals its length, while High of an array
            // is its length less 1.
            if (!high) return constant(tInt, Value::fromInt(1), pos);
            auto *n = prog.make<StrLen>(); n->a = a; n->type = tInt; n->pos = pos;
            return n;
        }
        errorAt(QStringLiteral("Type mismatch"), pos);
    }
    case inSetLength: {
        open();
        Expr *t = lvalue();
        auto *s = prog.make<SetLengthNode>();
        s->target = t;
        if (t->type->k == TK::Str) s->isStr = true;
        else if (t->type->k != TK::DynArray) errorAt(QStringLiteral("Type mismatch"), pos);
        // level is the type that the next length applies to, and each length moves it to the
        // element type. An array of array of Integer takes two lengths; at the third, level is
        // Integer and the call is refused.
        Type *level = t->type;
        while (acceptSym(",")) {
            const SrcPos lp = tok.pos;
            if (!s->lens.empty() && (s->isStr || !level || level->k != TK::DynArray)) errorAt(QStringLiteral("Invalid number of parameters"), lp);
            s->lens.push_back(coerce(parseExpr(), tInt64, lp));
            if (!s->isStr) {
                // New elements of an outer dimension start as the default of the inner array type,
                // and those of the innermost as the default of the plain element.
                s->defaults.push_back(defaultValue(level->base));
                level = level->base;
            }
        }
        if (s->lens.empty()) errorAt(QStringLiteral("Invalid number of parameters"), tok.pos);
        close();
        return asStatement(s);
    }
    case inOrd: {
        open();
        Expr *a = parseExpr();
        close();
        // A quoted single character may arrive as a constant string, so Ord('A') needs this
        // conversion before the ordinal check.
        if (a->type->k == TK::Str && a->isConstant()) a = coerce(a, tChar, pos);
        if (!a->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), pos);
        auto *n = prog.make<OrdOf>();
        n->a = a;
        // Integers keep their type so that a 64-bit value isn't declared narrower; other ordinals
        // become Integer.
        n->type = a->type->k == TK::Int ? a->type : tInt;
        n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    case inChr: {
        open();
        Expr *a = coerce(parseExpr(), tInt64, pos);
        close();
        auto *n = prog.make<ChrOf>();
        n->a = a; n->type = tChar; n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    case inSucc: case inPred: {
        open();
        Expr *a = parseExpr();
        close();
        if (!a->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), pos);
        auto *n = prog.make<SuccPred>();
        n->a = a; n->d = id == inSucc ? 1 : -1; n->type = a->type; n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    case inOdd: {
        open();
        Expr *a = coerce(parseExpr(), tInt64, pos);
        close();
        auto *n = prog.make<OddOf>();
        n->a = a; n->type = tBool; n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    case inExit: {
        if (acceptSym("(")) {
            // Exit with a value needs a routine that has a result slot; elsewhere it is a compile
            // error.
            if (!rc->r || rc->r->resultSlot < 0) errorAt(QStringLiteral("Type mismatch"), pos);
            const SrcPos p = tok.pos;
            Expr *v = parseExpr();
            close();
            // The result is addressed as an ordinary local variable, so makeAssign treats Exit(v)
            // like an assignment to Result before the jump.
            auto *l = prog.make<LocalVar>();
            l->slot = rc->r->resultSlot;
            l->type = rc->r->sig->result;
            return asStatement(makeExitWith(prog, makeAssign(l, v, p)));
        }
        return asStatement(makeJump(prog, Flow::Exit));
    }
    case inBreak: case inContinue:
        // Checked while compiling, so the run doesn't meet a Break or Continue without a loop
        // around it.
        if (rc->loopDepth <= 0) errorAt(QStringLiteral("Not in a loop"), pos);
        return asStatement(makeJump(prog, id == inBreak ? Flow::Break : Flow::Continue));
    case inRaiseException: {
        // RaiseException(Msg) raises Exception; RaiseException(Ex: TIFException; Param) the dialect's error
        open();
        const SrcPos p1 = tok.pos;
        Expr *a = parseExpr();
        std::vector<Expr *> args;
        Symbol *s = nullptr;
        if (acceptSym(",")) {
            const SrcPos p2 = tok.pos;
            Expr *b = parseExpr();
            // The raising itself is done by one of two script routines found by name, which must
            // be declared before a script using RaiseException is compiled.
            s = lookup(QStringLiteral("__RAISEERROR"));
            args = {coerce(a, findType(QStringLiteral("TIFException")), p1), coerce(b, tStr, p2)};
        } else {
            s = lookup(QStringLiteral("__RAISEMESSAGE"));
            args = {coerce(a, tStr, p1)};
        }
        close();
        return asStatement(makeExprStmt(prog, makeCall(s->routine, std::move(args), pos)));
    }
    case inHalt:
        // An exit code is accepted for its syntax, but the expression is discarded and not
        // evaluated.
        if (acceptSym("(")) { parseExpr(); close(); }
        return asStatement(prog.make<HaltNode>());
    case inAssigned: {
        open();
        Expr *a = parseExpr();
        close();
        auto k = a->type->k;
        // These are the types whose value is a pointer or nil, which AssignedOf depends on.
        if (k != TK::Class && k != TK::Proc && k != TK::DynArray && k != TK::Nil) errorAt(QStringLiteral("Type mismatch"), pos);
        auto *n = prog.make<AssignedOf>();
        n->a = a; n->type = tBool; n->pos = pos;
        return n;
    }
    case inInclude: case inExclude: {
        open();
        Expr *s = lvalue();
        if (s->type->k != TK::Set) errorAt(QStringLiteral("Type mismatch"), pos);
        comma();
        Expr *e = parseExpr();
        if (!e->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), pos);
        close();
        auto *n = prog.make<InclExcl>();
        n->set = s; n->elem = e; n->incl = id == inInclude;
        return asStatement(n);
    }
    case inCopy: {
        open();
        Expr *a = parseExpr();
        Expr *from = nullptr, *count = nullptr;
        if (acceptSym(",")) {
            from = coerce(parseExpr(), tInt64, tok.pos);
            if (acceptSym(",")) count = coerce(parseExpr(), tInt64, tok.pos);
        }
        close();
        // A character or Variant is copied as a string, so the result type is string for them too.
        if (a->type->k == TK::Char) a = coerce(a, tStr, pos);
        if (a->type->k == TK::Variant) a = coerce(a, tStr, pos);
        if (a->type->k == TK::Str) {
            // Strings need at least a start position, whereas an array may be copied whole.
            if (!from) errorAt(QStringLiteral("Invalid number of parameters"), pos);
            auto *n = prog.make<CopyStr>();
            n->s = a; n->from = from; n->count = count; n->type = tStr; n->pos = pos;
            return n;
        }
        if (a->type->k == TK::DynArray || a->type->k == TK::OpenArray) {
            auto *n = prog.make<CopyArr>();
            n->a = a; n->from = from; n->count = count; n->pos = pos;
            // The copy of an open array parameter is an array of its own, so it gets a dynamic
            // array type with the same element type.
            n->type = a->type->k == TK::DynArray ? a->type : makeArrayType(TK::DynArray, a->type->base);
            return n;
        }
        errorAt(QStringLiteral("Type mismatch"), pos);
    }
    case inAbs: case inSqr: {
        open();
        Expr *a = parseExpr();
        close();
        // A Variant's kind isn't known until the run, so it is handled as Extended and the result
        // is Extended even if it holds an integer.
        if (a->type->k == TK::Variant) a = coerce(a, tExtended, pos);
        Expr *r;
        if (a->type->k == TK::Int) {
            if (id == inAbs) { auto *n = prog.make<AbsI>(); n->a = a; r = n; }
            else { auto *n = prog.make<SqrI>(); n->a = a; r = n; }
            // Small integer types widen to Integer, so Sqr of a Byte holding 200 gives 40000
            // instead of wrapping at 8 bits. SqrI reads this type when it wraps.
            r->type = a->type->ik == IK::S64 || a->type->ik == IK::U64 ? tInt64 : tInt;
        } else if (a->type->k == TK::Float) {
            if (id == inAbs) { auto *n = prog.make<AbsF>(); n->a = a; r = n; }
            else { auto *n = prog.make<SqrF>(); n->a = a; r = n; }
            r->type = tExtended;
        } else {
            errorAt(QStringLiteral("Type mismatch"), pos);
        }
        r->pos = pos;
        return a->isConstant() ? fold(r) : r;
    }
    case inRound: case inTrunc: {
        open();
        const SrcPos p = tok.pos;
        // Integers are accepted too, since the conversion to Extended comes first.
        Expr *a = coerce(parseExpr(), tExtended, p);
        close();
        Expr *r;
        if (id == inRound) { auto *n = prog.make<RoundOf>(); n->a = a; r = n; }
        else { auto *n = prog.make<TruncOf>(); n->a = a; r = n; }
        r->type = tInt64;
        r->pos = pos;
        return a->isConstant() ? fold(r) : r;
    }
    case inMin: case inMax: {
        open();
        Expr *a = parseExpr();
        comma();
        Expr *b = parseExpr();
        close();
        Expr *r;
        // Integer comparison is used only if both sides are integers; Max(1, 2.5) compares and
        // returns Extended values.
        if (a->type->k == TK::Int && b->type->k == TK::Int) {
            if (id == inMax) { auto *n = prog.make<MinMaxI<true>>(); n->a = a; n->b = b; r = n; }
            else { auto *n = prog.make<MinMaxI<false>>(); n->a = a; n->b = b; r = n; }
            r->type = commonIntType(a->type, b->type);
        } else {
            a = coerce(a, tExtended, pos);
            b = coerce(b, tExtended, pos);
            if (id == inMax) { auto *n = prog.make<MinMaxF<true>>(); n->a = a; n->b = b; r = n; }
            else { auto *n = prog.make<MinMaxF<false>>(); n->a = a; n->b = b; r = n; }
            r->type = tExtended;
        }
        r->pos = pos;
        return r;
    }
    case inRandom: {
        if (acceptSym("(")) {
            Expr *a = coerce(parseExpr(), tInt64, pos);
            close();
            auto *n = prog.make<RandomI>();
            n->a = a; n->type = tInt; n->pos = pos;
            return n;
        }
        // Neither form of Random is folded, even with a constant limit, because each evaluation
        // must draw a new number.
        auto *n = prog.make<RandomF>();
        n->type = tExtended;
        n->pos = pos;
        return n;
    }
    case inSizeOf: {
        open();
        Type *t = nullptr;
        Expr *a = typeOrExpr(t);
        close();
        // Only the type of an expression matters; it isn't evaluated. The sizes are those the
        // script language promises, such as 10 for Extended, and not what the engine's own values
        // take up.
        if (a) t = a->type;
        int64_t size = 4;
        switch (t->k) {
        case TK::Int: size = t->ik == IK::S8 || t->ik == IK::U8 ? 1 : t->ik == IK::S16 || t->ik == IK::U16 ? 2 : t->ik == IK::S64 || t->ik == IK::U64 ? 8 : 4; break;
        case TK::Bool: size = 1; break;
        case TK::Char: size = 2; break;
        case TK::Float: size = t->fk == FK::Single ? 4 : t->fk == FK::Extended ? 10 : 8; break;
        case TK::Variant: size = 16; break;
        case TK::Set: size = 32; break;
        default: size = 8; break;
        }
        return constant(tInt, Value::fromInt(size), pos);
    }
    case inConcat: {
        open();
        // Arguments join from left to right, so Concat(a, b, c) is (a + b) + c. The left side is
        // made a string at each step, which turns opAdd into joining rather than arithmetic.
        Expr *r = parseExpr();
        while (acceptSym(",")) r = binary(opAdd, coerce(r, tStr, pos), parseExpr(), pos);
        close();
        // Needed for a single argument, which passes through no addition and may still be a
        // character or a Variant.
        return coerce(r, tStr, pos);
    }
    default:
        errorAt(QStringLiteral("Unknown identifier"), pos);
    }
}

} // namespace pscript
