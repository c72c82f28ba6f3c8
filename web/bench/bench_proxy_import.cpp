// The proxy import line rule over many lines: linear in the number of lines.
#include "web/proxy/ProxyImportLine.h"

#include <QStringList>
#include <benchmark/benchmark.h>

// Builds n proxy lines up front, then times parsing them all with one field order and one reused
// result object, counting the accepted lines so that the work is not optimised away.
static void BM_ParseStringData(benchmark::State &state)
{
    const int n = int(state.range(0));
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("10.%1.%2.%3:%4:user%1:pass%2").arg(i % 250).arg(i / 250 % 250).arg(i % 7).arg(1000 + i % 9000);
    const QString order = QStringLiteral("host\\port\\username\\password");
    for (auto _ : state) {
        qx::ProxyLineFields f;
        int accepted = 0;
        for (const QString &line : lines)
            accepted += ParseStringData(line, order, u":", f) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParseStringData)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
