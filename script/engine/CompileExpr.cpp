// Expressions: operators, designators, calls, conversions and constant folding.
#include "Compiler_p.h"
#include "ExprNodes_p.h"
#include "NativeCall.h"

namespace pscript {

// Turns expression tokens into typed Expr nodes in one pass. The parse functions nest by
// precedence: parseExpr takes comparisons, parseSimple additive operators, parseTerm
// multiplicative ones, parseFactor operands, and parsePostfix adds field, index and call steps.
// The parsers hand typed operands to binary and negate, which choose the node class, while coerce,
// toStore and typeCast fit a value to a target type. Where the operands are constant, many of
// these nodes are run at once by fold and replaced with a ConstExpr. Parsing shares the current
// token, so each helper must leave it just past what it has read.
Stmt *makeExprStmt(ProgramData &prog, Expr *e);
// classMember passes args with the index values first and the assigned value last.
Stmt *makeSetProp(ProgramData &prog, Expr *obj, Routine *setter, std::vector<Expr *> args, const ClassInfo *owner, const QString &upperName);

// The class in cls's chain whose own table holds the method (or property) of that name.
const ClassInfo *declaringClass(const ClassInfo *cls, const QString &upper, bool property)
{
    // Walks from the class itself towards its ancestors, so the nearest declaration wins when
    // several classes in the chain declare the name. The key must already be upper case; a null
    // result means that no class in the chain has it.
    for (const ClassInfo *c = cls; c; c = c->parent)
        if (property ? c->props.contains(upper) : c->methods.contains(upper)) return c;
    return nullptr;
}

namespace {

// A routine used as a value. It carries just the Routine pointer and no link to an enclosing
// frame, which is why coerce refuses routines below the top level.
struct ProcConst : Expr {
    Routine *r = nullptr;
    void ev(Ctx &, Value &out) override { out.clear(); out.t = VT::Proc; out.p = r; }
};

// Identity comparison of two references. Two dynamic arrays with equal contents but separate
// storage therefore compare as different.
struct CmpPtr : Expr {
    Expr *a, *b;
    bool ne = false;
    int64_t evI(Ctx &c) override
    {
        Value x, y;
        a->ev(c, x);
        b->ev(c, y);
        const bool eq = x.p == y.p;
        return ne ? !eq : eq;
    }
};

struct IsExpr : Expr {
    Expr *a; ClassInfo *cls;
    int64_t evI(Ctx &c) override
    {
        Value v;
        a->ev(c, v);
        auto *o = static_cast<ObjectObj *>(v.h);
        // A nil reference yields False instead of raising, and so does an object without class
        // information.
        return o && o->cls && o->cls->inheritsFrom(cls);
    }
};
// Checked class cast. The object is evaluated straight into out and stays there when the check
// passes, so the cast changes the static type and not the value.
struct AsExpr : Expr {
    Expr *a; ClassInfo *cls;
    void ev(Ctx &c, Value &out) override
    {
        a->ev(c, out);
        auto *o = static_cast<ObjectObj *>(out.h);
        // Nil passes unchecked, so casting nil gives nil. A live object whose class does not
        // descend from cls raises a script exception.
        if (o && !(o->cls && o->cls->inheritsFrom(cls)))
            c.raise(QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
    }
};

// One node serves constructor calls, method calls and property reads. They differ in whether obj
// is set and in the property flag, and classMember fills in the combination that applies.
struct MethodCall : Expr {
    Expr *obj = nullptr;     // nullptr for constructors
    // Set for a constructor call, to name the class being created; null when the call goes through
    // an object.
    ClassInfo *cls = nullptr;
    Routine *r = nullptr;
    std::vector<Expr *> args;
    bool property = false;   // a property read
    const ClassInfo *owner = nullptr;   // class that declared r (for descendants' own versions)
    QString upperName;
    // Belongs to this call site and is consulted on each run that has an object.
    DispatchCache dispatch;
    // A property read does not count as a call, so it is not reported as something that can stand
    // as a statement by itself.
    bool isCallStatement() const override { return !property; }
    void ev(Ctx &c, Value &out) override
    {
        // Slot 0 is reserved for the object and the arguments start at slot 1. A constructor
        // leaves slot 0 empty and skips it when the call is made.
        std::vector<Value> a(args.size() + 1);
        // Hides the field on purpose: the routine found for this object applies to this run, while
        // the field keeps the one found at compile time.
        Routine *r = this->r;
        if (obj) {
            obj->ev(c, a[0]);
            // Must come before the dispatch below, which treats the heap pointer as an object.
            if (a[0].t != VT::Heap || !a[0].h)
                c.raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: nil object"));
            // Picks the version that belongs to the object's run-time class, starting from the
            // declaring class and the upper-case name. The 1 or 0 tells a property lookup from a
            // method lookup.
            r = dispatch.resolve(static_cast<ObjectObj *>(a[0].h), owner, upperName, property ? 1 : 0, r);
        }
        for (size_t n = 0; n < args.size(); ++n) {
            // The object has been evaluated by now, and the arguments follow from left to right. A
            // by-reference parameter receives a pointer to the caller's storage instead of a copy;
            // keep travels with that pointer and names the heap object, if any, that ref reported
            // for it.
            if (r->sig->params[n].byRef()) {
                HeapObj *keep = nullptr;
                Value *p = args[n]->ref(c, keep);
                a[n + 1].setRef(p, keep);
            } else {
                args[n]->ev(c, a[n + 1]);
            }
        }
        Value res;
        // With two arguments, a method call passes three values beginning with the object, while a
        // constructor call passes two values beginning at slot 1 together with the class to
        // create.
        callNative(c, r, obj ? a.data() : a.data() + 1, int(obj ? a.size() : a.size() - 1), &res, cls, obj != nullptr);
        // The result is collected in a local first, so out keeps its old value if the call raises.
        out = std::move(res);
    }
    // The typed evaluators run the full call and then read one field of the result. The caller has
    // to choose the one that matches the node's type, since evI and evF do no conversion.
    int64_t evI(Ctx &c) override { Value v; ev(c, v); return v.i; }
    long double evF(Ctx &c) override { Value v; ev(c, v); return v.f; }
    // Falls back to an empty string when the result does not hold a string.
    QString evS(Ctx &c) override { Value v; ev(c, v); return v.t == VT::Str ? v.str() : QString(); }
};

// array literal for open array and `array of const` arguments
struct ArrayLit : Expr {
    std::vector<Expr *> items;
    void ev(Ctx &c, Value &out) override
    {
        // The size is checked before the array is allocated, so a literal over the limit is
        // stopped before it takes memory.
        c.checkCells(int64_t(items.size()));
        auto *a = new ArrayObj(items.size());
        // The array is handed to a Value before its items are evaluated, so it already has an
        // owner if one of them raises halfway.
        Value hold = Value::fromHeap(a);
        for (size_t n = 0; n < items.size(); ++n) items[n]->ev(c, a->cells()[n]);
        out = std::move(hold);
    }
};
// a static array passed as an open array: shares the storage (copy on write keeps it safe)
struct SameStorage : Expr {
    // typeCast uses the same node to give an expression another static type: evaluation passes
    // straight through to the operand, and just the type of the node differs.
    Expr *a;
    void ev(Ctx &c, Value &out) override { a->ev(c, out); }
};

// Cast between ordinal types. A Bool target becomes 0 or 1, so casting 5 to Bool gives 1 and not a
// stray 5; other targets are wrapped to the integer kind stored in the target type.
struct TypeCastOrd : Expr {
    Expr *a;
    int64_t evI(Ctx &c) override { return type->k == TK::Bool ? (a->evI(c) != 0) : wrapInt(type->ik, a->evI(c)); }
};

// Supplies the context in which constant nodes are run during compilation. One context per thread
// is reused, so the program pointer and the step budget are set again on each request; the huge
// budget keeps folding from running out of steps.
Ctx &foldCtx(ProgramData &prog)
{
    thread_local Ctx c;   // its stop token never stops
    c.prog = &prog;
    c.stepsLeft = INT64_MAX;
    return c;
}

// Tells whether each value of inner also fits outer, so that toStore can leave out a wrap. A
// non-integer inner counts as fitting; outer must be an integer type, since its kind is read
// without a check.
bool rangeWithin(Type *inner, Type *outer)
{
    if (inner->k != TK::Int) return true;
    // The upper bound is unsigned because the largest U64 value does not fit in a signed 64-bit
    // integer. The lower bound is signed for the negative minimums.
    auto rng = [](IK k, int64_t &lo, uint64_t &hi) {
        switch (k) {
        case IK::S8: lo = -128; hi = 127; break;
        case IK::U8: lo = 0; hi = 255; break;
        case IK::S16: lo = -32768; hi = 32767; break;
        case IK::U16: lo = 0; hi = 65535; break;
        case IK::S32: lo = INT32_MIN; hi = INT32_MAX; break;
        case IK::U32: lo = 0; hi = UINT32_MAX; break;
        case IK::S64: lo = INT64_MIN; hi = INT64_MAX; break;
        case IK::U64: lo = 0; hi = UINT64_MAX; break;
        }
    };
    int64_t l1 = 0, l2 = 0;
    uint64_t h1 = 0, h2 = 0;
    rng(inner->ik, l1, h1);
    rng(outer->ik, l2, h2);
    // U8 in S32 passes, as 0 >= -2147483648 and 255 <= 2147483647. S32 in U32 fails on the lower
    // bound, and U64 in S64 fails on the upper one.
    return l1 >= l2 && h1 <= h2;
}

} // namespace

// ---- helpers ----

bool Compiler::sameType(Type *a, Type *b) const
{
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->k != b->k) return false;
    switch (a->k) {
    case TK::Int: return a->ik == b->ik;
    case TK::Float: return a->fk == b->fk;
    case TK::Bool: case TK::Char: case TK::Str: case TK::Variant: case TK::Nil: return true;
    case TK::Enum: return a->enumNames == b->enumNames;
    // Sets also match when their element types are ordinals of the same kind, so a set over Byte
    // matches a set over Integer.
    case TK::Set: return sameType(a->base, b->base) || (a->base->isOrdinal() && b->base->isOrdinal() && a->base->k == b->base->k);
    case TK::DynArray: case TK::OpenArray: return sameType(a->base, b->base);
    case TK::Class: return a->cls == b->cls;
    default: return false;
    }
}

Expr *Compiler::constant(Type *t, const Value &v, const SrcPos &pos)
{
    auto *c = prog.make<ConstExpr>();
    c->type = t;
    c->v = v;
    c->pos = pos;
    return c;
}

// Runs a node at compile time and replaces it with its value. The caller must have made sure that
// the operands are constant, and must have set type and pos: the type selects the evaluator and
// the position is used for errors.
Expr *Compiler::fold(Expr *e)
{
    Ctx &c = foldCtx(prog);
    Value v;
    try {
        switch (e->type->k) {
        case TK::Int: case TK::Enum: case TK::Char: v = Value::fromInt(e->evI(c)); break;
        case TK::Bool: v = Value::fromBool(e->evI(c)); break;
        case TK::Float: v = Value::fromFloat(e->evF(c)); break;
        case TK::Str: v = Value::fromStr(e->evS(c)); break;
        // Kinds without a typed evaluator here, such as sets, go through the general ev.
        default: e->ev(c, v); break;
        }
    } catch (ScriptThrow &t) {
        // An exception raised by the script operation is reported as a compile error at the
        // expression. The thrown object may be null, hence the fallback text.
        auto *o = static_cast<ObjectObj *>(t.obj.h);
        errorAt(o ? o->message : QStringLiteral("Math error"), e->pos);
    } catch (RunAbort &a) {
        errorAt(a.text, e->pos);
    }
    return constant(e->type, v, e->pos);
}

// Chooses the type in which two integers are combined. A 64-bit operand on either side gives
// Int64, also when both are unsigned. U32 with a signed type gives Int64, since neither 32-bit
// type holds both ranges; U32 with U8 or U16 stays Cardinal. Smaller mixes such as U8 with S16
// become Integer.
Type *Compiler::commonIntType(Type *a, Type *b)
{
    auto is64 = [](Type *t) { return t->ik == IK::S64 || t->ik == IK::U64; };
    auto isSigned = [](Type *t) { return t->ik == IK::S8 || t->ik == IK::S16 || t->ik == IK::S32 || t->ik == IK::S64; };
    if (is64(a) || is64(b)) return tInt64;
    if (a->ik == IK::U32 || b->ik == IK::U32) {
        if (isSigned(a) || isSigned(b)) return tInt64;
        return tCardinal;
    }
    return tInt;
}

// Second half of an assignment conversion: coerce settles the kind of the value, then this narrows
// it to the size of the target. Call it after coerce, because a kind mismatch is passed through
// here without an error.
Expr *Compiler::toStore(Expr *e, Type *to, const SrcPos &pos)
{
    // Storing a Byte in an Integer adds nothing, because 0..255 fits. Storing an Integer in a Byte
    // adds a wrap node, or wraps right now if the value is constant.
    if (to->k == TK::Int && e->type->k == TK::Int && !rangeWithin(e->type, to)) {
        auto *w = prog.make<WrapI>();
        w->a = e;
        w->type = to;
        w->pos = pos;
        return e->isConstant() ? fold(w) : w;
    }
    // An integer that coerce turned into a float is typed Extended, so storing it in a narrower
    // float also passes through this rounding.
    if (to->k == TK::Float && to->fk != FK::Extended && e->type->k == TK::Float && e->type->fk != to->fk) {
        auto *r = prog.make<RoundF>();
        r->a = e;
        r->type = to;
        r->pos = pos;
        return e->isConstant() ? fold(r) : r;
    }
    return e;
}

// Implicit conversion to a target kind. It returns the same node if none is needed, a wrapping
// node or constant if one is, and reports a type mismatch otherwise. A null target accepts the
// expression as it is. The isExplicit flag loosens the rule for classes.
Expr *Compiler::coerce(Expr *e, Type *to, const SrcPos &pos, bool isExplicit)
{
    Type *from = e->type;
    if (!to || from == to) return e;
    // Declared to return an Expr so that callers can write return mismatch(), but it has no return
    // statement: it depends on errorAt not coming back.
    auto mismatch = [&]() -> Expr * { errorAt(QStringLiteral("Type mismatch"), pos); };
    if (to->k == TK::Variant) {
        if (from->k == TK::Variant) return e;
        // Nil has no place as a reference inside a Variant; it becomes the default empty Value.
        if (from->k == TK::Nil) return constant(tVariant, Value(), pos);
        // a Variant holds simple values only (so no value can ever contain itself)
        if (!from->isOrdinal() && from->k != TK::Float && from->k != TK::Str) return mismatch();
        auto *v = prog.make<ToVar>();
        v->a = e;
        v->type = tVariant;
        v->pos = pos;
        return e->isConstant() ? fold(v) : v;
    }
    if (from->k == TK::Variant) {
        // The content of a Variant is known at run time, so the conversion is left as a node and
        // is not folded, even over a constant.
        if (to->k == TK::Int || to->k == TK::Bool || to->k == TK::Char || to->k == TK::Enum || to->k == TK::Float || to->k == TK::Str) {
            auto *v = prog.make<FromVar>();
            v->a = e;
            v->type = to;
            v->pos = pos;
            return v;
        }
        return mismatch();
    }
    switch (to->k) {
    case TK::Int:
        // Any integer passes regardless of size. Narrowing is the work of toStore, so a caller
        // that stores the result has to call that too.
        if (from->k == TK::Int) return e;
        return mismatch();
    case TK::Float:
        if (from->k == TK::Float) return e;
        if (from->k == TK::Int) {
            Expr *n;
            // U64 has its own node because values above the signed 64-bit maximum would be read as
            // negative by a signed conversion.
            if (from->ik == IK::U64) { auto *x = prog.make<U64toF>(); x->a = e; n = x; }
            else { auto *x = prog.make<I2F>(); x->a = e; n = x; }
            n->type = tExtended;
            n->pos = pos;
            return e->isConstant() ? fold(n) : n;
        }
        return mismatch();
    case TK::Str:
        if (from->k == TK::Str) return e;
        // A Char widens to a string of length one, while the opposite direction below works for
        // constants alone.
        if (from->k == TK::Char) {
            auto *n = prog.make<C2S>();
            n->a = e;
            n->type = tStr;
            n->pos = pos;
            return e->isConstant() ? fold(n) : n;
        }
        return mismatch();
    case TK::Char:
        if (from->k == TK::Char) return e;
        // The length is known at compile time just for a constant. A constant of exactly one
        // character becomes its UTF-16 code; empty and longer strings are mismatches.
        if (from->k == TK::Str && e->isConstant()) {
            const QString s = static_cast<ConstExpr *>(e)->v.str();
            if (s.size() == 1) return constant(tChar, Value::fromInt(s.at(0).unicode()), pos);
        }
        return mismatch();
    case TK::Bool:
        if (from->k == TK::Bool) return e;
        return mismatch();
    case TK::Enum:
        if (sameType(from, to)) return e;
        return mismatch();
    case TK::Set:
        if (from->k == TK::Set) return e;
        return mismatch();
    case TK::Record: case TK::StaticArray:
        // The identity half of this test was already settled at the top. What remains accepts two
        // Type objects with the same non-empty name and the same number of fields.
        if (from == to || (from->k == to->k && from->name == to->name && !from->name.isEmpty()
                           && from->fields.size() == to->fields.size()))
            return e;
        return mismatch();
    case TK::DynArray:
        // Nil is retyped as a null array reference, so later code sees the target type and not the
        // nil type.
        if (from->k == TK::Nil) return constant(to, Value::fromHeap(nullptr), pos);
        if (from->k == TK::DynArray && sameType(from->base, to->base)) return e;
        return mismatch();
    case TK::OpenArray:
        if ((from->k == TK::DynArray || from->k == TK::OpenArray || from->k == TK::StaticArray) && sameType(from->base, to->base)) {
            // A static array needs the wrapper to carry the open array type; dynamic and open
            // arrays are passed on as they are.
            if (from->k == TK::StaticArray) {
                auto *s = prog.make<SameStorage>();
                s->a = e;
                s->type = to;
                return s;
            }
            return e;
        }
        return mismatch();
    case TK::Class:
        if (from->k == TK::Nil) return constant(to, Value::fromHeap(nullptr), pos);
        // Going from a descendant to an ancestor needs no node, as the reference is the same. The
        // other direction is accepted below for explicit casts alone.
        if (from->k == TK::Class && from->cls && to->cls && from->cls->inheritsFrom(to->cls)) return e;
        if (isExplicit && from->k == TK::Class) return e;
        return mismatch();
    case TK::Proc: {
        if (from->k == TK::Nil) { Value v; v.t = VT::Proc; v.p = nullptr; return constant(to, v, pos); }
        // A routine name without parentheses may already have been parsed as a call. When the
        // target wants a procedure value, that bare call is undone and its routine is taken
        // instead, so the routine is not run.
        auto *call = dynamic_cast<CallExpr *>(e);
        Routine *r = nullptr;
        if (call && call->bare) r = call->r;
        if (auto *pc = dynamic_cast<ProcConst *>(e)) r = pc->r;
        if (r) {
            // A nested routine needs the frame of its enclosing routine, and a procedure value has
            // no room for that link.
            if (r->level > 1) errorAt(QStringLiteral("Local procedures cannot be used as values"), pos);
            const auto &a = r->sig->params, &b = to->sig->params;
            // Signatures are compared piece by piece because each use of a routine name gets a new
            // Type, which sameType would call different. Count, passing mode and type of each
            // parameter must agree, and both sides must have a matching result or none.
            bool ok = a.size() == b.size() && (r->sig->result == nullptr) == (to->sig->result == nullptr);
            for (size_t n = 0; ok && n < a.size(); ++n) ok = a[n].mode == b[n].mode && sameType(a[n].type, b[n].type);
            if (ok && r->sig->result) ok = sameType(r->sig->result, to->sig->result);
            if (!ok) return mismatch();
            auto *p = prog.make<ProcConst>();
            p->r = r;
            p->type = to;
            return p;
        }
        if (from->k == TK::Proc) return e;
        return mismatch();
    }
    case TK::Nil:
        return e;
    default:
        return mismatch();
    }
}

// Explicit cast written as Type(x). It accepts more than coerce does, and the order of the tests
// matters: ordinals are wrapped first, then the conversions shared with coerce are tried, and
// retyping without conversion comes last.
Expr *Compiler::typeCast(Type *t, Expr *e, const SrcPos &pos)
{
    Type *f = e->type;
    if (t->isOrdinal() && (f->isOrdinal())) {
        auto *n = prog.make<TypeCastOrd>();
        n->a = e;
        n->type = t;
        n->pos = pos;
        return e->isConstant() ? fold(n) : n;
    }
    if (t->isOrdinal() && f->k == TK::Variant) return coerce(e, t, pos);
    // Goes through toStore as well, so a cast to a narrower float type really rounds the value.
    if (t->k == TK::Float && (f->k == TK::Float || f->k == TK::Int || f->k == TK::Variant)) return toStore(coerce(e, t, pos), t, pos);
    if (t->k == TK::Str && (f->k == TK::Str || f->k == TK::Char || f->k == TK::Variant)) return coerce(e, t, pos);
    if (t->k == TK::Variant) return coerce(e, t, pos);
    if (t->k == TK::Class && (f->k == TK::Class || f->k == TK::Nil)) {
        Expr *r = coerce(e, t, pos, true);
        // When coerce hands back the same node, that node still has its old class type. The
        // wrapper supplies the new one, so that members are looked up in the class that was named.
        if (r == e && f != t) {
            // reinterpret as the other class type without a check, as Delphi's hard cast
            auto *s = prog.make<SameStorage>();
            s->a = e;
            s->type = t;
            return s;
        }
        return r;
    }
    if (sameType(t, f)) return e;
    // In effect this lets through records with equal field counts. Dynamic arrays with matching
    // elements were accepted by the test above, so those that arrive here fail, as do procedure
    // types.
    if (t->k == f->k && (t->k == TK::DynArray || t->k == TK::Proc || t->k == TK::Record)) {
        auto *s = prog.make<SameStorage>();
        s->a = e;
        s->type = t;
        if (t->k == TK::Record && t->fields.size() != f->fields.size()) errorAt(QStringLiteral("Invalid typecast"), pos);
        if (t->k == TK::DynArray && !sameType(t->base, f->base)) errorAt(QStringLiteral("Invalid typecast"), pos);
        if (t->k == TK::Proc) errorAt(QStringLiteral("Invalid typecast"), pos);
        return s;
    }
    errorAt(QStringLiteral("Invalid typecast"), pos);
}

// Picks the access node by where the variable lives: global, the current routine's frame, or the
// frame of an enclosing routine. By-reference variables need nodes of their own because their slot
// refers to other storage.
Expr *Compiler::varExpr(Symbol *s, const SrcPos &pos)
{
    Expr *e;
    if (s->kind == Symbol::Global) {
        auto *g = prog.make<GlobalVar>();
        g->slot = s->slot;
        e = g;
    } else if (s->level == level()) {
        if (s->byRef) { auto *r = prog.make<RefVar>(); r->slot = s->slot; e = r; }
        else { auto *l = prog.make<LocalVar>(); l->slot = s->slot; e = l; }
    } else {
        auto *o = prog.make<OuterVar>();
        o->slot = s->slot;
        // Number of frames to climb. Code at level 3 that uses a variable of level 1 gets 2.
        o->up = level() - s->level;
        o->viaRef = s->byRef;
        e = o;
    }
    // An untyped parameter has no Type and is treated as a Variant inside the routine.
    e->type = s->type ? s->type : tVariant;
    e->pos = pos;
    return e;
}

// ---- operators ----

namespace {
template <template <int> class N> Expr *mkBin(ProgramData &p, int op, Expr *a, Expr *b)
{
    Expr *r = nullptr;
    switch (op) {
#define CASE_OP(o) case o: { auto *n = p.make<N<o>>(); n->a = a; n->b = b; r = n; break; }
    CASE_OP(opAdd) CASE_OP(opSub) CASE_OP(opMul)
    default: break;
    }
    return r;
#undef CASE_OP
}
} // namespace

// Chooses the node for a binary operator from the operand types. The branches form a cascade in
// which the earlier one wins, so a Variant on either side is handled before strings and numbers,
// and floats before integers. Moving a branch changes which rule a mixed pair gets.
Expr *Compiler::binary(int op, Expr *a, Expr *b, const SrcPos &pos)
{
    Type *ta = a->type, *tb = b->type;
    Expr *r = nullptr;
    auto mismatch = [&]() -> Expr * { errorAt(QStringLiteral("Type mismatch"), pos); };
    // Relies on the comparison operators being numbered in one run from opEq to opGe.
    const bool cmp = op >= opEq && op <= opGe;

    // Comes first because its right side is a set while its left is not, which the set branch
    // below would reject.
    if (op == opIn) {
        if (!ta->isOrdinal() && ta->k != TK::Variant) return mismatch();
        if (tb->k != TK::Set) return mismatch();
        auto *n = prog.make<SetIn>();
        n->elem = ta->k == TK::Variant ? coerce(a, tInt, pos) : a;
        n->set = b;
        r = n;
        r->type = tBool;
    } else if (ta->k == TK::Variant || tb->k == TK::Variant) {
        // Sets and records are refused here, and the coerce calls below refuse other kinds that a
        // Variant cannot hold, such as objects.
        if (ta->k == TK::Set || tb->k == TK::Set || ta->k == TK::Record || tb->k == TK::Record) return mismatch();
        auto *n = prog.make<VarBin>();
        n->a = coerce(a, tVariant, pos);
        n->b = coerce(b, tVariant, pos);
        n->op = op;
        n->type = cmp ? tBool : tVariant;
        r = n;
    } else if (ta->k == TK::Set || tb->k == TK::Set) {
        if (ta->k != TK::Set || tb->k != TK::Set) return mismatch();
        if (op == opAdd || op == opSub || op == opMul) {
            // The result keeps the type of the left operand.
            auto *n = prog.make<SetBin>(); n->a = a; n->b = b; n->op = op; n->type = ta; r = n;
        } else if (op == opEq || op == opNe || op == opLe || op == opGe) {
            auto *n = prog.make<SetCmp>(); n->a = a; n->b = b; n->op = op; n->type = tBool; r = n;
        } else return mismatch();
    } else if ((ta->k == TK::Str || tb->k == TK::Str) && ta->isStringLike() && tb->isStringLike()) {
        if (op == opAdd) {
            auto *n = prog.make<ConcatS>();
            auto add = [&](Expr *x) {
                // Joins chains into one flat node. For s + 'x' + t the first step gives the parts
                // s and 'x'; the second takes over those parts and adds t, giving three parts
                // instead of a nested pair.
                if (auto *c = dynamic_cast<ConcatS *>(x)) n->parts.insert(n->parts.end(), c->parts.begin(), c->parts.end());
                else n->parts.push_back(x);
            };
            add(a);
            add(b);
            // The first part is made a string; later Char parts may stay Char.
            if (n->parts[0]->type->k == TK::Char) n->parts[0] = coerce(n->parts[0], tStr, pos);
            n->type = tStr;
            r = n;
        } else if (cmp) {
            a = coerce(a, tStr, pos);
            b = coerce(b, tStr, pos);
            switch (op) {
#define C(o) case o: { auto *n = prog.make<CmpS<o>>(); n->a = a; n->b = b; r = n; break; }
            C(opEq) C(opNe) C(opLt) C(opGt) C(opLe) C(opGe)
#undef C
            }
            r->type = tBool;
        } else return mismatch();
    } else if (ta->k == TK::Char && tb->k == TK::Char && op == opAdd) {
        auto *n = prog.make<ConcatS>();
        n->parts = {coerce(a, tStr, pos), b};
        n->type = tStr;
        r = n;
    } else if (ta->k == TK::Bool && tb->k == TK::Bool) {
        switch (op) {
        case opAnd: { auto *n = prog.make<AndB>(); n->a = a; n->b = b; r = n; break; }
        case opOr: { auto *n = prog.make<OrB>(); n->a = a; n->b = b; r = n; break; }
        // For two Booleans, different and exclusive or are the same question, so both share one
        // node.
        case opXor: case opNe: { auto *n = prog.make<XorB>(); n->a = a; n->b = b; r = n; break; }
        case opEq: case opLt: case opGt: case opLe: case opGe:
            switch (op) {
#define C(o) case o: { auto *n = prog.make<CmpI<o>>(); n->a = a; n->b = b; r = n; break; }
            C(opEq) C(opLt) C(opGt) C(opLe) C(opGe)
#undef C
            }
            break;
        default: return mismatch();
        }
        r->type = tBool;
    } else if (ta->k == TK::Float || tb->k == TK::Float || (op == opDivF && ta->isNumeric() && tb->isNumeric())) {
        if (!ta->isNumeric() || !tb->isNumeric()) return mismatch();
        a = coerce(a, tExtended, pos);
        b = coerce(b, tExtended, pos);
        switch (op) {
        case opAdd: { auto *n = prog.make<BinF<opAdd>>(); n->a = a; n->b = b; r = n; break; }
        case opSub: { auto *n = prog.make<BinF<opSub>>(); n->a = a; n->b = b; r = n; break; }
        case opMul: { auto *n = prog.make<BinF<opMul>>(); n->a = a; n->b = b; r = n; break; }
        case opDivF: { auto *n = prog.make<BinF<opDivF>>(); n->a = a; n->b = b; r = n; break; }
#define C(o) case o: { auto *n = prog.make<CmpF<o>>(); n->a = a; n->b = b; r = n; break; }
        C(opEq) C(opNe) C(opLt) C(opGt) C(opLe) C(opGe)
#undef C
        default: return mismatch();
        }
        r->type = cmp ? tBool : tExtended;
    } else if (ta->k == TK::Int && tb->k == TK::Int) {
        // The result type also fixes the wrapping code below: 1 for Integer, 2 for Cardinal and 0
        // for Int64. Two Bytes give Integer and code 1. Comparisons use the unsigned form just
        // when both sides are U64.
        Type *rt = commonIntType(ta, tb);
        const int wrap = rt == tInt ? 1 : rt == tCardinal ? 2 : 0;
        switch (op) {
#define B(o) case o: { auto *n = makeBinI<o>(prog, a, b); n->a = a; n->b = b; n->wrap = wrap; r = n; break; }
        B(opAdd) B(opSub) B(opMul) B(opIDiv) B(opMod) B(opAnd) B(opOr) B(opXor) B(opShl) B(opShr)
#undef B
#define C(o) case o: { auto *n = prog.make<CmpI<o>>(); n->a = a; n->b = b; n->unsignedCmp = ta->ik == IK::U64 && tb->ik == IK::U64; r = n; break; }
        C(opEq) C(opNe) C(opLt) C(opGt) C(opLe) C(opGe)
#undef C
        default: return mismatch();
        }
        r->type = cmp ? tBool : rt;
    } else if (cmp && ta->isOrdinal() && tb->isOrdinal() && (ta->k == tb->k) && (ta->k != TK::Enum || sameType(ta, tb))) {
        switch (op) {
#define C(o) case o: { auto *n = prog.make<CmpI<o>>(); n->a = a; n->b = b; r = n; break; }
        C(opEq) C(opNe) C(opLt) C(opGt) C(opLe) C(opGe)
#undef C
        }
        r->type = tBool;
    } else if ((op == opEq || op == opNe)
               && (ta->k == TK::Class || ta->k == TK::Nil || ta->k == TK::Proc || ta->k == TK::DynArray)
               && (tb->k == TK::Class || tb->k == TK::Nil || tb->k == TK::Proc || tb->k == TK::DynArray)) {
        // Objects, procedure values, dynamic arrays and nil may be tested for equality alone; an
        // ordering operator on them falls through to the mismatch.
        auto *n = prog.make<CmpPtr>();
        n->a = a;
        n->b = b;
        n->ne = op == opNe;
        n->type = tBool;
        r = n;
    } else {
        return mismatch();
    }
    // The position has to be set before folding, because fold reports errors there; finish is
    // called after the operands are in place.
    r->pos = pos;
    r->finish();
    // Tests a and b after any coerce above has replaced them, so a converted constant still counts
    // as constant. Results of Variant type are left for run time.
    if (a->isConstant() && b->isConstant() && r->type->k != TK::Variant) return fold(r);
    return r;
}

// Lowest precedence level. The loop builds to the left, so a = b = c means (a = b) = c.
Expr *Compiler::parseExpr()
{
    DepthGuard g(*this);
    Expr *a = parseSimple();
    for (;;) {
        int op = -1;
        if (isSym("=")) op = opEq;
        else if (isSym("<>")) op = opNe;
        else if (isSym("<")) op = opLt;
        else if (isSym(">")) op = opGt;
        else if (isSym("<=")) op = opLe;
        else if (isSym(">=")) op = opGe;
        else if (isKw(KW::In)) op = opIn;
        else if (isKw(KW::Is)) op = opIs;
        else break;
        const SrcPos pos = tok.pos;
        next();
        // The right side of is must be the name of a class and not an expression, so the name is
        // read directly and does not go through binary.
        if (op == opIs) {
            const SrcPos tp = tok.pos;
            const QString tn = expectIdent();
            Symbol *s = lookup(tn.toUpper());
            if (!s || s->kind != Symbol::TypeName || s->type->k != TK::Class) errorAt(QStringLiteral("Class type expected"), tp);
            if (a->type->k != TK::Class) errorAt(QStringLiteral("Type mismatch"), pos);
            auto *n = prog.make<IsExpr>();
            n->a = a;
            n->cls = s->type->cls;
            n->type = tBool;
            n->pos = pos;
            a = n;
            continue;
        }
        Expr *b = op == opIn && isSym("[") ? parseSetConstructor(nullptr) : parseSimple();
        a = binary(op, a, b, pos);
    }
    return a;
}

// Applies unary minus, choosing a type that can hold the result.
Expr *Compiler::negate(Expr *a, const SrcPos &pos)
{
    if (a->type->k == TK::Int) {
        auto *n = prog.make<NegI>();
        n->a = a;
        // U32 widens to Int64 because -4294967295 does not fit in 32 bits. Smaller kinds become
        // Integer, so negating a Byte of 200 gives -200. The literal in -2147483648 is read as
        // Int64, being one above the Integer maximum, and the result stays Int64.
        n->type = a->type->ik == IK::S64 || a->type->ik == IK::U64 || a->type->ik == IK::U32 ? tInt64 : tInt;
        n->wrap = n->type == tInt ? 1 : 0;
        n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    if (a->type->k == TK::Float) {
        auto *n = prog.make<NegF>();
        n->a = a;
        n->type = a->type;
        n->pos = pos;
        return a->isConstant() ? fold(n) : n;
    }
    if (a->type->k == TK::Variant) {
        auto *n = prog.make<VarNeg>();
        n->a = a;
        n->type = tVariant;
        return n;
    }
    errorAt(QStringLiteral("Type mismatch"), pos);
}

Expr *Compiler::parseSimple()
{
    DepthGuard g(*this);
    Expr *a;
    if (isSym("-") || isSym("+")) {
        const bool neg = isSym("-");
        const SrcPos pos = tok.pos;
        next();
        // A leading sign covers the whole first term, so -a * b is -(a * b), while -a + b negates
        // a alone.
        a = parseTerm();
        a = neg ? negate(a, pos) : a;
        // Unary plus adds no node, but the operand must still be a number or a Variant.
        if (!neg && !a->type->isNumeric() && a->type->k != TK::Variant) errorAt(QStringLiteral("Type mismatch"), pos);
    } else {
        a = parseTerm();
    }
    for (;;) {
        int op = -1;
        if (isSym("+")) op = opAdd;
        else if (isSym("-")) op = opSub;
        else if (isKw(KW::Or)) op = opOr;
        else if (isKw(KW::Xor)) op = opXor;
        else break;
        const SrcPos pos = tok.pos;
        next();
        Expr *b = parseTerm();
        a = binary(op, a, b, pos);
    }
    return a;
}

Expr *Compiler::parseTerm()
{
    DepthGuard g(*this);
    Expr *a = parseFactor();
    for (;;) {
        int op = -1;
        if (isSym("*")) op = opMul;
        else if (isSym("/")) op = opDivF;
        else if (isKw(KW::Div)) op = opIDiv;
        else if (isKw(KW::Mod)) op = opMod;
        else if (isKw(KW::And)) op = opAnd;
        else if (isKw(KW::Shl)) op = opShl;
        else if (isKw(KW::Shr)) op = opShr;
        else if (isKw(KW::As)) op = opAs;
        else break;
        const SrcPos pos = tok.pos;
        next();
        // The cast binds as tightly as multiplication, and its right side must name a class. A
        // member access on the result needs parentheses, because postfix steps are read inside
        // parseFactor.
        if (op == opAs) {
            const SrcPos tp = tok.pos;
            const QString tn = expectIdent();
            Symbol *s = lookup(tn.toUpper());
            if (!s || s->kind != Symbol::TypeName || s->type->k != TK::Class) errorAt(QStringLiteral("Class type expected"), tp);
            if (a->type->k != TK::Class) errorAt(QStringLiteral("Type mismatch"), pos);
            auto *n = prog.make<AsExpr>();
            n->a = a;
            n->cls = s->type->cls;
            // The static type becomes the named class, so members are looked up there from now on.
            n->type = s->type;
            n->pos = pos;
            a = n;
            continue;
        }
        Expr *b = parseFactor();
        a = binary(op, a, b, pos);
    }
    return a;
}

// Parses [a, b..c]. The element type comes from want when the caller gives one, and otherwise from
// the first element; later elements must be of the same kind.
Expr *Compiler::parseSetConstructor(Type *want)
{
    const SrcPos pos = tok.pos;
    expectSym("[", QStringLiteral("Opening square brackets ('[') expected"));
    auto *n = prog.make<SetCtor>();
    n->pos = pos;
    Type *elemType = want && want->k == TK::Set ? want->base : nullptr;
    bool allConst = true;
    if (!isSym("]")) {
        do {
            const SrcPos ip = tok.pos;
            Expr *lo = parseExpr();
            if (!lo->type->isOrdinal()) {
                // A constant string of one character counts as a Char element.
                if (lo->type->k == TK::Str && lo->isConstant() && static_cast<ConstExpr *>(lo)->v.str().size() == 1)
                    lo = coerce(lo, tChar, ip);
                else errorAt(QStringLiteral("Type mismatch"), ip);
            }
            if (!elemType) elemType = lo->type;
            else if (lo->type->k != elemType->k) errorAt(QStringLiteral("Type mismatch"), ip);
            Expr *hi = nullptr;
            if (acceptSym("..")) {
                const SrcPos hp = tok.pos;
                hi = parseExpr();
                if (hi->type->k == TK::Str) hi = coerce(hi, tChar, hp);
                if (hi->type->k != lo->type->k) errorAt(QStringLiteral("Type mismatch"), hp);
            }
            // One non-constant bound anywhere keeps the whole set from being folded.
            if (!lo->isConstant() || (hi && !hi->isConstant())) allConst = false;
            // A null hi marks a single element, not a range.
            n->items.push_back({lo, hi});
        } while (acceptSym(","));
    }
    expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
    Type *st = prog.types.make(TK::Set);
    // An empty set with no wanted type has nothing to infer from and takes Byte as its base.
    st->base = elemType ? elemType : tByte;
    n->type = st;
    return allConst ? fold(n) : n;
}

Expr *Compiler::parseFactor()
{
    DepthGuard g(*this);
    const SrcPos pos = tok.pos;
    switch (tok.k) {
    case Tok::Int: {
        const int64_t v = tok.ival;
        const bool u64 = tok.intOverflow;
        next();
        // Values beyond the lexer's 64-bit range are flagged in the token and refused here, before
        // the value is used.
        if (u64) errorAt(QStringLiteral("Integer constant too large"), pos);
        // The literal gets the smallest type that fits: 2147483647 is Integer and 2147483648 is
        // Int64. This later decides the width of the arithmetic.
        Type *t = (v >= INT32_MIN && v <= INT32_MAX) ? tInt : tInt64;
        return constant(t, Value::fromInt(v), pos);
    }
    case Tok::Float: {
        const long double v = tok.fval;
        next();
        return constant(tExtended, Value::fromFloat(v), pos);
    }
    case Tok::Str: {
        const QString s = tok.text;
        next();
        // One character in quotes is a Char, unless an index follows: then it stays a string, so
        // that it can be indexed like any other.
        if (s.size() == 1 && !isSym("[")) return constant(tChar, Value::fromInt(s.at(0).unicode()), pos);
        return parsePostfix(constant(tStr, Value::fromStr(s), pos), false, nullptr);
    }
    case Tok::Sym:
        if (isSym("(")) {
            next();
            Expr *e = parseExpr();
            expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
            return parsePostfix(e, false, nullptr);
        }
        if (isSym("[")) return parseSetConstructor(nullptr);
        if (isSym("-") || isSym("+")) {
            // a sign after an operator: a * -b
            const bool neg = isSym("-");
            next();
            // Here the sign covers just the next factor, unlike the leading sign in parseSimple.
            Expr *a = parseFactor();
            if (!neg && !a->type->isNumeric() && a->type->k != TK::Variant) errorAt(QStringLiteral("Type mismatch"), pos);
            return neg ? negate(a, pos) : a;
        }
        // Gives the routine itself and not a call. The new procedure type shares the routine's
        // signature, which coerce later compares with that of the target.
        if (isSym("@")) {
            next();
            const SrcPos p = tok.pos;
            const QString n = expectIdent();
            Symbol *s = lookup(n.toUpper());
            if (!s || s->kind != Symbol::Routine_) errorAt(QStringLiteral("Unknown identifier '%1'").arg(n), p);
            auto *pc = prog.make<ProcConst>();
            pc->r = s->routine;
            Type *t = prog.types.make(TK::Proc);
            t->sig = s->routine->sig;
            pc->type = t;
            pc->pos = p;
            return pc;
        }
        error(QStringLiteral("Syntax error"));
    case Tok::Ident:
        // Keywords arrive as identifier tokens with kw set; an ordinary name has KW::None and goes
        // to parseDesignator below.
        if (tok.kw == KW::Not) {
            next();
            // Binds to one factor, so not a = b means (not a) = b. The operand type decides
            // between logical and bitwise, and for a Variant the choice waits until run time.
            Expr *a = parseFactor();
            if (a->type->k == TK::Bool) {
                auto *n = prog.make<NotB>(); n->a = a; n->type = tBool; n->pos = pos;
                return a->isConstant() ? fold(n) : n;
            }
            if (a->type->k == TK::Int) {
                auto *n = prog.make<NotI>(); n->a = a; n->type = a->type; n->pos = pos;
                return a->isConstant() ? fold(n) : n;
            }
            if (a->type->k == TK::Variant) {
                auto *n = prog.make<VarNeg>(); n->a = a; n->isNot = true; n->type = tVariant; return n;
            }
            errorAt(QStringLiteral("Type mismatch"), pos);
        }
        if (tok.kw == KW::Nil) {
            next();
            return constant(tNil, Value::fromHeap(nullptr), pos);
        }
        if (tok.kw == KW::String) {
            // string(x) typecast
            next();
            if (!isSym("(")) error(QStringLiteral("opening parenthesis ('(')expected"));
            next();
            Expr *e = parseExpr();
            expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
            return typeCast(tStr, e, pos);
        }
        if (tok.kw == KW::None) return parseDesignator(false, nullptr);
        break;
    case Tok::Eof:
        error(QStringLiteral("Unexpected end of file"));
    }
    error(QStringLiteral("Syntax error"));
}

Expr *Compiler::parseDesignator(bool wantStmt, Stmt **asStmt)
{
    Expr *e = parseIdentifierExpr(wantStmt, asStmt);
    // A filled asStmt means that a property assignment, including its right side, has been read,
    // so there is nothing left to extend.
    if (asStmt && *asStmt) return e;
    return parsePostfix(e, wantStmt, asStmt);
}

// Parses an optional argument list against a signature and returns one expression per parameter.
// Missing trailing arguments are filled from the defaults.
std::vector<Expr *> Compiler::parseArgs(const Signature &sig, const SrcPos &callPos)
{
    std::vector<Expr *> args;
    const auto &ps = sig.params;
    size_t n = 0;
    if (acceptSym("(")) {
        if (!isSym(")")) {
            do {
                const SrcPos ap = tok.pos;
                // Must precede the parameter access below, which would otherwise read past the end
                // of the list.
                if (n >= ps.size()) errorAt(QStringLiteral("Invalid number of parameters"), ap);
                const Param &p = ps[n];
                Expr *a;
                // For these parameters a bracket opens an array literal; in other places
                // parseFactor would read it as a set.
                if ((p.type && (p.type->k == TK::OpenArray || p.type->k == TK::ArrayOfConst)) && isSym("[")) {
                    // array literal
                    next();
                    auto *lit = prog.make<ArrayLit>();
                    Type *elem = p.type->k == TK::ArrayOfConst ? tVariant : p.type->base;
                    if (!isSym("]")) {
                        do {
                            const SrcPos ip = tok.pos;
                            Expr *it = parseExpr();
                            // Each item is converted to the element type by itself, and for array
                            // of const that type is Variant.
                            lit->items.push_back(toStore(coerce(it, elem, ip), elem, ip));
                            if (lit->items.size() > 100000) errorAt(QStringLiteral("Too many elements"), ip);
                        } while (acceptSym(","));
                    }
                    expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
                    lit->type = p.type;
                    lit->pos = ap;
                    a = lit;
                } else {
                    a = parseExpr();
                    if (p.byRef()) {
                        // A by-reference argument is bound to the caller's own storage, so it must
                        // be an lvalue and its type must match without conversion. An open array
                        // parameter is looser and takes any array with the same element type; an
                        // untyped parameter takes any lvalue.
                        if (!a->isLvalue()) errorAt(QStringLiteral("Variable Expected"), ap);
                        const bool openOk = p.type && p.type->k == TK::OpenArray && a->type->isArray()
                                            && a->type->k != TK::ArrayOfConst && sameType(a->type->base, p.type->base);
                        if (p.type && !openOk && !sameType(a->type, p.type)) errorAt(QStringLiteral("Type mismatch"), ap);
                    } else {
                        if (p.type && p.type->k == TK::ArrayOfConst) errorAt(QStringLiteral("Type mismatch"), ap);
                        a = toStore(coerce(a, p.type, ap), p.type, ap);
                    }
                }
                args.push_back(a);
                ++n;
            } while (acceptSym(","));
        }
        expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
    }
    // Continues from the number of arguments read. With parameters a and b = 5, the call f(1)
    // arrives here with n at 1 and appends the constant 5. A parameter without a default is an
    // error at the position of the call.
    for (; n < ps.size(); ++n) {
        if (!ps[n].hasDefault) errorAt(QStringLiteral("Invalid number of parameters"), callPos);
        args.push_back(constant(ps[n].type, ps[n].def, callPos));
    }
    return args;
}

Expr *Compiler::makeCall(Routine *r, std::vector<Expr *> args, const SrcPos &pos)
{
    auto *c = prog.make<CallExpr>();
    c->r = r;
    c->args = std::move(args);
    // A routine without a result gets the nil type as a placeholder.
    c->type = r->sig->result ? r->sig->result : tNil;
    c->pos = pos;
    // Frames to climb to reach the one that encloses the callee. Calling a routine nested directly
    // inside the current one gives 0, and calling a sibling or itself gives 1. Top-level and
    // native routines need no link.
    if (!r->native && r->level > 1) c->linkUp = level() - r->level + 1;
    for (auto &p : r->sig->params) {
        Type *t = p.type;
        // Codes fixed at compile time: 3 by reference, 1 ordinal, 2 float, 0 for the rest,
        // including untyped parameters.
        c->argKind.push_back(p.byRef() ? 3 : !t ? 0 : t->isOrdinal() ? 1 : t->k == TK::Float ? 2 : 0);
    }
    c->argInt.resize(c->args.size());
    // Ordinal arguments are also bound to a parallel list under the same index, so the two lists
    // must keep equal length and order.
    for (size_t k = 0; k < c->args.size() && k < c->argKind.size(); ++k)
        if (c->argKind[k] == 1) c->argInt[k].bind(c->args[k]);
    return c;
}

// Resolves a name on an object, or on a class name when obj is null. Methods are tried before
// properties, and without an object just constructors are allowed. An assignment to a property is
// finished here as a statement delivered through asStmt.
Expr *Compiler::classMember(Expr *obj, ClassInfo *cls, const QString &name, const SrcPos &pos, bool wantStmt, Stmt **asStmt)
{
    const QString up = name.toUpper();
    if (const ClassMethod *m = cls->findMethod(up)) {
        if (!obj && !m->isConstructor) errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), pos);
        auto *mc = prog.make<MethodCall>();
        mc->owner = declaringClass(cls, up, false);
        mc->upperName = up;
        mc->obj = m->isConstructor ? nullptr : obj;
        mc->cls = m->isConstructor ? (obj ? nullptr : cls) : nullptr;
        if (m->isConstructor && obj) errorAt(QStringLiteral("Constructor called on an object"), pos);
        mc->r = m->routine;
        mc->args = parseArgs(*m->routine->sig, pos);
        // A constructor yields the class named in the source, even when an ancestor declares it.
        mc->type = m->isConstructor ? cls->type : (m->routine->sig->result ? m->routine->sig->result : tNil);
        mc->pos = pos;
        return mc;
    }
    if (const ClassProp *p = cls->findProp(up)) {
        if (!obj) errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), pos);
        std::vector<Expr *> idx;
        if (!p->indexParams.empty()) {
            expectSym("[", QStringLiteral("Opening square brackets ('[') expected"));
            // Indexes are separated by commas and their number must match the declaration.
            for (size_t n = 0; n < p->indexParams.size(); ++n) {
                const SrcPos ip = tok.pos;
                idx.push_back(coerce(parseExpr(), p->indexParams[n].type, ip));
                if (n + 1 < p->indexParams.size()) expectSym(",", QStringLiteral("comma (',') expected"));
            }
            expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
        }
        // Just at the start of a statement can := follow. The new value is appended after the
        // indexes, and setting asStmt tells the callers to stop; the returned obj then merely
        // fills the return value.
        if (wantStmt && isSym(":=")) {
            if (!p->setter) error(QStringLiteral("This property is read only"));
            const SrcPos ap = tok.pos;
            next();
            idx.push_back(toStore(coerce(parseExpr(), p->type, ap), p->type, ap));
            *asStmt = makeSetProp(prog, obj, p->setter, idx, declaringClass(cls, up, true), up);
            (*asStmt)->pos = pos;
            return obj;
        }
        if (!p->getter) errorAt(QStringLiteral("This property is write only"), pos);
        auto *mc = prog.make<MethodCall>();
        // The owner is looked up as a property, which must agree with the property flag because
        // the dispatch keys on both.
        mc->owner = declaringClass(cls, up, true);
        mc->upperName = up;
        mc->obj = obj;
        mc->property = true;
        mc->r = p->getter;
        mc->args = idx;
        mc->type = p->type;
        mc->pos = pos;
        return mc;
    }
    errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), pos);
}

// Resolves the leading name of a designator and builds the node for its kind of symbol. Postfix
// steps are left to parsePostfix, apart from casts, class members and argument lists, which belong
// to the name itself.
Expr *Compiler::parseIdentifierExpr(bool wantStmt, Stmt **asStmt)
{
    const SrcPos pos = tok.pos;
    QString name = expectIdent();
    QString up = name.toUpper();
    Symbol *s = lookup(up);
    if (!s) {
        // members of a `with` class target
        for (int n = 1; n <= 16 && !s; ++n) {
            Symbol *w = lookup(QStringLiteral(" WITHCLASS%1").arg(n));
            if (w && w->cls && (w->cls->findMethod(up) || w->cls->findProp(up)))
                return classMember(w->withBase, w->cls, name, pos, wantStmt, asStmt);
        }
        errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), pos);
    }
    if (s->kind == Symbol::Unit) {
        expectSym(".", QStringLiteral("period ('.') expected"));
        const SrcPos p2 = tok.pos;
        name = expectIdent();
        up = name.toUpper();
        Symbol *m = lookup(up);
        // The name after the period goes through the ordinary lookup, so it is accepted just when
        // the symbol found belongs to the unit that was named.
        if (!m || m->unit != s->unit) errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), p2);
        s = m;
    }
    if (!s->shared) s->used = true;
    switch (s->kind) {
    case Symbol::Const:
        return constant(s->type, s->cval, pos);
    case Symbol::Global:
    case Symbol::Local:
        return varExpr(s, pos);
    case Symbol::WithField: {
        auto *f = prog.make<FieldExpr>();
        f->base = s->withBase;
        f->idx = s->fieldIndex;
        f->type = s->type;
        f->pos = pos;
        return f;
    }
    case Symbol::TypeName: {
        Type *t = s->type;
        if (isSym("(")) {
            next();
            Expr *e = parseExpr();
            expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
            return typeCast(t, e, pos);
        }
        // A class name followed by a period has no object, which limits the member to a
        // constructor.
        if (t->k == TK::Class && isSym(".")) {
            next();
            const SrcPos mp = tok.pos;
            const QString mn = expectIdent();
            return classMember(nullptr, t->cls, mn, mp, wantStmt, asStmt);
        }
        errorAt(QStringLiteral("Type mismatch"), pos);
    }
    case Symbol::Routine_: {
        Routine *r = s->routine;
        // assignment to the function's own name sets Result
        if (wantStmt && isSym(":=") && rc->r == r && r->resultSlot >= 0) {
            auto *l = prog.make<LocalVar>();
            l->slot = r->resultSlot;
            l->type = r->sig->result;
            l->pos = pos;
            return l;
        }
        if (!wantStmt && rc->r && r != rc->r && r->sig->result && !isSym("(")) {
            // inside a nested routine the outer function's name may also name its result
        }
        const bool bare = !isSym("(");
        // A procedure has no result to use in an expression, so its bare name there can mean
        // nothing but the routine as a value.
        if (!r->sig->result && !wantStmt && bare) {
            auto *pc = prog.make<ProcConst>();
            pc->r = r;
            Type *t = prog.types.make(TK::Proc);
            t->sig = r->sig;
            pc->type = t;
            pc->pos = pos;
            return pc;
        }
        if (bare) {
            // A function named without arguments cannot be called if some parameter lacks a
            // default, so inside an expression it becomes a procedure value. If all parameters
            // have defaults, it is called.
            bool required = false;
            for (auto &p : r->sig->params) if (!p.hasDefault) required = true;
            if (required) {
                if (wantStmt) errorAt(QStringLiteral("Invalid number of parameters"), pos);
                auto *pc = prog.make<ProcConst>();
                pc->r = r;
                Type *t = prog.types.make(TK::Proc);
                t->sig = r->sig;
                pc->type = t;
                pc->pos = pos;
                return pc;
            }
        }
        auto args = parseArgs(*r->sig, pos);
        auto *c = static_cast<CallExpr *>(makeCall(r, std::move(args), pos));
        // Remembered so that coerce can turn the call back into a routine value if the target
        // turns out to be a procedure type.
        c->bare = bare;
        return c;
    }
    case Symbol::Intrinsic:
        return intrinsic(s->intrinsic, pos, wantStmt, asStmt);
    case Symbol::Label:
        errorAt(QStringLiteral("Syntax error"), pos);
    default:
        errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), pos);
    }
}

// Extends an expression with fields, indexes and calls until no such token follows. Each step
// wraps the expression so far, so a.b[1] becomes an index node over a field node.
Expr *Compiler::parsePostfix(Expr *e, bool wantStmt, Stmt **asStmt)
{
    for (int guard = 0;; ++guard) {
        // Caps the length of one chain, because each pass can nest the tree one level deeper.
        if (guard > 200) error(QStringLiteral("Expression too complex"));
        if (asStmt && *asStmt) return e;
        const SrcPos pos = tok.pos;
        if (isSym(".")) {
            Type *t = e->type;
            next();
            const SrcPos mp = tok.pos;
            const QString name = expectIdent();
            if (t->k == TK::Record) {
                int idx = t->fieldIndex(name.toUpper());
                if (idx < 0) errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), mp);
                auto *f = prog.make<FieldExpr>();
                f->base = e;
                f->idx = idx;
                f->type = t->fields[size_t(idx)].type;
                f->pos = mp;
                e = f;
                continue;
            }
            if (t->k == TK::Class && t->cls) {
                e = classMember(e, t->cls, name, mp, wantStmt, asStmt);
                continue;
            }
            errorAt(QStringLiteral("Record or class type expected"), pos);
        }
        // Comes before the general index case and leaves the bracket unread, because classMember
        // reads it as part of the property's index list.
        if (isSym("[") && e->type->k == TK::Class && e->type->cls) {
            // obj[i]: the class's default indexed property
            const ClassProp *dp = e->type->cls->defaultProp();
            if (!dp) errorAt(QStringLiteral("Array type expected"), pos);
            e = classMember(e, e->type->cls, dp->name, pos, wantStmt, asStmt);
            continue;
        }
        if (isSym("[")) {
            next();
            // A comma repeats the step on the element just reached, so a[i, j] builds the same
            // nodes as a[i][j].
            do {
                Type *t = e->type;
                const SrcPos ip = tok.pos;
                Expr *idx = parseExpr();
                if (t->k == TK::Str || t->k == TK::Variant) {
                    if (t->k == TK::Variant) e = coerce(e, tStr, pos);
                    idx = coerce(idx, tInt64, ip);
                    Expr *n;
                    auto *lv = dynamic_cast<LocalVar *>(e);
                    auto *gv = dynamic_cast<GlobalVar *>(e);
                    // Indexing a plain variable uses a node that goes directly to the slot. At the
                    // start of a statement the general node keeps its base expression, since the
                    // character may turn out to be an assignment target.
                    if (lv && !wantStmt) { auto *x = prog.make<VarStrIndexExpr<false>>(); x->slot = lv->slot; x->index = idx; n = x; }
                    else if (gv && !wantStmt) { auto *x = prog.make<VarStrIndexExpr<true>>(); x->slot = gv->slot; x->index = idx; n = x; }
                    else { auto *x = prog.make<StrIndexExpr>(); x->base = e; x->index = idx; n = x; }
                    n->type = tChar;
                    n->pos = ip;
                    e = n;
                    if (isSym(",")) error(QStringLiteral("Closing square bracket (']') expected"));
                    // In this do loop continue goes on to the comma test. A comma was ruled out
                    // just above, so the loop ends and the closing bracket is expected.
                    continue;
                }
                if (!t->isArray() || t->k == TK::ArrayOfConst) {
                    if (t->k == TK::ArrayOfConst) {
                        // elements of `array of const` are Variants
                    } else {
                        errorAt(QStringLiteral("Array type expected"), pos);
                    }
                }
                if (!idx->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), ip);
                if (t->k == TK::StaticArray && t->index && !t->index->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), ip);
                // Static arrays carry their declared lower bound into the node; the other array
                // kinds count from 0.
                int64_t lo = t->k == TK::StaticArray ? t->lo : 0;
                // static arrays are values; an open array parameter is the routine's own (copied on write)
                const bool cow = t->k == TK::StaticArray || t->k == TK::OpenArray;
                Expr *n;
                auto *lv = dynamic_cast<LocalVar *>(e);
                auto *gv = dynamic_cast<GlobalVar *>(e);
                auto *rv = dynamic_cast<RefVar *>(e);
                // Locals and by-reference variables share this node, told apart by nothing more
                // than the slot they were given. Other bases, such as fields or call results, use
                // the general node.
                if (lv || rv) { auto *x = prog.make<VarIndexExpr<false>>(); x->slot = lv ? lv->slot : rv->slot; x->index = idx; x->lo = lo; x->cow = cow; n = x; }
                else if (gv) { auto *x = prog.make<VarIndexExpr<true>>(); x->slot = gv->slot; x->index = idx; x->lo = lo; x->cow = cow; n = x; }
                else { auto *x = prog.make<IndexExpr>(); x->base = e; x->index = idx; x->lo = lo; x->cow = cow; n = x; }
                n->type = t->k == TK::ArrayOfConst ? tVariant : t->base;
                n->pos = ip;
                n->finish();
                e = n;
            } while (acceptSym(","));
            expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
            continue;
        }
        // A procedure value is called just when parentheses follow; without them it stays a value.
        // If the result is again a procedure value, the loop allows another call, as in f(1)(2).
        if (isSym("(") && e->type->k == TK::Proc) {
            auto *ic = prog.make<IndirectCallExpr>();
            ic->target = e;
            ic->sig = e->type->sig;
            ic->args = parseArgs(*ic->sig, pos);
            ic->type = ic->sig->result ? ic->sig->result : tNil;
            ic->pos = pos;
            e = ic;
            continue;
        }
        if (isSym("^")) error(QStringLiteral("Pointer types are not supported in scripts"));
        return e;
    }
}

} // namespace pscript
