// Drawing a history chart of 15 dates on a full-HD picture with 1 to 50 series: the time should grow
// linearly with the number of points.
#include "shell/charts/GraphPlotClass.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

namespace {

void BM_UpdateGraph(benchmark::State &state)
{
    const int series = int(state.range(0));
    TGraphPlotClass chart;
    chart.imageWidth = 1920;
    chart.imageHeight = 1080;
    for (int d = 0; d < 15; ++d)
        for (int s = 0; s < series; ++s)
            chart.AddData(QDate(2024, 1, 1).addDays(d).toString(QStringLiteral("dd.MM.yyyy")),
                          QStringLiteral("series %1").arg(s), (d * 37 + s * 101) % 1000, 0x0000FF * (s % 2 + 1),
                          0xFF0000, 1, true);
    for (auto _ : state)
        chart.UpdateGraph();
    state.SetComplexityN(series * 15);
}
BENCHMARK(BM_UpdateGraph)->Arg(1)->Arg(5)->Arg(10)->Arg(25)->Arg(50)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
