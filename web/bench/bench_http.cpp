// Pages per second from lighttpd on loopback serving one small page: our client with 1 and with 5
// threads (one client each, its connection kept alive), against curl fetching the same 10,000 URLs in one
// process (keep-alive) and wget2 with 5 threads; BM_Ratios reports 1 client against curl (goal at least
// 1) and 5 clients against curl (goal at least 4). Then the pages of an in-process server through
// tinyproxy, over http and over https (a CONNECT tunnel to a TLS server signed by the tests' own CA).
#include "web/fetch/Fetcher.h"
#include "web/http/HttpClass.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/http/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <vector>

namespace {

constexpr int kPages = 2000;
constexpr int kServerPages = 10000;

const QByteArray kSmallPage = "<html><head><title>t</title></head><body>small</body></html>";

QString pageFolder()
{
    static QTemporaryDir root;
    QFile f(root.filePath("p.html"));
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write(kSmallPage);
    return root.path();
}

WebServerPeer &lighttpd()
{
    // Several server processes, so that five clients measure the clients rather than one server loop.
    static WebServerPeer peer(pageFolder(), "server.max-worker = 4\n");
    return peer;
}

// The URLs every peer fetches: the page under distinct queries, so that no peer can fold them.
const QStringList &serverUrls()
{
    static const QStringList urls = [] {
        QStringList out;
        for (int i = 0; i < kServerPages; ++i)
            out << lighttpd().Url(QStringLiteral("/p.html?n=%1").arg(i));
        return out;
    }();
    return urls;
}

// Figures of the run, for the ratios.
double g_client1 = 0, g_client5 = 0, g_curl = 0;

double rate(benchmark::State &state, double seconds)
{
    return seconds > 0 ? double(kServerPages) * double(state.iterations()) / seconds : 0;
}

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
    if (!lighttpd().Ready()) {
        state.SkipWithError(lighttpd().Problem().toStdString().c_str());
        return;
    }
    const QStringList &urls = serverUrls();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> pool;
        std::atomic<int> next{0}, failed{0};
        for (int i = 0; i < threads; ++i)
            pool.emplace_back([&] {
                THttpClass client;
                client.GetFavIcon = false;
                for (int n = next++; n < kServerPages; n = next++)
                    if (!client.HttpQuery(urls[n], QStringLiteral("GET"), false))
                        ++failed;
            });
        for (auto &th : pool)
            th.join();
        seconds += t.elapsed() / 1000.0;
        if (failed)
            state.SkipWithError("a page failed");
    }
    state.counters["pages/s"] = rate(state, seconds);
    (threads == 1 ? g_client1 : g_client5) = rate(state, seconds);
}
BENCHMARK(BM_ClientPages)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare fetch flow, to tell the client's own work from the network's.
void BM_FetcherPages(benchmark::State &state)
{
    if (!lighttpd().Ready()) {
        state.SkipWithError(lighttpd().Problem().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        qx::Fetcher fetcher;
        qx::FetchRequest request;
        request.userAgent = QString::fromLatin1(THttpClass::UserAgent());
        for (const QString &url : serverUrls()) {
            request.url = url;
            if (!fetcher.fetch(request, {}).ok())
                state.SkipWithError("a page failed");
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(kServerPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetcherPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// A peer program over the same URLs; the seconds it took, or a negative value when it failed.
double runPeer(const QString &program, const QStringList &args)
{
    QProcess peer;
    QElapsedTimer t;
    t.start();
    peer.start(program, args);
    peer.waitForFinished(-1);
    const double seconds = t.elapsed() / 1000.0;
    return peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0 ? seconds : -1;
}

void BM_CurlPages(benchmark::State &state)
{
    if (!lighttpd().Ready()) {
        state.SkipWithError(lighttpd().Problem().toStdString().c_str());
        return;
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("urls.cfg"));
    f.open(QIODevice::WriteOnly);
    for (const QString &url : serverUrls())
        f.write("url = \"" + url.toUtf8() + "\"\noutput = \"/dev/null\"\n");
    f.close();
    double seconds = 0;
    for (auto _ : state) {
        const double s = runPeer(QStringLiteral("curl"), {"-s", "-K", f.fileName()});
        if (s < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        seconds += s;
    }
    g_curl = rate(state, seconds);
    state.counters["pages/s"] = g_curl;
}
BENCHMARK(BM_CurlPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Wget2Pages(benchmark::State &state)
{
    if (!lighttpd().Ready()) {
        state.SkipWithError(lighttpd().Problem().toStdString().c_str());
        return;
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("urls.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(serverUrls().join(QLatin1Char('\n')).toUtf8() + "\n");
    f.close();
    double seconds = 0;
    for (auto _ : state) {
        const double s = runPeer(QStringLiteral("wget2"), {"-q", "--no-proxy", "--max-threads=5", "--delete-after",
                                                            "-P", dir.filePath("out"), "-i", f.fileName()});
        if (s < 0) {
            state.SkipWithError("wget2 failed");
            return;
        }
        seconds += s;
    }
    state.counters["pages/s"] = rate(state, seconds);
}
BENCHMARK(BM_Wget2Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    if (g_curl > 0) {
        state.counters["client1_vs_curl"] = g_client1 / g_curl; // goal >= 1
        state.counters["client5_vs_curl"] = g_client5 / g_curl; // goal >= 4
    }
}
BENCHMARK(BM_Ratios)->Iterations(1);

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
