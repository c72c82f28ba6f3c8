// The history list of a site with up to 100,000 measurements in 10 number columns: the rows handed to
// the list and the list sorted by date, newest first. The time should grow linearly with the rows.
#include "sitemonitor/history/HistoryTreeModel.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

namespace {

std::vector<qx::HistoryTreeRow> rows(int count)
{
    std::vector<qx::HistoryTreeRow> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        qx::HistoryTreeRow r;
        r.kind = -1;
        r.entry = true;
        r.title = QStringLiteral("Column %1").arg(i % 10);
        r.date = QDate(2000, 1, 1).addDays(i / 10).toString(QStringLiteral("dd.MM.yyyy"));
        r.value = (i * 7919) % 100000;
        r.recNo = i + 1;
        out.push_back(r);
    }
    return out;
}

void BM_HistoryList(benchmark::State &state)
{
    const auto input = rows(int(state.range(0)));
    for (auto _ : state) {
        qx::HistoryTreeModel model;
        for (const qx::HistoryTreeRow &r : input)
            model.AddRow(r);
        model.sort(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.EntryCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryList)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
