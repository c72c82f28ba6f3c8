// Line events, code lines, pausing, stepping and stopping a run from another thread, and what a
// paused frame shows.
#include "script/engine/ScriptDebugger.h"
#include <gtest/gtest.h>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace pscript;

namespace {

// The expected places in the tests quote these rows. Row 7, the single statement of Twice, is the
// row the debugger stops on, so a row added above it changes "Helper.pas:7" everywhere.
const QString kUnit = QStringLiteral(
    "unit Helper;\n"          // 1
    "interface\n"             // 2
    "function Twice(X: Integer): Integer;\n"   // 3
    "implementation\n"        // 4
    "function Twice(X: Integer): Integer;\n"   // 5
    "begin\n"                 // 6
    "  Result := X * 2;\n"    // 7
    "end;\n"                  // 8
    "end.\n");

// One run of this source passes through the main block, a routine of the same file and a routine
// of another unit. Row 11 holds two statements and row 12 makes the nested calls; the step lists
// below depend on exactly this layout.
const QString kMain = QStringLiteral(
    "program Main;\n"                     // 1
    "uses Helper;\n"                      // 2
    "var G: Integer; S: string;\n"        // 3
    "procedure Bump(var N: Integer);\n"   // 4
    "var K: Integer;\n"                   // 5
    "begin\n"                             // 6
    "  K := Twice(N);\n"                  // 7
    "  N := K;\n"                         // 8
    "end;\n"                              // 9
    "begin\n"                             // 10
    "  G := 1; S := 'a';\n"               // 11
    "  Bump(G);\n"                        // 12
    "  G := G + 1;\n"                     // 13
    "end.\n");                            // 14

// Serves kUnit for the name Helper in any letter case and fails with an error text for other
// names. Line events carry the file name set here, which is why the tests see "Helper.pas:7"
// beside "Main:11".
void setUnits(ScriptEngine &e)
{
    e.setUnitSourceHandler([](const QString &name, QString &fileName, QString &text, QString &error) {
        if (name.toUpper() != QLatin1String("HELPER")) { error = QStringLiteral("File '%1' not found!").arg(name); return false; }
        fileName = QStringLiteral("Helper.pas");
        text = kUnit;
        return true;
    });
}

// Joins a file and a row into the form the expected lists use: "Main" and 11 give "Main:11".
QString place(const QString &file, int row) { return file + QLatin1Char(':') + QString::number(row); }

// Runs `source` on this thread; at each line event the debugger is paused, and `atPause` is asked
// for the next command (on the run's thread, through the idle handler).
QStringList debugRun(const QString &source, ScriptDebugger::Mode start,
                     const std::function<void(ScriptDebugger &)> &atPause, QStringList *codeLines = nullptr)
{
    // Declared before the debugger that is built on it, so that it is destroyed after it.
    ScriptEngine e;
    setUnits(e);
    // Set before compile() because code lines are reported while compiling, not while running.
    if (codeLines) e.setCodeLineHandler([&](const QString &f, int row, int) { codeLines->push_back(place(f, row)); });
    ScriptDebugger d(e);
    QStringList pauses;
    QString at;
    // The idle handler gets no position, so the line handler leaves the latest one in `at`. The
    // line event comes before the pause at that line, so `at` is current when the pause is
    // recorded.
    d.setLineHandler([&](const QString &f, int row) { at = place(f, row); });
    d.setIdleHandler([&] {
        // The place is recorded before the command is given. The command has to leave the paused
        // state, since the idle handler can be called again for as long as the pause lasts.
        pauses << at;
        atPause(d);
    });
    // A compile failure comes back as a one-entry list, so the caller's comparison fails and shows
    // the message.
    if (!e.compile(source, QStringLiteral("Main"))) return {QStringLiteral("compile: ") + e.messages().value(0).text};
    // The mode is set before execute() so that the first line event already pauses. With another
    // start mode the run begins without stepping.
    if (start == ScriptDebugger::Mode::StepInto) d.stepInto();
    if (start == ScriptDebugger::Mode::StepOver) d.stepOver();
    // A run error becomes the last entry. A test that compares the whole list therefore also
    // checks that the run ended without one.
    if (!e.execute()) pauses << QStringLiteral("error: ") + e.runError().text;
    return pauses;
}

} // namespace

TEST(Debugger, LineEventsFollowRowsAndLoopPasses)
{
    // Traced: a goes 1, 2, 3, so the repeat body on row 5 runs twice, and the `until` on row 6
    // adds no event. Row 7 reports once on entry and once for each of its two passes. The for loop
    // leaves b at 2, so row 8 reports once and row 10 twice.
    const QString src = QStringLiteral(
        "var a, b, i: Integer;\n"      // 1
        "begin\n"                      // 2
        "  a := 1; b := 2;\n"          // 3
        "  repeat\n"                   // 4
        "    Inc(a);\n"                // 5
        "  until a > 2;\n"             // 6
        "  for i := 1 to 2 do begin b := i; end;\n"   // 7
        "  while b > 0 do\n"           // 8
        "  begin\n"                    // 9
        "    Dec(b);\n"                // 10
        "  end;\n"                     // 11
        "end.\n");
    QStringList lines;
    ScriptEngine e;
    // The engine's own line handler is used here without a ScriptDebugger, so the list holds the
    // raw events, not pauses.
    e.setLineHandler([&](const QString &, int row) { lines << QString::number(row); });
    QStringList code;
    e.setCodeLineHandler([&](const QString &, int row, int) { code << QString::number(row); });
    ASSERT_TRUE(e.compile(src, QStringLiteral("Main")));
    ASSERT_TRUE(e.execute());
    // one event for a row with two statements, one per repeat pass, one per pass of each loop
    EXPECT_EQ(lines.join(' '), QStringLiteral("3 4 5 5 7 7 7 8 10 10"));
    // A row can be reported more than once by the compile. What remains is the set of rows that
    // appear in the run above; rows holding just `begin`, `end` or `until` are absent.
    code.removeDuplicates();
    EXPECT_EQ(code.join(' '), QStringLiteral("3 4 5 7 8 10"));
}

TEST(Debugger, StepIntoAndOverAcrossUnitsMatchTheCodeLines)
{
    QStringList code;
    // Stepping into goes down from row 12 to Bump's row 7 and on to Twice in the other file, then
    // comes back up. The return from Twice lands in the middle of row 7, so the next pause is row
    // 8 and not row 7 again.
    const QStringList into = debugRun(kMain, ScriptDebugger::Mode::StepInto, [](ScriptDebugger &d) { d.stepInto(); }, &code);
    EXPECT_EQ(into.join(' '), QStringLiteral("Main:11 Main:12 Main:7 Helper.pas:7 Main:8 Main:13"));
    // Stepping over runs Bump and the Twice call inside it without a pause, which leaves just the
    // rows of the main block.
    const QStringList over = debugRun(kMain, ScriptDebugger::Mode::StepOver, [](ScriptDebugger &d) { d.stepOver(); });
    EXPECT_EQ(over.join(' '), QStringLiteral("Main:11 Main:12 Main:13"));
    // every row stepping into reaches is a code line the compile reported, and the other way round
    std::set<QString> codeSet(code.begin(), code.end()), stepped(into.begin(), into.end());
    // Comparing sets ignores order and repeats: the compile meets the rows in source order, while
    // the run starts at row 11.
    EXPECT_EQ(codeSet, stepped);
}

TEST(Debugger, StepOverPausesInTheHandlerWhenAnExceptionLeavesTheRoutine)
{
    const QString src = QStringLiteral(
        "procedure Fail;\n"                       // 1
        "begin\n"                                 // 2
        "  RaiseException(erCustomError, 'x');\n" // 3
        "end;\n"                                  // 4
        "var n: Integer;\n"                       // 5
        "begin\n"                                 // 6
        "  try\n"                                 // 7
        "    Fail;\n"                             // 8
        "  except\n"                              // 9
        "    n := 1;\n"                           // 10
        "  end;\n"                                // 11
        "end.\n");
    // Counts pauses to choose the command. Pauses 1 and 2, at rows 7 and 8, step into; pause 3, at
    // row 3 inside Fail, steps over, and so does the one at row 10, after which the run ends.
    int steps = 0;
    const QStringList p = debugRun(src, ScriptDebugger::Mode::StepInto, [&](ScriptDebugger &d) {
        // into Fail, then step over its raising line
        if (++steps < 3) d.stepInto(); else d.stepOver();
    });
    // The step over starts in a routine that the exception then leaves. It has to end in the
    // caller's handler at row 10 instead of letting the run go on to its end. No "error:" entry
    // follows, because the script catches the exception.
    EXPECT_EQ(p.join(' '), QStringLiteral("Main:7 Main:8 Main:3 Main:10"));
}

TEST(Debugger, PauseInTheLineHandlerPausesAtThatLineAndRunResumes)
{
    ScriptEngine e;
    setUnits(e);
    ScriptDebugger d(e);
    QStringList pauses;
    QString at;
    // Called for each line event on the thread that runs the script, before the debugger decides
    // whether to wait there. That is why pause() from inside it takes effect at this same line.
    d.setLineHandler([&](const QString &f, int row) {
        at = place(f, row);
        if (f == QLatin1String("Helper.pas") && row == 7) d.pause();   // a breakpoint
    });
    d.setIdleHandler([&] {
        pauses << at;
        EXPECT_EQ(d.debugMode(), ScriptDebugger::Mode::Paused);
        // execute() runs on this thread and returns only after the pause is left, so the idle
        // handler itself has to resume.
        d.resume();
    });
    int started = 0, ended = 0;
    // The first handler reports the start of a run, the second its end. Both counts stay at 1
    // below, so pausing and resuming does not count as another start or end.
    d.setExecuteHandlers([&] { ++started; }, [&] { ++ended; });
    ASSERT_TRUE(e.compile(kMain, QStringLiteral("Main")));
    ASSERT_TRUE(e.execute());
    EXPECT_EQ(pauses.join(' '), QStringLiteral("Helper.pas:7"));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
}

TEST(Debugger, PausedFrameShowsStackAndVariables)
{
    // The values are picked for how they print: a string with a quote in it, an array longer than
    // the display limit, packed arrays with unset elements, a half-filled record, and N passed by
    // reference into Calc.
    const QString src = QStringLiteral(
        "type TPoint = record X, Y: Integer; end;\n"   // 1
        "var P: TPoint; A: array of string; F: Boolean; B: array of Boolean; I: array of Integer;\n"   // 2
        "function Calc(const Name: string; var Count: Integer): Integer;\n"   // 3
        "var Tmp: Double;\n"                            // 4
        "begin\n"                                       // 5
        "  Tmp := 1.5;\n"                               // 6
        "  Result := Count + 1;\n"                      // 7
        "end;\n"                                        // 8
        "var N: Integer;\n"                             // 9
        "begin\n"                                       // 10
        "  P.X := 3; SetLength(A, 150); A[0] := 'it''s'; N := 41; SetLength(B, 2); B[1] := True; SetLength(I, 3); I[2] := -7;\n"   // 11
        "  N := Calc('ab', N);\n"                       // 12
        "end.\n");
    ScriptEngine e;
    ScriptDebugger d(e);
    QList<StackEntry> stack;
    QList<VariableView> inner, outer;
    // Row 7 is reached after Tmp is assigned and before Result is, so the pause shows Tmp as 1.5
    // and Result still as 0.
    d.setLineHandler([&](const QString &, int row) { if (row == 7) d.pause(); });
    d.setIdleHandler([&] {
        stack = d.callStack();
        inner = d.frameVariables(0);
        outer = d.frameVariables(1);
        d.resume();
    });
    ASSERT_TRUE(e.compile(src, QStringLiteral("Main")));
    ASSERT_TRUE(e.execute());
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack[0].routine, QStringLiteral("Calc"));
    EXPECT_EQ(stack[0].row, 7);
    // The main block has no routine name, and its row is that of the call still in progress, row
    // 12.
    EXPECT_EQ(stack[1].routine, QString());
    EXPECT_EQ(stack[1].row, 12);
    EXPECT_EQ(stack[1].fileName, QStringLiteral("Main"));
    QStringList shown;
    for (const VariableView &v : inner) shown << v.name + QStringLiteral(": ") + v.typeName + QStringLiteral(" = ") + v.value;
    // The order is part of the check: parameters as declared, then Result, then locals. Strings
    // print in Pascal quotes.
    EXPECT_EQ(shown.value(0), QStringLiteral("Name: string = 'ab'"));
    // A var parameter shows the value of the variable it refers to, here N with 41.
    EXPECT_EQ(shown.value(1), QStringLiteral("Count: Integer = 41"));
    EXPECT_EQ(shown.value(2), QStringLiteral("Result: Integer = 0"));
    EXPECT_EQ(shown.value(3), QStringLiteral("Tmp: Double = 1.5"));
    EXPECT_EQ(inner.value(0).scope, VariableView::Parameter);
    EXPECT_EQ(inner.value(3).scope, VariableView::Local);
    // The inner frame lists the globals as well as Calc's own names. P.Y was not assigned and
    // prints as 0.
    EXPECT_TRUE(shown.contains(QStringLiteral("P: TPoint = (X: 3; Y: 0)")));
    EXPECT_TRUE(shown.contains(QStringLiteral("F: Boolean = False")));
    const auto arr = std::find_if(inner.begin(), inner.end(), [](const VariableView &v) { return v.name == QLatin1String("A"); });
    ASSERT_NE(arr, inner.end());
    // The quote inside the string is doubled, as in Pascal source, and the elements that were not
    // assigned print as empty strings.
    EXPECT_TRUE(arr->value.startsWith(QStringLiteral("['it''s', '', ")));
    // arrays of Booleans and ordinals, kept packed, show their elements the same way
    const auto valueOf = [&](const char *name) {
        const auto v = std::find_if(inner.begin(), inner.end(), [&](const VariableView &x) { return x.name == QLatin1String(name); });
        return v == inner.end() ? QString() : v->value;
    };
    EXPECT_EQ(valueOf("B"), QStringLiteral("[False, True]"));
    EXPECT_EQ(valueOf("I"), QStringLiteral("[0, 0, -7]"));
    EXPECT_TRUE(arr->value.endsWith(QStringLiteral(", ...]")));
    // Of 150 elements the first 100 are printed. They have 99 commas between them, and one more
    // stands before the "...", which makes 100; none of the elements contains a comma itself.
    EXPECT_EQ(arr->value.count(QLatin1Char(',')), 100);
    // the outer frame is the main block: globals only
    EXPECT_EQ(outer.size(), 6);
    EXPECT_TRUE(d.frameVariables(2).isEmpty());
    EXPECT_TRUE(d.callStack().isEmpty());   // not paused any more
}

namespace {
// A debugged run on its own thread that reports each pause.
struct ThreadedRun {
    // The engine stands before the debugger because members are initialised in this order and the
    // debugger's initialiser refers to it.
    ScriptEngine engine;
    ScriptDebugger dbg{engine};
    // Guards pauses, counted, finished, ok and error. The run's thread writes them in the handlers
    // and at its end; the test's thread looks at them through waitFor.
    std::mutex m;
    std::condition_variable cv;
    int pauses = 0;
    bool finished = false, ok = true;
    RunError error;
    std::thread th;
    // Compiles on the caller's thread and starts the run on its own. With stepFirst the step mode
    // is set before the thread exists, so the very first line is sure to pause.
    explicit ThreadedRun(const QString &src, bool stepFirst)
    {
        // The idle handler is called repeatedly during one pause, so `counted` keeps it from
        // adding more than one to `pauses`. It gives no command, which leaves the run paused until
        // the test's thread acts.
        dbg.setIdleHandler([this] {
            std::lock_guard<std::mutex> l(m);
            if (!counted) { ++pauses; counted = true; }
            cv.notify_all();
        });
        // A new line event ends the previous pause's count. Stepping round a loop can therefore
        // count the same row again.
        dbg.setLineHandler([this](const QString &, int) { std::lock_guard<std::mutex> l(m); counted = false; });
        EXPECT_TRUE(engine.compile(src, QStringLiteral("Main")));
        if (stepFirst) dbg.stepInto();
        th = std::thread([this] {
            // Runs without holding m, because both handlers lock m on this same thread and a
            // std::mutex cannot be locked twice by its owner.
            const bool r = engine.execute();
            std::lock_guard<std::mutex> l(m);
            // The result and the error are stored under the same lock as `finished`, so a waiter
            // that has seen `finished` can read both.
            ok = r;
            error = engine.runError();
            finished = true;
            cv.notify_all();
        });
    }
    // Waits up to 30 seconds and returns the condition's last value, so false means it timed out.
    // The condition is evaluated with m held and must not lock m itself.
    bool waitFor(const std::function<bool()> &cond)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(30), cond);
    }
    // The thread uses the members above, so it has to end before they go. The join lasts until
    // execute() returns, which is why each test block stops its run.
    ~ThreadedRun() { if (th.joinable()) th.join(); }
    // True once the current pause has been counted. It is declared after the thread but still
    // initialised before it starts, because the thread is created in the constructor's body.
    bool counted = false;
};
} // namespace

TEST(Debugger, StopFromAnotherThreadEndsPausedAndRunningRuns)
{
    {   // paused at the first line
        ThreadedRun r(QStringLiteral("begin while True do ; end."), true);
        ASSERT_TRUE(r.waitFor([&] { return r.pauses >= 1; }));
        EXPECT_TRUE(r.dbg.isPaused());
        // The run is waiting inside a pause here, so stop() has to wake it as well as end it; no
        // resume is given first.
        r.dbg.stop();
        ASSERT_TRUE(r.waitFor([&] { return r.finished; }));
        EXPECT_FALSE(r.ok);
        // `stopped` tells a run ended by stop() from one ended by a script error. In both cases
        // execute() returns false.
        EXPECT_TRUE(r.error.stopped);
    }
    {   // running an endless loop: pause from here, step twice, then stop
        ThreadedRun r(QStringLiteral("var n: Integer;\nbegin\n  while True do\n    Inc(n);\nend."), false);
        // Asked for from another thread at an unknown point of the run. The loop keeps producing
        // line events, so the request is met at one of them.
        r.dbg.pause();
        ASSERT_TRUE(r.waitFor([&] { return r.pauses >= 1; }));
        // One step leads to the next line event, where the line handler clears `counted`; that is
        // how the second pause brings `pauses` to 2.
        r.dbg.stepInto();
        ASSERT_TRUE(r.waitFor([&] { return r.pauses >= 2; }));
        // After resume() the run may still be leaving the pause or be looping already when stop()
        // arrives. Either way it has to end as stopped.
        r.dbg.resume();
        r.dbg.stop();
        ASSERT_TRUE(r.waitFor([&] { return r.finished; }));
        EXPECT_TRUE(r.error.stopped);
    }
    {   // a Sleep ends at once
        // The Sleep lasts far longer than the 30 seconds waitFor allows, so the wait can succeed
        // only if stop() cuts it short. The stop goes straight to the engine here, not through the
        // debugger.
        ThreadedRun r(QStringLiteral("begin Sleep(600000); end."), false);
        r.engine.stop();
        ASSERT_TRUE(r.waitFor([&] { return r.finished; }));
        EXPECT_TRUE(r.error.stopped);
    }
}

namespace {
// A host object whose Wait blocks until its stop function cancels it.
struct Blocker {
    std::mutex m;
    std::condition_variable cv;
    bool cancelled = false;
    // The predicate is tested before blocking, so a cancel() that came earlier is not lost. After
    // 60 seconds without one it returns false, which ends the run's wait but fails the test's
    // check of `cancelled`.
    bool wait()   // true when the stop function ended it
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(60), [&] { return cancelled; });
    }
    // Called from the stopping thread while wait() blocks on the run's thread. The wait releases m
    // while it sleeps, so this lock can be taken.
    void cancel()
    {
        std::lock_guard<std::mutex> l(m);
        cancelled = true;
        cv.notify_all();
    }
};
} // namespace

TEST(Debugger, StopCallsTheStopFunctionsOfLiveHostObjects)
{
    ScriptEngine e;
    // Atomic because the run's thread writes them while the test's thread polls `waiting`.
    std::atomic<bool> waiting{false}, cancelled{false};
    e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &up) {
        // Unit names arrive in upper case, and SYSTEM is asked for even though the script has no
        // uses clause, so its classes need none.
        if (up != QLatin1String("SYSTEM")) return false;
        ClassInfo *cls = eng.registerClass(QStringLiteral("TBlocker"), QStringLiteral("TObject"));
        (void)eng.registerConstructor(cls, QStringLiteral("constructor Create;"), [](NativeCall &c) {
            Value v = ScriptEngine::wrapObject(c.constructedClass(), new Blocker, [](void *p) { delete static_cast<Blocker *>(p); });
            // The stop function belongs to this one object and receives the same native pointer
            // the deleter gets, so it must leave the object alive.
            ScriptEngine::setStopFunction(v, [](void *p) { static_cast<Blocker *>(p)->cancel(); });
            c.result() = v;
        });
        (void)eng.registerMethod(cls, QStringLiteral("procedure Wait;"), [&](NativeCall &c) {
            // Raised just before blocking, so the test does not call stop() until the script has
            // got as far as b.Wait.
            waiting = true;
            cancelled = static_cast<Blocker *>(ScriptEngine::nativeObject(c.arg(0)))->wait();
        });
        return true;
    });
    // a freed object's stop function is gone with it
    ASSERT_TRUE(e.compile(QStringLiteral("var a, b: TBlocker;\nbegin\n  a := TBlocker.Create; a.Free;\n  b := TBlocker.Create;\n  b.Wait;\n  while True do ;\nend.")));
    bool ok = true;
    std::thread run([&] { ok = e.execute(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!waiting && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(waiting);
    // Two things have to end: the blocked Wait, through Blocker::cancel, and the endless loop
    // after it, which has no stop function and ends through the engine alone.
    e.stop();
    run.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(e.runError().stopped);
    EXPECT_TRUE(cancelled);   // ended by the stop function, not by its own bound
}

TEST(Debugger, SymbolsDescribeClassMembersAncestorsFirst)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &up) {
        if (up != QLatin1String("SYSTEM")) return false;
        ClassInfo *base = eng.registerClass(QStringLiteral("TBase"), QStringLiteral("TObject"));
        (void)eng.registerMethod(base, QStringLiteral("function Find(const S: string; var N: Integer): Boolean;"), [](NativeCall &) {});
        ClassInfo *list = eng.registerClass(QStringLiteral("TList2"), QStringLiteral("TBase"));
        (void)eng.registerConstructor(list, QStringLiteral("constructor Create;"), [](NativeCall &) {});
        (void)eng.registerProperty(list, QStringLiteral("Items[Index: Integer]: string"), [](NativeCall &) {}, nullptr);
        (void)eng.registerProperty(list, QStringLiteral("Count: Integer"), [](NativeCall &) {}, [](NativeCall &) {});
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("begin end.")));
    const auto it = std::find_if(e.symbols().begin(), e.symbols().end(), [](const SymbolInfo &s) { return s.name == QLatin1String("TList2"); });
    ASSERT_NE(it, e.symbols().end());
    QStringList shown;
    // Each member is written as kind, class.name(parameters)[index parameters]:type and access.
    // Count, readable and writable, becomes "2 TList2.Count()[]:Integer rw"; the kinds seen here
    // are 0 for a method, 1 for a constructor and 2 for a property.
    for (const SymbolInfo::Member &m : it->classMembers)
        shown << QStringLiteral("%1 %2.%3(%4)[%5]:%6 %7%8").arg(int(m.kind)).arg(m.declaringClass, m.name, m.parameters, m.indexParameters, m.type)
                     .arg(m.readable ? "r" : "").arg(m.writable ? "w" : "");
    // TObject's own members come first; then TBase's, then TList2's
    ASSERT_GE(shown.size(), 4);
    // Looks at the last four alone, so that TObject's own members can change without touching this
    // test.
    const QStringList tail = shown.mid(shown.size() - 4);
    // Within TList2 the members come by name, Count, Create, Items, although they were registered
    // as Create, Items, Count.
    EXPECT_EQ(tail, QStringList({QStringLiteral("0 TBase.Find(const S: string; var N: Integer)[]:Boolean "),
                                 QStringLiteral("2 TList2.Count()[]:Integer rw"), QStringLiteral("1 TList2.Create()[]: "),
                                 QStringLiteral("2 TList2.Items()[Index: Integer]:string r")}));
}
