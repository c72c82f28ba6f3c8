// Checks per second through tinyproxy (with the CONNECT test, and fetching the target's page without
// it) and microsocks, beside curl doing the same through the same peers to the same target (a tunnel
// or a page through tinyproxy, SOCKS5 with the name resolved by the proxy through microsocks). The
// ratio of the two is the checker's overhead; location look-ups are off.
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/http/ProxyPeers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>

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
