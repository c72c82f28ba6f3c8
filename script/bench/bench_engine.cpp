// Speed of the script engine: compile of a 300-line script (every run compiles afresh) and execution
// of the programs in programs/ (loops, calls, string building, array work). compare.sh runs the same
// programs with Lua 5.4 and as native Free Pascal programs.
#include "script/engine/ScriptDebugger.h"
#include "script/engine/ScriptEngine.h"
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// QX_BENCH_DIR has to expand to a string literal, because the compiler joins it with the text that
// follows it.
QString readProgram(const char *name)
{
    QFile f(QStringLiteral(QX_BENCH_DIR "/programs/") + QString::fromLatin1(name));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The kind of code site-parameter scripts hold: small routines, string work, records, loops, case
// and try blocks; `routines` of 25 lines each (11 make about 300 lines).
QString generatedScript(int routines)
{
    // The text has 15 fixed lines, and each routine adds 23 for its body and 3 in the main block,
    // so 11 routines make 15 + 11 * 26 = 301 lines.
    QString s = QStringLiteral("program Generated;\ntype\n  TItem = record\n    Name: string;\n    Value: Integer;\n  end;\n"
                               "var\n  Items: array of TItem;\n  Total: Integer;\n\n");
    for (int n = 0; n < routines; ++n) {
        // The routine number is also part of the arithmetic. With the text 'item 97' and Limit
        // 100, four letters plus 97 give 101, which is over the limit, so the result is 100 div 4
        // = 25. For routine 101 the divisor is 0 and the except branch gives -1. The benchmarks
        // here only compile this text.
        s += QStringLiteral(
                 "function Process%1(const Text: string; Limit: Integer): Integer;\n"
                 "var\n  i, p: Integer;\n  w: string;\n"
                 "begin\n  Result := 0;\n  w := LowerCase(Trim(Text));\n"
                 "  for i := 1 to Length(w) do\n    if w[i] in ['a'..'z'] then Inc(Result);\n"
                 "  p := Pos('x', w);\n"
                 "  case p of\n    0: Result := Result + %1;\n    1..5: Result := Result - 1;\n  else\n    Result := Limit;\n  end;\n"
                 "  try\n    if Result > Limit then Result := Limit div (Limit - %1 + 1);\n  except\n    Result := -1;\n  end;\n"
                 "end;\n\n")
                 .arg(n);
    }
    s += QStringLiteral("begin\n  SetLength(Items, %1);\n  Total := 0;\n").arg(routines);
    for (int n = 0; n < routines; ++n)
        s += QStringLiteral("  Items[%1].Name := 'item %1';\n  Items[%1].Value := Process%1(Items[%1].Name, 100);\n"
                            "  Total := Total + Items[%1].Value;\n")
                 .arg(n);
    s += QStringLiteral("  Writeln(IntToStr(Total));\nend.\n");
    return s;
}

void BM_Compile300Lines(benchmark::State &state)
{
    const QString src = generatedScript(11);
    state.counters["lines"] = src.count(QLatin1Char('\n'));
    // One engine serves all iterations, so its construction is not part of the measured time.
    pscript::ScriptEngine e;
    for (auto _ : state) {
        if (!e.compile(src)) state.SkipWithError(e.firstErrorText().toUtf8().constData());
        benchmark::DoNotOptimize(e.isCompiled());
    }
}
BENCHMARK(BM_Compile300Lines)->Unit(benchmark::kMicrosecond);

// Compile time grows linearly with the length of a script (up to about 10,000 lines).
void BM_CompileLines(benchmark::State &state)
{
    // The division only aims near the wanted length: 1000 / 28 gives 35 routines, which make 925
    // lines. That is why the real line count is taken from the text and used as N for the
    // complexity fit.
    const QString src = generatedScript(int(state.range(0)) / 28);
    const int lines = int(src.count(QLatin1Char('\n')));
    state.counters["lines"] = lines;
    pscript::ScriptEngine e;
    for (auto _ : state) {
        if (!e.compile(src)) state.SkipWithError(e.firstErrorText().toUtf8().constData());
        benchmark::DoNotOptimize(e.isCompiled());
    }
    state.SetComplexityN(lines);
}
// Naming oN fixes the fit to a straight line. The report then gives the time per line and how far
// the measurements stray from it, instead of choosing another curve.
BENCHMARK(BM_CompileLines)->Arg(1000)->Arg(3000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Compiles once before the timed loop, so only execute() is measured. The same compiled program
// runs again in each iteration and therefore must not depend on being run for the first time. The
// empty output handler drops what the script writes.
void runProgram(benchmark::State &state, const char *file)
{
    pscript::ScriptEngine e;
    e.setOutputHandler([](const QString &) {});
    if (!e.compile(readProgram(file))) { state.SkipWithError("compile failed"); return; }
    for (auto _ : state) {
        if (!e.execute()) state.SkipWithError("run failed");
    }
}
void BM_RunLoops(benchmark::State &s) { runProgram(s, "loops.pas"); }
void BM_RunCalls(benchmark::State &s) { runProgram(s, "calls.pas"); }
void BM_RunStrings(benchmark::State &s) { runProgram(s, "strings.pas"); }
void BM_RunArrays(benchmark::State &s) { runProgram(s, "arrays.pas"); }
BENCHMARK(BM_RunLoops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunArrays)->Unit(benchmark::kMillisecond);

// The same programs with an empty line handler, and under a debugger that never pauses.
void runWatched(benchmark::State &state, const char *file, bool debugger)
{
    pscript::ScriptEngine e;
    e.setOutputHandler([](const QString &) {});
    // Declared after the engine so that it is destroyed first, while the engine it was built on
    // still exists. Either the debugger or the empty line handler is set, not both, so each
    // variant shows one cost against the plain run.
    std::unique_ptr<pscript::ScriptDebugger> d;
    if (debugger) d = std::make_unique<pscript::ScriptDebugger>(e);
    else e.setLineHandler([](const QString &, int) {});
    if (!e.compile(readProgram(file))) { state.SkipWithError("compile failed"); return; }
    for (auto _ : state) {
        if (!e.execute()) state.SkipWithError("run failed");
    }
}
void BM_RunLoopsLineHandler(benchmark::State &s) { runWatched(s, "loops.pas", false); }
void BM_RunCallsLineHandler(benchmark::State &s) { runWatched(s, "calls.pas", false); }
void BM_RunLoopsDebugger(benchmark::State &s) { runWatched(s, "loops.pas", true); }
void BM_RunCallsDebugger(benchmark::State &s) { runWatched(s, "calls.pas", true); }
BENCHMARK(BM_RunLoopsLineHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCallsLineHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunLoopsDebugger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCallsDebugger)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
