#pragma once
// ScriptDebugger: pauses, steps and inspects the runs of one ScriptEngine.
//
//   ScriptEngine e;
//   ScriptDebugger dbg(e);                 // attached for the debugger's lifetime
//   dbg.setLineHandler([&](const QString &file, int row) { if (breakpoint(file, row)) dbg.pause(); });
//   dbg.setIdleHandler([&] { ... });       // while paused, on the run's thread
//   dbg.stepInto();                         // the next run pauses at its first line
//   e.compile(...); e.execute();            // blocks while paused
//
// Line events: before a statement whose row differs from the last line event of the same routine
// call, and before the first statement of every loop pass; begin..end blocks have none. These are
// exactly the code lines the engine's code line handler reports while compiling.
//
// Modes: Run (no pausing), StepInto (pause at the next line event at any depth, also in a script
// routine a host method calls back), StepOver (pause at the next line event no deeper than where the
// step began; an exception leaving the routine pauses in its handler), Paused. A finished step is
// Paused before the line handler runs; pause() inside the line handler pauses at that line; pause()
// from another thread pauses at the next line event.
//
// While paused, the run's thread calls the idle handler at least every 50 ms and sleeps on a condition
// variable between; resume(), stepInto(), stepOver() and stop() wake it at once. stop() ends a paused
// or running run (it is the engine's stop(): the engine's owner resets it with resetStop()).
// Every call here may come from any thread.
//
// callStack() and frameVariables() answer copies while the run is paused, and to the run's own
// handlers (line, idle) during a run; empty otherwise.
#include "ScriptEngine.h"
#include <QList>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace pscript {

struct Ctx;
struct SrcPos;
class Compiler;
struct Type;

struct StackEntry {
    QString routine;    // as declared; empty for a main block or a unit's initialisation
    QString fileName;
    int row = 0;
};

struct VariableView {
    enum Scope : uint8_t { Parameter, Local, Global };
    QString name;
    QString typeName;
    QString value;      // strings quoted; records and arrays by element, cut after 100 elements or 200 characters
    Scope scope = Local;
};

class ScriptDebugger {
public:
    enum class Mode : uint8_t { Run, StepInto, StepOver, Paused };

    explicit ScriptDebugger(ScriptEngine &engine);
    ~ScriptDebugger();
    ScriptDebugger(const ScriptDebugger &) = delete;
    ScriptDebugger &operator=(const ScriptDebugger &) = delete;

    // ---- handlers (set them before a run) ----
    void setLineHandler(std::function<void(const QString &fileName, int row)> h) { m_line = std::move(h); }
    void setIdleHandler(std::function<void()> h) { m_idle = std::move(h); }
    // Called on the run's thread when execute() starts and when it ends (also after errors and stops).
    void setExecuteHandlers(std::function<void()> start, std::function<void()> after)
    {
        m_start = std::move(start);
        m_after = std::move(after);
    }

    // ---- commands (any thread) ----
    Mode debugMode() const;
    void pause();
    void resume();
    void stepInto();
    void stepOver();
    void stop();
    // The run waits at a pause now.
    bool isPaused() const;
    // Back to Run for the next execute() (the engine's owner, between runs).
    void reset();

    // ---- while paused ----
    QList<StackEntry> callStack() const;
    // Frame n of callStack(): parameters, locals (with Result), then the globals.
    QList<VariableView> frameVariables(int n) const;

private:
    friend class ScriptEngine;
    struct LocalInfo {
        QString name;
        const Type *type = nullptr;
        int slot = 0;
        bool byRef = false;
        VariableView::Scope scope = VariableView::Local;
    };
    // called by the engine
    void compiled(const Compiler &c);
    void runStarted(Ctx *c);
    void line(Ctx &c, const SrcPos &p, const QString &fileName);
    void runEnded();
    void waitWhilePaused(std::unique_lock<std::mutex> &lock, Ctx &c);
    bool inspectable() const;

    ScriptEngine &m_engine;
    std::function<void(const QString &, int)> m_line;
    std::function<void()> m_idle, m_start, m_after;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Mode m_mode = Mode::Run;
    int m_stepDepth = 0;        // step over: pause no deeper than this
    int m_lineDepth = 0;        // call depth of the last line event
    Ctx *m_ctx = nullptr;       // the run going on
    bool m_waiting = false;     // the run's thread waits at a pause
    std::thread::id m_runThread;

    // debug information of the last compile
    std::unordered_map<const void *, std::vector<LocalInfo>> m_locals;   // by routine
    std::vector<LocalInfo> m_globals;
};

} // namespace pscript
