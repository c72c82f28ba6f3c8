// Every route (direct, HTTP proxy, SOCKS4, SOCKS5) and scheme (http, https) against the answers a fetch
// must tell apart: a page, a failing status, a redirect chain, a stalled body stopped from another
// thread, a picture the MIME filter refuses, and a body over the limit.
#include "FetchPeers.h"
#include "web/fetch/Fetcher.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace qx;
using namespace qx::test;

namespace {

// The peers and servers are built once for the suite and held in static members, because the
// suite-level hooks are static and starting them for each test would be slow.
class FetchTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_gate = new StallGate;
        s_plain = new TestHttpServer;
        s_tls = new TestHttpServer(ServerTls());
        // Both servers share one gate, which works because the cases run one after another: at
        // most one stalled reply is awaited at a time.
        InstallPages(*s_plain, *s_gate);
        InstallPages(*s_tls, *s_gate);
        // The kind doubles as the index into s_peers, so the three kind values must stay within 0
        // to 2.
        for (ProxyPeer::Kind kind : {ProxyPeer::Http, ProxyPeer::Socks4, ProxyPeer::Socks5})
            s_peers[kind] = new ProxyPeer(kind, s_plain->url("/ok"));
    }
    static void TearDownTestSuite()
    {
        // The gate is released first so that a page still held there can finish. It is deleted
        // last because InstallPages handed both servers a reference to it.
        s_gate->release();
        for (ProxyPeer *&p : s_peers) {
            delete p;
            p = nullptr;
        }
        delete s_plain;
        delete s_tls;
        delete s_gate;
    }

    static StallGate *s_gate;
    static TestHttpServer *s_plain;
    static TestHttpServer *s_tls;
    static ProxyPeer *s_peers[3];
};

StallGate *FetchTable::s_gate = nullptr;
TestHttpServer *FetchTable::s_plain = nullptr;
TestHttpServer *FetchTable::s_tls = nullptr;
ProxyPeer *FetchTable::s_peers[3] = {};

// The answer picks both the extra request settings before the fetch and the extra checks after it;
// the columns of the case table cover what is common.
enum class Answer { Page, Missing, Redirects, Stall, Picture, Huge };

} // namespace

TEST_F(FetchTable, EveryRouteAndScheme)
{
    struct Route {
        const char *name;
        // Also the index into s_peers and, through a cast, the kind given to LeaseFor.
        int peer; // -1 direct
    };
    const Route routes[] = {{"direct", -1}, {"tinyproxy", ProxyPeer::Http}, {"dante socks4", ProxyPeer::Socks4},
                            {"microsocks socks5", ProxyPeer::Socks5}};
    struct Case {
        Answer answer;
        const char *path;
        int status; // -1: not checked
        FetchError error;
    };
    // Status and error are separate results: the refused picture and the oversized body both fail
    // with a status of 200, since the server answered well and the client ended the fetch.
    const Case cases[] = {
        {Answer::Page, "/ok", 200, FetchError::None},
        {Answer::Missing, "/missing", 404, FetchError::HttpStatus},
        {Answer::Redirects, "/r1", 200, FetchError::None},
        {Answer::Stall, "/stall", -1, FetchError::Aborted},
        {Answer::Picture, "/picture.png", 200, FetchError::MimeRefused},
        {Answer::Huge, "/huge", 200, FetchError::TooLarge},
    };
    int ran = 0;
    for (const Route &route : routes) {
        ProxyPeer *peer = route.peer < 0 ? nullptr : s_peers[route.peer];
        // A peer that is not ready records a failure and skips its 12 cases, so the count at the
        // end fails as well.
        if (peer && !peer->Ready()) {
            ADD_FAILURE() << route.name << ": " << peer->Problem().toStdString();
            continue;
        }
        for (TestHttpServer *server : {s_plain, s_tls}) {
            // One fetcher a route and scheme: its connection is reused after every kind of ending.
            Fetcher fetcher;
            for (const Case &c : cases) {
                const std::string where = std::string(route.name) + " " + server->url(c.path).toStdString();
                FetchRequest request;
                request.url = server->url(c.path);
                request.proxy = LeaseFor(peer, ProxyPeer::Kind(route.peer));
                request.caFile = CaFile();
                request.wantTitle = true;
                if (c.answer == Answer::Picture)
                    request.mimeTypes = {QStringLiteral("text/html")};
                if (c.answer == Answer::Huge)
                    request.bodyLimit = 100000;

                std::stop_source stop;
                std::thread stopper;
                if (c.answer == Answer::Stall) {
                    // The gate was released after the previous stall, so it is armed again before
                    // the stopper starts to wait on it.
                    s_gate->reset();
                    // The stop is requested once the server reports the stall, so it lands in the
                    // middle of a body. If the wait fails, no stop is requested and the error
                    // check shows it.
                    stopper = std::thread([&] {
                        if (s_gate->waitStalled())
                            stop.request_stop();
                    });
                }
                QElapsedTimer timer;
                timer.start();
                const FetchResult r = fetcher.fetch(request, stop.get_token());
                // Read before the join, so that waiting for the stopper does not count as fetch
                // time.
                const qint64 elapsed = timer.elapsed();
                if (stopper.joinable()) {
                    // The join must come before the end of this pass: the thread uses stop by
                    // reference, and destroying a joinable std::thread ends the program.
                    stopper.join();
                    s_gate->release();
                }
                ++ran;

                EXPECT_EQ(r.error, c.error) << where << ": " << FetchErrorName(r.error) << " " << r.message.toStdString();
                if (c.status >= 0)
                    EXPECT_EQ(r.status, c.status) << where;
                EXPECT_EQ(r.ok(), c.error == FetchError::None) << where;
                if (!r.ok()) {
                    // The reason names the cause, never libcurl's "No error".
                    EXPECT_FALSE(r.message.isEmpty()) << where;
                    EXPECT_NE(r.message, "No error") << where;
                }
                switch (c.answer) {
                case Answer::Page:
                    EXPECT_EQ(r.bytes, OkPage()) << where;
                    EXPECT_EQ(r.title, "Fine page") << where;
                    break;
                case Answer::Missing:
                    EXPECT_EQ(r.bytes, "<html>gone</html>") << where;
                    break;
                case Answer::Redirects:
                    // The list holds the targets in order, without the starting /r1 but with the
                    // last address, which is also the result's url.
                    EXPECT_EQ(r.redirects, (QStringList{server->url("/r2"), server->url("/r3"), server->url("/final")}))
                        << where;
                    EXPECT_EQ(r.url, server->url("/final")) << where;
                    EXPECT_EQ(r.title, "Final") << where;
                    break;
                case Answer::Stall:
                    // Ended by the stop, not by the server, which holds the body for 30 s.
                    EXPECT_LT(elapsed, 10000) << where;
                    break;
                case Answer::Picture:
                    EXPECT_TRUE(r.mimeType.startsWith("image/png")) << where << " " << r.mimeType.toStdString();
                    EXPECT_LT(r.bytes.size(), 1 << 20) << where;
                    break;
                case Answer::Huge:
                    EXPECT_LE(r.bytes.size(), 100000) << where;
                    break;
                }
            }
            // Five cases take one request and the redirect chain takes four (/r1, /r2, /r3,
            // /final), so 5 + 4 = 9 is the least a fetcher can have counted.
            EXPECT_GE(fetcher.progress().requests.load(), 9);
        }
    }
    // Four routes, two schemes and six answers make 48 fetches; a smaller count means that a route
    // was skipped.
    EXPECT_EQ(ran, 4 * 2 * 6);
}
