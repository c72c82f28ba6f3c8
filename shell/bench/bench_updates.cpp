// Staging 200 files (50 MB) from a loopback update server: the download run (fetch, size and SHA-256
// check, atomic save, download index) against curl fetching the same files plus sha256sum, same server.
#include "shell/tests/updates/UpdateServer.h"
#include "shell/updates/UpdateLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 200;
// Comes to 262144 bytes a file; 200 divides 50 MB without remainder, so no bytes are lost to
// rounding.
constexpr int kFileSize = 50 * 1024 * 1024 / kFiles;

qx::test::UpdateServer &Server()
{
    // Built on the first call and then shared, so both benchmarks fetch the same published files.
    // Each calls Server() before its loop, which keeps this set-up out of the timing.
    static qx::test::UpdateServer *server = [] {
        auto *s = new qx::test::UpdateServer;
        for (int i = 0; i < kFiles; ++i) {
            QByteArray bytes(kFileSize, char('a' + i % 26));
            // The fill letter repeats every 26 files, so files 0 and 26 would be identical without
            // their numbers; file 26 begins "0026aaaa". Four digits replace four bytes, which
            // leaves the size unchanged.
            bytes.replace(0, 4, QByteArray::number(i).rightJustified(4, '0'));
            s->AddFile(QStringLiteral("f%1.bin").arg(i), QStringLiteral("data\\"), bytes);
        }
        (void)s->Publish();
        return s;
    }();
    return *server;
}

class NullSink : public qx::TUpdateSink {
public:
    void PrepereToDownLoad() override {}
    void AddToStatus(const QString &, int level) override { errors += level; }
    void ShowProgressFull(int, int) override {}
    void ShowProgressFileAndTraf(int, const QString &, const QString &) override {}
    void CompliteDownLoad(const QString &, bool runUpdater) override { allowed = runUpdater; }
    int errors = 0;
    // Starts false, so a run that never reports completion counts as failed.
    bool allowed = false;
};

void BM_DownloadRun(benchmark::State &state)
{
    auto &server = Server();
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the previous iteration's results while the clock is stopped, so every run starts
        // from the same empty folders.
        QDir(server.Root() + "data").removeRecursively();
        QDir(server.Root() + "projects/update/donwload").removeRecursively();
        QDir().mkpath(server.Root() + "projects/update/donwload");
        state.ResumeTiming();
        QObject window;
        NullSink sink;
        auto loader = qx::MakeWorker<TUpdateLoader>(&window, &sink, server.Config());
        loader->ProcessDownLoad();
        loader->WaitFor();
        if (!sink.allowed)
            state.SkipWithError("the run did not verify every file");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}
// Wall time is used because CPU time of the benchmark thread would leave out work done while it
// waits in WaitFor.
BENCHMARK(BM_DownloadRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlAndSha256sum(benchmark::State &state)
{
    auto &server = Server();
    const QString out = server.Path() + "/curl";
    // With --fail an HTTP error gives a non-zero exit code instead of a saved error page.
    QStringList curlArgs{"-s", "--fail"};
    QStringList sumArgs;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        // curl pairs each -o with a URL in order, so one process fetches all 200 files and
        // start-up is paid once.
        curlArgs << "-o" << out + u'/' + name << server.Url() + "/quorvex/update/files/" + name;
        sumArgs << out + u'/' + name;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        bool ok = false;
        qx::test::UpdateServer::Run("curl", curlArgs, &ok);
        qx::test::UpdateServer::Run("sha256sum", sumArgs, &ok);
        if (!ok)
            state.SkipWithError("curl or sha256sum failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_CurlAndSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
