// Passive run speed: 50, 200 and 400 sites x 4 columns (pause 0, no start pause) against one loopback
// service answering after 1 ms, from the monitor folder on disk to the day written. The time per value
// should stay flat as the sites grow.
#include "ScanWorld.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/passive/PassiveAppServises.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// Drops the texts the run sends and only notes its end, which BM_PassiveRun's wait polls through
// `ended`.
struct QuietLink : qx::PassiveLink {
    bool ended = false;
    void Send(const QString &) override {}
    void RunFinished(const QString &) override { ended = true; }
};

ScanWorld &World()
{
    // Built on the first call, which comes from a running benchmark, so after main has made its
    // QCoreApplication; all sizes then share this one folder.
    static ScanWorld world("projects/full_c_analiz/");
    return world;
}

void BM_PassiveRun(benchmark::State &state)
{
    ScanWorld &world = World();
    const int sitesCount = int(state.range(0));
    const QString folder = world.dir.path() + "/projects/full_c_analiz/";
    QString error;
    (void)world.columns->SaveList(&error);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // All sizes use the same folder, so the files of the size before go first; otherwise the
        // run over 50 sites could leave data behind for the one over 200.
        QDir(folder + "mDb").removeRecursively();
        QDir(folder + "mUl").removeRecursively();
        QFile::remove(folder + "mUlList.ini");
        QFile::remove(world.dir.path() + "/monitor.ini");
        {
            // This list lives only in the block: it puts the sites on disk and is gone before the
            // services are made, which get just the folder's path.
            TURLListElements sites(folder, "", nullptr);
            for (int i = 0; i < sitesCount; ++i)
                (void)sites.AddURL(QString("site%1.ru").arg(i), QString(), false)->SaveData(&error);
        }
        // Declared before the services, so it is destroyed after them and their pointer to it
        // stays valid.
        QuietLink link;
        qx::PassiveSetup setup;
        setup.link = &link;
        setup.monitorFolder = folder;
        setup.startPauseMs = 0;
        TPassiveAppServises services(setup);
        services.Worker()->Settings().pauseMs = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        services.StartAction();
        qx::test::WaitFor([&] { return link.ended; }, std::chrono::minutes(30));
        // Counts only the span from StartAction to the wait's end. The benchmark's own clock also
        // covers the destruction of the services at the end of the loop body.
        seconds += timer.nsecsElapsed() / 1e9;
    }
    // Each site has 4 columns: 50 sites make 200 values, so a run of 0.4 s would be 2 ms per
    // value.
    const double values = double(sitesCount) * 4;
    state.counters["values"] = values;
    state.counters["ms_per_value"] = seconds * 1000.0 / double(state.iterations()) / values;
}
BENCHMARK(BM_PassiveRun)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
