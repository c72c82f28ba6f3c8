// Checks per second through tinyproxy (with the CONNECT test, and fetching the target's page without
// it) and microsocks, beside curl doing the same through the same peers to the same target (a tunnel
// or a page through tinyproxy, SOCKS5 with the name resolved by the proxy through microsocks). The
// ratio of the two is the checker's overhead; location look-ups are off.
//
// Then whole check runs over lists of 1,000 / 10,000 / 50,000 loopback proxies, printed as proxies per
// second: all on a closed port (each fails at once), and a mix of closed ports, tinyproxy and microsocks
// (one right login each, the rest wrong) and listeners that accept and never answer (the run's time-out
// 2 s). The run takes the settings' default threads (and one thread over 1,000
// closed ports, for the rate of checks one at a time) and no delay; the mix of 1,000 is checked by one
// thread as well, and the two runs must agree proxy by proxy. Loopback only: refused connections use no
// ephemeral port for long, and the proxies' share of the list keeps those that do well under the range.
#include "foundation/testsupport/ClosedPort.h"
#include "web/proxycheck/ProxyCheckSettings.h"
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/proxycheck/ProxyCheckerThread.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/http/ProxyPeers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Peers {
    qx::TFakeHttpService target;
    std::unique_ptr<ProxyPeer> http, socks5;
    Peers()
    {
        target.routeBody("/probe", "text/plain", "ok");
        target.routeBody("/", "text/plain", "ok");
        http = std::make_unique<ProxyPeer>(ProxyPeer::Http, target.url("/probe"));
        socks5 = std::make_unique<ProxyPeer>(ProxyPeer::Socks5, target.url("/probe"));
    }
};

Peers &peers()
{
    static Peers p;
    return p;
}

enum class Way { Tunnel, Page, Socks };

void checker(benchmark::State &state, Way way)
{
    const bool socks = way == Way::Socks;
    ProxyPeer &peer = socks ? *peers().socks5 : *peers().http;
    if (!peer.Ready()) {
        state.SkipWithError(peer.Problem().toStdString().c_str());
        return;
    }
    TProxyCheckerList list;
    list.FUseGeoLocation = false;
    list.FUseConnectTest = way == Way::Tunnel;
    list.FConnectHost = QStringLiteral("127.0.0.1");
    list.FConnectPort = QString::number(peers().target.port());
    list.SetCheckTarget(*qx::ProxyCheckTarget::FromUrl(peers().target.url("/")));
    TProxyCheckerItem *item =
        list.AddServer(QStringLiteral("127.0.0.1"), QString::number(peer.Port()), ProxyPeer::kUser, ProxyPeer::kPass,
                       socks ? 2 : 0);
    for (auto _ : state)
        if (!list.CheckProxyServer(item))
            state.SkipWithError(item->FErrorText.toStdString().c_str());
    state.counters["checks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void curlDirect(benchmark::State &state, Way way)
{
    const bool socks = way == Way::Socks;
    ProxyPeer &peer = socks ? *peers().socks5 : *peers().http;
    if (!peer.Ready()) {
        state.SkipWithError(peer.Problem().toStdString().c_str());
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(peers().target.port()) + "/";
    const std::string proxy = (socks ? "socks5h://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(peer.Port());
    for (auto _ : state) {
        CURL *e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, ProxyPeer::kUser);
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, ProxyPeer::kPass);
        if (way == Way::Page) {
            // The page through the proxy, its body dropped.
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char *, size_t size, size_t n, void *) { return size * n; });
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
            curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
        }
        if (curl_easy_perform(e) != CURLE_OK)
            state.SkipWithError("curl could not connect");
        curl_easy_cleanup(e);
    }
    state.counters["checks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CheckerTinyproxyConnect(benchmark::State &s) { checker(s, Way::Tunnel); }
void BM_CurlTinyproxyTunnel(benchmark::State &s) { curlDirect(s, Way::Tunnel); }
void BM_CheckerTinyproxyPage(benchmark::State &s) { checker(s, Way::Page); }
void BM_CurlTinyproxyPage(benchmark::State &s) { curlDirect(s, Way::Page); }
void BM_CheckerMicrosocks(benchmark::State &s) { checker(s, Way::Socks); }
void BM_CurlMicrosocks(benchmark::State &s) { curlDirect(s, Way::Socks); }

// A listener whose connections the system accepts and nobody ever answers.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_fd, 4096) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

struct RunResult {
    bool tested = false, works = false;
    QString step; // the error text up to its cause
    bool operator==(const RunResult &) const = default;
};

QVector<RunResult> checkRun(TProxyCheckerList &list, const QVector<TProxyCheckerItem *> &items, int threads)
{
    for (TProxyCheckerItem *item : items)
        item->RestoreChecking();
    qx::ProxyCheckRunOptions options;
    options.delayMs = 0;
    options.threads = threads;
    auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, &list, options);
    worker->ProcessAction();
    worker->WaitFor();
    QVector<RunResult> results;
    results.reserve(items.size());
    for (const TProxyCheckerItem *item : items)
        results.append({item->FTested, item->FWorks, item->FErrorText.section(QLatin1Char(':'), 0, 0)});
    return results;
}

void run(benchmark::State &state, bool mixed)
{
    const int n = int(state.range(0));
    ProxyPeer &http = *peers().http, &socks5 = *peers().socks5;
    if (mixed && (!http.Ready() || !socks5.Ready())) {
        state.SkipWithError("proxy peers not ready");
        return;
    }
    qx::test::ClosedPort closed;
    SilentListener silent;
    TProxyCheckerList list;
    list.FUseGeoLocation = false;
    list.SetfTimeOut(2000);
    list.SetCheckTarget(*qx::ProxyCheckTarget::FromUrl(peers().target.url("/")));
    QVector<qx::ProxyCheckEntry> entries;
    entries.reserve(n);
    if (mixed) {
        entries.append({QStringLiteral("127.0.0.1"), QString::number(http.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, {}});
        entries.append({QStringLiteral("127.0.0.1"), QString::number(socks5.Port()), 2, ProxyPeer::kUser, ProxyPeer::kPass, {}});
    }
    for (int i = int(entries.size()); i < n; ++i) {
        const QString tag = QString::number(i);
        if (mixed && i % 100 == 0)
            entries.append({QStringLiteral("127.0.0.1"), QString::number(http.Port()), 0, ProxyPeer::kUser, tag, {}});
        else if (mixed && i % 100 == 1)
            entries.append({QStringLiteral("127.0.0.1"), QString::number(socks5.Port()), 2, ProxyPeer::kUser, tag, {}});
        else if (mixed && i % 500 == 2)
            entries.append({QStringLiteral("127.0.0.1"), QString::number(silent.Port()), 0, QStringLiteral("s") + tag, {}, {}});
        else
            entries.append({QStringLiteral("127.0.0.1"), QString::number(closed.Port()), i % 3, QStringLiteral("c") + tag, {}, {}});
    }
    const QVector<TProxyCheckerItem *> items = list.AddServers(entries);
    const int threads = state.range(1) > 0 ? int(state.range(1)) : qx::kDefaultCheckThreads;
    QVector<RunResult> results;
    for (auto _ : state)
        results = checkRun(list, items, threads);
    int working = 0, untested = 0;
    for (const RunResult &r : results) {
        working += r.works ? 1 : 0;
        untested += r.tested ? 0 : 1;
    }
    if (untested > 0 || working != (mixed ? 2 : 0))
        state.SkipWithError("the run's results are not the proxies'");
    if (mixed && n <= 1000 && checkRun(list, items, 1) != results)
        state.SkipWithError("the run with one thread found otherwise");
    state.counters["proxies/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

void BM_RunClosedPorts(benchmark::State &s) { run(s, false); }
void BM_RunMixed(benchmark::State &s) { run(s, true); }

// Second argument: the threads (0: the settings' default); one thread is the check one at a time.
BENCHMARK(BM_RunClosedPorts)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_RunMixed)->Args({1000, 0})->Args({10000, 0})->Args({50000, 0})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK(BM_CheckerTinyproxyConnect)->UseRealTime();
BENCHMARK(BM_CurlTinyproxyTunnel)->UseRealTime();
BENCHMARK(BM_CheckerTinyproxyPage)->UseRealTime();
BENCHMARK(BM_CurlTinyproxyPage)->UseRealTime();
BENCHMARK(BM_CheckerMicrosocks)->UseRealTime();
BENCHMARK(BM_CurlMicrosocks)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
