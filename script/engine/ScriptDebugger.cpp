// The debugger: pauses at line events, steps, and shows the frames of a paused run.
#include "ScriptDebugger.h"
#include "Compiler_p.h"
#include "Nodes_p.h"
#include <chrono>
#include <exception>
#include <stop_token>
#include <thread>

namespace pscript {

namespace {

constexpr int kMaxElements = 100;
constexpr int kMaxChars = 200;

// The text is cut to 200 characters before its quotes are doubled, so the limit counts characters
// of the script's string and the result can be longer. The dots go after the closing quote, which
// keeps them apart from dots in the string itself: it's becomes 'it''s'.
QString quoted(const QString &s)
{
    QString body = s.left(kMaxChars);
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString out = QLatin1Char('\'') + body + QLatin1Char('\'');
    if (s.size() > kMaxChars) out += QStringLiteral("...");
    return out;
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 shows as 0.1, while 17
// digits would show 0.10000000000000001.
QString floatText(long double f) { return QString::number(double(f), 'g', 15); }

QString ordinalText(int64_t i, const Type *t)
{
    if (!t) return QString::number(i);
    switch (t->k) {
    case TK::Bool: return i ? QStringLiteral("True") : QStringLiteral("False");
    case TK::Char: return quoted(QString(QChar(char16_t(i))));
    case TK::Enum:
        // An ordinal outside the declared names, as an unset or miscalculated cell can hold, falls
        // through to its number instead of indexing past the list.
        if (i >= 0 && i < t->enumNames.size()) return t->enumNames[int(i)];
        return QString::number(i);
    default: return QString::number(i);
    }
}

// Goes by the value's own tag, not by a declared type. valueText() uses it for variants, for
// elements without a type and as the fallback for the type kinds it does not handle.
QString variantText(const Value &v)
{
    switch (v.t) {
    case VT::Empty: return QStringLiteral("Unassigned");
    case VT::Null: return QStringLiteral("Null");
    case VT::Int: return QString::number(v.i);
    case VT::Bool: return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Float: return floatText(v.f);
    case VT::Str: return quoted(v.str());
    default: return QStringLiteral("?");
    }
}

// Reads the value without touching its reference counts: the run's thread owns them.
QString valueText(const Value &cell, const Type *t, int depth = 0)
{
    // A Ref cell, such as one behind a by-reference parameter, is read through to the cell it
    // refers to. Only one step is followed.
    const Value &v = cell.t == VT::Ref && cell.r.to ? *cell.r.to : cell;
    if (!t || t->k == TK::Variant) return variantText(v);
    // Nesting is cut here so that deep data cannot recurse without end. The outermost value has
    // depth 0, so levels 0 to 8 are written out and a typed value at level 9 becomes (...).
    if (depth > 8) return QStringLiteral("(...)");
    switch (t->k) {
    case TK::Int: case TK::Bool: case TK::Char: case TK::Enum:
        // A cell that holds neither an integer nor a boolean yet is shown as ordinal 0, for
        // example False for a boolean type.
        return ordinalText(v.t == VT::Int || v.t == VT::Bool ? v.i : 0, t);
    case TK::Float: return v.t == VT::Float ? floatText(v.f) : QString::number(v.i);
    case TK::Str: return v.t == VT::Str ? quoted(v.str()) : QStringLiteral("''");
    case TK::Set: {
        if (v.t != VT::Set) return QStringLiteral("[]");
        QStringList items;
        for (int b = 0; b < 256 && items.size() < kMaxElements; ++b)
            if (v.setHas(b)) items << ordinalText(b, t->base);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case TK::Record: {
        // The static_cast relies on the declared type: a heap value in a record or array cell is
        // an ArrayObj. A cell without one is shown as empty.
        const auto *a = v.t == VT::Heap ? static_cast<const ArrayObj *>(v.h) : nullptr;
        if (!a) return QStringLiteral("()");
        QStringList items;
        // Fields and cells are paired by index, and the shorter of the two lists ends the loop, so
        // a record that is only partly filled is not read past its end.
        for (size_t n = 0; n < t->fields.size() && n < a->size() && items.size() < kMaxElements; ++n)
            items << t->fields[n].name + QStringLiteral(": ") + valueText(a->at(n), t->fields[n].type, depth + 1);
        if (t->fields.size() > size_t(kMaxElements)) items << QStringLiteral("...");
        return QLatin1Char('(') + items.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    case TK::StaticArray: case TK::DynArray: case TK::OpenArray: case TK::ArrayOfConst: {
        const auto *a = v.t == VT::Heap ? static_cast<const ArrayObj *>(v.h) : nullptr;
        if (!a) return QStringLiteral("[]");
        QStringList items;
        // Elements of an array of const have no common type; the null type sends each one to
        // variantText(), which goes by its own tag.
        const Type *elem = t->k == TK::ArrayOfConst ? nullptr : t->base;
        for (size_t n = 0; n < a->size() && n < size_t(kMaxElements); ++n) items << valueText(a->at(n), elem, depth + 1);
        if (a->size() > size_t(kMaxElements)) items << QStringLiteral("...");
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case TK::Class: {
        const auto *o = v.t == VT::Heap ? static_cast<const ObjectObj *>(v.h) : nullptr;
        if (!o) return QStringLiteral("nil");
        // Only the class name is shown. The object's contents are not followed, so objects that
        // refer to each other cannot make this loop.
        return QLatin1Char('(') + (o->cls ? o->cls->name : QString()) + QLatin1Char(')');
    }
    case TK::Proc: return v.p ? QStringLiteral("(routine)") : QStringLiteral("nil");
    default: return v.t == VT::Heap && !v.h ? QStringLiteral("nil") : variantText(v);
    }
}

} // namespace

ScriptDebugger::ScriptDebugger(ScriptEngine &engine) : m_engine(engine) { m_engine.debugger_ = this; }

ScriptDebugger::~ScriptDebugger()
{
    // Another debugger may have attached to the same engine since; its registration is left alone.
    if (m_engine.debugger_ == this) m_engine.debugger_ = nullptr;
}

ScriptDebugger::Mode ScriptDebugger::debugMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

bool ScriptDebugger::isPaused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

void ScriptDebugger::pause()
{
    // Only the mode changes here. The run notices it at its next line event, or right after the
    // line handler when the call comes from there.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = Mode::Paused;
}

void ScriptDebugger::resume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = Mode::Run;
    m_wake.notify_all();
}

void ScriptDebugger::stepInto()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = Mode::StepInto;
    m_wake.notify_all();
}

void ScriptDebugger::stepOver()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = Mode::StepOver;
    // The step is measured from the last line event. Begun at depth 1, it runs through line events
    // at depth 2 in a called routine and pauses at the next one at depth 1 or 0.
    m_stepDepth = m_lineDepth;
    m_wake.notify_all();
}

void ScriptDebugger::stop()
{
    // The engine is stopped before the mutex is taken: stop callbacks run on the calling thread,
    // and the one from waitWhilePaused() locks the same non-recursive mutex, so holding it here
    // would deadlock.
    m_engine.stop();   // its stop callback wakes a paused run
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

void ScriptDebugger::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = Mode::Run;
    m_lineDepth = 0;
}

// Rebuilds the name tables that frameVariables() reads, with the slot of each variable. Shared
// symbols are left out, and locals are grouped under the Routine pointer that a call record also
// carries.
void ScriptDebugger::compiled(const Compiler &c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_locals.clear();
    m_globals.clear();
    for (const Symbol *s : c.declaredSymbols()) {
        if (s->shared) continue;
        if (s->kind == Symbol::Global) {
            m_globals.push_back({s->name, s->type, s->slot, false, VariableView::Global});
        } else if (s->kind == Symbol::Local && s->owner) {
            const Routine *r = s->owner;
            // Parameters take the slots from 1 up to their count. With two parameters, slots 1 and
            // 2 are parameters, while slot 0 and slots from 3 on are listed as locals.
            const bool param = r->sig && s->slot >= 1 && size_t(s->slot) <= r->sig->params.size();
            m_locals[r].push_back({s->name, s->type, s->slot, s->byRef, param ? VariableView::Parameter : VariableView::Local});
        }
    }
}

// The mode is left as it is, so a stepInto() or pause() made before execute() takes effect at the
// first line event. A null context is allowed: the engine passes one for a run that was stopped
// before it began, and inspection then answers empty.
void ScriptDebugger::runStarted(Ctx *c)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ctx = c;
        m_runThread = std::this_thread::get_id();
        m_lineDepth = 0;
    }
    // Handlers are called with the mutex released, because they may call the debugger's own
    // methods, which lock it.
    if (m_start) {
        try { m_start(); } catch (...) {}   // a failing start handler cannot stop the run
    }
}

void ScriptDebugger::runEnded()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The context lives on the stack of execute(), so the pointer must be dropped before that
        // returns. Setting Run also ends a step that found no further line.
        m_ctx = nullptr;
        m_mode = Mode::Run;
        m_lineDepth = 0;
    }
    if (m_after) {
        try { m_after(); } catch (...) {}   // called while the run unwinds
    }
}

// Handles one line event on the run's thread in three steps: finish a step that is due, call the
// line handler unlocked, then look at the mode again and wait if it is Paused. The second look
// lets the handler pause at this line with pause() or cancel a finished step with resume().
void ScriptDebugger::line(Ctx &c, const SrcPos &p, const QString &fileName)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lineDepth = c.depth;
        switch (m_mode) {
        case Mode::StepInto: m_mode = Mode::Paused; break;
        case Mode::StepOver: if (c.depth <= m_stepDepth) m_mode = Mode::Paused; break;
        default: break;
        }
    }
    if (m_line) m_line(fileName, p.row);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Paused && !c.stop.stop_requested()) waitWhilePaused(lock, c);
}

void ScriptDebugger::waitWhilePaused(std::unique_lock<std::mutex> &lock, Ctx &c)
{
    m_waiting = true;
    // A stop from any source (the engine's own, the host's token) wakes the wait at once. The
    // callback takes the mutex, so it is added and removed with the mutex released: removing it
    // waits for a callback running on the stopping thread.
    auto wake = [this] { std::lock_guard<std::mutex> l(m_mutex); m_wake.notify_all(); };
    std::exception_ptr failed;
    lock.unlock();
    {
        std::stop_callback<decltype(wake)> onStop(c.stop, wake);
        lock.lock();
        auto done = [&] { return m_mode != Mode::Paused || c.stop.stop_requested(); };
        try {
            while (!done()) {
                if (m_idle) {
                    lock.unlock();
                    // The guard takes the mutex again even when the idle handler throws, so the
                    // catch block and the change of m_waiting below run with the mutex held.
                    struct Relock { std::unique_lock<std::mutex> &l; ~Relock() { l.lock(); } } relock{lock};
                    m_idle();
                }
                // The idle handler may have resumed or stopped the run itself; then there is
                // nothing to wait for.
                if (done()) break;
                // The predicate is checked under the mutex before sleeping, so a resume() made
                // just before is not lost. The timeout only serves to call the idle handler again.
                m_wake.wait_for(lock, std::chrono::milliseconds(50), done);
            }
        } catch (...) {
            failed = std::current_exception();   // the idle handler failed: the run ends with its error
        }
        m_waiting = false;
        lock.unlock();
    }
    // The caller's lock is handed back locked, as it came, before a kept error is thrown on.
    lock.lock();
    if (failed) std::rethrow_exception(failed);
}

// The caller must hold m_mutex, since the context, the waiting flag and the thread id are all
// guarded by it.
bool ScriptDebugger::inspectable() const
{
    // paused, or asked by the run's own handlers (the frames hold still there too)
    return m_ctx && (m_waiting || std::this_thread::get_id() == m_runThread);
}

QList<StackEntry> ScriptDebugger::callStack() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<StackEntry> out;
    if (!inspectable()) return out;
    const Ctx &c = *m_ctx;
    const Stmt *cur = c.cur;
    // Gives one entry more than there are call records. With main calling A and A calling B, the
    // entries are B at the current statement, A at the statement that called B, and the main block
    // at the statement that called A.
    for (const CallRecord *r = c.calls;; r = r->up) {
        StackEntry e;
        if (r) e.routine = r->routine->name;
        if (cur) {
            e.row = cur->pos.row;
            if (cur->pos.file >= 0 && size_t(cur->pos.file) < c.prog->files.size()) e.fileName = c.prog->files[size_t(cur->pos.file)].name;
        }
        out.push_back(e);
        if (!r) break;
        cur = r->callerCur;
    }
    return out;
}

QList<VariableView> ScriptDebugger::frameVariables(int n) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<VariableView> out;
    if (!inspectable() || n < 0) return out;
    const Ctx &c = *m_ctx;
    const CallRecord *r = c.calls;
    for (int k = 0; k < n && r; ++k) r = r->up;
    // Walking n records up ends at null both for the main block and for a number that is too
    // large. With two calls, n = 2 is the main block and gives just the globals, while n = 3
    // returns an empty list.
    if (n > 0 && !r && [&] { int d = 0; for (const CallRecord *q = c.calls; q; q = q->up) ++d; return n > d; }()) return out;
    if (r) {
        auto it = m_locals.find(r->routine);
        if (it != m_locals.end())
            for (const LocalInfo &l : it->second)
                out.push_back({l.name, l.type ? l.type->displayName() : QString(), valueText(r->fp[l.slot], l.type), l.scope});
    }
    for (const LocalInfo &g : m_globals)
        out.push_back({g.name, g.type ? g.type->displayName() : QString(), valueText(c.globals[g.slot], g.type), VariableView::Global});
    return out;
}

} // namespace pscript
