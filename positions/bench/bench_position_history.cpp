// Position history speed: the history rows and the chart points of one site with 10,000 to 100,000
// checks in two engine columns over 100 queries, each through its worker; both should grow linearly.
#include "positions/history/PositionHistory.h"
#include "positions/history/PositionMonitorGraphScaner.h"
#include "positions/model/PositionSites.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kQueries = 100;

struct Fixture {
    QTemporaryDir dir;
    TPositionURLListElements sites{dir.path() + QStringLiteral("/engines/"), QString()};
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    std::vector<std::unique_ptr<TPositionURLListHistoryElement>> checks;

    explicit Fixture(int n)
    {
        for (int q = 0; q < kQueries; ++q)
            site->AddNewQuery(QStringLiteral("query %1").arg(q));
        const QDate first(2020, 1, 1);
        checks.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<TPositionURLListHistoryElement>();
            c->ColumnId = i % 2 ? QStringLiteral("G") : QStringLiteral("Y");
            c->Query = QStringLiteral("query %1").arg(i % kQueries);
            c->Date = first.addDays(n - i / (2 * kQueries)).toString(QStringLiteral("dd.MM.yyyy"));
            c->Position = i % 50;
            c->RecNo = i + 1;
            site->History.append(c.get()); // newest first
            checks.push_back(std::move(c));
        }
    }
    ~Fixture() { site->History.clear(); }
};

struct CountingChart : qx::HistoryChartSink {
    int64_t points = 0;
    void SetDateGroupLimit(int) override {}
    void AddData(const QString &, const QString &, int64_t, TColor, TColor, int, bool) override { ++points; }
};

void BM_HistoryRows(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        qx::PositionHistoryModel model;
        qx::ScanProgress progress;
        auto worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(&progress, &model, nullptr, f.site);
        worker->ProcessAction();
        worker->WaitFor();
        if (model.CheckCount() != state.range(0))
            state.SkipWithError("rows lost");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryRows)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_GraphPoints(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    std::vector<qx::PositionGraphRecord> records;
    for (const auto &q : f.site->Queries)
        records.push_back({q.get(), {}});
    for (auto _ : state) {
        CountingChart chart;
        qx::ScanProgress wait;
        auto worker = qx::MakeWorker<TPositionMonitorGraphScaner>(&wait, QStringLiteral("G"), &chart, records, f.site);
        worker->FInterval = 0;
        worker->ProcessAction();
        worker->WaitFor();
        if (chart.points != state.range(0) / 2)
            state.SkipWithError("points lost");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GraphPoints)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
