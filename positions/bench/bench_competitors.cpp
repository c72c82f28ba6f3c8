// Loading the competitor search's engine list: 200, 1,000 and 5,000 engines through the list loader
// (reading and decoding the records, then the tree's order walk), and the order walk alone, which is
// quadratic: each engine with a stored place walks the rows before it (all of them when the places
// grow in file order, the worst case used here). Importing an export file of 250 to 2,000 engines
// with "Yes" (half of them replace engines already there), without and with icons (a quarter of the
// engines bring one): the time should grow in step with the count (the complexity lines say how it
// grew). Importing 4,000 to 16,000 engines that the file names twice each: linear too.
#include "foundation/core/AtomicFile.h"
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

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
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
BENCHMARK(BM_LoadEngineList)->Arg(200)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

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

// An export file of `count` engines named as WriteEngines names them; with `icons`, every fourth one
// carries an icon; with `twice`, the file names every engine twice (the second time after all the others).
void WriteEngq(const QString &path, const QString &iconFolder, int count, bool icons, bool twice = false)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(0xff3366cc);
    QBuffer ico;
    ico.open(QIODevice::WriteOnly);
    image.save(&ico, "ICO");
    std::vector<std::unique_ptr<TEngineElementItem>> engines;
    std::vector<const TEngineElementItem *> list;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<TEngineElementItem>();
        e->fName = QString("Engine %1").arg(i);
        e->fHost = QString("engine%1.example").arg(i);
        e->fSourceData.fQueryLink = "http://" + e->fHost + "/search?q=[query_text]";
        e->fSourceData.fScript = QString("begin AddURLElement(1, 'x', 'y', False, False); end.").repeated(4);
        if (icons && i % 4 == 0)
            (void)qx::SaveFileAtomic(qx::EngineIconPath(e->fHost, iconFolder), ico.data());
        list.push_back(e.get());
        engines.push_back(std::move(e));
    }
    if (twice)
        list.insert(list.end(), list.begin(), list.end());
    QString error;
    if (!qx::WriteEngqFile(path, list, &error, iconFolder))
        qFatal("the export file was not written: %s", qPrintable(error));
}

void BM_ImportEngq(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString engq = dir.path() + "/in.engq";
    WriteEngq(engq, dir.path() + "/icons/", n, state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming(); // a fresh engines folder holding the first half of the engines
        const QString folder = dir.path() + "/engines/";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        qx::bench::WriteEngines(folder, n / 2);
        state.ResumeTiming();
        qx::EngqImport report;
        if (!qx::ReadEngqFile(engq, true, report, folder + "fposengines.bin") || report.count != n ||
            report.replaced.size() != n / 2) {
            state.SkipWithError(qPrintable("import failed: " + report.error));
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
// Engines alone, then with icons (each icon is a file of its own, saved atomically).
BENCHMARK(BM_ImportEngq)->ArgNames({"engines", "icons"})->ArgsProduct({{250, 500, 1000, 2000}, {0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_ImportEngq)->ArgNames({"engines", "icons"})->ArgsProduct({{250, 500, 1000, 2000}, {1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();

// Every engine named twice, into an empty engines folder with "Yes": each comes in once.
void BM_ImportEngqNamedTwice(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString engq = dir.path() + "/twice.engq";
    WriteEngq(engq, dir.path() + "/icons/", n, false, true);
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = dir.path() + "/engines/";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        qx::EngqImport report;
        if (!qx::ReadEngqFile(engq, true, report, folder + "fposengines.bin") || report.imported.size() != n) {
            state.SkipWithError(qPrintable("import failed: " + report.error));
            break;
        }
        state.counters["count"] = report.count;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportEngqNamedTwice)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Complexity();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
