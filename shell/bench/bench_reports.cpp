// Writing report workbooks: the time should grow linearly with the number of values
// (compare the per-value time of 10k and 100k).
#include "shell/reports/ExcelReportCreater.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// `values` values over 10 sites and 4 parameters, one a day per site and parameter.
void fill(TExcelReportCreater &report, int64_t values)
{
    report.AddDateParam();
    for (int p = 0; p < 4; ++p)
        report.AddReportParam(QStringLiteral("Param %1").arg(p), QString::number(p), 0, 0x8000, 255);
    const int64_t perSeries = values / 40;
    for (int site = 0; site < 10; ++site) {
        const QString name = QStringLiteral("site%1.example").arg(site);
        for (int p = 0; p < 4; ++p) {
            for (int64_t day = 0; day < perSeries; ++day)
                report.AddReportValue(QString::number(p), name, (day * 7919 + p * 31) % 1000, 40000.0 + day);
        }
    }
}

void BM_FillReport(benchmark::State &state)
{
    for (auto _ : state) {
        TExcelReportCreater report;
        fill(report, state.range(0));
        benchmark::DoNotOptimize(report.Values().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteReport(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
        TExcelReportCreater report;
        report.FOpenAfterSave = false;
        fill(report, state.range(0));
        report.GenerateReport(file);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FillReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
