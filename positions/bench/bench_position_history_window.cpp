// Position history windows' speed: the history window filled by its worker with 1,000, 5,000 and 20,000
// checks (two engine columns over 100 queries) should grow linearly, a header click sorting them as
// n log n; the positions chart of 15 dates for 1 to 50 queries linearly in its points.
#include "foundation/testsupport/WaitFor.h"
#include "positions/history/PositionHistory.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "shell/charts/GraphPlotClass.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times the history window and the positions chart with real widgets on a screenless platform. A
// Site supplies the checks, and filled() ties a window to a worker that fills its model, then runs
// the event loop until the window says it can close. One benchmark times that filling, another the
// header clicks on a window filled beforehand, and the third builds a chart straight from made-up
// points without a Site. The worker writes into objects of the window, so it has to be destroyed
// before the window is.
constexpr int kQueries = 100;

// Owns the checks through the vector, with raw pointers to them in site->History. The order of the
// members matters: dir gives sites its path, and sites gives site.
struct Site {
    QTemporaryDir dir;
    TPositionURLListElements sites{dir.path() + QStringLiteral("/engines/"), QString()};
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    std::vector<std::unique_ptr<TPositionURLListHistoryElement>> checks;

    explicit Site(int n)
    {
        const QDate first(2020, 1, 1);
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<TPositionURLListHistoryElement>();
            c->ColumnId = i % 2 ? QStringLiteral("G") : QStringLiteral("Y");
            c->Query = QStringLiteral("query %1").arg(i % kQueries);
            // 200 neighbouring checks share a date, and later ones are older: n = 1,000 gives five
            // dates, from 1,000 down to 996 days after the first.
            c->Date = first.addDays(n - i / (2 * kQueries)).toString(QStringLiteral("dd.MM.yyyy"));
            // 7919 leaves 19 modulo 100, so the positions run 0, 19, 38, 57, 76, 95, 14 and so on,
            // and any 100 checks in a row have all 100 values in mixed order. That gives the sort
            // real work. The product fits an int up to i = 271,181, which limits how far the row
            // counts can be raised.
            c->Position = (i * 7919) % 100;
            c->RegionName = QStringLiteral("Регион %1").arg(i % 13);
            c->RecNo = i + 1;
            site->History.append(c.get()); // newest first
            checks.push_back(std::move(c));
        }
    }
    // The checks are freed before sites is, so the site must let go of its pointers first.
    ~Site() { site->History.clear(); }
};

// Opens the window over the site and waits until its worker has filled it.
std::unique_ptr<TPositionHistoryForm> filled(Site &s, qx::WorkerPtr<TPositionMonitorHistoryCreater> &worker)
{
    auto form = std::make_unique<TPositionHistoryForm>(nullptr, nullptr, s.site, nullptr, nullptr, s.dir.path());
    // An interval of 0 lets the timer fire as soon as the event loop is free, so its usual delay
    // does not count as filling time.
    form->Timer1.setInterval(0);
    worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(form->Progress(), form->Model(), nullptr, s.site);
    // The window gets a plain pointer; the caller's WorkerPtr stays the owner and must live as
    // long as the window uses the worker.
    form->SetWorker(worker.get());
    form->show();
    (void)qx::test::WaitFor([&] { return form->CanClose(); });
    return form;
}

void BM_HistoryWindowFilled(benchmark::State &state)
{
    Site s(int(state.range(0)));
    for (auto _ : state) {
        qx::WorkerPtr<TPositionMonitorHistoryCreater> worker;
        auto form = filled(s, worker);
        // filled() returns even when its wait ran out, so the row count is what proves that the
        // window was filled.
        if (form->Model()->CheckCount() != state.range(0))
            state.SkipWithError("rows lost");
        // Closing and freeing are not part of the measure. The worker is dropped before the form,
        // because it points to the form's progress object and model.
        state.PauseTiming();
        form->close();
        worker.reset();
        form.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryWindowFilled)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The window is filled once, before the loop. Each pass is two header clicks, so the time shown is
// for both together.
void BM_HistoryWindowSorted(benchmark::State &state)
{
    Site s(int(state.range(0)));
    qx::WorkerPtr<TPositionMonitorHistoryCreater> worker;
    auto form = filled(s, worker);
    for (auto _ : state) {
        form->uListHeaderClick(1); // by position, then the other way round, then by date
        form->uListHeaderClick(0);
    }
    form->close();
    worker.reset(); // before the window its rows go to
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryWindowSorted)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_PositionChart(benchmark::State &state)
{
    const int queries = int(state.range(0));
    for (auto _ : state) {
        // A new chart in each pass, so that points of earlier passes do not pile up.
        TGraphPlotClass chart;
        chart.SetfMaxByX(6);
        chart.imageWidth = 1000;
        chart.imageHeight = 600;
        chart.SetDateGroupLimit(15);
        // Fifteen dates two days apart, from 1 to 29 January 2026. The values stay within 0 to 99:
        // d = 14 and q = 49 give 525 % 100 = 25.
        for (int d = 0; d < 15; ++d)
            for (int q = 0; q < queries; ++q)
                chart.AddData(QDate(2026, 1, 1).addDays(2 * d).toString(QStringLiteral("dd.MM.yyyy")),
                              QStringLiteral("запрос %1").arg(q), (d * 13 + q * 7) % 100, TColor(0x40 * (q % 4)), 0, 1 + q % 4,
                              true);
        chart.UpdateGraph();
        benchmark::DoNotOptimize(chart.HoverPoints().size());
    }
    // Growth is judged by points, not by queries: 50 queries make 750 points.
    state.SetComplexityN(15 * queries);
}
BENCHMARK(BM_PositionChart)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the temporary home is removed only after the application
    // is gone. QUORVEX_HOME is set before any window is made.
    QTemporaryDir home;
    qputenv("QUORVEX_HOME", (home.path() + QStringLiteral("/")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
