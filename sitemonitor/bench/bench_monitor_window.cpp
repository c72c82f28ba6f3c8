// The monitor window from its creation to its loaded state (state 2) over 5,000, 20,000 and 80,000 sites
// x 10 columns (the site address, seven numbers with a current and a previous value, a text and a domain
// expiry date), and one click on a column header that sorts 2,500 to 20,000 rows (by a number column
// and by the site address; the values are random, so each click sorts a shuffled order).
//
// Run: TMPDIR=/dev/shm QT_QPA_PLATFORM=offscreen bench_monitor_window --benchmark_filter=WindowLoaded
// (pin it, e.g. taskset -c 6,7, on a busy machine). WindowLoaded's time is the wall clock from the window's
// creation to its loaded state, the mean of five opens at each size; its CPU column is the whole process's
// CPU time over the same span (the loader thread does most of the work), the figure to compare on a
// loaded machine. The fit over the three sizes (_BigO) should be linear, its error (_RMS) small; "load"
// and "cores" say what the figures were taken on. The sites' files are made before the timing starts.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"
#include "shell/ui/MonitorAsker.h"
#include "web/bench/BenchMachine.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kNumberColumns = 7;

// A data root with a monitor folder of `count` sites, made once per count and kept for the run.
QString MonitorHome(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> homes;
    auto &home = homes[count];
    if (home)
        return home->path();
    home = std::make_unique<QTemporaryDir>();
    const QString folder = home->path() + "/projects/full_c_analiz/";
    QDir().mkpath(folder);
    TColumnListElements columns(folder, "");
    std::vector<TColumnListElement *> numbers;
    columns.AddColumn("URL сайта", 2, true)->FPosition = 0;
    for (int c = 0; c < kNumberColumns; ++c) {
        TColumnListElement *column = columns.AddColumn(QString("Value %1").arg(c), 0, true);
        column->FPosition = c + 1;
        numbers.push_back(column);
    }
    TColumnListElement *text = columns.AddColumn("Text", 1, true);
    text->FPosition = kNumberColumns + 1;
    TColumnListElement *expiry = columns.AddColumn("Paid till", 1, true);
    expiry->FPosition = kNumberColumns + 2;
    expiry->FStringAction = 3;
    if (!columns.SaveList())
        std::abort();
    std::mt19937 random{uint32_t(count)};
    std::uniform_int_distribution<int64_t> value(0, 10'000'000);
    TURLListElements sites(folder, "", nullptr);
    std::vector<TURLListElement *> made;
    for (int i = 0; i < count; ++i) {
        TURLListElement *site = sites.AddURL(QString("site%1-%2.example").arg(random() % 1000).arg(i), QString(), false);
        for (TColumnListElement *column : numbers) {
            // The current value first, then the previous one.
            for (const char *date : {"02.03.2024", "01.03.2024"}) {
                TURLListHistoryElement e;
                e.FColumnID = column->ColumnID();
                e.FValue = value(random);
                e.FDate = date;
                site->AddParamData(&e);
            }
        }
        site->AddNewStringParamValue(text->ColumnID(), "02.03.2024", "ns1.example.net");
        site->AddNewStringParamValue(expiry->ColumnID(), "02.03.2024", "2030-05-31");
        made.push_back(site);
    }
    // The index is written once: a site's save rewrites the whole index when its entry is new.
    for (TURLListElement *site : made)
        sites.IndexFile().WriteString(site->SiteID(), "URL", site->ID);
    sites.UpdateIndex();
    if (!sites.SaveIndex())
        std::abort();
    for (TURLListElement *site : made)
        if (!site->SaveData())
            std::abort();
    return home->path();
}

std::unique_ptr<TMonitorFullAnalizURLForm> OpenLoaded()
{
    auto w = std::make_unique<TMonitorFullAnalizURLForm>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    w->show();
    if (!qx::test::WaitFor([&] { return w->LoadState() == 2; }, std::chrono::minutes(30)))
        std::abort();
    return w;
}

void BM_WindowLoaded(benchmark::State &state)
{
    qputenv("QUORVEX_HOME", MonitorHome(int(state.range(0))).toUtf8());
    for (auto _ : state) {
        auto w = OpenLoaded();
        benchmark::DoNotOptimize(w->SitesModel()->rowCount());
        state.PauseTiming();
        w->close();
        w.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    qx::bench::NoteMachine(state);
    // Sites loaded per second: the same at every size while the load grows linearly.
    state.counters["sites_per_s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WindowLoaded)
    ->Arg(5000)->Arg(20000)->Arg(80000)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5)->Complexity(benchmark::oN);

// range(1): 0 sorts by two number columns in turn, 1 by the site address in both directions.
void BM_SortRows(benchmark::State &state)
{
    qputenv("QUORVEX_HOME", MonitorHome(int(state.range(0))).toUtf8());
    auto w = OpenLoaded();
    int click = 0;
    for (auto _ : state) {
        w->uListHeaderClick(state.range(1) == 0 ? 1 + click % 2 : 0);
        ++click;
        benchmark::DoNotOptimize(w->uList()->model()->index(0, 0).data());
    }
    w->close();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortRows)
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortRows)
    ->ArgsProduct({{2500, 5000, 10000, 20000}, {1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A question while loading would wait for a click nobody makes.
    qx::SetMonitorAsker([](QWidget *, const QString &text, auto, auto) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 1;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)qx::DrainWorkers();
    return 0;
}
