// What a feature's run-mode entry point costs beside a plain compile and run of the same script:
// the host units bound per compile, the run-input constants, the slots and the result check.
#include "script/host/ScriptExecClass.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kScript = QStringLiteral(
    "uses FullCheckList;\n"
    "function Count(const S: string): Integer;\n"
    "var i: Integer;\n"
    "begin\n"
    "  Result := 0;\n"
    "  for i := 1 to Length(S) do if S[i] = '.' then Inc(Result);\n"
    "end;\n"
    "begin\n"
    "  SetResultData(IntToStr(Count(fCheckHostUrl)), 0, '');\n"
    "end.\n");

struct Caller : qx::TScriptRunCaller {
    qx::ScriptCallerKind Kind() const override { return qx::ScriptCallerKind::ParamsScanner; }
    bool UrlForms(qx::TSetSeoScanItem &f) const override
    {
        f.Url = QStringLiteral("http://www.example.com/");
        f.HostUrl = QStringLiteral("www.example.com");
        return true;
    }
};

void BM_PlainCompileAndRun(benchmark::State &state)
{
    // the engine alone, the unit's routine and input constant registered by a bare handler
    pscript::ScriptEngine e;
    QString value;
    e.setUnitRegisterHandler([&](pscript::ScriptEngine &eng, const QString &up) {
        if (up == QLatin1String("SYSTEM")) return true;
        if (up != QLatin1String("FULLCHECKLIST")) return false;
        (void)eng.registerFunction(QStringLiteral("procedure SetResultData(Value: string; IntValue: Int64; SecondPicFile: string);"),
                                   [&](pscript::NativeCall &c) { value = c.toStr(0); });
        (void)eng.registerConstant(QStringLiteral("fCheckHostUrl"), QStringLiteral("string"), pscript::Value::fromStr(QStringLiteral("www.example.com")));
        return true;
    });
    for (auto _ : state) {
        if (!e.compile(kScript) || !e.execute()) state.SkipWithError("run failed");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PlainCompileAndRun)->Unit(benchmark::kMicrosecond);

void BM_ParamsMonitorEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    qx::TScriptExecClass host(nullptr, {}, dir.path());
    Caller caller;
    for (auto _ : state) benchmark::DoNotOptimize(host.ExcecScriptForParamsMonitor(&caller, kScript, {}));
}
BENCHMARK(BM_ParamsMonitorEntry)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
