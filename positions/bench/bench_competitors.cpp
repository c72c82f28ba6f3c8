// Loading the competitor search's engine list: 200, 1,000 and 5,000 engines through the list loader
// (reading and decoding the records, then the tree's order walk), and the order walk alone, which is
// quadratic: each engine with a stored place walks the rows before it (all of them when the places
// grow in file order, the worst case used here).
#include "foundation/core/DataFolder.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/competitors/EnginesListLoader.h"
#include "BenchEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_LoadEngineList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    qx::bench::WriteEngines(folder, int(state.range(0)));
    for (auto _ : state) {
        qx::EngineTreeModel model;
        TEnginesListLoader loader(&model, nullptr, nullptr, folder);
        loader.ProcessLoad();
        qx::test::WaitFor([&] { return loader.Finished(); }, std::chrono::minutes(10));
        benchmark::DoNotOptimize(model.EngineCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadEngineList)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The order walk alone, places growing: every new row walks every row before it.
void BM_OrderWalk(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming(); // engines (each with its HTTP client) are made outside the measure
        std::vector<std::unique_ptr<TEngineElementItem>> engines;
        for (int i = 0; i < n; ++i)
            engines.push_back(std::make_unique<TEngineElementItem>());
        auto model = std::make_unique<qx::EngineTreeModel>();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            model->AddEngine(std::move(engines[size_t(i)]), i, true);
        benchmark::DoNotOptimize(model->EngineCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OrderWalk)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
