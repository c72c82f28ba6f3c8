#pragma once
// Run-time structures: routines, classes and objects, the value stack, the run context and the
// C++ exceptions that carry script exceptions and stop requests through the tree of nodes.
#include "ScriptEngine.h"
#include "Types_p.h"
#include <QHash>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace pscript {

struct Stmt;
struct Ctx;

struct SrcPos {
    int file = 0;   // index into the compile's file table
    int row = 0;    // 1-based
    int col = 0;    // 1-based
    int off = 0;    // 0-based character offset in that file
};

struct Routine {
    QString name;                   // as declared
    QString unit;                   // declaring unit (upper case)
    std::shared_ptr<Signature> sig;
    int index = 0;                  // routine number quoted by run errors
    int level = 1;                  // 1: unit level, 2+: nested
    int nslots = 1;                 // slot 0 is the static link
    int resultSlot = -1;
    std::vector<Value> init;        // initial contents of every slot
    Stmt *body = nullptr;
    Stmt *bodyOnly = nullptr;       // the body's single statement, when it is a block of one
    NativeFn native;                // host and built-in routines
    Value resultInit;               // native functions answering a record or static array: its empty value
    bool forward = false;           // declared, body still to come
    bool method = false;            // native method: argument 0 is Self
    bool trivial = false;           // every slot holds a number: frames are copied and dropped raw
    SrcPos pos;
};

struct ClassInfo;
struct ClassMethod {
    Routine *routine = nullptr;
    bool isConstructor = false;
};
struct ClassProp {
    QString name;
    Type *type = nullptr;
    std::vector<Param> indexParams;
    Routine *getter = nullptr;      // native: (Self, index...) -> value
    Routine *setter = nullptr;      // native: (Self, index..., value)
    bool isDefault = false;         // obj[i] stands for obj.Name[i]
};

struct ClassInfo {
    QString name;
    ClassInfo *parent = nullptr;
    Type *type = nullptr;
    QHash<QString, ClassMethod> methods;   // upper-case name
    QHash<QString, ClassProp> props;       // upper-case name
    bool inheritsFrom(const ClassInfo *other) const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            if (c == other) return true;
        return false;
    }
    const ClassMethod *findMethod(const QString &upper) const
    {
        for (const ClassInfo *c = this; c; c = c->parent) {
            auto it = c->methods.constFind(upper);
            if (it != c->methods.constEnd()) return &it.value();
        }
        return nullptr;
    }
    const ClassProp *defaultProp() const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            for (auto it = c->props.constBegin(); it != c->props.constEnd(); ++it)
                if (it.value().isDefault) return &it.value();
        return nullptr;
    }
    const ClassProp *findProp(const QString &upper) const
    {
        for (const ClassInfo *c = this; c; c = c->parent) {
            auto it = c->props.constFind(upper);
            if (it != c->props.constEnd()) return &it.value();
        }
        return nullptr;
    }
};

// Stop functions of a run's host objects (ScriptEngine::setStopFunction): a stop from any thread calls
// them under the lock, so none runs on an object being released.
struct RunStoppers {
    std::mutex m;
    std::unordered_map<const void *, std::function<void(void *)>> byNative;
    void stopAll()
    {
        std::lock_guard<std::mutex> lock(m);
        for (auto &entry : byNative) {
            try { entry.second(const_cast<void *>(entry.first)); } catch (...) {}
        }
    }
    void remove(const void *native)
    {
        std::lock_guard<std::mutex> lock(m);
        byNative.erase(native);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m);
        byNative.clear();
    }
};

struct ObjectObj;
// Host objects with a release function made during one run, so that the run can release those that
// are still alive when it ends (also those kept alive by a cycle).
struct RunObjects {
    std::unordered_set<ObjectObj *> live;
    std::unordered_map<const void *, ObjectObj *> byNative;   // every live wrapper of the run, by native object
    QString firstError, firstErrorClass;   // the first release that failed (a file not written)
    RunStoppers *stoppers = nullptr;
    QString currentDir;   // the run's current folder (RunFolder.h); empty: the process's
    void releaseAll();
    void noteFailure(const QString &exceptionClass, const QString &message)
    {
        if (firstError.isEmpty()) { firstError = message; firstErrorClass = exceptionClass; }
    }
};
// The run going on on this thread (nullptr outside runs).
inline thread_local RunObjects *currentRunObjects = nullptr;

// An instance of a class. Script-made exceptions keep their message in `message`; host objects keep
// their native pointer and the function that releases it: at the script's Free, when the last
// script reference goes, or at the end of the run, whichever comes first.
struct ObjectObj : HeapObj {
    ClassInfo *cls = nullptr;
    QString message;
    void *native = nullptr;
    std::function<void(void *)> release;
    RunObjects *run = nullptr;
    bool freed = false;
    bool hasStop = false;   // registered with the run's stop functions
    const std::type_info *nativeType = nullptr;   // what `native` is, when the host said (HostObjects.h)
    std::weak_ptr<const void> owner;               // a borrowed object's owner
    bool watchOwner = false;
    bool ownerGone() const { return watchOwner && owner.expired(); }
    // expires when the native part is released: what sub-objects handed out by this one watch
    std::shared_ptr<const void> alive;
    // the dialect's view of an exception: its TIFException (-1: from its class) and Param; where it was raised
    int dialectError = -1;
    QString dialectParam;
    int raisedIn = 0;   // routine number
    int raisedAt = 0;   // character offset
    // releases what the last reference leaves; a failure is kept for the run to report
    ~ObjectObj() override;
    HeapObj *clone() const override { auto *o = new ObjectObj; o->cls = cls; o->message = message; o->native = native; return o; }
    void track()
    {
        if (!currentRunObjects || !native) return;
        run = currentRunObjects;
        run->byNative[native] = this;
        if (release) run->live.insert(this);
    }
    void untrack()
    {
        if (!run) return;
        if (hasStop && run->stoppers) run->stoppers->remove(native);
        hasStop = false;
        run->live.erase(this);
        auto it = run->byNative.find(native);
        if (it != run->byNative.end() && it->second == this) run->byNative.erase(it);
        run = nullptr;
    }
    // Releases the native part now (the script's Free); objects the host owns are left alone. An
    // exception of the release function reaches the script; the object counts as freed all the same.
    void releaseNative()
    {
        if (!release) return;
        untrack();
        auto r = std::move(release);
        release = nullptr;
        void *n = native;
        native = nullptr;
        freed = true;
        alive.reset();
        r(n);
    }
};

// Host methods act as virtual ones: called through an ancestor's type, the routine a descendant class
// of the object registered under the same name runs instead. `owner` is the class whose routine the
// compiler chose; kind 0 method, 1 property getter, 2 property setter. Answers nullptr when the
// object's class puts nothing of its own in its place (or something with another parameter count).
Routine *overrideFor(const ObjectObj *o, const ClassInfo *owner, const QString &upperName, int kind, const Routine *chosen);

// Remembers the last class a call site saw and the routine it runs for it.
struct DispatchCache {
    const ClassInfo *cls = nullptr;
    Routine *routine = nullptr;
    Routine *resolve(const ObjectObj *o, const ClassInfo *owner, const QString &upperName, int kind, Routine *chosen)
    {
        if (!o || !o->cls || o->cls == owner || !owner) return chosen;
        if (o->cls != cls) {
            Routine *ov = overrideFor(o, owner, upperName, kind, chosen);
            cls = o->cls;
            routine = ov ? ov : chosen;
        }
        return routine;
    }
};

// The run a ScriptCallback belongs to; `ctx` is cleared when the run ends.
struct RunLink {
    Ctx *ctx = nullptr;
    std::thread::id thread;
};

// A script exception travelling through C++ frames; `except` blocks catch it.
struct ScriptThrow {
    Value obj;          // the exception object (ObjectObj)
    SrcPos pos;
    int routine = 0;
};
// Ends the run and cannot be caught by the script: a stop request or an exceeded limit.
struct RunAbort {
    QString text;
    bool stopped = false;
    bool halt = false;      // Halt: the run ends without an error
};

// Slots of all active calls. Chunks never move, so a cell's address stays valid for the whole call.
class ValueStack {
public:
    ~ValueStack();
    struct Mark { size_t chunk; size_t top; };
    Mark mark() const { return {cur_, top_}; }
    Value *push(const std::vector<Value> &init);
    void popTo(Mark m);
    // frames whose cells own nothing (numbers only): copied as raw bytes, no destructors run
    Value *pushTrivial(const std::vector<Value> &init)
    {
        const size_t n = init.size();
        if (top_ + n > cap_) return push(init);
        Value *base = cells_ + top_;
        const Value *src = init.data();
        for (size_t k = 0; k < n; ++k)   // a frame has a few cells: no call to memcpy
            std::memcpy(static_cast<void *>(base + k), static_cast<const void *>(src + k), sizeof(Value));
        top_ += n;
        return base;
    }
    void dropTo(Mark m)
    {
        if (m.chunk != cur_) enter(m.chunk);
        top_ = m.top;
    }
private:
    struct Chunk { Value *cells; size_t cap; size_t used; };
    void enter(size_t chunk) { cur_ = chunk; cells_ = chunks_[chunk].cells; cap_ = chunks_[chunk].cap; }
    std::vector<Chunk> chunks_;
    size_t cur_ = 0, top_ = 0;
    Value *cells_ = nullptr;   // the current chunk's cells and size
    size_t cap_ = 0;
};


struct ProgramData;

// One active call of a script routine, innermost first through `up` (the debugger's call stack).
struct CallRecord {
    Routine *routine = nullptr;
    Value *fp = nullptr;
    const Stmt *callerCur = nullptr;   // the caller's statement at the call
    CallRecord *up = nullptr;
};

struct Ctx {
    Value *fp = nullptr;            // current frame
    Value *globals = nullptr;
    ProgramData *prog = nullptr;
    const Stmt *cur = nullptr;      // statement being executed
    int routine = 0;                // number of the routine being executed (0: main block)
    int depth = 0;
    const char *stackBase = nullptr;
    std::stop_token stop;           // the run's stop request (its engine's own and the host's)
    // Statements until the next look at the stop request and the step budget: a countdown in place
    // of an atomic load per statement. A stop sets it below zero at once (execute() registers that
    // with the stop token), so the run ends at its next statement; a stop from another thread that
    // meets the run's own write of the countdown is seen within the countdown's 1024 statements.
    std::atomic<int64_t> countdown{0};
    int64_t stepsLeft = INT64_MAX;  // steps of the budget not yet handed to the countdown
    RunLimits limits;
    ValueStack stack;
    const void *gotoLabel = nullptr;
    std::vector<Value> exceptStack; // exceptions being handled, innermost last (for `raise;`)
    std::function<void(const QString &)> output;
    void *host = nullptr;           // the host's data (ScriptEngine::setHostData)
    std::shared_ptr<RunLink> link;  // for callbacks the host keeps
    QString outLine;                // text of Write calls waiting for the line's end

    std::function<void(const SrcPos &)> *lineHook = nullptr;
    CallRecord *calls = nullptr;     // the script routines being run, innermost first
    // line events: the last one of the routine call being run, and a loop pass just begun
    int lastLineFile = -1, lastLineRow = -1;
    bool newPass = false;
    inline void loopPass() { newPass = true; }
    // Called once per statement and loop step.
    inline void step()
    {
        if (lineHook) callLineHook();
        // load and store, not a locked decrement: only a stop writes from another thread
        const int64_t n = countdown.load(std::memory_order_relaxed) - 1;
        countdown.store(n, std::memory_order_relaxed);
        if (n < 0) checkStep();
    }
    void checkStep();   // the stop request and the budget; hands the countdown its next steps
    [[noreturn]] void raise(const QString &className, const QString &message);
    void callLineHook();
    void checkLength(int64_t n);
    void checkCells(int64_t extra);
};

// The run a native routine was called in (the engine's own built-in routines only).
inline Ctx &runContext(NativeCall &c) { return c.ctx_; }

} // namespace pscript
