// Pages per second from a loopback server: our client with 1 and with 5 threads (one client each),
// against curl fetching the same 2,000 URLs in one run; the same pages through tinyproxy, over http and
// over https (a CONNECT tunnel to a TLS server signed by the tests' own CA).
#include "web/fetch/Fetcher.h"
#include "web/http/HttpClass.h"
#include "web/tests/http/ProxyPeers.h"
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

// The bare fetch flow, to tell the client's own work from the network's.
void BM_FetcherPages(benchmark::State &state)
{
    const QString url = server().url("/p");
    for (auto _ : state) {
        qx::Fetcher fetcher;
        qx::FetchRequest request;
        request.url = url;
        for (int i = 0; i < kPages; ++i)
            if (!fetcher.fetch(request, {}).ok())
                state.SkipWithError("a page failed");
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetcherPages)->Unit(benchmark::kMillisecond)->UseRealTime();

TestHttpServer &tlsServer()
{
    static TestHttpServer s(TestHttpServer::Tls{QStringLiteral(QX_FETCH_DATA_DIR "/server.pem"),
                                                QStringLiteral(QX_FETCH_DATA_DIR "/server.key")});
    static bool ready = [] {
        s.reply("/p", 200, "Content-Type: text/html\r\n", "<html><head><title>t</title></head><body>small</body></html>");
        return true;
    }();
    (void)ready;
    return s;
}

ProxyPeer &tinyproxy()
{
    static ProxyPeer peer(ProxyPeer::Http, server().url("/p"));
    return peer;
}

QString pageUrl(bool https)
{
    return https ? tlsServer().url("/p") : server().url("/p");
}

// 2,000 pages through tinyproxy with one client; argument 1 for https.
void BM_ClientPagesViaTinyproxy(benchmark::State &state)
{
    const bool https = state.range(0) != 0;
    if (!tinyproxy().Ready()) {
        state.SkipWithError(tinyproxy().Problem().toStdString().c_str());
        return;
    }
    const QString url = pageUrl(https);
    for (auto _ : state) {
        THttpClass client;
        client.GetFavIcon = false;
        client.HttpSend.CaFile = QStringLiteral(QX_FETCH_DATA_DIR "/ca.pem");
        client.SetProxyData("127.0.0.1", QString::number(tinyproxy().Port()), ProxyPeer::kUser, ProxyPeer::kPass);
        for (int i = 0; i < kPages; ++i)
            if (!client.HttpQuery(url, QStringLiteral("GET"), false)) {
                state.SkipWithError("a page failed");
                break;
            }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClientPagesViaTinyproxy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl over the same route, for comparison; argument 1 for https.
void BM_CurlPagesViaTinyproxy(benchmark::State &state)
{
    const bool https = state.range(0) != 0;
    if (!tinyproxy().Ready()) {
        state.SkipWithError(tinyproxy().Problem().toStdString().c_str());
        return;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath("urls.cfg");
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    const QByteArray url = pageUrl(https).toUtf8();
    for (int i = 0; i < kPages; ++i)
        f.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
    f.close();
    const QString proxy = QStringLiteral("http://%1:%2@127.0.0.1:%3")
                              .arg(QString::fromLatin1(ProxyPeer::kUser), QString::fromLatin1(ProxyPeer::kPass))
                              .arg(tinyproxy().Port());
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"-s", "--http1.0", "-x", proxy, "--cacert",
                                            QStringLiteral(QX_FETCH_DATA_DIR "/ca.pem"), "-K", config});
        curl.waitForFinished(-1);
        if (curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlPagesViaTinyproxy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
