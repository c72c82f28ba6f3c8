// What the program's host units cost a compile: the units prepared once per process and bound per
// compile, with and without the feature units' run-input constants, against no host units.
// The script names every host unit and otherwise uses only the built-in library, so that the bound
// compile minus the bare one is the binding itself.
#include "HostUnitDeclarations.h"
#include "script/host/ScriptExecClass.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using pscript::ScriptEngine;

const QString kUses = QStringLiteral(
    "uses Classes, SysUtils, ComObj, Graphics, HTTP, RegExt, AppLib, ObjElements, FullCheckList, PosingInes,\n"
    "  KeyGenList, PositionMonitorLib;\n");
const QString kBody = QStringLiteral(
    "var i: Integer; s: string;\nbegin\n  s := '';\n  for i := 1 to 10 do\n    s := s + IntToStr(i) + ',';\n"
    "  if Length(s) > 100 then s := Copy(s, 1, 100);\nend.\n");

void compileLoop(benchmark::State &state, ScriptEngine &e, const QString &src)
{
    for (auto _ : state) {
        if (!e.compile(src, QStringLiteral("Bench"))) {
            state.SkipWithError(e.firstErrorText().toUtf8().constData());
            break;
        }
    }
    state.counters["symbols"] = double(e.symbols().size());   // names the compile lists for the editor
}

// the units prepared once (on the first compile, before the timed loop) and bound per compile;
// the run-input constants are registered per compile as a host must
void BM_CompileBindingPreparedHostUnits(benchmark::State &state)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return hostdecl::BindHostUnit(eng, unit); });
    const QString src = QStringLiteral("program Bench;\n") + kUses + kBody;
    if (!e.compile(src)) {
        state.SkipWithError(e.firstErrorText().toUtf8().constData());
        return;
    }
    compileLoop(state, e, src);
}
BENCHMARK(BM_CompileBindingPreparedHostUnits)->Unit(benchmark::kMicrosecond);

// split: the binding alone, without the run-input constants
void BM_CompileBindingPreparedHostUnitsOnly(benchmark::State &state)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return hostdecl::BindHostUnit(eng, unit, false); });
    compileLoop(state, e, QStringLiteral("program Bench;\n") + kUses + kBody);
}
BENCHMARK(BM_CompileBindingPreparedHostUnitsOnly)->Unit(benchmark::kMicrosecond);

// the units as a run-mode host compiles with them, with its own handler (prepared
// once on the first compile, before the timed loop)
void BM_CompileWithTheHostsRealUnits(benchmark::State &state)
{
    QTemporaryDir dir;
    qx::TScriptExecClass host(nullptr, {}, dir.path());
    const QString src = QStringLiteral("program Bench;\n") + kUses + kBody;
    if (!host.Engine().compile(src)) {
        state.SkipWithError(host.Engine().firstErrorText().toUtf8().constData());
        return;
    }
    compileLoop(state, host.Engine(), src);
}
BENCHMARK(BM_CompileWithTheHostsRealUnits)->Unit(benchmark::kMicrosecond);

// the same script body without host units: the base line
void BM_CompileWithoutHostUnits(benchmark::State &state)
{
    ScriptEngine e;
    compileLoop(state, e, QStringLiteral("program Bench;\n") + kBody);
}
BENCHMARK(BM_CompileWithoutHostUnits)->Unit(benchmark::kMicrosecond);

// for scale: the test's script, which calls into every unit, compiled with the prepared units
void BM_CompileCallingEveryHostUnitPrepared(benchmark::State &state)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return hostdecl::BindHostUnit(eng, unit); });
    compileLoop(state, e, hostdecl::AllUnitsScript());
}
BENCHMARK(BM_CompileCallingEveryHostUnitPrepared)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
