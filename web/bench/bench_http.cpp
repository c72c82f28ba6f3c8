// Pages per second of our HTTP client against curl and wget2, every side a whole process fetching the
// same small page of lighttpd on 127.0.0.1 under distinct queries (so that no side can fold them):
//   - one connection: our client with 1 thread (bench_http_client 1) against `curl -K` (one URL after
//     another on one kept-alive connection), 10,000 pages;
//   - five connections: our client with 5 threads (bench_http_client 5, one client each) against
//     `curl --parallel --parallel-max 5` and `wget2 --max-threads=5`, 2,000 and 10,000 pages;
//   - through tinyproxy (HTTP, Basic login) to the same lighttpd, over http and over https (a CONNECT
//     tunnel to lighttpd's TLS port, signed by the tests' own CA): our client with 1 thread against
//     `curl -x` with one connection, 2,000 pages.
// Our client keeps each body in memory and drops it; curl writes the bodies one after another to its
// standard output, the null device opened once for the whole run (not a file opened per page); wget2
// deletes what it saved. Every side is timed from its start to its exit; the sides of a case run
// in turns (A B A B ...), QX_BENCH_RUNS rounds (7 by default), and each reports its median, with the CPU
// time it used (user + system); items_per_s counts pages. Every run checks that every page answered 200
// (ours by its count, curl by its per-transfer status, wget2 by its exit code).
//
// Run it with the timed sides on cores of their own, the servers on others:
//   taskset -c 4,5 env QX_BENCH_CPUS=6,7 build/release/web/http/bench_http
// (lighttpd and tinyproxy stay on the benchmark's cores 4,5; every timed side runs under `taskset -c 6,7`).
// Where the server runs changes every side's figure alike: on a virtual machine a wake-up on another
// core is dear, and with a side on the server's cores its pages per second can double or triple. Only
// ratios taken with the same layout for every side compare.
//
// BM_Ratios reports ratios of medians: 5 clients against curl's 5 parallel connections on 2,000 and on
// 10,000 pages (goal at least 2 on both), 1 client against curl with one connection (goal at least 1),
// and the proxy cases against curl (goal at least 1). BM_FetcherPages times the bare fetch flow in this
// process (no peer), the client's own work without a process start.
#include "web/bench/BenchMachine.h"
#include "web/bench/TimedProcess.h"
#include "web/fetch/Fetcher.h"
#include "web/http/HttpClass.h"
#include "web/tests/http/ProxyPeers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const QByteArray kSmallPage = "<html><head><title>t</title></head><body>small</body></html>";

struct Servers {
    QTemporaryDir dir;
    std::unique_ptr<WebServerPeer> http, https;
    std::unique_ptr<ProxyPeer> proxy;
    QString problem;
};

Servers &servers()
{
    static Servers s;
    static const bool started = [] {
        QFile f(s.dir.filePath("p.html"));
        if (!f.open(QIODevice::WriteOnly) || f.write(kSmallPage) != kSmallPage.size()) {
            s.problem = QStringLiteral("cannot write the page");
            return false;
        }
        f.close();
        // Several server processes, so that five clients measure the clients rather than one server loop.
        s.http = std::make_unique<WebServerPeer>(s.dir.path(), "server.max-worker = 4\n");
        s.https = std::make_unique<WebServerPeer>(
            s.dir.path(), "server.modules += (\"mod_openssl\")\nssl.engine = \"enable\"\n"
                          "ssl.pemfile = \"" QX_FETCH_DATA_DIR "/server.pem\"\n"
                          "ssl.privkey = \"" QX_FETCH_DATA_DIR "/server.key\"\n");
        if (!s.http->Ready() || !s.https->Ready()) {
            s.problem = s.http->Ready() ? s.https->Problem() : s.http->Problem();
            return false;
        }
        s.proxy = std::make_unique<ProxyPeer>(ProxyPeer::Http, s.http->Url(QStringLiteral("/p.html")));
        if (!s.proxy->Ready())
            s.problem = s.proxy->Problem();
        return s.problem.isEmpty();
    }();
    (void)started;
    return s;
}

// The URLs of a case, in the files each side reads: one a line for ours, a curl config for curl.
struct UrlFiles {
    QString list, curlConfig;
    int count = 0;
};

const UrlFiles &urlFiles(int pages, bool https)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, bool>, UrlFiles> made;
    UrlFiles &u = made[{pages, https}];
    if (u.count)
        return u;
    const QString base = https ? QStringLiteral("https://127.0.0.1:%1").arg(servers().https->Port())
                               : servers().http->Url();
    QByteArray list, config;
    for (int i = 0; i < pages; ++i) {
        const QByteArray url = (base + QStringLiteral("/p.html?n=%1").arg(i)).toUtf8();
        list += url + "\n";
        config += "url = \"" + url + "\"\n";
    }
    const QString name = dir.filePath(QStringLiteral("%1%2").arg(pages).arg(https ? "s" : ""));
    u.list = name + ".txt";
    u.curlConfig = name + ".cfg";
    QFile a(u.list), b(u.curlConfig);
    if (a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly) && a.write(list) == list.size() &&
        b.write(config) == config.size())
        u.count = pages;
    return u;
}

QString proxyArgument()
{
    return QStringLiteral("127.0.0.1:%1:%2:%3")
        .arg(servers().proxy->Port())
        .arg(QString::fromLatin1(ProxyPeer::kUser), QString::fromLatin1(ProxyPeer::kPass));
}

QString curlProxy()
{
    return QStringLiteral("http://%1:%2@127.0.0.1:%3")
        .arg(QString::fromLatin1(ProxyPeer::kUser), QString::fromLatin1(ProxyPeer::kPass))
        .arg(servers().proxy->Port());
}

SideRun fromProcess(const TimedProcess &p, const QString &who, bool answered)
{
    return SideRunOf(p, answered ? QString()
                                 : who + QStringLiteral(" did not get every page: ") + QString::fromUtf8(p.output.left(500)));
}

SideRun ours(int threads, int pages, bool viaProxy = false, bool https = false)
{
    const UrlFiles &u = urlFiles(pages, https);
    QStringList args = {QString::number(threads), u.list};
    if (viaProxy)
        args << QStringLiteral("--proxy") << proxyArgument();
    if (https)
        args << QStringLiteral("--ca-file") << QStringLiteral(QX_FETCH_DATA_DIR "/ca.pem");
    const TimedProcess p = RunTimedProcess(QStringLiteral(QX_HTTP_CLIENT_TOOL), args);
    return fromProcess(p, QStringLiteral("our client"),
                       p.exitCode == 0 && p.output.contains("pages: " + QByteArray::number(pages) + " failed: 0"));
}

// curl with `parallel` connections (1: one after another), every transfer's status on a line of its
// standard error; the bodies go one after another to its standard output, the null device opened once.
SideRun curl(int parallel, int pages, bool viaProxy = false, bool https = false)
{
    const UrlFiles &u = urlFiles(pages, https);
    QStringList args = {"-s", "--no-progress-meter", "-w", "%{stderr}%{http_code}\\n", "-K", u.curlConfig};
    if (parallel > 1)
        args << "--parallel" << "--parallel-max" << QString::number(parallel);
    if (viaProxy)
        args << "-x" << curlProxy();
    if (https)
        args << "--cacert" << QStringLiteral(QX_FETCH_DATA_DIR "/ca.pem");
    const TimedProcess p = RunTimedProcess(QStringLiteral("curl"), args, {}, {}, ProgramOutput::Discarded);
    return fromProcess(p, QStringLiteral("curl"), p.exitCode == 0 && p.output.count("200\n") == pages);
}

SideRun wget2(int pages)
{
    const UrlFiles &u = urlFiles(pages, false);
    QTemporaryDir out;
    const TimedProcess p = RunTimedProcess(QStringLiteral("wget2"), {"-q", "--no-proxy", "--max-threads=5", "--delete-after",
                                                                     "-P", out.path(), "-i", u.list});
    return fromProcess(p, QStringLiteral("wget2"), p.exitCode == 0);
}

enum Client {
    Ours1,
    Curl1,
    Ours5Small,
    Curl5Small,
    Ours5,
    Curl5,
    Wget2,
    OursProxy,
    CurlProxy,
    OursProxyTls,
    CurlProxyTls
};
constexpr int kPages = 10000;
constexpr int kFewPages = 2000;

int pagesOf(Client side)
{
    switch (side) {
    case Ours5Small:
    case Curl5Small:
    case OursProxy:
    case CurlProxy:
    case OursProxyTls:
    case CurlProxyTls:
        return kFewPages;
    default:
        return kPages;
    }
}

const SideSeries &series()
{
    static const SideSeries all = [] {
        if (!servers().problem.isEmpty()) {
            SideSeries failed;
            failed.problem = servers().problem;
            return failed;
        }
        // Each pair of a case next to each other, the pairs in turn.
        return RunInTurns({{Ours1, [] { return ours(1, kPages); }},
                           {Curl1, [] { return curl(1, kPages); }},
                           {Ours5Small, [] { return ours(5, kFewPages); }},
                           {Curl5Small, [] { return curl(5, kFewPages); }},
                           {Ours5, [] { return ours(5, kPages); }},
                           {Curl5, [] { return curl(5, kPages); }},
                           {Wget2, [] { return wget2(kPages); }},
                           {OursProxy, [] { return ours(1, kFewPages, true); }},
                           {CurlProxy, [] { return curl(1, kFewPages, true); }},
                           {OursProxyTls, [] { return ours(1, kFewPages, true, true); }},
                           {CurlProxyTls, [] { return curl(1, kFewPages, true, true); }}},
                          BenchRuns(7));
    }();
    return all;
}

void BM_Pages(benchmark::State &state, Client side)
{
    if (ReportSide(state, series(), side, pagesOf(side)))
        state.counters["pages"] = pagesOf(side);
    qx::bench::NoteMachine(state);
}

// The bare fetch flow in this process, one page after another (no peer: a figure of the client's own
// work, next to the whole processes above).
void BM_FetcherPages(benchmark::State &state)
{
    if (!servers().problem.isEmpty()) {
        state.SkipWithError(servers().problem.toUtf8().constData());
        return;
    }
    QFile list(urlFiles(kPages, false).list);
    const QStringList urls = list.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                 : QStringList();
    for (auto _ : state) {
        qx::Fetcher fetcher;
        qx::FetchRequest request;
        request.userAgent = QString::fromLatin1(THttpClass::UserAgent());
        for (const QString &url : urls) {
            request.url = url;
            if (!fetcher.fetch(request, {}).ok()) {
                state.SkipWithError("a page failed");
                return;
            }
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(urls.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetcherPages)->Unit(benchmark::kMillisecond)->UseRealTime();

#define QX_HTTP_SIDE(name, side) \
    BENCHMARK_CAPTURE(BM_Pages, name, side)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()
QX_HTTP_SIDE(ours_1_client_10000, Ours1);
QX_HTTP_SIDE(curl_1_connection_10000, Curl1);
QX_HTTP_SIDE(ours_5_clients_2000, Ours5Small);
QX_HTTP_SIDE(curl_parallel_5_2000, Curl5Small);
QX_HTTP_SIDE(ours_5_clients_10000, Ours5);
QX_HTTP_SIDE(curl_parallel_5_10000, Curl5);
QX_HTTP_SIDE(wget2_5_threads_10000, Wget2);
QX_HTTP_SIDE(ours_via_tinyproxy_2000, OursProxy);
QX_HTTP_SIDE(curl_via_tinyproxy_2000, CurlProxy);
QX_HTTP_SIDE(ours_via_tinyproxy_https_2000, OursProxyTls);
QX_HTTP_SIDE(curl_via_tinyproxy_https_2000, CurlProxyTls);

void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const SideSeries &s = series();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(s.problem.toUtf8().constData());
        return;
    }
    const auto ratio = [&](Client peer, Client ours) { return s.median(peer) / s.median(ours); };
    state.counters["client5_vs_curl_parallel5_2000"] = ratio(Curl5Small, Ours5Small); // goal >= 2
    state.counters["client5_vs_curl_parallel5_10000"] = ratio(Curl5, Ours5);          // goal >= 2
    state.counters["client5_vs_wget2_10000"] = ratio(Wget2, Ours5);
    state.counters["client1_vs_curl"] = ratio(Curl1, Ours1);                      // goal >= 1
    state.counters["proxy_vs_curl"] = ratio(CurlProxy, OursProxy);                // goal >= 1
    state.counters["proxy_https_vs_curl"] = ratio(CurlProxyTls, OursProxyTls);    // goal >= 1
    qx::bench::NoteMachine(state);
}
BENCHMARK(BM_Ratios)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
