// Run-time behaviour outside the corpus: error places, Delphi integer rules, 16-bit strings, limits,
// and stopping a run from another thread.
#include "EngineTestUtil.h"
#include "foundation/testsupport/WaitFor.h"
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <thread>

namespace {

// Check(1) passes the if and returns, Check(2) raises. The place is that of the raise inside the
// unit, row 8 and column 5 of helper.pas, not that of the call in the main program.
TEST(EngineRun, UncaughtExceptionReportsUnitRowColumnAndRoutine)
{
    const QMap<QString, QString> files = {
        {QStringLiteral("helper.pas"), QStringLiteral("unit helper;\ninterface\nprocedure Check(x: Integer);\nimplementation\n"
                                                      "procedure Check(x: Integer);\nbegin\n  if x > 1 then\n    raise Exception.Create('too big');\nend;\nend.\n")}};
    const ScriptRun r = RunScript(QStringLiteral("uses helper;\nbegin\n  Check(1);\n  Check(2);\nend."), files);
    ASSERT_TRUE(r.compiled);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.error.text.toStdString(), "too big");
    EXPECT_EQ(r.error.exceptionClass.toStdString(), "Exception");
    EXPECT_EQ(r.error.unitName.toStdString(), "helper.pas");
    EXPECT_EQ(r.error.row, 8);
    EXPECT_EQ(r.error.col, 5);
    EXPECT_GT(r.error.routine, 0);
    // Tells an error of the script from a run that was ended by a stop request, which sets this
    // flag.
    EXPECT_FALSE(r.error.stopped);
}

TEST(EngineRun, RunTimeErrorsCarryTheirClassAndPlace)
{
    struct Case { const char *src; const char *cls; const char *text; int row; int col; };
    // Row and column are those of the failing statement's start, not of the operand: s[3] stands
    // further right, yet column 3 is expected. The Round case overflows first, as 1e300 squared is
    // infinity in a Double, and the error comes from converting that to an integer.
    const Case cases[] = {
        {"var z: Integer;\nbegin\n  z := 0;\n  z := 5 div z;\nend.", "EDivByZero", "Division by zero", 4, 3},
        {"var s: string;\nbegin\n  s := 'ab';\n  Writeln(s[3]);\nend.", "ERangeError", "Range check error", 4, 3},
        {"var a: array of Integer;\nbegin\n  a[0] := 1;\nend.", "ERangeError", "Range check error", 3, 3},
        {"var i: Integer;\nbegin\n  i := StrToInt('x1');\nend.", "EConvertError", "'x1' is not a valid integer value", 3, 3},
        {"var v: Variant;\n    i: Integer;\nbegin\n  v := 'abc';\n  i := v;\nend.", "EVariantTypeCastError",
         "Could not convert variant of type (String) into type (Integer)", 5, 3},
        {"var d: Double;\nbegin\n  d := 1e300;\n  Writeln(Round(d * d));\nend.", "EInvalidOp", "Invalid floating point operation", 4, 3},
        {"var d: TDateTime;\nbegin\n  d := 1e24;\n  Writeln(FormatDateTime('yyyy', d));\nend.", "EConvertError", "Invalid date/time value", 4, 3},
    };
    for (const Case &c : cases) {
        if (!c.cls[0]) continue;
        const ScriptRun r = RunScript(QString::fromUtf8(c.src));
        ASSERT_TRUE(r.compiled) << c.src << " " << r.messages.value(0).text.toStdString();
        EXPECT_FALSE(r.ran) << c.src;
        EXPECT_EQ(r.error.exceptionClass.toStdString(), c.cls) << c.src;
        EXPECT_EQ(r.error.text.toStdString(), c.text) << c.src;
        EXPECT_EQ(r.error.row, c.row) << c.src;
        EXPECT_EQ(r.error.col, c.col) << c.src;
        EXPECT_EQ(r.error.unitName.toStdString(), "Main");
    }
}

TEST(EngineRun, IntegerExpressionsFollowDelphi)
{
    // MaxInt is 2147483647, so i + 1 wraps to -2147483648. With c at 4000000000, c + i is
    // 6147483647, while c + c is 8000000000 less 4294967296, which is 3705032704. The last line
    // goes one below the smallest Integer and comes out as 2147483647.
    const ScriptRun r = RunScript(QStringLiteral(
        "var i: Integer; c: Cardinal; i64: Int64; b: Byte;\n"
        "begin\n"
        "  i := MaxInt;\n"
        "  Writeln(i + 1);\n"             // 32-bit result wraps inside the expression
        "  i64 := i;\n"
        "  Writeln(i64 + 1);\n"           // Int64 does not
        "  c := 4000000000;\n"
        "  Writeln(c + i);\n"             // Cardinal with Integer: Int64
        "  Writeln(c + c);\n"             // Cardinal with Cardinal wraps unsigned
        "  b := 200;\n"
        "  Writeln(b + b);\n"             // Byte operands compute as Integer
        "  Writeln(-2147483647 - 2);\n"
        "end."));
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "-2147483648\n2147483648\n6147483647\n3705032704\n400\n2147483647\n");
}

TEST(EngineRun, StringsCountSixteenBitCharacters)
{
    // The text has 11 characters but 20 bytes in UTF-8, so counting bytes would show at once. The
    // last word starts at position 9, counted from 1. AnsiUpperCase raises the Cyrillic letters,
    // UpperCase changes ASCII letters alone and leaves this text as it was.
    const ScriptRun r = RunScript(QString::fromUtf8(
        "var s: string;\nbegin\n  s := 'Привет, мир';\n  Writeln(Length(s));\n  Writeln(s[1], Copy(s, 9, 3));\n"
        "  Writeln(Pos('мир', s));\n  Writeln(AnsiUpperCase(s));\n  Writeln(UpperCase(s));\n  s[1] := 'п';\n  Writeln(s);\nend."));
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.output.toStdString(), "11\nПмир\n9\nПРИВЕТ, МИР\nПривет, мир\nпривет, мир\n");
}

TEST(EngineRun, CopiesOfRecordsAndStaticArraysAreIndependent)
{
    // Writing y.a[0] and calling Change must leave x at 0 and 'x'; ChangeVar sets x.a[1] to 7
    // through the reference. arr[0] is assigned after that, so it carries the 7, and renaming its
    // s does not reach x.
    const ScriptRun r = RunScript(QStringLiteral(
        "type TR = record a: array[0..1] of Integer; s: string; end;\n"
        "var x, y: TR; arr: array of TR;\n"
        "procedure Change(r: TR); begin r.a[0] := 9; r.s := 'changed'; end;\n"
        "procedure ChangeVar(var r: TR); begin r.a[1] := 7; end;\n"
        "begin\n"
        "  x.s := 'x';\n  y := x;\n  y.a[0] := 5;\n  Change(x);\n  ChangeVar(x);\n"
        "  SetLength(arr, 1);\n  arr[0] := x;\n  arr[0].s := 'in array';\n"
        "  Writeln(x.a[0], ' ', x.a[1], ' ', x.s, ' ', y.a[0], ' ', arr[0].s, ' ', arr[0].a[1]);\n"
        "end."));
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "0 7 x 5 in array 7\n");
}

TEST(EngineRun, VarParameterSurvivesItsArrayBeingResized)
{
    // The element a var parameter refers to stays valid while the routine shrinks the array.
    const ScriptRun r = RunScript(QStringLiteral(
        "var a: array of Integer;\n"
        "procedure P(var x: Integer); begin SetLength(a, 0); x := 42; Writeln(Length(a)); end;\n"
        "begin\n  SetLength(a, 3);\n  P(a[1]);\n  Writeln('done');\nend."));
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.output.toStdString(), "0\ndone\n");
}

TEST(EngineRun, LimitsEndRunawayScripts)
{
    struct Case { const char *src; const char *text; const char *cls; };
    // The string doubles, so the 21st pass would need 2097152 characters against a limit of
    // 1048576. The array of 10000-cell rows would reach 10,000,000 cells in the end, and the
    // nested one passes 4194304 at its 42nd row although a single row of 100000 is within
    // maxLength.
    const Case cases[] = {
        {"begin\n  while True do ;\nend.", "Step limit exceeded", ""},
        {"procedure R; begin R; end;\nbegin\n  R;\nend.", "Stack overflow", "EStackOverflow"},
        {"var s: string; i: Integer;\nbegin\n  s := 'x';\n  for i := 1 to 40 do s := s + s;\nend.", "Out of memory", "EOutOfMemory"},
        {"var a: array of Integer;\nbegin\n  SetLength(a, 2000000000);\nend.", "Out of memory", "EOutOfMemory"},
        // each write to a shared static array copies it: the cells alive are counted
        {"type T = array[0..9999] of Integer;\nvar a: array of T; i: Integer;\nbegin\n  SetLength(a, 1000);\n"
         "  for i := 0 to 999 do a[i][0] := 1;\nend.", "Out of memory", "EOutOfMemory"},
        {"var a: array of array of Integer; i: Integer;\nbegin\n  SetLength(a, 1000);\n"
         "  for i := 0 to 999 do SetLength(a[i], 100000);\nend.", "Out of memory", "EOutOfMemory"},
    };
    for (const Case &c : cases) {
        const ScriptRun r = RunScript(QString::fromUtf8(c.src), {}, [](pscript::ScriptEngine &e) {
            pscript::RunLimits l;
            l.maxSteps = 1000000;
            l.maxLength = 1 << 20;
            l.maxCells = 4 << 20;
            e.setLimits(l);
        });
        ASSERT_TRUE(r.compiled) << c.src;
        EXPECT_FALSE(r.ran) << c.src;
        EXPECT_EQ(r.error.text.toStdString(), c.text) << c.src;
        // The step limit carries an empty class name, unlike stack and memory exhaustion, which
        // are reported with a Delphi exception class.
        EXPECT_EQ(r.error.exceptionClass.toStdString(), c.cls) << c.src;
    }
}

TEST(EngineRun, StepBudgetIsSpentExactly)
{
    // the for statement and its 3000 passes are 3001 steps: the budget is checked in batches, but
    // a run with one step too few still stops at its last one
    const QString src = QStringLiteral("var i, k: Integer;\nbegin\n  for i := 1 to 3000 do Inc(k);\nend.");
    // The two budgets lie on either side of the cost: 3001 lets the loop finish, 3000 must not. A
    // check that looked at whole batches alone could let the second run slip through.
    for (const int64_t budget : {3001, 3000}) {
        const ScriptRun r = RunScript(src, {}, [budget](pscript::ScriptEngine &e) {
            pscript::RunLimits l;
            l.maxSteps = budget;
            e.setLimits(l);
        });
        ASSERT_TRUE(r.compiled);
        EXPECT_EQ(r.ran, budget == 3001) << budget;
        if (!r.ran) EXPECT_EQ(r.error.text.toStdString(), "Step limit exceeded");
    }
}

TEST(EngineRun, CompileRefusesDeclarationsBeyondTheCellLimit)
{
    // Two of the arrays would fit in 2,500,000 cells, the third brings the sum to 3,000,000. The
    // body is empty, so the declarations by themselves must be refused, and at compile time,
    // before storage for them is used by a run.
    const ScriptRun r = RunScript(QStringLiteral("var a, b, c: array[0..999999] of Integer;\nbegin\nend."), {},
                                  [](pscript::ScriptEngine &e) { pscript::RunLimits l; l.maxCells = 2500000; e.setLimits(l); });
    ASSERT_FALSE(r.compiled);
    EXPECT_EQ(r.messages.value(0).text.toStdString(), "Out of memory");
    EXPECT_EQ(r.messages.value(0).row, 1);
}

TEST(EngineRun, PackedArraysCountTheirElementsOnceInEitherForm)
{
    // arrays of Booleans and Integers are kept packed until an element is passed by reference: the
    // budget counts their elements, once, before and after, and gets them back when they go
    const ScriptRun r = RunScript(QStringLiteral(
        "var a: array of Integer; b: array of Boolean; n: Integer;\n"
        "procedure P(var x: Integer); begin Inc(x); end;\n"
        "procedure Q(var x: Boolean); begin x := True; end;\n"
        "begin\n"
        "  for n := 1 to 3 do begin\n"
        "    SetLength(a, 1500000); SetLength(b, 1500000);\n"
        "    P(a[n]); Q(b[n]); a[0] := a[0] + a[n] + Ord(b[n]);\n"
        "    SetLength(a, 0); SetLength(b, 0);\n"
        "  end;\n"
        "  Writeln('ok');\n"
        "end."), {}, [](pscript::ScriptEngine &e) { pscript::RunLimits l; l.maxCells = 3100000; e.setLimits(l); });
    // Both arrays together take 3,000,000 of the 3,100,000 cells. Counting one of them twice after
    // P or Q has unpacked it would give 4,500,000, and cells not returned by SetLength to 0 would
    // break the second pass.
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "ok\n");
    // One array of 3,200,000 Booleans is over the budget by its element count, so packing does not
    // make the elements cheaper in the accounting.
    const ScriptRun over = RunScript(QStringLiteral("var b: array of Boolean;\nbegin\n  SetLength(b, 3200000);\nend."), {},
                                     [](pscript::ScriptEngine &e) { pscript::RunLimits l; l.maxCells = 3100000; e.setLimits(l); });
    EXPECT_FALSE(over.ran);
    EXPECT_EQ(over.error.text.toStdString(), "Out of memory");
}

TEST(EngineRun, HaltEndsTheRunWithoutError)
{
    const ScriptRun r = RunScript(QStringLiteral("begin\n  Writeln('a');\n  Halt;\n  Writeln('b');\nend."));
    // Halt counts as a normal end: execution reports success, and the Writeln after it does not
    // run.
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.output.toStdString(), "a\n");
}

// Starts src on the calling thread and stops it from a second one. The scripts passed in wrap
// their endless part in try/except and print from the handler, so any output means that the stop
// was delivered as a catchable exception.
void runAndStopFromAnotherThread(const QString &src)
{
    pscript::ScriptEngine e;
    QString out;
    e.setOutputHandler([&](const QString &l) { out += l; });
    // A failed ASSERT returns from this function, so it has to come before the thread starts:
    // destroying a std::thread that is still joinable ends the process.
    ASSERT_TRUE(e.compile(src));
    std::thread stopper([&] {
        qx::test::WaitFor([&] { return e.isRunning(); }); // stopped while it runs, not before
        e.stop();
    });
    QElapsedTimer t;
    t.start();
    const bool ok = e.execute();
    // Joined before the checks, so that the stopper no longer touches the engine or the locals it
    // captured when they are read or destroyed.
    stopper.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(e.runError().stopped);
    EXPECT_LT(t.elapsed(), qx::test::kWaitBound.count()); // far below the ten minutes Sleep asks for
    EXPECT_TRUE(out.isEmpty()) << "a stop request must not reach the script's except/finally code";
}

TEST(EngineRun, StopFromAnotherThreadEndsALoop)
{
    // The loop keeps executing steps, so the stop has to be noticed between them.
    runAndStopFromAnotherThread(QStringLiteral("var i: Integer;\nbegin\n  try\n    while True do Inc(i);\n  except\n    Writeln('caught');\n  end;\nend."));
}

TEST(EngineRun, StopWakesSleep)
{
    // Here no further step runs while the script sleeps, so the stop has to wake the wait itself;
    // noticing it at the next step would take ten minutes.
    runAndStopFromAnotherThread(QStringLiteral("begin\n  try\n    Sleep(600000);\n  except\n    Writeln('caught');\n  end;\nend."));
}

TEST(EngineRun, AStopDuringTheCompileEndsTheRunUntilTheOwnerResetsIt)
{
    // the stop arrives while the unit register handler runs, i.e. while a worker compiles
    for (const bool viaHostToken : {false, true}) {
        pscript::ScriptEngine e;
        std::stop_source workerStop;
        e.setStopToken(workerStop.get_token());
        e.setUnitRegisterHandler([&](pscript::ScriptEngine &, const QString &) {
            // Returning false registers nothing for the unit; the handler serves purely as a point
            // in time inside compile.
            if (viaHostToken) workerStop.request_stop(); else e.stop();
            return false;
        });
        // The compile itself still succeeds. The request is kept and takes effect in execute,
        // which fails and reports stopped.
        ASSERT_TRUE(e.compile(QStringLiteral("begin Writeln('ran'); end.")));
        EXPECT_FALSE(e.execute()) << viaHostToken;
        EXPECT_TRUE(e.runError().stopped);
        ASSERT_TRUE(e.compile(QStringLiteral("begin end.")));
        EXPECT_FALSE(e.execute()) << "a later compile keeps the request";
        e.resetStop();
        // resetStop clears the engine's own request, but a stop_source cannot take back its
        // request, so the token must be replaced too. An empty token has no stop state and reports
        // no stop.
        e.setStopToken({});
        // Without this the next compile would call the handler again and ask for another stop.
        e.setUnitRegisterHandler({});
        ASSERT_TRUE(e.compile(QStringLiteral("begin end.")));
        EXPECT_TRUE(e.execute()) << "the owner reset its stop";
    }
}

TEST(EngineRun, AStopOfTheHostsRunWakesSleep)
{
    pscript::ScriptEngine e;
    std::stop_source workerStop;
    e.setStopToken(workerStop.get_token());
    ASSERT_TRUE(e.compile(QStringLiteral("begin\n  Sleep(600000);\nend.")));
    // Waits until the script runs, because a request made earlier would end the run as well,
    // without showing that Sleep wakes up for the host's token.
    std::thread stopper([&] {
        while (!e.isRunning()) std::this_thread::yield();
        workerStop.request_stop();
    });
    // EXPECT and not ASSERT, so that a failure still reaches the join below.
    EXPECT_FALSE(e.execute());
    stopper.join();
    EXPECT_TRUE(e.runError().stopped);
}

TEST(EngineRun, IdleCompiledEnginesDoNotSpendAnotherRunsMemory)
{
    // forty compiled engines on this thread hold 80,000 cells between them; another script's
    // budget of 50,000 is its own
    std::vector<std::unique_ptr<pscript::ScriptEngine>> idle;
    // The vector keeps the engines alive during the run below. Each holds an array of 2000 cells,
    // 40 times 2000 being the 80,000 that would overrun a budget shared by the thread.
    for (int n = 0; n < 40; ++n) {
        idle.push_back(std::make_unique<pscript::ScriptEngine>());
        ASSERT_TRUE(idle.back()->compile(QStringLiteral("var a: array[1..2000] of Integer;\nbegin a[1] := 1; end.")));
    }
    const ScriptRun r = RunScript(QStringLiteral("var x: array of Integer;\nbegin\n  SetLength(x, 10);\n  Writeln(Length(x));\nend."), {},
                                  [](pscript::ScriptEngine &e) { pscript::RunLimits l; l.maxCells = 50000; e.setLimits(l); });
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "10\n");
}

} // namespace

namespace {

TEST(EngineRun, OpenArrayParametersAreTheRoutinesOwnOrTheCallersVariable)
{
    // ByValue writes 100 to its own copy, so d[0] stays 1 and s[1] stays 3. ByVar then multiplies
    // the callers' elements by ten. Inside the routine the indexes start at 0 even for s, which is
    // declared from 1, so a[0] is s[1].
    const ScriptRun r = RunScript(QStringLiteral(
        "var d: array of Integer; s: array[1..2] of Integer;\n"
        "procedure ByValue(a: array of Integer); begin a[0] := 100; end;\n"
        "procedure ByVar(var a: array of Integer); var i: Integer; begin for i := 0 to High(a) do a[i] := a[i] * 10; end;\n"
        "begin\n  SetLength(d, 2); d[0] := 1; d[1] := 2; s[1] := 3; s[2] := 4;\n"
        "  ByValue(d); ByValue(s);\n  ByVar(d); ByVar(s);\n"
        "  Writeln(d[0], ' ', d[1], ' ', s[1], ' ', s[2]);\nend."));
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString() << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "10 20 30 40\n");
}

} // namespace

namespace {

TEST(EngineRun, EnginesOnSeveralThreadsShareTheBuiltInLibrary)
{
    // The loop appends 200 digits, the last one 0 as 200 mod 10 is 0, and the caught exception
    // adds X as character 201. The line is therefore 201, 0 and X written together.
    const QString src = QStringLiteral("type TNum = Integer; TText = string;\nvar i: TNum; s: TText;\nbegin\n  for i := 1 to 200 do s := s + IntToStr(i mod 10);\n"
                                       "  try raise EConvertError.Create(UpperCase('x')); except on E: Exception do s := s + E.Message; end;\n"
                                       "  Writeln(Length(s), s[200], Copy(s, 201, 1));\nend.");
    std::vector<std::thread> threads;
    // The workers count successes here instead of using test macros; the total is read after the
    // joins, when no thread writes it any more.
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < 25; ++n) {
                pscript::ScriptEngine e;
                QString out;
                e.setOutputHandler([&](const QString &l) { out += l; });
                // The output handler gets the line without a line end, so the comparison has none,
                // unlike the RunScript results elsewhere. Four threads with 25 fresh engines make
                // the expected 100.
                if (e.compile(src) && e.execute() && out == QLatin1String("2010X")) ++good;
            }
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(good.load(), 100);
}

} // namespace

namespace {

TEST(EngineRun, UnitsShareOneNamespaceButADeclarationMayTakeAUnitsName)
{
    const QMap<QString, QString> files = {
        {QStringLiteral("tools.pas"), QStringLiteral("unit tools;\ninterface\nfunction Twice(x: Integer): Integer;\nimplementation\n"
                                                     "function Twice(x: Integer): Integer;\nbegin\n  Result := 2 * x;\nend;\nend.\n")},
        {QStringLiteral("more.pas"), QStringLiteral("unit more;\ninterface\nfunction Twice(x: Integer): Integer;\nimplementation\n"
                                                    "function Twice(x: Integer): Integer;\nbegin\n  Result := 3 * x;\nend;\nend.\n")}};
    // Identifiers ignore case, so the variable Tools has the same name as the unit tools. The
    // declaration wins, and Twice is still found without a qualifier: twice 4 is 8.
    const ScriptRun ok = RunScript(QStringLiteral("uses tools;\nvar Tools: Integer;\nbegin\n  Tools := Twice(4);\n  Writeln(Tools);\nend."), files);
    ASSERT_TRUE(ok.ran) << ok.messages.value(0).text.toStdString();
    EXPECT_EQ(ok.output.toStdString(), "8\n");
    // Both units export Twice. The conflict is reported even though the program calls neither, and
    // it is placed in more.pas, the later unit in the uses clause.
    const ScriptRun clash = RunScript(QStringLiteral("uses tools, more;\nbegin\nend."), files);
    ASSERT_FALSE(clash.compiled);
    EXPECT_EQ(clash.messages.value(0).text.toStdString(), "Duplicate identifier 'Twice'");
    EXPECT_EQ(clash.messages.value(0).unitName.toStdString(), "more.pas");
}

} // namespace

namespace {

TEST(EngineRun, SetLengthOfSeveralDimensions)
{
    // Shrinking from 3 by 4 to 2 by 2 must cut both dimensions and keep the elements that remain.
    // Those are 0, 0, 0 and 1, as m[i][j] is i times j, so t ends at 1.
    const ScriptRun r = RunScript(QStringLiteral(
        "var m: array of array of Integer; i, j, t: Integer;\nbegin\n  SetLength(m, 3, 4);\n"
        "  for i := 0 to 2 do for j := 0 to 3 do m[i][j] := i * j;\n  SetLength(m, 2, 2);\n"
        "  for i := 0 to High(m) do for j := 0 to High(m[i]) do t := t + m[i][j];\n"
        "  Writeln(Length(m), ' ', Length(m[1]), ' ', t);\nend."));
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString() << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "2 2 1\n");
}

} // namespace

namespace {

TEST(EngineRun, IoCheckSwitchIsNoInclude)
{
    const ScriptRun r = RunScript(QStringLiteral("{$I-}\nbegin\n  {$I+}\n  Writeln('ok');\n  {$I part.inc}\nend."),
                                  {{QStringLiteral("part.inc"), QStringLiteral("Writeln('included');")}});
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "ok\nincluded\n");
}

} // namespace
