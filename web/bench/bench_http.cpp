// Pages per second from a loopback server: our client with 1 and with 5 threads (one client each),
// against curl fetching the same 2,000 URLs in one run.
#include "web/http/HttpClass.h"
#include "web/tests/http/TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

constexpr int kPages = 2000;

TestHttpServer &server()
{
    static TestHttpServer s;
    static bool ready = [] {
        s.reply("/p", 200, "Content-Type: text/html\r\n", "<html><head><title>t</title></head><body>small</body></html>");
        return true;
    }();
    (void)ready;
    return s;
}

void BM_ClientPages(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const QString url = server().url("/p");
    for (auto _ : state) {
        std::vector<std::thread> pool;
        std::atomic<int> next{0}, failed{0};
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                THttpClass client;
                client.GetFavIcon = false;
                while (next++ < kPages)
                    if (!client.HttpQuery(url, QStringLiteral("GET"), false))
                        ++failed;
            });
        for (auto &t : pool)
            t.join();
        if (failed)
            state.SkipWithError("a page failed");
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClientPages)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare transfer, to tell the client's own work from the network's.
void BM_TransferPages(benchmark::State &state)
{
    const QString url = server().url("/p");
    for (auto _ : state) {
        THttpTransfer transfer;
        for (int i = 0; i < kPages; ++i) {
            transfer.Clear();
            transfer.HTTPMethod(QStringLiteral("GET"), url);
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransferPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlPages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("urls.cfg");
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    const QByteArray url = server().url("/p").toUtf8();
    for (int i = 0; i < kPages; ++i)
        f.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
    f.close();
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"-s", "--http1.0", "-K", config});
        curl.waitForFinished(-1);
        if (curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
