// Calls, frames, the value stack and run-time errors.
#include "ExprNodes_p.h"
#include "Nodes_p.h"
#include "NativeCall.h"
#include <algorithm>
#include <cmath>

namespace pscript {

// ---- types ----

QString Type::displayName() const
{
    // A declared name wins; unnamed types are spelled out recursively from their base, so an
    // unnamed static array with lo 1 and hi 3 over a base named Byte gives "array[1..3] of Byte".
    // A missing base adds empty text.
    if (!name.isEmpty()) return name;
    switch (k) {
    case TK::DynArray: return QStringLiteral("array of ") + (base ? base->displayName() : QString());
    case TK::OpenArray: return QStringLiteral("array of ") + (base ? base->displayName() : QString());
    case TK::StaticArray: return QStringLiteral("array[%1..%2] of %3").arg(lo).arg(hi).arg(base ? base->displayName() : QString());
    case TK::Set: return QStringLiteral("set of ") + (base ? base->displayName() : QString());
    case TK::Record: return QStringLiteral("record");
    case TK::Proc: return sig && sig->result ? QStringLiteral("function") : QStringLiteral("procedure");
    default: return QStringLiteral("?");
    }
}

// Narrows v to what the given kind can hold. Kinds without a case of their own keep the full long
// double.
long double roundFloatKind(FK k, long double v)
{
    switch (k) {
    case FK::Single: return (long double)float(v);
    case FK::Double: return (long double)double(v);
    case FK::Currency: {
        // NaN, infinities and amounts too large to scale come back unrounded. The rest is rounded
        // to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
        if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0L) return v;
        return std::nearbyint(v * 10000.0L) / 10000.0L;
    }
    default: return v;
    }
}

// ---- errors ----

void Ctx::raise(const QString &className, const QString &message)
{
    // Class names are looked up in upper case. An unknown name falls back to the program's general
    // exception class, and without a program the object has no class at all.
    ClassInfo *cls = prog ? prog->findClass(className.toUpper()) : nullptr;
    if (!cls && prog) cls = prog->exceptionClass;
    auto *o = new ObjectObj;
    o->cls = cls;
    o->message = message;
    ScriptThrow t;
    t.obj = Value::fromHeap(o);
    // The error takes the position of the statement being executed; before the first statement it
    // keeps the default row 0.
    if (cur) t.pos = cur->pos;
    t.routine = routine;
    throw t;
}

void Ctx::callLineHook()
{
    // a line event comes before a statement on another row than the routine call's last one, and
    // before the first statement of every loop pass
    if (!cur || !cur->lineEvent) return;
    if (!newPass && cur->pos.row == lastLineRow && cur->pos.file == lastLineFile) return;
    // Cleared only when an event is really sent: a statement without lineEvent has returned
    // earlier and leaves the flag for the next one that has it.
    newPass = false;
    lastLineRow = cur->pos.row;
    lastLineFile = cur->pos.file;
    (*lineHook)(cur->pos);
}

void Ctx::checkStep()
{
    // The stop request is looked at before the budget, so a run that is both stopped and out of
    // steps ends as stopped.
    if (stop.stop_requested()) throw RunAbort{QStringLiteral("Stopped"), true};
    if (stepsLeft <= 0) throw RunAbort{QStringLiteral("Step limit exceeded"), false};
    // a stop is seen at once whatever the countdown says; the budget is spent exactly
    const int64_t n = std::min<int64_t>(stepsLeft, 1024);
    // The budget is handed out in portions: 2500 steps go as 1024, 1024 and 452, and the next
    // entry finds 0 left and aborts. The countdown gets n - 1 because the statement that led here
    // already uses one step of the new portion.
    stepsLeft -= n;
    countdown.store(n - 1, std::memory_order_relaxed);
}

void Ctx::checkLength(int64_t n)
{
    // Whatever the configured limit allows, lengths above 1073741823 (half of INT32_MAX) are
    // refused.
    if (n > limits.maxLength || n > int64_t(INT32_MAX) / 2) raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
}

void Ctx::checkCells(int64_t extra)
{
    // Tests the growth before it happens. Shrinking (extra of 0 or less) passes, and so does any
    // request while no cell counter is set.
    if (extra > 0 && currentCells && currentCells->cells.load(std::memory_order_relaxed) + extra > limits.maxCells) raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
}

void raiseDivByZero(Ctx &c) { c.raise(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero")); }
void raiseFloatZeroDivide(Ctx &c) { c.raise(QStringLiteral("EZeroDivide"), QStringLiteral("Division by zero")); }
void raiseRange(Ctx &c) { c.raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error")); }

// Does not return: Ctx::raise throws a ScriptThrow, which callNative lets through unchanged.
void NativeCall::raise(const QString &message, const QString &exceptionClass) { ctx_.raise(exceptionClass, message); }


// ---- default evaluation entries ----

int64_t Expr::evI(Ctx &c)
{
    Value v;
    ev(c, v);
    if (v.t != VT::Float) return v.i;
    // NaN and numbers outside the 64-bit range give 0, since converting them would be undefined.
    // Others are cut towards zero: 7.9 gives 7 and -7.9 gives -7.
    return std::isfinite(v.f) && std::fabs(v.f) < 9.2e18L ? int64_t(v.f) : 0;
}

long double Expr::evF(Ctx &c)
{
    // An integer expression is fetched through evI and widened, without a Value in between.
    if (type && type->k == TK::Int) return (long double)evI(c);
    Value v;
    ev(c, v);
    return v.t == VT::Float ? v.f : (long double)v.i;
}

QString Expr::evS(Ctx &c)
{
    // A Char expression is carried as its character code, so it is turned into a one-character
    // string here; 65 gives "A".
    if (type && type->k == TK::Char) return QString(QChar(char16_t(evI(c))));
    Value v;
    ev(c, v);
    return v.t == VT::Str ? v.str() : QString();
}

// The counterpart of the defaults above: ev builds the value from evI, evF or evS by type, while
// those three get theirs from ev. A node class must therefore override at least one side for its
// type, or the two call each other without end.
void Expr::ev(Ctx &c, Value &out)
{
    switch (type ? type->k : TK::Nil) {
    case TK::Int: case TK::Char: case TK::Enum: out.setInt(evI(c)); break;
    case TK::Bool: out.setBool(evI(c) != 0); break;
    case TK::Float: out.setFloat(evF(c)); break;
    case TK::Str: out.setStr(evS(c)); break;
    default: out.clear(); break;
    }
}

// An integer constant is taken as a character code, so a character constant can be used where a
// string is expected.
QString ConstExpr::evS(Ctx &) { return v.t == VT::Str ? v.str() : (v.t == VT::Int ? QString(QChar(char16_t(v.i))) : QString()); }
// The variable nodes read the string straight from its cell, sparing the temporary Value of
// Expr::evS.
QString LocalVar::evS(Ctx &c) { return c.fp[slot].str(); }
QString GlobalVar::evS(Ctx &c) { return c.globals[slot].str(); }
QString OuterVar::evS(Ctx &c) { return cell(c)->str(); }
QString RefVar::evS(Ctx &c) { return c.fp[slot].r.to->str(); }

void IntOperand::bind(Expr *x)
{
    e = x;
    // Kind 3 is the general case. Constants, locals and globals are then recognised and get a kind
    // of their own (0, 1, 2); a constant that is neither Int nor Bool stays at 3.
    kind = 3;
    if (auto *k0 = dynamic_cast<ConstExpr *>(x)) {
        if (k0->v.t == VT::Int || k0->v.t == VT::Bool) { kind = 0; k = k0->v.i; }
    } else if (auto *l = dynamic_cast<LocalVar *>(x)) {
        kind = 1; slot = l->slot;
    } else if (auto *g = dynamic_cast<GlobalVar *>(x)) {
        kind = 2; slot = g->slot;
    }
}

// ---- value stack ----

ValueStack::~ValueStack()
{
    // The chunks are raw memory, so the cells still in use must be destroyed here before the
    // memory goes.
    popTo({0, 0});
    for (auto &ch : chunks_) ::operator delete(static_cast<void *>(ch.cells));
}

Value *ValueStack::push(const std::vector<Value> &init)
{
    const size_t n = init.size();
    // The first chunk is made on first use, with at least 1024 cells, or more when the very first
    // frame is larger.
    if (chunks_.empty()) {
        const size_t cap = std::max<size_t>(1024, n);
        chunks_.push_back({static_cast<Value *>(::operator new(cap * sizeof(Value))), cap, 0});
        enter(0);
        top_ = 0;
    }
    if (top_ + n > cap_) {
        // A frame never spans two chunks. With 1000 of 1024 cells taken, a frame of 50 starts at
        // cell 0 of the next chunk, and `used` keeps the 1000 so that popTo can find the old top
        // again.
        chunks_[cur_].used = top_;
        const size_t next = cur_ + 1;
        // A chunk left over from an earlier, deeper call is reused when it is large enough.
        // Replacing a smaller one is possible because no live cell lies above the current chunk.
        if (next >= chunks_.size() || chunks_[next].cap < n) {
            // Each new chunk is four times the current one, up to 65536 cells (1024, 4096, 16384,
            // 65536), unless a single frame needs more.
            const size_t cap = std::max<size_t>(std::min<size_t>(chunks_[cur_].cap * 4, 65536), n);
            if (next < chunks_.size()) {
                ::operator delete(static_cast<void *>(chunks_[next].cells));
                chunks_[next] = {static_cast<Value *>(::operator new(cap * sizeof(Value))), cap, 0};
            } else {
                // Growing the vector moves only the chunk records; the cells stay where they are,
                // as the pointers into active frames require.
                chunks_.push_back({static_cast<Value *>(::operator new(cap * sizeof(Value))), cap, 0});
            }
        }
        enter(next);
        top_ = 0;
    }
    Value *base = cells_ + top_;
    for (size_t k = 0; k < n; ++k) new (base + k) Value(init[k]);
    top_ += n;
    return base;
}

void ValueStack::popTo(Mark m)
{
    // The destructor pops even a stack that was never pushed to, and then there is no chunk to
    // enter.
    if (chunks_.empty()) return;
    while (cur_ > m.chunk) {
        // Chunks above the mark are emptied completely, last cell first. Their memory is kept for
        // later calls.
        for (size_t k = top_; k > 0; --k) cells_[k - 1].~Value();
        enter(cur_ - 1);
        top_ = chunks_[cur_].used;
    }
    for (size_t k = top_; k > m.top; --k) cells_[k - 1].~Value();
    top_ = m.top;
}

// ---- calls ----

namespace {
// Destroys the frame's cells on every way out of a call, including a script exception or a stop
// passing through.
struct StackGuard {
    Ctx &c;
    ValueStack::Mark m;
    ~StackGuard() { c.stack.popTo(m); }
};

// Whether a cell holds what a variable of type t may hold (records and static arrays: in every cell).
bool fits(const Type *t, const Value &v)
{
    switch (t->k) {
    case TK::Int: case TK::Char: case TK::Enum: return v.t == VT::Int;
    case TK::Bool: return v.t == VT::Bool;
    case TK::Float: return v.t == VT::Float;
    case TK::Str: return v.t == VT::Str;
    case TK::Set: return v.t == VT::Set;
    case TK::Proc: return v.t == VT::Proc;
    // A variant cell may hold plain values and strings, but no references, heap objects, sets or
    // procedures.
    case TK::Variant: return v.t != VT::Ref && v.t != VT::Heap && v.t != VT::Set && v.t != VT::Proc;
    // A null heap pointer is nil, which fits every class; the same holds for dynamic arrays below.
    case TK::Class: return v.t == VT::Heap && (!v.h || dynamic_cast<ObjectObj *>(v.h));
    case TK::DynArray: case TK::OpenArray: case TK::ArrayOfConst:
        return v.t == VT::Heap && (!v.h || dynamic_cast<ArrayObj *>(v.h));
    case TK::Record: case TK::StaticArray: {
        auto *a = v.t == VT::Heap && v.h ? dynamic_cast<ArrayObj *>(v.h) : nullptr;
        // A record has one cell per field, a static array one per index: bounds 1..3 ask for
        // exactly 3 cells.
        const size_t n = t->k == TK::Record ? t->fields.size() : size_t(t->hi - t->lo + 1);
        if (!a || a->size() != n) return false;
        for (size_t k = 0; k < n; ++k)
            if (!fits(t->k == TK::Record ? t->fields[k].type : t->base, a->at(k))) return false;
        return true;
    }
    default: return true;
    }
}

// Whatever a host routine left in a cell, the cell holds a value of its declared type afterwards.
void normalize(Type *t, Value &v)
{
    if (!t) return;
    switch (t->k) {
    case TK::Int: case TK::Char: case TK::Enum:
        // A Bool turns into 0 or 1 and other foreign kinds into 0. A number that is already there
        // is wrapped to the declared width when the type is an integer.
        if (v.t != VT::Int) v.setInt(v.t == VT::Bool ? v.i : 0);
        else if (t->k == TK::Int) v.i = wrapInt(t->ik, v.i);
        break;
    case TK::Bool: if (v.t != VT::Bool) v.setBool(v.t == VT::Int && v.i != 0); break;
    case TK::Float: if (v.t != VT::Float) v.setFloat(v.t == VT::Int ? (long double)v.i : 0); break;
    case TK::Str: if (v.t != VT::Str) v.setStr(QString()); break;
    case TK::Set: if (v.t != VT::Set) v = Value::emptySet(); break;
    case TK::Proc: if (v.t != VT::Proc) { v.clear(); v.t = VT::Proc; v.p = nullptr; } break;
    case TK::Variant: if (v.t == VT::Ref || v.t == VT::Heap || v.t == VT::Set || v.t == VT::Proc) v.clear(); break;
    case TK::Class:
        if (v.t != VT::Heap || (v.h && !dynamic_cast<ObjectObj *>(v.h))) v.setHeap(nullptr);
        break;
    case TK::Record: case TK::StaticArray: {
        // a record or static array is always there: what has the wrong shape becomes its empty value
        auto *a = v.t == VT::Heap && v.h ? dynamic_cast<ArrayObj *>(v.h) : nullptr;
        const size_t n = t->k == TK::Record ? t->fields.size() : size_t(t->hi - t->lo + 1);
        if (!a || a->size() != n) {
            v = defaultValueOf(t, [](int64_t) {});
            break;
        }
        // its cells keep their types as well (a shared one is copied before it is changed)
        if (fits(t, v)) break;
        // `a` is fetched again because v now holds the clone; the old pointer would write into
        // storage that others still share.
        if (a->refs > 1) { v.setHeap(a->clone()); a = static_cast<ArrayObj *>(v.h); }
        for (size_t k = 0; k < n; ++k) normalize(t->k == TK::Record ? t->fields[k].type : t->base, a->cells()[k]);
        break;
    }
    case TK::DynArray: case TK::OpenArray: case TK::ArrayOfConst:
        if (v.t != VT::Heap || (v.h && !dynamic_cast<ArrayObj *>(v.h))) v.setHeap(nullptr);
        break;
    default: break;
    }
}

} // namespace

namespace {
// A copy that shares no counted storage with the original (the original may be read by other threads).
Value deepCopy(const Value &v)
{
    // Plain values, nil and heap objects other than arrays are handed back as they are; only
    // arrays are copied.
    if (v.t != VT::Heap || !v.h) return v;
    auto *src = dynamic_cast<const ArrayObj *>(v.h);
    if (!src) return v;
    if (src->form != ArrayObj::Form::Cells) return Value::fromHeap(src->slice(0, src->size()));
    auto *a = new ArrayObj(src->size());
    // Elements are copied recursively, so an array inside a record does not stay shared either.
    for (size_t k = 0; k < src->size(); ++k) a->cells()[k] = deepCopy(src->at(k));
    return Value::fromHeap(a);
}
} // namespace

void callNative(Ctx &c, Routine *r, Value *args, int count, Value *result, ClassInfo *cls, bool selfFirst)
{
    Value tmp;
    if (!result) result = &tmp;
    // a record result arrives with its fields in place for the host to fill
    if (r->resultInit.t == VT::Heap) *result = deepCopy(r->resultInit);
    NativeCall nc(c, args, count, result, cls);
    // Runs after the host routine however it ends, so by-reference arguments and the result have
    // their declared types again before script code sees them, also when an `except` block takes
    // over.
    struct Normalize {
        Routine *r; Value *args; int count; Value *result; int first;
        ~Normalize()
        {
            const auto &ps = r->sig->params;
            // Self has no entry among the parameters: with selfFirst, args[1] belongs to
            // params[0].
            for (int k = first; k < count && size_t(k - first) < ps.size(); ++k)
                if (ps[size_t(k - first)].byRef()) normalize(ps[size_t(k - first)].type, *args[k].deref());
            if (result && r->sig->result) normalize(r->sig->result, *result);
        }
    } norm{r, args, count, result, selfFirst ? 1 : 0};
    try {
        r->native(nc);
    } catch (ScriptThrow &) {
        throw;
    } catch (RunAbort &) {
        // Passed on untouched like ScriptThrow; the catch-all below would otherwise turn a stop
        // into an exception that the script could catch.
        throw;
    } catch (std::bad_alloc &) {
        // Must come before std::exception, from which bad_alloc derives, to keep its own exception
        // class.
        c.raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
    } catch (ScriptError &e) {
        c.raise(e.exceptionClass(), e.message());
    } catch (std::exception &e) {
        c.raise(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    } catch (...) {
        c.raise(QStringLiteral("Exception"), QStringLiteral("External exception"));
    }
}

namespace {
// A call watched by line events: it keeps the call chain and its own last line event.
void invokeWatched(Ctx &c, Routine *r, Value *frame, Value *result)
{
    // The record lives on the C++ stack and is linked into c.calls for the length of this call;
    // Restore unlinks it, also when an exception passes.
    CallRecord rec{r, frame, c.cur, c.calls};
    struct Restore {
        Ctx &c; Value *fp; int routine; const Stmt *cur; int lineFile, lineRow;
        ~Restore() { c.fp = fp; c.routine = routine; c.cur = cur; --c.depth; c.calls = c.calls->up; c.lastLineFile = lineFile; c.lastLineRow = lineRow; }
    } restore{c, c.fp, c.routine, c.cur, c.lastLineFile, c.lastLineRow};
    c.calls = &rec;
    // Rows count from 1, so -1 matches none: the routine's first event comes even when it stands
    // on the caller's row. The caller's own last row is put back afterwards, so returning does not
    // report that row again.
    c.lastLineRow = -1;
    c.fp = frame;
    c.routine = r->index;
    ++c.depth;
    r->body->exec(c);
    if (result && r->resultSlot >= 0) *result = std::move(frame[r->resultSlot]);
}
} // namespace

namespace {
// The body of invokeRoutine, inlined into the calls of routines whose frames hold numbers only.
[[gnu::always_inline]] inline void enterRoutine(Ctx &c, Routine *r, Value *frame, Value *result)
{
    // The address of a local shows how much C++ stack is in use, taking the stack to grow
    // downwards. Deeply nested expressions can thus reach the limit well before maxCallDepth. The
    // test comes before ++c.depth, so a refused call leaves the depth balanced.
    char probe;
    if (c.depth >= c.limits.maxCallDepth || (c.stackBase && size_t(c.stackBase - &probe) > c.limits.maxStackBytes))
        c.raise(QStringLiteral("EStackOverflow"), QStringLiteral("Stack overflow"));
    if (c.lineHook) return invokeWatched(c, r, frame, result);
    // Puts the caller's frame, routine number and statement back, also when an exception leaves
    // the body; an `except` block in the caller then runs on its own frame.
    struct Restore {
        Ctx &c; Value *fp; int routine; const Stmt *cur;
        ~Restore() { c.fp = fp; c.routine = routine; c.cur = cur; --c.depth; }
    } restore{c, c.fp, c.routine, c.cur};
    c.fp = frame;
    c.routine = r->index;
    ++c.depth;
    // A body of one statement is run directly, without going through its block.
    if (r->bodyOnly) runStmt(r->bodyOnly, c);
    else r->body->exec(c);
    // Taken out now because the caller drops the frame right after. A procedure has no result slot
    // and leaves *result alone.
    if (result && r->resultSlot >= 0) *result = std::move(frame[r->resultSlot]);
}
} // namespace

void invokeRoutine(Ctx &c, Routine *r, Value *frame, Value *result) { enterRoutine(c, r, frame, result); }

namespace {
// Calls a routine whose frame holds numbers only; `read` takes the result out of the frame.
template <class R> inline auto callTrivial(Ctx &c, CallExpr &e, R read)
{
    Routine *rt = e.r;
    // The frame is given back without destructors, which is valid only because its cells own
    // nothing.
    const ValueStack::Mark m = c.stack.mark();
    struct Drop { Ctx &c; ValueStack::Mark m; ~Drop() { c.stack.dropTo(m); } } drop{c, m};
    Value *frame = c.stack.pushTrivial(rt->init);
    const size_t n = e.args.size();
    for (size_t k = 0; k < n; ++k) {
        // Slot 0 is the static link, so argument k goes to slot k + 1. For kinds 1 and 2 just the
        // number is written, since the type tag came with the copied initial cell.
        switch (e.argKind[k]) {
        case 1: frame[k + 1].i = e.argInt[k].get(c); break;
        case 2: frame[k + 1].f = e.args[k]->evF(c); break;
        default: e.args[k]->ev(c, frame[k + 1]); break;
        }
    }
    // Finds the frame of the routine enclosing the callee: 0 steps means the caller's own frame, 1
    // the frame its static link points to, and so on outwards.
    if (e.linkUp >= 0) {
        Value *l = c.fp;
        for (int k = 0; k < e.linkUp; ++k) l = static_cast<Value *>(const_cast<void *>(l[0].p));
        frame[0].p = l;
    }
    enterRoutine(c, rt, frame, nullptr);
    // The value is read before `drop` gives the frame back. Without a result slot, slot 0 is
    // passed to a reader that ignores it.
    return read(frame[rt->resultSlot >= 0 ? rt->resultSlot : 0]);
}
} // namespace

void CallExpr::call(Ctx &c, Value *result)
{
    Routine *rt = r;
    const size_t n = args.size();
    if (rt->native) {
        Value buf[8];
        std::vector<Value> big;
        Value *a = buf;
        // Up to 8 arguments fit in the local buffer; only longer lists cost an allocation.
        if (n > 8) { big.resize(n); a = big.data(); }
        const auto &ps = rt->sig->params;
        for (size_t k = 0; k < n; ++k) {
            if (ps[k].byRef()) {
                HeapObj *keep = nullptr;
                Value *p = args[k]->ref(c, keep);
                a[k].setRef(p, keep);
            } else {
                args[k]->ev(c, a[k]);
            }
        }
        callNative(c, rt, a, int(n), result, nullptr, rt->method);
        return;
    }
    // Here the raw path serves calls whose result is absent or unwanted. Wanted results of such
    // routines are read by ev, evI and evF below, before they would get here.
    if (rt->trivial && (rt->resultSlot < 0 || !result)) {
        callTrivial(c, *this, [](const Value &) { return 0; });
        return;
    }
    // Set up before the push and the arguments, so an argument that raises still gets the frame
    // destroyed.
    StackGuard g{c, c.stack.mark()};
    // The frame exists before its arguments are evaluated. Calls inside the arguments push above
    // it and pop back, and `frame` stays valid because chunks do not move.
    Value *frame = c.stack.push(rt->init);
    const auto &ps = rt->sig->params;
    for (size_t k = 0; k < n; ++k) {
        if (ps[k].byRef()) {
            HeapObj *keep = nullptr;
            Value *p = args[k]->ref(c, keep);
            frame[k + 1].setRef(p, keep);
        } else {
            args[k]->ev(c, frame[k + 1]);
        }
    }
    if (linkUp >= 0) {
        Value *l = c.fp;
        for (int k = 0; k < linkUp; ++k) l = static_cast<Value *>(const_cast<void *>(l[0].p));
        frame[0].p = l;
    }
    invokeRoutine(c, rt, frame, result);
}


void CallExpr::ev(Ctx &c, Value &out)
{
    if (r->trivial && r->resultSlot >= 0) { out = callTrivial(c, *this, [](const Value &v) { return v; }); return; }
    call(c, &out);
}

int64_t CallExpr::evI(Ctx &c)
{
    if (r->trivial && r->resultSlot >= 0) return callTrivial(c, *this, [](const Value &v) { return v.i; });
    Value v;
    call(c, &v);
    return v.i;
}

long double CallExpr::evF(Ctx &c)
{
    if (r->trivial && r->resultSlot >= 0) return callTrivial(c, *this, [](const Value &v) { return v.f; });
    Value v;
    call(c, &v);
    return v.t == VT::Float ? v.f : (long double)v.i;
}

void callRoutine(Ctx &c, Routine *r, std::vector<Value> &args, Value *result, Value *staticLink)
{
    if (r->native) {
        callNative(c, r, args.data(), int(args.size()), result, nullptr, r->method);
        return;
    }
    StackGuard g{c, c.stack.mark()};
    Value *frame = c.stack.push(r->init);
    // Arguments are moved into the slots after the static link; those beyond the routine's slots
    // are ignored.
    for (size_t k = 0; k < args.size() && int(k + 1) < r->nslots; ++k) frame[k + 1] = std::move(args[k]);
    frame[0].p = staticLink;
    invokeRoutine(c, r, frame, result);
}

void IndirectCallExpr::ev(Ctx &c, Value &out)
{
    Value t;
    target->ev(c, t);
    // Checked before the arguments are evaluated, so calling a nil procedure raises without their
    // side effects.
    if (t.t != VT::Proc || !t.p) c.raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: nil procedure"));
    auto *r = static_cast<Routine *>(const_cast<void *>(t.p));
    std::vector<Value> a(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
        if (sig->params[k].byRef()) {
            HeapObj *keep = nullptr;
            Value *p = args[k]->ref(c, keep);
            a[k].setRef(p, keep);
        } else {
            args[k]->ev(c, a[k]);
        }
    }
    callRoutine(c, r, a, &out);
}

Routine *overrideFor(const ObjectObj *o, const ClassInfo *owner, const QString &upperName, int kind, const Routine *chosen)
{
    // o->cls must not be null here; DispatchCache::resolve tests it first.
    if (!owner || !o->cls->inheritsFrom(owner)) return nullptr;
    // Goes from the object's own class upwards and stops short of owner, so the nearest
    // descendant's routine wins.
    for (const ClassInfo *c = o->cls; c && c != owner; c = c->parent) {
        Routine *r = nullptr;
        if (kind == 0) {
            auto it = c->methods.constFind(upperName);
            if (it != c->methods.constEnd() && !it.value().isConstructor) r = it.value().routine;
        } else {
            auto it = c->props.constFind(upperName);
            if (it != c->props.constEnd()) r = kind == 1 ? it.value().getter : it.value().setter;
        }
        // The first routine found settles it: with another parameter count the answer is nullptr,
        // even if a class further up has a matching one.
        if (r) return r->sig->params.size() == chosen->sig->params.size() ? r : nullptr;
    }
    return nullptr;
}

namespace {
// Runs a release function where nobody can be told of its failure at once: the run reports it.
template <class F> void releaseNoting(RunObjects *run, F release)
{
    // Nothing may escape, because ~ObjectObj uses this and an exception leaving a destructor ends
    // the process. Exceptions of unknown type carry no text and are dropped.
    try {
        release();
    } catch (ScriptError &e) {
        if (run) run->noteFailure(e.exceptionClass(), e.message());
    } catch (std::exception &e) {
        if (run) run->noteFailure(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
}
} // namespace

ObjectObj::~ObjectObj()
{
    // Expires first, so that sub-objects watching this one already see their owner gone while the
    // release function runs.
    alive.reset();
    // Kept aside because untrack clears `run`, and a failing release still has to be noted there.
    RunObjects *r = run;
    // Must precede the release: it takes the stop function out under its lock, so a stop from
    // another thread cannot reach the native object while it is going away.
    untrack();
    if (release) releaseNoting(r, [this] { release(native); });
}

void RunObjects::releaseAll()
{
    // Starts from begin() again on each pass, since one release may remove other objects from the
    // set and invalidate iterators.
    while (!live.empty()) {
        ObjectObj *o = *live.begin();
        // releasing one native may drop the last reference to others (and to this very object)
        incRef(o);
        releaseNoting(this, [o] { o->releaseNative(); });
        // Does nothing after a normal release. It matters when releaseNative returned early for
        // want of a release function: the object would stay in `live` and the loop would not end.
        o->untrack();
        decRef(o);
    }
}

ScriptCallback NativeCall::callback(const Value &procedure) const
{
    ScriptCallback cb;
    const Value *p = const_cast<Value &>(procedure).deref();
    if (p->t == VT::Proc && p->p) {
        cb.proc_ = *p;
        // The link is shared, so a callback kept by the host may outlive the run; `ctx` is cleared
        // then, and call() answers false.
        cb.run_ = ctx_.link;
    }
    return cb;
}

bool ScriptCallback::call(std::vector<Value> &args, Value *result) const
{
    // A callback runs only during its own run and on that run's thread; otherwise nothing is
    // executed and the answer is false. Exceptions raised by the procedure go on to the host.
    if (!isSet() || !run_->ctx || run_->thread != std::this_thread::get_id()) return false;
    Value tmp;
    NativeCall nc(*run_->ctx, nullptr, 0, result ? result : &tmp);
    nc.callProcedure(proc_, args, result);
    return true;
}

void NativeCall::writeLine(const QString &line)
{
    // Without an output function the line is dropped.
    if (ctx_.output) ctx_.output(line);
}

void *NativeCall::host() const { return ctx_.host; }

void NativeCall::callProcedure(const Value &procedure, std::vector<Value> &args, Value *result)
{
    const Value *p = const_cast<Value &>(procedure).deref();
    if (p->t != VT::Proc || !p->p) ctx_.raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: nil procedure"));
    auto *r = static_cast<Routine *>(const_cast<void *>(p->p));
    const auto &ps = r->sig->params;
    if (args.size() != ps.size()) ctx_.raise(QStringLiteral("Exception"), QStringLiteral("Invalid number of parameters"));
    // the host's values are made to fit the parameters, so the routine never sees a cell of another type
    for (size_t k = 0; k < ps.size(); ++k) {
        if (ps[k].byRef()) {
            // A by-reference parameter needs a cell to write to, so a plain value is refused
            // rather than converted.
            if (args[k].t != VT::Ref || !args[k].r.to) ctx_.raise(QStringLiteral("Exception"), QStringLiteral("Variable Expected"));
            normalize(ps[k].type, *args[k].r.to);
        } else {
            normalize(ps[k].type, args[k]);
        }
    }
    // A script routine takes the values out of `args` by moving them, so the host must not count
    // on their contents afterwards.
    callRoutine(ctx_, r, args, result);
}

} // namespace pscript
