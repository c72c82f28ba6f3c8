// The competitor search window from its creation to its loaded state over 5,000, 20,000 and 80,000
// engines (the loader, the tree's order walk over stored places that grow in file order, and the view),
// five opens at each size, with a linear fit over the sizes and its error (_BigO, _RMS); and one
// keystroke of the region picker's filter over 20,000 rows. The window's CPU column is the whole
// process's (the loader's thread too); "load" and "cores" say what the figures were taken on. Run
// pinned on a quiet machine:
//   taskset -c 6,7 build/release/positions/ui/competitors/bench_comp_window --benchmark_filter=WindowLoaded
#include "BenchEngines.h"
#include "foundation/core/DataFolder.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/SelectRegionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "web/bench/BenchMachine.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_WindowLoaded(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("QUORVEX_HOME", dir.path().toUtf8());
    QDir().mkpath(dir.path() + "/projects/engines");
    QDir().mkpath(dir.path() + "/projects/list");
    qx::bench::WriteEngines(dir.path() + "/projects/engines/", int(state.range(0)));
    for (auto _ : state) {
        auto *w = new TFindConcurentForm;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        qx::test::WaitFor([&] { return w->LoadState() == TServiceWindow::Loaded; }, std::chrono::minutes(30));
        benchmark::DoNotOptimize(w->LoadState());
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    qx::bench::NoteMachine(state);
}
BENCHMARK(BM_WindowLoaded)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime() // the loader's thread with the GUI thread
    ->Iterations(5)
    ->Complexity(benchmark::oN);

void BM_PickerKeystroke(benchmark::State &state)
{
    std::vector<qx::TIElementReg> rows;
    for (int i = 0; i < state.range(0); ++i)
        rows.push_back({QString("Region %1 %2").arg(QChar(u'а' + i % 32)).arg(i), QString::number(i), 0});
    TSelectRegionForm form(nullptr, std::move(rows), 0);
    const QStringList typed = {"r", "re", "region 5", "region 5 1", "x", ""};
    int i = 0;
    for (auto _ : state) {
        form.Edit1()->setText(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(form.VisibleCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PickerKeystroke)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)qx::DrainWorkers();
    return 0;
}
