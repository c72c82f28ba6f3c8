// A stop is never lost: before the query, from OnBeginQuery, between redirects and during the favicon
// probe, on the fetcher and on the client facade alike. And the client's own mends: a tunnel's answer is
// never the page's, and failures carry their kind.
#include "FetchPeers.h"
#include "foundation/testsupport/ClosedPort.h"
#include "web/fetch/Fetcher.h"
#include "web/http/HttpClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace qx;
using namespace qx::test;

namespace {

const QByteArray kHtml = "Content-Type: text/html\r\n";

struct Pages {
    StallGate gate;
    TestHttpServer server;
    Pages() { InstallPages(server, gate); }
    ~Pages() { gate.release(); }
};

} // namespace

TEST(FetchStops, StopBeforeTheFetchEndsItWithoutARequest)
{
    Pages pages;
    Fetcher fetcher;
    std::stop_source stop;
    stop.request_stop();
    FetchRequest request;
    request.url = pages.server.url("/ok");
    const FetchResult r = fetcher.fetch(request, stop.get_token());
    EXPECT_EQ(r.error, FetchError::Aborted);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(pages.server.requests().empty());

    // The client facade: a run stopped before the query.
    THttpClass client;
    client.SetStopToken(stop.get_token());
    EXPECT_FALSE(client.HttpQuery(pages.server.url("/ok"), "GET", false));
    EXPECT_TRUE(pages.server.requests().empty());
    EXPECT_FALSE(client.IsProcessing);
}

TEST(FetchStops, StopFromOnBeginQueryIsKept)
{
    Pages pages;
    THttpClass client;
    client.GetFavIcon = false;
    client.OnBeginQuery = [](THttpClass *sender, const QString &) { sender->Stop(); };
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.HttpQuery(pages.server.url("/stall"), "GET", false));
    EXPECT_LT(timer.elapsed(), 10000); // the server would hold the body for 30 s
    EXPECT_TRUE(pages.server.requests().empty());
    // The next query is a new run.
    client.OnBeginQuery = nullptr;
    EXPECT_TRUE(client.HttpQuery(pages.server.url("/ok"), "GET", false)) << client.Error.toStdString();
}

TEST(FetchStops, StopBetweenRedirectsEndsTheChain)
{
    // The server's handler stops the client: the server (which waits for its handlers) ends first.
    std::stop_source stop;
    THttpClass client;
    client.GetFavIcon = false;
    TestHttpServer server;
    server.reply("/a", 302, "Location: /b\r\n", "");
    // The stop arrives while the second answer is on its way.
    server.on("/b", [&](const TestHttpServer::Request &, const auto &send) {
        stop.request_stop();
        send(TestHttpServer::response(302, "Location: /c\r\n", ""));
    });
    server.reply("/c", 200, kHtml, "<title>c</title>");

    Fetcher fetcher;
    FetchRequest request;
    request.url = server.url("/a");
    const FetchResult r = fetcher.fetch(request, stop.get_token());
    EXPECT_EQ(r.error, FetchError::Aborted) << r.message.toStdString();
    for (const auto &req : server.requests())
        EXPECT_NE(req.target, "/c");

    // The same through the client: its Stop from the server's thread, as a window's stop button would.
    server.on("/b", [&](const TestHttpServer::Request &, const auto &send) {
        client.Stop();
        send(TestHttpServer::response(302, "Location: /c\r\n", ""));
    });
    const size_t before = server.requests().size();
    EXPECT_FALSE(client.HttpQuery(server.url("/a"), "GET", false));
    const auto after = server.requests();
    for (size_t i = before; i < after.size(); ++i)
        EXPECT_NE(after[i].target, "/c");
}

TEST(FetchStops, StopDuringTheFaviconProbe)
{
    StallGate gate;
    TestHttpServer server;
    server.reply("/page", 200, kHtml, "<html><title>p</title></html>");
    server.on("/favicon.ico", [&](const TestHttpServer::Request &, const auto &send) {
        send("HTTP/1.0 200 OK\r\nContent-Type: image/x-icon\r\nContent-Length: 5000\r\n\r\nICO");
        gate.markStalled();
        gate.hold();
    });

    // The fetcher: the probe is part of the fetch and ends with it.
    {
        Fetcher fetcher;
        FetchRequest request;
        request.url = server.url("/page");
        request.wantFavicon = true;
        std::stop_source stop;
        std::thread stopper([&] {
            if (gate.waitStalled())
                stop.request_stop();
        });
        QElapsedTimer timer;
        timer.start();
        const FetchResult r = fetcher.fetch(request, stop.get_token());
        stopper.join();
        gate.release();
        EXPECT_EQ(r.error, FetchError::Aborted);
        EXPECT_LT(timer.elapsed(), 10000);
    }
    // The client: Stop from another thread reaches the probe it runs for the favicon.
    {
        gate.reset();
        THttpClass client;
        std::thread stopper([&] {
            if (gate.waitStalled())
                client.Stop();
        });
        QElapsedTimer timer;
        timer.start();
        const bool ok = client.HttpQuery(server.url("/page"), "GET", false);
        stopper.join();
        gate.release();
        EXPECT_FALSE(ok && !client.FavoritIconLink.isEmpty());
        EXPECT_TRUE(client.FavoritIconLink.isEmpty());
        EXPECT_LT(timer.elapsed(), 10000);
    }
    gate.release();
}

TEST(FetchStops, StopOfTheOwnersRunReachesTheClient)
{
    Pages pages;
    std::stop_source run;
    THttpClass client;
    client.GetFavIcon = false;
    client.SetStopToken(run.get_token());
    std::thread stopper([&] {
        if (pages.gate.waitStalled())
            run.request_stop();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.HttpQuery(pages.server.url("/stall"), "GET", false));
    stopper.join();
    EXPECT_LT(timer.elapsed(), 10000);
    pages.gate.release();
}

// Through an HTTP proxy an https page's own answer counts, never the tunnel's: a 404 stays a 404, and
// the MIME filter judges the page.
TEST(FetchMends, TunnelAnswersNeverStandForThePage)
{
    StallGate gate;
    TestHttpServer tls(ServerTls());
    InstallPages(tls, gate);
    TestHttpServer plain;
    InstallPages(plain, gate);
    ProxyPeer proxy(ProxyPeer::Http, plain.url("/ok"));
    ASSERT_TRUE(proxy.Ready()) << proxy.Problem().toStdString();

    THttpClass client;
    client.GetFavIcon = false;
    client.HttpSend.CaFile = CaFile();
    client.SetProxyData("127.0.0.1", QString::number(proxy.Port()), ProxyPeer::kUser, ProxyPeer::kPass);
    EXPECT_FALSE(client.HttpQuery(tls.url("/missing"), "GET", false));
    EXPECT_EQ(client.GetHttpCode(), 404);
    EXPECT_EQ(client.Error, "404 Не найден.");
    EXPECT_EQ(client.HttpSend.Document, "<html>gone</html>");

    client.AddMimeType("text/html");
    EXPECT_FALSE(client.HttpQuery(tls.url("/picture.png"), "GET", false));
    EXPECT_EQ(client.Error, "--- Тип документа не соответствует [image/png].");
    EXPECT_LT(client.Size, 1 << 20);

    EXPECT_TRUE(client.HttpQuery(tls.url("/ok"), "GET", false)) << client.Error.toStdString();
    EXPECT_EQ(client.GetHttpCode(), 200);
    EXPECT_EQ(client.Title, "Fine page");

    // A tunnel the proxy refuses (a wrong login) is the proxy's answer, named as such.
    client.SetProxyData("127.0.0.1", QString::number(proxy.Port()), ProxyPeer::kUser, "wrong");
    EXPECT_FALSE(client.HttpQuery(tls.url("/ok"), "GET", false));
    EXPECT_TRUE(client.Error == THttpClass::GetErrorCodeStr(401) || client.Error == THttpClass::GetErrorCodeStr(407))
        << client.Error.toStdString();
    gate.release();
}

// Status 0 (no answer) is never a success, and every failure has its kind.
TEST(FetchMends, NoAnswerIsNeverASuccess)
{
    qx::test::ClosedPort closed;
    const int port = closed.Port();
    Fetcher fetcher;
    FetchRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    FetchResult r = fetcher.fetch(request, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, FetchError::Network);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains("onnect")) << r.message.toStdString();

    // A proxy that is not there is the proxy's fault, and the client reports it back to its list.
    request.proxy.host = QStringLiteral("127.0.0.1");
    request.proxy.port = QString::number(port);
    request.proxy.type = ProxyLease::Socks5;
    r = fetcher.fetch(request, {});
    EXPECT_EQ(r.error, FetchError::Proxy) << r.message.toStdString();

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    TProxySwitcherList list(dir.filePath("px.ini"));
    TProxySwitcherItem *dead = list.AddNewProxy("127.0.0.1", QString::number(port), 2, "", "", true);
    THttpClass client;
    client.GetFavIcon = false;
    ASSERT_EQ(client.SetProxyFromList(&list), dead);
    EXPECT_FALSE(client.HttpQuery(request.url, "GET", false));
    EXPECT_EQ(client.GetHttpCode(), 500);
    EXPECT_TRUE(client.Error.contains(QString("127.0.0.1 port %1").arg(port))) << client.Error.toStdString();
    EXPECT_EQ(list.Reports()->failed(dead->ID), 1);
    qunsetenv("XDG_CONFIG_HOME");
}

// The client's status event still sees each step, its loaded count from the fetcher's progress; the
// progress itself is there for any thread to read.
TEST(FetchMends, StatusEventsAndProgress)
{
    Pages pages;
    THttpClass client;
    client.GetFavIcon = false;
    QStringList values;
    int64_t loaded = 0;
    client.OnStatus = [&](THttpClass *, const QString &value, int64_t bytes) {
        values << value;
        loaded = bytes;
    };
    ASSERT_TRUE(client.HttpQuery(pages.server.url("/huge"), "GET", false));
    EXPECT_GE(values.size(), 2);
    EXPECT_EQ(loaded, 300000);
    const FetchProgress &progress = client.HttpSend.Fetcher().progress();
    EXPECT_EQ(progress.bytes.load(), 300000);
    EXPECT_EQ(progress.phase.load(), FetchPhase::Done);
}
