// Statements: their nodes and how they are read.
#include "Compiler_p.h"
#include "ExprNodes_p.h"

namespace pscript {

namespace {

// A statement list and the place where a goto lands. Each nested statement reports how it ended as
// a Flow; the list moves on after Normal and hands Break, Continue or Exit to its caller. A Goto
// travels outwards from block to block until one of them holds the label named in c.gotoLabel.
struct Block : Stmt {
    std::vector<Stmt *> items;
    std::vector<std::pair<const void *, size_t>> labels;   // label symbol -> index of the next statement
    Flow exec(Ctx &c) override
    {
        size_t n = 0;
        // A label may stand after the last statement, so a label index can equal count; the jump
        // then ends the loop and the block finishes with Normal.
        const size_t count = items.size();
        while (n < count) {
            Flow f = runStmt(items[n], c);
            if (f == Flow::Normal) { ++n; continue; }
            if (f == Flow::Goto) {
                bool found = false;
                for (auto &l : labels)
                    if (l.first == c.gotoLabel) { n = l.second; found = true; break; }
                // Clearing gotoLabel marks the jump as done. Without a match the Flow goes up with
                // the label still set, so that an outer block can look for it.
                if (found) { c.gotoLabel = nullptr; continue; }
            }
            return f;
        }
        return Flow::Normal;
    }
    // A block with a label never counts as a single statement, even with one item, because the
    // jump to that label has to be resolved by this block's exec.
    Stmt *only() override { return items.size() == 1 && labels.empty() ? items[0] : nullptr; }
};

struct Empty : Stmt { Flow exec(Ctx &) override { return Flow::Normal; } };

struct ExprStmt : Stmt {
    Expr *e;
    // The value is computed for its side effects and dies with the local v.
    Flow exec(Ctx &c) override { Value v; e->ev(c, v); return Flow::Normal; }
};

struct CallStmt : Stmt {
    CallExpr *call;
    // The null result pointer tells the call that nobody wants its value.
    Flow exec(Ctx &c) override { call->call(c, nullptr); return Flow::Normal; }
};

// Assignment to a variable held in a slot of the global area or of the current frame. The right
// side is evaluated before c.fp or c.globals is read, as C++ orders assignments, so a call inside
// the expression is over by the time the cell is located. The variants below for floats and
// strings depend on the same order.
template <bool Global> struct AssignSlotI : Stmt {
    int slot; Expr *e;
    // Writes the integer member alone and leaves the rest of the Value as it is, so the slot must
    // already be a cell of an ordinal variable. makeAssign ensures this by choosing the node from
    // the type of the left side.
    Flow exec(Ctx &c) override { (Global ? c.globals : c.fp)[slot].i = e->evI(c); return Flow::Normal; }
};
// ... of a constant or another plain variable
// (K: the operand's kind, IntOperand's)
template <bool Global, int K> struct CopySlotI : Stmt {
    int slot; IntOperand e;
    Flow exec(Ctx &c) override { (Global ? c.globals : c.fp)[slot].i = e.template at<K>(c); return Flow::Normal; }
};
template <bool Global> struct AssignSlotF : Stmt {
    int slot; Expr *e;
    Flow exec(Ctx &c) override { (Global ? c.globals : c.fp)[slot].f = e->evF(c); return Flow::Normal; }
};
template <bool Global> struct AssignSlotS : Stmt {
    int slot; Expr *e;
    Flow exec(Ctx &c) override { (Global ? c.globals : c.fp)[slot].str() = e->evS(c); return Flow::Normal; }
};
// s := s + x on a string variable: appends in place.
template <bool Global> struct AppendSlotS : Stmt {
    // The operands after the leading s: for `s := s + a + b` makeAssign passes a and b.
    int slot; std::vector<Expr *> parts;
    Flow exec(Ctx &c) override
    {
        // A single operand skips the temporary that collects several. In both branches the operand
        // is evaluated before the reference to the target is taken, since evaluating it can run
        // script code that touches the variable or the frame.
        if (parts.size() == 1) {
            Expr *p = parts[0];
            if (p->type->k == TK::Char) {
                const QChar ch(char16_t(p->evI(c)));
                QString &s = (Global ? c.globals : c.fp)[slot].str();
                s += ch;
                c.checkLength(s.size());
            } else {
                const QString add = p->evS(c);
                QString &s = (Global ? c.globals : c.fp)[slot].str();
                s += add;
                c.checkLength(s.size());
            }
            return Flow::Normal;
        }
        // The operands are gathered first and appended in one go, so an operand that mentions s
        // still sees its old value. With s = 'ab' and c = 'c', `s := s + c + s` collects 'cab' and
        // yields 'abcab'; appending one by one would make the last operand read 'abc'.
        QString add;
        for (Expr *p : parts) {
            if (p->type->k == TK::Char) add += QChar(char16_t(p->evI(c)));
            else add += p->evS(c);
        }
        QString &s = (Global ? c.globals : c.fp)[slot].str();
        s += add;
        c.checkLength(s.size());
        return Flow::Normal;
    }
};

// General assignment for whatever has no faster node, such as records, classes or strings outside
// a plain variable. The right side is evaluated in full before the target is located, so side
// effects on the right can still influence which cell is written.
struct AssignAny : Stmt {
    Expr *lhs, *rhs;
    Flow exec(Ctx &c) override
    {
        Value v;
        rhs->ev(c, v);
        // ref may hand back an object through keep that belongs with the returned pointer, so both
        // are used together. A null pointer means that nothing is stored.
        HeapObj *keep = nullptr;
        Value *p = lhs->ref(c, keep);
        if (p) *p = std::move(v);
        return Flow::Normal;
    }
};

// An ordinal or float stored into an array element, a field or a var parameter: no Value in between.
template <TK K> struct AssignCell : Stmt {
    // As in AssignAny, the right side is evaluated first: for floats by a separate statement, for
    // ordinals because evI is an argument and so finishes before storeOrdinal starts to work on
    // the target.
    Expr *lhs, *rhs;
    Flow exec(Ctx &c) override
    {
        HeapObj *keep = nullptr;
        if constexpr (K == TK::Float) {
            const long double v = rhs->evF(c);
            if (Value *p = lhs->ref(c, keep)) p->setFloat(v);
        } else {
            // The last argument tells a Boolean store from other ordinals. Chars, enumerations and
            // integers therefore share the TK::Int version.
            lhs->storeOrdinal(c, rhs->evI(c), K == TK::Bool);
        }
        return Flow::Normal;
    }
};

// ... into an element of an array variable, the value read without a call when it is a constant or
// a plain variable
template <TK K, bool Global> struct AssignElem : Stmt {
    // The concrete node type instead of Expr, so that storeOrdinalHere can be called on it
    // directly.
    VarIndexExpr<Global> *lhs;
    IntOperand rhs;
    Flow exec(Ctx &c) override
    {
        lhs->storeOrdinalHere(c, rhs.get(c), K == TK::Bool);
        return Flow::Normal;
    }
};

// Replaces one character of a string variable, s[k] := ch. Index and character are evaluated
// before the string is located, so calls inside them cannot invalidate the reference that is then
// written through.
struct AssignStrChar : Stmt {
    Expr *str, *index, *ch;
    Flow exec(Ctx &c) override
    {
        const int64_t k = index->evI(c);
        const char16_t v = char16_t(ch->evI(c));
        HeapObj *keep = nullptr;
        Value *p = str->ref(c, keep);
        // The target may be a cell that holds no string, or no cell at all; both end in a range
        // error before str() is touched.
        if (!p || p->t != VT::Str) raiseRange(c);
        QString &s = p->str();
        // Script strings count from 1 and QString from 0: with 'abc', k = 1 writes index 0 and k =
        // 3 writes index 2, while 0 and 4 raise. An empty string rejects every index. Writing
        // through the non-const QString detaches it, so other strings that shared its data keep
        // their text.
        if (k < 1 || k > s.size()) raiseRange(c);
        s[int(k - 1)] = QChar(v);
        return Flow::Normal;
    }
};

// A property write turned into a call of its setter. The argument vector holds the object first,
// then the index arguments, then the new value, so it is one longer than args.
struct SetProp : Stmt {
    Expr *obj;
    Routine *setter;
    std::vector<Expr *> args;   // index arguments, then the value
    const ClassInfo *owner = nullptr;
    QString upperName;
    DispatchCache dispatch;
    Flow exec(Ctx &c) override
    {
        std::vector<Value> a(args.size() + 1);
        obj->ev(c, a[0]);
        // Checked before the arguments are evaluated: on a nil object none of their side effects
        // happen. It also guards the cast to ObjectObj below, which needs a heap value.
        if (a[0].t != VT::Heap || !a[0].h) c.raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: nil object"));
        for (size_t n = 0; n < args.size(); ++n) args[n]->ev(c, a[n + 1]);
        // The routine to run is looked up from the object's actual class on each execution, with
        // the setter known at compile time passed along, so an overriding setter in a descendant
        // can be reached.
        callRoutine(c, dispatch.resolve(static_cast<ObjectObj *>(a[0].h), owner, upperName, 2, setter), a, nullptr);
        return Flow::Normal;
    }
};

struct If : Stmt {
    // Either branch may be null: `if c then else x` leaves then_ empty, and an if without else
    // leaves else_ empty. Both count as a statement that ended normally.
    Expr *cond; Stmt *then_ = nullptr, *else_ = nullptr;
    IntOperand fc;   // cond
    Flow exec(Ctx &c) override
    {
        if (fc.get(c)) return then_ ? runStmt(then_, c) : Flow::Normal;
        return else_ ? runStmt(else_, c) : Flow::Normal;
    }
};

// if and while on an integer comparison: the comparison is made in place.
template <int O> struct IfCmp : If {
    // The two sides of the comparison, already bound by the CmpI node they are copied from. The
    // inherited fc is filled in as well but not used by this exec.
    IntOperand fa, fb;
    // Chooses unsigned comparison, taken from the condition's CmpI node. It matters once the top
    // bit is set: -1 is less than 1 as signed, but greater as unsigned.
    bool uns = false;
    Flow exec(Ctx &c) override
    {
        const int64_t x = fa.get(c), y = fb.get(c);   // left operand first
        if (cmpInts<O>(x, y, uns)) return then_ ? runStmt(then_, c) : Flow::Normal;
        return else_ ? runStmt(else_, c) : Flow::Normal;
    }
};
// ... with the operand kinds fixed when compiled
template <int O, int KA, int KB> struct IfCmpK final : IfCmp<O> {
    // Same steps as IfCmp, but the operand kinds are template arguments, so no kind has to be
    // tested at run time. The members need `this->` because the base class depends on O.
    Flow exec(Ctx &c) override
    {
        const int64_t x = this->fa.template at<KA>(c);
        const int64_t y = this->fb.template at<KB>(c);
        if (cmpInts<O>(x, y, this->uns)) return this->then_ ? runStmt(this->then_, c) : Flow::Normal;
        return this->else_ ? runStmt(this->else_, c) : Flow::Normal;
    }
};
// Fixes the operator and leaves a template over the two operand kinds, which is the shape
// makeByKinds takes. WhileCmpKOf does the same for loops.
template <int O> struct IfCmpKOf { template <int KA, int KB> using T = IfCmpK<O, KA, KB>; };

// Translates how a loop body ended into what the loop does. Normal and Continue go on with the
// next pass. Break ends the loop but looks Normal from outside, so an enclosing loop is not left
// too. Exit and Goto leave the loop and are passed on unchanged. `out` is written only when the
// result is true.
inline bool loopFlow(Flow f, Flow &out)
{
    // true: leave the loop with `out`
    if (f == Flow::Normal || f == Flow::Continue) return false;
    out = f == Flow::Break ? Flow::Normal : f;
    return true;
}

// The condition is tested before each pass, so the body may not run at all. Continue in the body
// simply leads back to the test.
struct While : Stmt {
    Expr *cond; Stmt *body;
    IntOperand fc;   // cond
    Flow exec(Ctx &c) override
    {
        Flow out = Flow::Normal;
        while (fc.get(c)) {
            c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
        }
        return Flow::Normal;
    }
};

template <int O> struct WhileCmp : While {
    IntOperand fa, fb;
    bool uns = false;
    Flow exec(Ctx &c) override
    {
        Flow out = Flow::Normal;
        for (;;) {
            // Both operands are read again on every pass, since the body may have changed them.
            const int64_t x = fa.get(c), y = fb.get(c);
            if (!cmpInts<O>(x, y, uns)) break;
            c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
        }
        return Flow::Normal;
    }
};
template <int O, int KA, int KB> struct WhileCmpK final : WhileCmp<O> {
    Flow exec(Ctx &c) override
    {
        Flow out = Flow::Normal;
        for (;;) {
            const int64_t x = this->fa.template at<KA>(c);
            const int64_t y = this->fb.template at<KB>(c);
            if (!cmpInts<O>(x, y, this->uns)) break;
            c.loopPass();
            if (loopFlow(runStmt(this->body, c), out)) return out;
        }
        return Flow::Normal;
    }
};
template <int O> struct WhileCmpKOf { template <int KA, int KB> using T = WhileCmpK<O, KA, KB>; };

// S<O> (IfCmp, WhileCmp) for a condition that is an integer comparison; nullptr for any other.
template <template <int> class S, template <int> class SK, class Plain> Plain *cmpStmt(ProgramData &prog, Expr *cond)
{
    Plain *r = nullptr;
    auto one = [&]<int O>() {
        auto *k = r ? nullptr : dynamic_cast<CmpI<O> *>(cond);
        if (!k) return;
        // Handled as S<O>, the common base, so the fields can be set without knowing which operand
        // kinds were picked.
        auto *s = makeByKinds<SK<O>::template T, S<O>>(prog, k->a, k->b);
        s->fa = k->fa;
        s->fb = k->fb;
        s->uns = k->unsignedCmp;
        r = s;
    };
    one.template operator()<opEq>();
    one.template operator()<opNe>();
    one.template operator()<opLt>();
    one.template operator()<opGt>();
    one.template operator()<opLe>();
    one.template operator()<opGe>();
    return r;
}

// The body runs at least once and the loop ends when the condition becomes true, the reverse of
// while. Continue goes on to the condition instead of skipping it, because loopFlow returns false
// for it.
struct Repeat : Stmt {
    Stmt *body; Expr *cond;
    IntOperand fc;   // cond
    Flow exec(Ctx &c) override
    {
        Flow out = Flow::Normal;
        do {
            c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
            c.step();
        } while (!fc.get(c));
        return Flow::Normal;
    }
};

// Counting loop for a variable that is not a plain slot. Both bounds are evaluated once, before
// the first pass, and are inclusive. The counter is the C++ variable i, so a body that writes to
// the script variable does not change the number of passes.
struct For : Stmt {
    Expr *var, *from, *to; Stmt *body; bool down = false;
    Flow exec(Ctx &c) override
    {
        const int64_t a = from->evI(c), b = to->evI(c);
        // An empty range returns before the variable is written, so it keeps its former value.
        if (down ? a < b : a > b) return Flow::Normal;
        Flow out = Flow::Normal;
        for (int64_t i = a;; down ? --i : ++i) {
            HeapObj *keep = nullptr;
            // The cell is located anew in each pass, unlike ForSlot, which keeps one address.
            Value *v = var->ref(c, keep);
            v->i = i;
            c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
            // The end is tested for equality after the body, before the counter moves. `for i := 1
            // to 3` stores 1, 2 and 3 and leaves 3 in the variable. A test such as i <= b would
            // need a step past the bound, which overflows when b is the largest int64_t.
            if (i == b) break;
        }
        return Flow::Normal;
    }
};
// for over a local or global ordinal variable: the cell's address is fixed for the loop.
template <bool Global> struct ForSlot : Stmt {
    int slot; Expr *from, *to; Stmt *body; bool down = false;
    Flow exec(Ctx &c) override
    {
        const int64_t a = from->evI(c), b = to->evI(c);
        if (down ? a < b : a > b) return Flow::Normal;
        Value *v = &(Global ? c.globals : c.fp)[slot];
        Flow out = Flow::Normal;
        // One loop per direction keeps the test of `down` out of every pass; otherwise both follow
        // the scheme of For.
        if (!down) {
            for (int64_t i = a;; ++i) {
                v->i = i;
                c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
                if (i == b) break;
            }
        } else {
            for (int64_t i = a;; --i) {
                v->i = i;
                c.loopPass();
            if (loopFlow(runStmt(body, c), out)) return out;
                if (i == b) break;
            }
        }
        return Flow::Normal;
    }
};

// Selects an arm by integer value. Arms are tried in source order and the first match wins, so
// with overlapping ranges the earlier arm runs. A single constant is stored as a range with equal
// ends, and a range written backwards, such as 5..3, matches nothing.
struct CaseOrd : Stmt {
    Expr *sel;
    struct Arm { std::vector<std::pair<int64_t, int64_t>> ranges; Stmt *body; };
    std::vector<Arm> arms;
    Stmt *else_ = nullptr;
    Flow exec(Ctx &c) override
    {
        const int64_t v = sel->evI(c);
        for (auto &a : arms)
            for (auto &r : a.ranges)
                if (v >= r.first && v <= r.second) return runStmt(a.body, c);
        return else_ ? runStmt(else_, c) : Flow::Normal;
    }
};
// The string form of case. Values are compared whole and with regard to case: 'Abc' does not match
// 'abc'. The first matching arm runs.
struct CaseStr : Stmt {
    Expr *sel;
    struct Arm { QStringList values; Stmt *body; };
    std::vector<Arm> arms;
    Stmt *else_ = nullptr;
    Flow exec(Ctx &c) override
    {
        const QString v = sel->evS(c);
        for (auto &a : arms)
            for (auto &s : a.values)
                if (s == v) return runStmt(a.body, c);
        return else_ ? runStmt(else_, c) : Flow::Normal;
    }
};

// Break, Continue, Exit and Goto all become this node. It does no jump itself; the returned Flow
// unwinds the enclosing statements until a loop, a block or the routine's caller acts on it. The
// label has a meaning for Goto alone.
struct Jump : Stmt {
    Flow f; const void *label = nullptr;
    Flow exec(Ctx &c) override { if (f == Flow::Goto) c.gotoLabel = label; return f; }
};

struct ExitWith : Stmt {
    Expr *store;    // an assignment to Result
    Stmt *assign;
    // The assignment runs first, so the result is in place before Exit starts to unwind the
    // statements.
    Flow exec(Ctx &c) override { assign->exec(c); return Flow::Exit; }
};

// Keeps an exception on the stack of those being handled for as long as a handler runs. The
// destructor takes it off on every way out, including a throw from within the handler. A bare
// `raise` reads the top of this stack, so nested handlers re-raise the innermost exception.
struct ExceptGuard {
    Ctx &c;
    ExceptGuard(Ctx &cc, const Value &v) : c(cc) { c.exceptStack.push_back(v); }
    ~ExceptGuard() { c.exceptStack.pop_back(); }
};

struct TryExcept : Stmt {
    Stmt *body;
    struct Handler { ClassInfo *cls; int slot; bool global; Stmt *body; };
    std::vector<Handler> handlers;
    Stmt *elseBody = nullptr;   // `else` of the handlers, or the whole except part when there are none
    Flow exec(Ctx &c) override
    {
        // A throw can come out of calls nested deep in the body, leaving c describing the routine
        // that raised. These three values put it back to this statement's own frame; without them
        // a handler would use the wrong slots through c.fp.
        const int depth = c.depth;
        Value *fp = c.fp;
        const int routine = c.routine;
        try {
            return body->exec(c);
        } catch (ScriptThrow &e) {
            c.depth = depth;
            c.fp = fp;
            c.routine = routine;
            Value obj = e.obj;
            auto *o = static_cast<ObjectObj *>(obj.h);
            // Notes on the exception object where it was raised, before a handler can ask for it.
            // A re-raise carries a new position, so an outer try overwrites these two.
            if (o) { o->raisedIn = e.routine; o->raisedAt = e.pos.off; }
            ExceptGuard g(c, obj);
            for (auto &h : handlers) {
                // Handlers are tried in source order and also accept descendants of their class,
                // so one for a base class placed first hides later ones for its descendants.
                if (o && o->cls && o->cls->inheritsFrom(h.cls)) {
                    // A slot of -1 means that the handler named no variable.
                    if (h.slot >= 0) (h.global ? c.globals : c.fp)[h.slot] = obj;
                    return h.body ? runStmt(h.body, c) : Flow::Normal;
                }
            }
            // Reached when no handler fits. An else part, or an except part without `on` clauses,
            // takes the exception. With handlers but no else the same exception is thrown on, and
            // the guard removes its stack entry on the way.
            if (elseBody) return runStmt(elseBody, c);
            if (!handlers.empty()) throw;
            return Flow::Normal;
        }
    }
};

// Runs `fin` after the body whether that ended normally, by a jump or by a script exception. If
// `fin` ends with a Flow of its own, such as Exit, that one wins over the body's jump and also
// drops a pending exception.
struct TryFinally : Stmt {
    Stmt *body, *fin;
    Flow exec(Ctx &c) override
    {
        const int depth = c.depth;
        Value *fp = c.fp;
        const int routine = c.routine;
        Flow f;
        try {
            f = body->exec(c);
        } catch (ScriptThrow &) {
            c.depth = depth;
            c.fp = fp;
            c.routine = routine;
            // A goto that starts and ends inside the finally part resets c.gotoLabel to null, so
            // the value from before is saved and put back.
            const void *savedLabel = c.gotoLabel;
            Flow ff = fin->exec(c);
            c.gotoLabel = savedLabel;
            if (ff != Flow::Normal) return ff;
            throw;
        }
        // Needed when the body ended with Goto: f alone does not say where to, so the label has to
        // survive `fin` for the outer block to find it.
        const void *savedLabel = c.gotoLabel;
        Flow ff = fin->exec(c);
        if (ff != Flow::Normal) return ff;
        c.gotoLabel = savedLabel;
        return f;
    }
};

struct Raise : Stmt {
    Expr *e = nullptr;
    Flow exec(Ctx &c) override
    {
        if (!e) {
            if (c.exceptStack.empty()) c.raise(QStringLiteral("Exception"), QStringLiteral("No exception to re-raise"));
            // A bare `raise` builds a new throw around the same exception object. Position and
            // routine are those of this statement, not of the first raise.
            ScriptThrow t;
            t.obj = c.exceptStack.back();
            t.pos = pos;
            t.routine = c.routine;
            throw t;
        }
        Value v;
        e->ev(c, v);
        if (v.t != VT::Heap || !v.h) c.raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: nil exception"));
        ScriptThrow t;
        t.obj = v;
        t.pos = pos;
        t.routine = c.routine;
        throw t;
    }
};

// Evaluates the target of a `with` once on entry and keeps it in a frame slot, through which the
// body reaches the members. Assigning another object to the target variable inside the body
// therefore does not redirect a target kept by value.
struct WithInit : Stmt {
    int slot; Expr *target; bool byRef;
    Stmt *body;
    Flow exec(Ctx &c) override
    {
        // An lvalue is held as a reference, so writing a field of a record changes the original
        // and not a copy. Other targets, such as a function result, are stored in the slot as a
        // value.
        if (byRef) {
            HeapObj *keep = nullptr;
            Value *p = target->ref(c, keep);
            c.fp[slot].setRef(p, keep);
        } else {
            target->ev(c, c.fp[slot]);
        }
        return runStmt(body, c);
    }
};

} // namespace

Stmt *Compiler::parseCompound()
{
    expectKw(KW::Begin, QStringLiteral("'BEGIN' expected"));
    Stmt *s = parseStatementList(KW::End);
    expectKw(KW::End, QStringLiteral("'END' expected"));
    return s;
}

// Reads statements up to one of the given keywords and leaves that keyword unread, so that the
// caller can check it or tell which one came, as parseTry does with except and finally.
Stmt *Compiler::parseStatementList(KW end1, KW end2, KW end3)
{
    DepthGuard g(*this);
    auto *b = prog.make<Block>();
    b->pos = tok.pos;
    b->lineEvent = false;
    // The list of open blocks is what parseGoto copies to record where a goto stands. The local
    // struct pops the entry on every exit, also when an error is thrown.
    openBlocks.push_back(b);
    struct PopBlock { std::vector<const void *> &v; ~PopBlock() { v.pop_back(); } } popBlock{openBlocks};
    for (;;) {
        // labels in front of a statement
        while ((isIdent() || tok.k == Tok::Int)) {
            Symbol *s = lookup(tok.k == Tok::Int ? tok.text : tok.text.toUpper());
            if (!s || s->kind != Symbol::Label) break;
            if (s->labelSet) error(QStringLiteral("Duplicate label '%1'").arg(s->name));
            // A label must be placed in the routine level that declared it; parseGoto makes the
            // same check for the jump.
            if (s->level != level()) error(QStringLiteral("Invalid jump"));
            next();
            expectSym(":", QStringLiteral("colon (':') expected"));
            s->labelSet = true;
            // The size of the list is the index the next statement will get, or one past the end
            // if none follows.
            b->labels.push_back({s, b->items.size()});
            s->labelBlock = b;
        }
        if (isKw(end1) || (end2 != KW::None && isKw(end2)) || (end3 != KW::None && isKw(end3))) break;
        // A lone semicolon adds no item. After an accepted semicolon the loop starts over, so one
        // before the closing keyword is allowed.
        if (!isSym(";")) b->items.push_back(parseStatement());
        if (acceptSym(";")) continue;
        if (isKw(end1) || (end2 != KW::None && isKw(end2)) || (end3 != KW::None && isKw(end3))) break;
        if (tok.k == Tok::Eof) error(QStringLiteral("Unexpected end of file"));
        error(QStringLiteral("Semicolon (';') expected"));
    }
    return b;
}

Stmt *Compiler::parseStatement()
{
    DepthGuard g(*this);
    const SrcPos pos = tok.pos;
    Stmt *s = nullptr;
    // Reports each line that carries a statement. `begin` is left out, as the statements inside it
    // report themselves.
    if (hooks_.codeLine && !isKw(KW::Begin) && tok.k != Tok::Eof)
        hooks_.codeLine(currentFileName(), pos.row, pos.off);
    if (tok.k == Tok::Ident) {
        switch (tok.kw) {
        case KW::Begin: s = parseCompound(); break;
        case KW::If: s = parseIf(); break;
        case KW::While: s = parseWhile(); break;
        case KW::Repeat: s = parseRepeat(); break;
        case KW::For: s = parseFor(); break;
        case KW::Case: s = parseCase(); break;
        case KW::Try: s = parseTry(); break;
        case KW::Raise: s = parseRaise(); break;
        case KW::With: s = parseWith(); break;
        case KW::Goto: s = parseGoto(); break;
        case KW::None: case KW::Inherited: s = parseAssignOrCall(); break;
        // These keywords close something that an enclosing construct is reading. They give an
        // empty statement and stay unread, so `while c do end` works and the caller still finds
        // its `end`.
        case KW::End: case KW::Else: case KW::Until: case KW::Except: case KW::Finally:
            s = prog.make<Empty>(); break;
        default: error(QStringLiteral("Syntax error"));
        }
    } else if (isSym("(") || isSym("@")) {
        s = parseAssignOrCall();
    } else if (isSym(";")) {
        s = prog.make<Empty>();
    } else if (tok.k == Tok::Eof) {
        error(QStringLiteral("Unexpected end of file"));
    } else {
        error(QStringLiteral("Syntax error"));
    }
    // Set here for whichever node came back; Raise, for one, later uses this position for its
    // throw.
    s->pos = pos;
    return s;
}

// Picks the node for an assignment, from the most specialised to the general one. The right side
// is converted to the target's type first, so the tests below look at the converted expression; a
// right side that needed a conversion may no longer fit a fast path.
Stmt *Compiler::makeAssign(Expr *lhs, Expr *rhs, const SrcPos &pos)
{
    Type *t = lhs->type;
    rhs = toStore(coerce(rhs, t, pos), t, pos);
    // fast paths for simple variables
    auto *lv = dynamic_cast<LocalVar *>(lhs);
    auto *gv = dynamic_cast<GlobalVar *>(lhs);
    if (lv || gv) {
        const int slot = lv ? lv->slot : gv->slot;
        if (t->isOrdinal()) {
            IntOperand op;
            op.bind(rhs);
            // Kinds 0 to 2 are read directly by CopySlotI. Kind 3 needs the expression to be
            // evaluated, so it falls through to AssignSlotI.
            if (op.kind != 3) {
                auto copy = [&]<bool G>() -> Stmt * {
                    auto fill = [&](auto *a) -> Stmt * { a->slot = slot; a->e = op; return a; };
                    if (op.kind == 0) return fill(prog.make<CopySlotI<G, 0>>());
                    if (op.kind == 1) return fill(prog.make<CopySlotI<G, 1>>());
                    return fill(prog.make<CopySlotI<G, 2>>());
                };
                return lv ? copy.template operator()<false>() : copy.template operator()<true>();
            }
            if (lv) { auto *a = prog.make<AssignSlotI<false>>(); a->slot = slot; a->e = rhs; return a; }
            auto *a = prog.make<AssignSlotI<true>>(); a->slot = slot; a->e = rhs; return a;
        }
        if (t->k == TK::Float) {
            if (lv) { auto *a = prog.make<AssignSlotF<false>>(); a->slot = slot; a->e = rhs; return a; }
            auto *a = prog.make<AssignSlotF<true>>(); a->slot = slot; a->e = rhs; return a;
        }
        if (t->k == TK::Str) {
            // s := s + a + b ... appends in place
            if (auto *cat = dynamic_cast<ConcatS *>(rhs)) {
                auto *first = cat->parts[0];
                auto *fl = dynamic_cast<LocalVar *>(first);
                auto *fg = dynamic_cast<GlobalVar *>(first);
                // Local and global slots are numbered apart, so equal numbers count only when both
                // sides are of the same sort. The variable must be the first operand: `s := a + s`
                // cannot be appended and takes the ordinary path.
                if ((lv && fl && fl->slot == slot) || (gv && fg && fg->slot == slot)) {
                    std::vector<Expr *> rest(cat->parts.begin() + 1, cat->parts.end());
                    if (lv) { auto *a = prog.make<AppendSlotS<false>>(); a->slot = slot; a->parts = rest; return a; }
                    auto *a = prog.make<AppendSlotS<true>>(); a->slot = slot; a->parts = rest; return a;
                }
            }
            if (lv) { auto *a = prog.make<AssignSlotS<false>>(); a->slot = slot; a->e = rhs; return a; }
            auto *a = prog.make<AssignSlotS<true>>(); a->slot = slot; a->e = rhs; return a;
        }
    }
    // Targets other than plain variables: elements, fields and var parameters. An ordinal element
    // of an array variable gets AssignElem; the remaining ordinals and floats get AssignCell, and
    // other types fall to AssignAny.
    if (t->isOrdinal() || t->k == TK::Float) {
        auto cell = [&](auto *a) -> Stmt * { a->lhs = lhs; a->rhs = rhs; return a; };
        if (t->k == TK::Float) return cell(prog.make<AssignCell<TK::Float>>());
        auto elem = [&]<bool G>(VarIndexExpr<G> *x) -> Stmt * {
            auto ordinal = [&](auto *a) -> Stmt * { a->lhs = x; a->rhs.bind(rhs); return a; };
            if (t->k == TK::Bool) return ordinal(prog.make<AssignElem<TK::Bool, G>>());
            return ordinal(prog.make<AssignElem<TK::Int, G>>());
        };
        if (auto *x = dynamic_cast<VarIndexExpr<false> *>(lhs)) return elem(x);
        if (auto *x = dynamic_cast<VarIndexExpr<true> *>(lhs)) return elem(x);
        if (t->k == TK::Bool) return cell(prog.make<AssignCell<TK::Bool>>());
        return cell(prog.make<AssignCell<TK::Int>>());
    }
    auto *a = prog.make<AssignAny>();
    a->lhs = lhs;
    a->rhs = rhs;
    return a;
}

// Reads a statement that starts with a designator and decides afterwards what it is.
// parseDesignator may already deliver a finished statement through asStmt. Otherwise `:=` makes it
// an assignment, and without it the expression has to be something that can be called.
Stmt *Compiler::parseAssignOrCall()
{
    const SrcPos pos = tok.pos;
    Stmt *asStmt = nullptr;
    Expr *e = parseDesignator(true, &asStmt);
    if (asStmt) return asStmt;
    if (isSym(":=")) {
        next();
        const SrcPos apos = tok.pos;
        // assignment to a string's character
        if (auto *si = dynamic_cast<StrIndexExpr *>(e)) {
            if (!si->base->isLvalue()) errorAt(QStringLiteral("Variable Expected"), pos);
            auto *a = prog.make<AssignStrChar>();
            a->str = si->base;
            a->index = si->index;
            a->ch = coerce(parseExpr(), tChar, apos);
            return a;
        }
        if (!e->isLvalue()) errorAt(QStringLiteral("Variable Expected"), pos);
        Expr *rhs = parseExpr();
        return makeAssign(e, rhs, apos);
    }
    if (auto *call = dynamic_cast<CallExpr *>(e)) {
        auto *s = prog.make<CallStmt>();
        s->call = call;
        return s;
    }
    if (dynamic_cast<IndirectCallExpr *>(e) || dynamic_cast<VarBin *>(e) == nullptr) {
        if (dynamic_cast<IndirectCallExpr *>(e)) {
            auto *s = prog.make<ExprStmt>();
            s->e = e;
            return s;
        }
    }
    if (e->type && e->type->k == TK::Proc && e->isLvalue()) {
        // a procedural variable named alone calls it
        auto *ic = prog.make<IndirectCallExpr>();
        ic->target = e;
        ic->sig = e->type->sig;
        ic->type = e->type->sig->result ? e->type->sig->result : tNil;
        // The call is written without arguments, so a signature with parameters is rejected.
        if (!ic->sig->params.empty()) error(QStringLiteral("Invalid number of parameters"));
        auto *s = prog.make<ExprStmt>();
        s->e = ic;
        return s;
    }
    if (dynamic_cast<ExprStmt *>(asStmt)) return asStmt;
    // An expression of type Nil yields no value, so as a statement it can only have been meant for
    // its effect.
    if ((e->type && e->type->k == TK::Nil && !e->isLvalue()) || e->isCallStatement()) {
        auto *s = prog.make<ExprStmt>();
        s->e = e;
        return s;
    }
    error(QStringLiteral("Assignment expected"));
}

Stmt *Compiler::parseIf()
{
    next();
    const SrcPos p = tok.pos;
    Expr *cond = coerce(parseExpr(), tBool, p);
    // When the condition is an integer comparison the node derives from If, so the lines below
    // fill in both sorts alike.
    If *s = cmpStmt<IfCmp, IfCmpKOf, If>(prog, cond);
    if (!s) s = prog.make<If>();
    s->cond = cond;
    s->fc.bind(cond);
    expectKw(KW::Then, QStringLiteral("'THEN' expected"));
    // With `else` straight after `then` the branch stays null. An if nested in the branch reads a
    // following else itself, so an else belongs to the nearest if.
    if (!isKw(KW::Else)) s->then_ = parseStatement();
    if (acceptKw(KW::Else)) s->else_ = parseStatement();
    return s;
}

Stmt *Compiler::parseWhile()
{
    next();
    const SrcPos p = tok.pos;
    Expr *cond = coerce(parseExpr(), tBool, p);
    While *s = cmpStmt<WhileCmp, WhileCmpKOf, While>(prog, cond);
    if (!s) s = prog.make<While>();
    s->cond = cond;
    s->fc.bind(cond);
    expectKw(KW::Do, QStringLiteral("'DO' expected"));
    // loopDepth counts the loops around the code being parsed and covers the body alone; the
    // condition has been read before.
    ++rc->loopDepth;
    s->body = parseStatement();
    --rc->loopDepth;
    return s;
}

Stmt *Compiler::parseRepeat()
{
    next();
    auto *s = prog.make<Repeat>();
    ++rc->loopDepth;
    s->body = parseStatementList(KW::Until);
    // Lowered before the condition is read, which thus does not count as inside the loop.
    --rc->loopDepth;
    expectKw(KW::Until, QStringLiteral("'UNTIL' expected"));
    const SrcPos p = tok.pos;
    s->cond = coerce(parseExpr(), tBool, p);
    s->fc.bind(s->cond);
    return s;
}

Stmt *Compiler::parseFor()
{
    next();
    const SrcPos vp = tok.pos;
    const QString vn = expectIdent();
    Symbol *vs = lookup(vn.toUpper());
    if (!vs) errorAt(QStringLiteral("Unknown identifier '%1'").arg(vn), vp);
    if (!vs->shared) vs->used = true;
    if (vs->kind != Symbol::Local && vs->kind != Symbol::Global) errorAt(QStringLiteral("Variable Expected"), vp);
    if (!vs->type || !vs->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), vp);
    Expr *var = varExpr(vs, vp);
    expectSym(":=", QStringLiteral("Assignment expected"));
    SrcPos p = tok.pos;
    // Both bounds are converted to the type of the loop variable, so the loop can compare and
    // store them as plain integers.
    Expr *from = coerce(parseExpr(), vs->type, p);
    bool down = false;
    if (acceptKw(KW::Downto)) down = true;
    else expectKw(KW::To, QStringLiteral("'TO' expected"));
    p = tok.pos;
    Expr *to = coerce(parseExpr(), vs->type, p);
    expectKw(KW::Do, QStringLiteral("'DO' expected"));
    ++rc->loopDepth;
    Stmt *body = parseStatement();
    --rc->loopDepth;
    // The slot form is possible when varExpr gives a plain local or global variable; anything else
    // goes through For, which asks for the cell in each pass.
    auto *lv = dynamic_cast<LocalVar *>(var);
    auto *gv = dynamic_cast<GlobalVar *>(var);
    if (lv) { auto *s = prog.make<ForSlot<false>>(); s->slot = lv->slot; s->from = from; s->to = to; s->body = body; s->down = down; return s; }
    if (gv) { auto *s = prog.make<ForSlot<true>>(); s->slot = gv->slot; s->from = from; s->to = to; s->body = body; s->down = down; return s; }
    auto *s = prog.make<For>();
    s->var = var; s->from = from; s->to = to; s->body = body; s->down = down;
    return s;
}

Stmt *Compiler::parseCase()
{
    next();
    const SrcPos sp = tok.pos;
    Expr *sel = parseExpr();
    expectKw(KW::Of, QStringLiteral("'OF' expected"));
    // A Variant selector is compared as a string, so its arm values must then be strings or
    // characters.
    if (sel->type->k == TK::Variant) sel = coerce(sel, tStr, sp);
    const bool isStr = sel->type->k == TK::Str;
    if (!isStr && !sel->type->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), sp);
    CaseOrd *co = nullptr;
    CaseStr *cs = nullptr;
    if (isStr) { cs = prog.make<CaseStr>(); cs->sel = sel; }
    else { co = prog.make<CaseOrd>(); co->sel = sel; }
    while (!isKw(KW::Else) && !isKw(KW::End)) {
        CaseOrd::Arm oa;
        CaseStr::Arm sa;
        do {
            const SrcPos p = tok.pos;
            Type *t = nullptr;
            Value lo = parseConstValue(t);
            if (isStr) {
                // A character constant becomes a string of length one, so 'a' and 'abc' can stand
                // in the same list.
                if (t->k == TK::Char) sa.values << QString(QChar(char16_t(lo.i)));
                else if (t->k == TK::Str) sa.values << lo.str();
                else errorAt(QStringLiteral("Type mismatch"), p);
            } else {
                if (!t->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), p);
                // A single constant is its own upper end: `1, 3..5:` gives the ranges (1, 1) and
                // (3, 5).
                int64_t hi = lo.i;
                if (acceptSym("..")) {
                    Type *t2 = nullptr;
                    Value h = parseConstValue(t2);
                    if (!t2->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), p);
                    hi = h.i;
                }
                oa.ranges.push_back({lo.i, hi});
            }
        } while (acceptSym(","));
        expectSym(":", QStringLiteral("colon (':') expected"));
        Stmt *body = isSym(";") ? prog.make<Empty>() : parseStatement();
        if (isStr) { sa.body = body; cs->arms.push_back(sa); }
        else { oa.body = body; co->arms.push_back(oa); }
        // Without a semicolon no further arm can follow; what remains must be `else` or `end`.
        if (!acceptSym(";")) break;
    }
    Stmt *els = nullptr;
    if (acceptKw(KW::Else)) els = parseStatementList(KW::End);
    expectKw(KW::End, QStringLiteral("'END' expected"));
    if (isStr) { cs->else_ = els; return cs; }
    co->else_ = els;
    return co;
}

Stmt *Compiler::parseTry()
{
    next();
    Stmt *body = parseStatementList(KW::Except, KW::Finally);
    if (acceptKw(KW::Finally)) {
        auto *s = prog.make<TryFinally>();
        s->body = body;
        s->fin = parseStatementList(KW::End);
        expectKw(KW::End, QStringLiteral("'END' expected"));
        return s;
    }
    expectKw(KW::Except, QStringLiteral("'EXCEPT' expected"));
    auto *s = prog.make<TryExcept>();
    s->body = body;
    // `on` is not a keyword of the scanner but an ordinary identifier, compared here without
    // regard to case. An except part that begins with it is read as a list of handlers.
    if (isIdent() && tok.text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        while (isIdent() && tok.text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
            next();
            TryExcept::Handler h{nullptr, -1, false, nullptr};
            SrcPos p = tok.pos;
            QString first = expectIdent();
            QString varName;
            // The first name may be the variable or the class. A colon settles it: in `on E: EFoo
            // do` E becomes the variable and the next name the class, while `on EFoo do` leaves
            // varName empty.
            if (acceptSym(":")) { varName = first; p = tok.pos; first = expectIdent(); }
            Symbol *ts = lookup(first.toUpper());
            if (!ts || ts->kind != Symbol::TypeName || ts->type->k != TK::Class)
                errorAt(QStringLiteral("Class type expected"), p);
            h.cls = ts->type->cls;
            expectKw(KW::Do, QStringLiteral("'DO' expected"));
            // Each handler has a scope of its own, so several can use the same variable name. It
            // is opened even without a variable to keep push and pop paired.
            pushScope();
            if (!varName.isEmpty()) {
                Symbol *vs = declare(varName, rc->r ? Symbol::Local : Symbol::Local, p);
                vs->type = ts->type;
                vs->slot = allocSlot(ts->type);
                vs->level = level();
                h.slot = vs->slot;
                h.global = false;
            }
            // An empty handler stays null, and TryExcept then treats the exception as handled.
            h.body = isSym(";") || isKw(KW::End) || isKw(KW::Else) ? nullptr : parseStatement();
            popScope();
            s->handlers.push_back(h);
            if (!acceptSym(";")) break;
        }
        if (acceptKw(KW::Else)) s->elseBody = parseStatementList(KW::End);
    } else {
        s->elseBody = parseStatementList(KW::End);
    }
    expectKw(KW::End, QStringLiteral("'END' expected"));
    return s;
}

Stmt *Compiler::parseRaise()
{
    next();
    auto *s = prog.make<Raise>();
    // Any token that can end a statement here marks the bare form, which leaves e null and
    // re-raises the exception being handled.
    if (!isSym(";") && !isKw(KW::End) && !isKw(KW::Else) && !isKw(KW::Except) && !isKw(KW::Finally) && !isKw(KW::Until)) {
        const SrcPos p = tok.pos;
        s->e = parseExpr();
        if (s->e->type->k != TK::Class) errorAt(QStringLiteral("Class type expected"), p);
    }
    return s;
}

// Turns `with a, b do` into nested WithInit nodes, one slot and one scope per target. The scope of
// a later target lies inside that of an earlier one, so its members are found first when names
// coincide.
Stmt *Compiler::parseWith()
{
    next();
    std::vector<std::pair<Expr *, SrcPos>> targets;
    do {
        const SrcPos p = tok.pos;
        Expr *e = parseExpr();
        if (e->type->k != TK::Record && e->type->k != TK::Class) errorAt(QStringLiteral("Record or class type expected"), p);
        targets.push_back({e, p});
    } while (acceptSym(","));
    expectKw(KW::Do, QStringLiteral("'DO' expected"));
    std::vector<WithInit *> inits;
    int scopesPushed = 0;
    for (auto &t : targets) {
        auto *w = prog.make<WithInit>();
        w->target = t.first;
        w->byRef = t.first->isLvalue();
        w->slot = allocSlot(tNil);
        inits.push_back(w);
        pushScope();
        ++scopesPushed;
        // the target's members become names of this scope
        Type *tt = t.first->type;
        // Stands for the target in member accesses. It reads the slot that WithInit fills, so its
        // kind must agree with byRef: RefVar for a stored reference, LocalVar for a stored value.
        Expr *alias;
        if (w->byRef) { auto *r = prog.make<RefVar>(); r->slot = w->slot; r->type = tt; alias = r; }
        else { auto *l = prog.make<LocalVar>(); l->slot = w->slot; l->type = tt; alias = l; }
        if (tt->k == TK::Record) {
            // A record's fields are entered one by one in upper case, to match the way names are
            // looked up.
            for (size_t n = 0; n < tt->fields.size(); ++n) {
                Symbol *s = newSym();
                s->kind = Symbol::WithField;
                s->name = tt->fields[n].name;
                s->type = tt->fields[n].type;
                s->withBase = alias;
                s->fieldIndex = int(n);
                s->level = level();
                scopes_.back()->map.insert(s->name.toUpper(), s);
            }
        } else {
            Symbol *s = newSym();
            s->kind = Symbol::WithField;
            s->withBase = alias;
            // -1 marks an entry for a whole class rather than a single field.
            s->fieldIndex = -1;
            s->cls = tt->cls;
            s->level = level();
            // The key begins with a space, which no identifier can contain, so it cannot clash
            // with a name from the script. The number is the target's position: a class given as
            // the second target gets WITHCLASS2.
            scopes_.back()->map.insert(QStringLiteral(" WITHCLASS%1").arg(scopesPushed), s);
        }
    }
    Stmt *body = parseStatement();
    for (int n = 0; n < scopesPushed; ++n) popScope();
    // Linked from the innermost target outwards: for a and b, b's node gets the body and a's node
    // gets b's. The node returned is that of the first target, so targets are evaluated in source
    // order.
    for (auto it = inits.rbegin(); it != inits.rend(); ++it) {
        (*it)->body = body;
        (*it)->lineEvent = *it == inits.front();   // the inner targets belong to the same statement
        body = *it;
    }
    return body;
}

// Only the level can be checked here, because a goto may name a label that appears further down.
// The jump is therefore recorded with a copy of the blocks open at this point, and checkGotos
// judges it later.
Stmt *Compiler::parseGoto()
{
    next();
    const SrcPos p = tok.pos;
    QString name;
    if (tok.k == Tok::Int) { name = tok.text; next(); }
    else name = expectIdent();
    Symbol *s = lookup(name.toUpper());
    if (!s || s->kind != Symbol::Label) errorAt(QStringLiteral("Unknown identifier '%1'").arg(name), p);
    if (s->level != level()) errorAt(QStringLiteral("Invalid jump"), p);
    auto *j = prog.make<Jump>();
    j->f = Flow::Goto;
    j->label = s;
    rc->gotos.push_back({s, p, openBlocks});
    return j;
}

void Compiler::checkGotos(RoutineCtx &ctx)
{
    // a goto may leave statements, never enter one: its label must sit in a statement list around it
    for (auto &g : ctx.gotos) {
        bool ok = false;
        // Mirrors what Block does at run time: a Goto is resolved by one of the blocks around it,
        // so the label's block must be among those recorded. A jump from a loop body to a label in
        // the surrounding list passes; one from outside into that loop's own list fails.
        for (const void *b : g.blocks) ok = ok || b == g.label->labelBlock;
        if (!ok) errorAt(QStringLiteral("Invalid jump"), g.pos);
    }
}

// used by the intrinsics (Exit, Break, Continue)
Stmt *makeJump(ProgramData &prog, Flow f)
{
    auto *j = prog.make<Jump>();
    j->f = f;
    return j;
}

Stmt *makeExitWith(ProgramData &prog, Stmt *assign)
{
    auto *e = prog.make<ExitWith>();
    e->assign = assign;
    e->store = nullptr;
    return e;
}

Stmt *makeExprStmt(ProgramData &prog, Expr *e)
{
    auto *s = prog.make<ExprStmt>();
    s->e = e;
    return s;
}

// args must hold the index arguments followed by the value, the order in which SetProp passes them
// to the setter after the object.
Stmt *makeSetProp(ProgramData &prog, Expr *obj, Routine *setter, std::vector<Expr *> args, const ClassInfo *owner, const QString &upperName)
{
    auto *s = prog.make<SetProp>();
    s->obj = obj;
    s->setter = setter;
    s->owner = owner;
    s->upperName = upperName;
    s->args = std::move(args);
    return s;
}

} // namespace pscript
