// 1,000 fetches of the DMOZ count (id 11) from the fake service with the cache off, against curl
// fetching the same 1,000 URLs in one run: the ratio is our time over curl's.
#include "settings/SettingsStore.h"
#include "web/params/SiteParamRows.h"
#include "web/params/ValParameterClass.h"
#include "web/tests/fakes/FakeServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Points a temporary settings store at the fake service, then times our fetch loop and one curl
// process in turn on the same stopwatch. Setup comes before the timed loop: the store is installed
// as the shared instance and curl's URL list is written out. Both times add up in nanoseconds
// across iterations and become counters at the end.
constexpr int kFetches = 1000;

void BM_DmozCountVersusCurl(benchmark::State &state)
{
    QTemporaryDir dir;
    qx::TSettingsStore store(dir.filePath("dataparam.ini"));
    qx::RegisterWebEndpoints(store);
    qx::TFakeServices fakes;
    fakes.LoadFixtures(QX_FIXTURES_DIR);
    fakes.Apply(store);
    qx::TSettingsStore::SetInstance(&store); // no cache instance: every fetch asks the service
    qx::RegisterSiteParameterFetches();
    const QByteArray url = (fakes.Address("dmoz.search") + "/search?q=www.example.ru").toUtf8();
    const QString config = dir.filePath("urls.cfg");
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < kFetches; ++i)
        f.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
    // Closing flushes the buffered lines, so the separate curl process reads all the pairs.
    f.close();

    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TValParameterClass p("http://www.example.ru/");
        for (int i = 0; i < kFetches; ++i)
            if (p.GetDataByAction(TColumnDataAction(11)) != 1234)
                state.SkipWithError("a fetch failed");
        ours += double(t.nsecsElapsed());
        t.restart();
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"-s", "--http1.0", "-K", config});
        curl.waitForFinished(-1);
        if (curl.exitCode() != 0)
            state.SkipWithError("curl failed");
        theirs += double(t.nsecsElapsed());
    }
    // The store is a local object, so the shared pointer is cleared before it is destroyed.
    qx::TSettingsStore::SetInstance(nullptr);
    // Nanoseconds to milliseconds per iteration: 6e9 ns over 3 iterations gives 2000.
    state.counters["ours_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["curl_ms"] = theirs / 1e6 / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
// Wall-clock time, because curl's work is done in a child process.
BENCHMARK(BM_DmozCountVersusCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
