#pragma once
// The compiled form of a script: a tree of typed nodes with every name already resolved to a slot,
// routine or constant. Expressions are evaluated through the entry that fits their static type
// (evI for ordinals, evF for floats, evS for strings, ev for everything), so no run-time type tests
// are needed on the common paths.
#include "Runtime_p.h"

namespace pscript {

struct Node {
    virtual ~Node() = default;
};


struct Expr : Node {
    Type *type = nullptr;
    SrcPos pos;
    virtual int64_t evI(Ctx &c);
    virtual long double evF(Ctx &c);
    virtual QString evS(Ctx &c);
    virtual void ev(Ctx &c, Value &out);
    // The cell of an assignable expression, made unique for writing. `keep` receives the heap object
    // that owns the cell, if any, so that a reference can keep it alive.
    virtual Value *ref(Ctx &, HeapObj *&) { return nullptr; }
    // Stores an ordinal (a Boolean when asBool) into the variable this expression names; an element of
    // a packed array stays packed.
    virtual void storeOrdinal(Ctx &c, int64_t x, bool asBool)
    {
        HeapObj *keep = nullptr;
        if (Value *p = ref(c, keep)) {
            if (asBool) p->setBool(x != 0);
            else p->setInt(x);
        }
    }
    virtual bool isLvalue() const { return false; }
    virtual bool isConstant() const { return false; }
    // a routine call that may stand alone as a statement (a function's result is dropped then)
    virtual bool isCallStatement() const { return false; }
    virtual void finish() {}   // called once the node's operands are set
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit, Goto };

struct Stmt : Node {
    SrcPos pos;
    bool lineEvent = true;   // false for begin..end blocks: only the statements inside have line events
    virtual Flow exec(Ctx &c) = 0;
    // a block of one statement and no labels: that statement (a routine runs it without the block)
    virtual Stmt *only() { return nullptr; }
};

inline Flow runStmt(const Stmt *s, Ctx &c)
{
    c.cur = s;
    c.step();
    return const_cast<Stmt *>(s)->exec(c);
}

struct SourceFile {
    QString name;   // file or unit name as reported in messages
    QString unit;   // unit name (upper case)
};

// Everything a compile produces and a run needs.
struct ProgramData {
    std::vector<std::unique_ptr<Node>> nodes;
    TypePool types;
    std::vector<std::unique_ptr<Routine>> routines;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::vector<Value> globalsInit;
    std::vector<Value> mainFrame;       // slots of the main block and unit initialisations
    std::vector<Stmt *> initBlocks;     // unit initialisations in order, then the main block
    std::vector<SourceFile> files;
    ClassInfo *exceptionClass = nullptr;
    const ProgramData *base = nullptr;  // the shared built-in library
    std::vector<const ProgramData *> linked;          // prepared units bound into this compile
    std::vector<std::shared_ptr<const void>> keep;    // keeps those units alive as long as the program

    template <class T, class... A> T *make(A &&...a)
    {
        auto p = std::make_unique<T>(std::forward<A>(a)...);
        T *raw = p.get();
        nodes.push_back(std::move(p));
        return raw;
    }
    Routine *newRoutine()
    {
        routines.push_back(std::make_unique<Routine>());
        routines.back()->index = int(routines.size());
        return routines.back().get();
    }
    ClassInfo *findClass(const QString &upper) const
    {
        for (auto &c : classes)
            if (c->name.toUpper() == upper) return c.get();
        for (const ProgramData *l : linked)
            if (ClassInfo *c = l->findClass(upper)) return c;
        return base ? base->findClass(upper) : nullptr;
    }
};

// ---- shared node kinds -------------------------------------------------------------------------

struct ConstExpr : Expr {
    Value v;
    int64_t evI(Ctx &) override { return v.i; }
    long double evF(Ctx &) override { return v.t == VT::Float ? v.f : (long double)v.i; }
    QString evS(Ctx &c) override;
    void ev(Ctx &, Value &out) override { out = v; }
    bool isConstant() const override { return true; }
};

struct LocalVar : Expr {
    int slot = 0;
    int64_t evI(Ctx &c) override { return c.fp[slot].i; }
    long double evF(Ctx &c) override { return c.fp[slot].f; }
    QString evS(Ctx &c) override;
    void ev(Ctx &c, Value &out) override { out = c.fp[slot]; }
    Value *ref(Ctx &c, HeapObj *&) override { return &c.fp[slot]; }
    bool isLvalue() const override { return true; }
};

struct GlobalVar : Expr {
    int slot = 0;
    int64_t evI(Ctx &c) override { return c.globals[slot].i; }
    long double evF(Ctx &c) override { return c.globals[slot].f; }
    QString evS(Ctx &c) override;
    void ev(Ctx &c, Value &out) override { out = c.globals[slot]; }
    Value *ref(Ctx &c, HeapObj *&) override { return &c.globals[slot]; }
    bool isLvalue() const override { return true; }
};

// A slot of an enclosing routine's frame (nested routines), reached through the static links.
struct OuterVar : Expr {
    int slot = 0;
    int up = 1;
    bool viaRef = false;   // the slot is a var parameter
    Value *cell(Ctx &c) const
    {
        Value *f = c.fp;
        for (int n = 0; n < up; ++n) f = static_cast<Value *>(const_cast<void *>(f[0].p));
        Value *v = &f[slot];
        return viaRef ? v->r.to : v;
    }
    int64_t evI(Ctx &c) override { return cell(c)->i; }
    long double evF(Ctx &c) override { return cell(c)->f; }
    QString evS(Ctx &c) override;
    void ev(Ctx &c, Value &out) override { out = *cell(c); }
    Value *ref(Ctx &c, HeapObj *&) override { return cell(c); }
    bool isLvalue() const override { return true; }
};

// A var/out parameter (or a `with` alias): the slot holds a reference.
struct RefVar : Expr {
    int slot = 0;
    int64_t evI(Ctx &c) override { return c.fp[slot].r.to->i; }
    long double evF(Ctx &c) override { return c.fp[slot].r.to->f; }
    QString evS(Ctx &c) override;
    void ev(Ctx &c, Value &out) override { out = *c.fp[slot].r.to; }
    Value *ref(Ctx &c, HeapObj *&) override { return c.fp[slot].r.to; }
    bool isLvalue() const override { return true; }
};

// An integer operand read without a call when it is a constant or a plain variable.
struct IntOperand {
    uint8_t kind = 3;   // 0 constant, 1 local slot, 2 global slot, 3 expression
    int slot = 0;
    int64_t k = 0;
    Expr *e = nullptr;
    void bind(Expr *x);
    inline int64_t get(Ctx &c) const
    {
        switch (kind) {
        case 0: return k;
        case 1: return c.fp[slot].i;
        case 2: return c.globals[slot].i;
        default: return e->evI(c);
        }
    }
    template <int K> inline int64_t at(Ctx &c) const
    {
        if constexpr (K == 0) return k;
        else if constexpr (K == 1) return c.fp[slot].i;
        else if constexpr (K == 2) return c.globals[slot].i;
        else return e->evI(c);
    }
};

// Calls a script or native routine. Arguments are already converted to the parameter types.
struct CallExpr : Expr {
    Routine *r = nullptr;
    std::vector<Expr *> args;
    int linkUp = -1;         // static link: -1 none, 0 the caller's frame, n: n links up from it
    bool bare = false;       // written without an argument list (may stand for the routine itself)
    std::vector<uint8_t> argKind;   // per argument: 0 any value, 1 ordinal, 2 float, 3 by reference
    std::vector<IntOperand> argInt; // per argument: its operand when it is an ordinal one
    void ev(Ctx &c, Value &out) override;
    int64_t evI(Ctx &c) override;
    long double evF(Ctx &c) override;
    QString evS(Ctx &c) override { Value v; ev(c, v); return v.t == VT::Str ? std::move(v.str()) : QString(); }
    void call(Ctx &c, Value *result);
};

// Calls through a procedural value.
struct IndirectCallExpr : Expr {
    Expr *target = nullptr;
    std::vector<Expr *> args;
    std::shared_ptr<Signature> sig;
    void ev(Ctx &c, Value &out) override;
};

// Calls a host or built-in routine; afterwards its result and var arguments hold values of their types.
void callNative(Ctx &c, Routine *r, Value *args, int count, Value *result, ClassInfo *cls, bool selfFirst);
// Runs a script routine whose frame holds the arguments already; answers the result in `result`.
void invokeRoutine(Ctx &c, Routine *r, Value *frame, Value *result);
// Runs any routine with the given argument cells (by-reference arguments as Ref values).
void callRoutine(Ctx &c, Routine *r, std::vector<Value> &args, Value *result, Value *staticLink = nullptr);

// Makes a heap object unique before a write (copy on write of records and static arrays).
inline ArrayObj *uniqueArray(Ctx &c, Value *cell)
{
    ArrayObj *a = static_cast<ArrayObj *>(cell->h);
    if (a && a->refs > 1) {
        c.checkCells(int64_t(a->size()));
        auto *copy = static_cast<ArrayObj *>(a->clone());
        cell->setHeap(copy);
        return copy;
    }
    return a;
}

} // namespace pscript
