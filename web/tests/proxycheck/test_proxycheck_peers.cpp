// Checks against real proxies on loopback (tinyproxy, microsocks, dante), the fake services as the
// location service and as misbehaving HTTP proxies, and raw peers for odd SOCKS replies.
#include "RawPeer.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/proxycheck/ProxyCheckerThread.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/params/ParamsFixture.h"
#include "web/whois/NameLookup.h"

#include <QFile>
#include <QHash>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {

class TableLookup : public qx::NameLookup {
public:
    QHash<QString, QString> ips, names;
    QString IPv4Of(const QString &host) override { return ips.value(host); }
    QString NameOf(const QString &ip) override { return names.value(ip); }
};

const QByteArray kGeo = "a:4:{s:21:\"geoplugin_countryName\";s:11:\"Netherlands\";s:21:\"geoplugin_countryCode\";"
                        "s:2:\"NL\";s:14:\"geoplugin_city\";s:9:\"Amsterdam\";s:16:\"geoplugin_region\";s:13:\"North Holland\";}";

class ProxyCheckPeers : public ParamsFixture {
protected:
    void SetUp() override
    {
        ParamsFixture::SetUp();
        m_fakes.Http("geoip").routeBody("/php.gp?base_currency=USD&ip=127.0.0.1", "text/html", kGeo);
        m_fakes.Http("geoip").routeBody("/probe", "text/plain", "ok");
        m_fakes.Apply(*m_store);
        m_names.ips = {{"localhost", "127.0.0.1"}};
        m_names.names = {{"127.0.0.1", "loopback.test"}};
        qx::SetNameLookup(&m_names);
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/images/flags"));
        QImage flag(70, 40, QImage::Format_RGB32);
        flag.fill(Qt::red);
        // Qt writes no GIF; the reader goes by the content, so a PNG named .gif stands in for a flag.
        ASSERT_TRUE(flag.save(m_tmp.path() + "/projects/images/flags/Netherlands.gif", "PNG"));
        m_list = std::make_unique<TProxyCheckerList>();
        m_list->SetfTimeOut(20000);
    }
    void TearDown() override
    {
        m_list.reset();
        qx::SetNameLookup(nullptr);
        ParamsFixture::TearDown();
    }
    // The fake HTTP service as a proxy: CONNECT answered with `raw` (empty: closed without a word).
    qx::TFakeHttpService &fakeProxy(const QByteArray &raw, bool stall = false)
    {
        auto &s = m_fakes.Http("proxy");
        qx::TFakeHttpService::Route r;
        r.method = "CONNECT";
        r.target = "~.*";
        r.stall = stall;
        if (!raw.isEmpty())
            r.handler = [raw](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) { send(raw); };
        s.addRoute(r);
        return s;
    }
    TProxyCheckerItem *add(int port, uint8_t type, const QString &user = {}, const QString &pass = {},
                           const QString &host = "127.0.0.1")
    {
        return m_list->AddServer(host, QString::number(port), user, pass, type);
    }
    void connectTest(const QString &host, const QString &port = "80")
    {
        m_list->FUseConnectTest = true;
        m_list->FConnectHost = host;
        m_list->FConnectPort = port;
    }

    qx::TFakeServices m_fakes;
    TableLookup m_names;
    std::unique_ptr<TProxyCheckerList> m_list;
};

#define NEED_PEER(peer)                                                                                                \
    if (!(peer).Ready())                                                                                               \
    GTEST_SKIP() << (peer).Problem().toStdString()

TEST_F(ProxyCheckPeers, SocksPeersWorkWithTheRightLoginAndFailWithAWrongOne)
{
    ProxyPeer socks5(ProxyPeer::Socks5, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(socks5);
    TProxyCheckerItem *good = add(socks5.Port(), 2, ProxyPeer::kUser, ProxyPeer::kPass);
    TProxyCheckerItem *bad = add(socks5.Port(), 2, ProxyPeer::kUser, "wrong");
    EXPECT_TRUE(good->CheckProxyServer());
    EXPECT_TRUE(good->FTested && good->FWorks);
    EXPECT_TRUE(good->FErrorText.isEmpty());
    EXPECT_EQ(good->FLocalIP, "127.0.0.1");
    EXPECT_GT(good->FLocalPort.toInt(), 0);
    EXPECT_GE(good->FResponseTime, 0);
    EXPECT_EQ(good->FIP, "127.0.0.1");
    EXPECT_EQ(good->FHostName, "loopback.test"); // reverse look-up of an address
    EXPECT_EQ(good->FGeoPlace, "Netherlands (NL), North Holland, Amsterdam");
    ASSERT_TRUE(good->FFlagPicture);
    EXPECT_EQ(good->FFlagPicture->size(), QSize(35, 20));

    EXPECT_FALSE(bad->CheckProxyServer());
    EXPECT_TRUE(bad->FTested);
    EXPECT_FALSE(bad->FWorks);
    EXPECT_FALSE(bad->FErrorText.isEmpty());
    EXPECT_TRUE(bad->FGeoPlace.isEmpty());

    TProxyCheckerItem *named = add(socks5.Port(), 2, ProxyPeer::kUser, ProxyPeer::kPass, "localhost");
    EXPECT_TRUE(named->CheckProxyServer()) << named->FErrorText.toStdString();
    EXPECT_EQ(named->FIP, "127.0.0.1"); // forward look-up of a name
    EXPECT_EQ(named->FHostName, "localhost");

    // dante refuses a connection to its own address, so the self-connect ends in its refusal: the
    // check runs to its end and reports dante's answer.
    ProxyPeer socks4(ProxyPeer::Socks4, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(socks4);
    TProxyCheckerItem *four = add(socks4.Port(), 1);
    four->CheckProxyServer();
    EXPECT_TRUE(four->FTested);
    if (!four->FWorks)
        EXPECT_TRUE(four->FErrorText.contains("SOCKS4")) << four->FErrorText.toStdString();
}

TEST_F(ProxyCheckPeers, TinyproxyConnectAnswers)
{
    ProxyPeer http(ProxyPeer::Http, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(http);
    const QString target = "127.0.0.1";
    const QString port = QString::number(m_fakes.Http("geoip").port());
    TProxyCheckerItem *plain = add(http.Port(), 0);
    EXPECT_TRUE(plain->CheckProxyServer()); // no CONNECT test: a TCP connection is enough
    plain->RestoreChecking();
    connectTest(target, port);
    EXPECT_FALSE(plain->CheckProxyServer()); // no login: 407
    EXPECT_EQ(plain->FErrorText, "Http header code proxy connection to host is not a 200 (http code: 407)");
    TProxyCheckerItem *login = add(http.Port(), 0, ProxyPeer::kUser, ProxyPeer::kPass);
    EXPECT_TRUE(login->CheckProxyServer()) << login->FErrorText.toStdString();
    // The CONNECT test is never sent through SOCKS proxies; nor with no host.
    m_list->FConnectHost.clear();
    login->RestoreChecking();
    EXPECT_TRUE(plain->CheckProxyServer());
}

TEST_F(ProxyCheckPeers, MisbehavingHttpProxies)
{
    const struct {
        const char *name;
        QByteArray answer;
        bool works;
        const char *error; // expected text; "*" any non-empty
    } cases[] = {
        {"200", "HTTP/1.0 200 Connection established\r\n\r\n", true, ""},
        {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", false,
         "Http header code proxy connection to host is not a 200 (http code: 403)"},
        {"empty line", "\r\n", false, "Http header code proxy connection to host is not a 200 (http code: 0)"},
        {"garbage", "\x01\x02zzz\r\n\r\n", false, "Http header code proxy connection to host is not a 200 (http code: 0)"},
        {"close", "", false, "*"},
    };
    for (const auto &c : cases) {
        qx::TFakeServices fakes;
        auto &s = fakes.Http("p");
        qx::TFakeHttpService::Route r;
        r.method = "CONNECT";
        r.target = "~.*";
        r.close = true;
        const QByteArray answer = c.answer;
        if (!answer.isEmpty())
            r.handler = [answer](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) { send(answer); };
        s.addRoute(r);
        connectTest("::1", "443");
        TProxyCheckerItem *item = add(s.port(), 0, "u", "p");
        EXPECT_EQ(item->CheckProxyServer(), c.works) << c.name;
        EXPECT_TRUE(item->FTested) << c.name;
        if (QByteArray(c.error) == "*")
            EXPECT_FALSE(item->FErrorText.isEmpty()) << c.name;
        else
            EXPECT_EQ(item->FErrorText, c.error) << c.name;
        ASSERT_EQ(s.requestCount(), 1) << c.name;
        EXPECT_EQ(s.last().requestLine(), "CONNECT [::1]:443 HTTP/1.0") << c.name;
        EXPECT_EQ(s.last().header("Proxy-Authorization"), "Basic dTpw") << c.name;
        m_list->DeleteItem(item->Index, true);
    }
}

TEST_F(ProxyCheckPeers, SilentProxyEndsAtTheTimeOutAndClosedPortFails)
{
    auto &s = fakeProxy({}, true);
    connectTest("example.test");
    m_list->SetfTimeOut(300);
    TProxyCheckerItem *silent = add(s.port(), 0);
    EXPECT_FALSE(silent->CheckProxyServer());
    EXPECT_TRUE(silent->FTested);
    EXPECT_FALSE(silent->FErrorText.isEmpty());

    qx::test::ClosedPort refused;
    const int closedPort = refused.Port();
    TProxyCheckerItem *closed = add(closedPort, 2);
    EXPECT_FALSE(closed->CheckProxyServer());
    EXPECT_TRUE(closed->FTested);
    EXPECT_FALSE(closed->FErrorText.isEmpty());
}

TEST_F(ProxyCheckPeers, Socks4SendsTheUserAsUserIdAndGarbageRepliesFail)
{
    RawPeer socks4([](int fd, RawPeer &peer) {
        QByteArray head;
        if (!peer.ReadExactly(fd, head, 8))
            return;
        QByteArray id, b;
        while (peer.ReadExactly(fd, b, 1) && b[0] != '\0')
            id += b;
        const char ok[] = {0, 0x5a, 0, 0, 0, 0, 0, 0};
        ::send(fd, ok, sizeof ok, MSG_NOSIGNAL);
        peer.HoldUntilGone(fd);
    });
    TProxyCheckerItem *item = add(socks4.Port(), 1, "agent7", "ignored");
    EXPECT_TRUE(item->CheckProxyServer()) << item->FErrorText.toStdString();
    EXPECT_TRUE(socks4.Received().contains(QByteArray("agent7") + '\0'));

    RawPeer garbage([](int fd, RawPeer &peer) {
        QByteArray greeting;
        peer.ReadExactly(fd, greeting, 3);
        ::send(fd, "\x07\x07\x07\x07", 4, MSG_NOSIGNAL);
        peer.HoldUntilGone(fd);
    });
    TProxyCheckerItem *bad = add(garbage.Port(), 2);
    EXPECT_FALSE(bad->CheckProxyServer());
    EXPECT_TRUE(bad->FTested);
    EXPECT_FALSE(bad->FErrorText.isEmpty());
}

TEST_F(ProxyCheckPeers, AnAnswerWithoutLineEndsOrWithEndlessHeadersFailsEarly)
{
    connectTest("example.test");
    const struct {
        QByteArray chunk; // sent again and again until the checker hangs up
        const char *error;
    } cases[] = {
        {QByteArray(64 * 1024, 'x'), "Line too long"},
        {QByteArray("X-Filler: 1\r\n").repeated(512), "Too many header lines"},
    };
    for (const auto &c : cases) {
        RawPeer flood([&c](int fd, RawPeer &peer) {
            QByteArray request, byte;
            while (!request.endsWith("\r\n\r\n") && peer.ReadExactly(fd, byte, 1))
                request += byte;
            for (int i = 0; i < 1024; ++i) // 64 MB at most
                if (::send(fd, c.chunk.constData(), size_t(c.chunk.size()), MSG_NOSIGNAL) < 0)
                    return;
            peer.HoldUntilGone(fd);
        });
        TProxyCheckerItem *item = add(flood.Port(), 0);
        EXPECT_FALSE(item->CheckProxyServer());
        EXPECT_EQ(item->FErrorText, c.error);
    }
}

TEST_F(ProxyCheckPeers, APeerThatDripsOneByteASecondIsCutOffByTheCheckDeadline)
{
    connectTest("example.test");
    m_list->SetfTimeOut(1500);
    const struct {
        const char *what;
        uint8_t type;
        QByteArray drip; // sent a byte a second, over and over, until the checker hangs up
        const char *error;
    } cases[] = {
        {"a status line that never ends", 0, "HTTP/1.0 200 Connection established", "Connection timed out"},
        {"header lines that never end", 0, "X-Filler: 1\r\n", "Connection timed out"},
        {"a SOCKS5 reply", 2, QByteArray("\x05\x00\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 12), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer drip([&c](int fd, RawPeer &peer) {
            for (qsizetype i = 0;; ++i) {
                if (::send(fd, c.drip.constData() + i % c.drip.size(), 1, MSG_NOSIGNAL) < 0 || peer.GoneWithin(fd, 1000))
                    return;
            }
        });
        TProxyCheckerItem *item = add(drip.Port(), c.type);
        std::atomic<bool> done{false};
        std::thread checker([&] {
            item->CheckProxyServer();
            done = true;
        });
        // Bytes keep coming within every single wait's time-out: only a deadline over the whole check ends it.
        const bool ended = qx::test::WaitFor([&] { return done.load(); });
        if (!ended)
            m_list->Abort();
        checker.join();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(item->FTested);
        EXPECT_FALSE(item->FWorks);
        if (c.error)
            EXPECT_EQ(item->FErrorText, c.error);
        else
            EXPECT_FALSE(item->FErrorText.isEmpty());
    }
}

TEST_F(ProxyCheckPeers, CountryThatIsNoPlainFileNameLoadsNoFlag)
{
    auto &other = m_fakes.Http("geoip.other");
    m_store->SetEndpoint("geoip", other.address());
    other.addRoute({"GET", "/php.gp?base_currency=USD&ip=127.0.0.1",
                                    [](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
                                        send(qx::TFakeHttpService::response(
                                            200, "Content-Type: text/html\r\n",
                                            "a:1:{s:21:\"geoplugin_countryName\";s:4:\"../x\";}"));
                                    }});
    QImage flag(10, 10, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(m_tmp.path() + "/projects/images/x.gif", "PNG"));
    RawPeer open([](int fd, RawPeer &peer) { peer.HoldUntilGone(fd); });
    TProxyCheckerItem *item = add(open.Port(), 0);
    EXPECT_TRUE(item->CheckProxyServer());
    EXPECT_EQ(item->FGeoPlace, "../x (), , ");
    EXPECT_FALSE(item->FFlagPicture);
}

TEST_F(ProxyCheckPeers, AbortMidCheckLeavesTheItemUntested)
{
    auto &s = fakeProxy({}, true);
    connectTest("example.test");
    TProxyCheckerItem *item = add(s.port(), 0);
    std::atomic<bool> done{false};
    std::thread checker([&] {
        item->CheckProxyServer();
        done = true;
    });
    ASSERT_TRUE(qx::test::WaitFor([&] { return s.requestCount() == 1; }));
    m_list->Abort();
    ASSERT_TRUE(qx::test::WaitFor([&] { return done.load(); }));
    checker.join();
    EXPECT_FALSE(item->FTested);
    EXPECT_FALSE(item->FWorks);
}

TEST_F(ProxyCheckPeers, RunCountsWritesFilesAndASecondRunChecksOnlyUntested)
{
    RawPeer open([](int fd, RawPeer &peer) { peer.HoldUntilGone(fd); });
    qx::test::ClosedPort refused;
    const int closedPort = refused.Port();
    m_list->FUseGeoLocation = false;
    QVector<TProxyCheckerItem *> items = {add(open.Port(), 0), add(closedPort, 2), add(open.Port(), 0, "u", "p")};
    items[2]->FTested = items[2]->FWorks = true; // tested before: skipped, not counted
    qx::ProxyCheckRunOptions options;
    options.writeFiles = true;
    options.folder = m_tmp.path() + "/results";
    options.delayMs = 0;
    ASSERT_TRUE(QDir().mkpath(options.folder));
    auto run = [&] {
        auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, m_list.get(), options);
        std::atomic<bool> finished{false};
        worker->SetOnFinished([&] { finished = true; });
        worker->ProcessAction();
        EXPECT_TRUE(qx::test::WaitFor([&] { return finished.load(); }));
        return worker->CurrentStatus();
    };
    TProxyCheckerThread::Status st = run();
    EXPECT_EQ(st.good, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(st.bad, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(st.percent, 100);
    QFile ok(options.folder + "/succesfuly/HTTP.txt"), bad(options.folder + "/wrong/SOCKS5.txt");
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), QStringLiteral("127.0.0.1:%1\r\n").arg(open.Port()).toLatin1());
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QStringLiteral("127.0.0.1:%1\r\n").arg(closedPort).toLatin1());

    // The client's connect completes before the peer's accept: wait for the peer to catch up.
    ASSERT_TRUE(qx::test::WaitFor([&] { return open.Accepted() == 1; }));
    items[1]->RestoreChecking();
    st = run();
    EXPECT_EQ(st.good, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(st.bad, (std::array<int, 3>{0, 0, 1}));
    // A connection of our own after the run: the peer accepts in order, so had the run reached the
    // tested proxy again, that connection would be counted before ours.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(open.Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(qx::test::WaitFor([&] { return open.Accepted() >= 2; }));
    EXPECT_EQ(open.Accepted(), 2);
}

TEST_F(ProxyCheckPeers, StoppingARunLeavesTheCheckedItemUntestedAndUncounted)
{
    auto &s = fakeProxy({}, true);
    connectTest("example.test");
    QVector<TProxyCheckerItem *> items = {add(s.port(), 0), add(s.port(), 0, "u")};
    qx::ProxyCheckRunOptions options;
    auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, m_list.get(), options);
    std::atomic<bool> finished{false};
    worker->SetOnFinished([&] { finished = true; });
    worker->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return s.requestCount() == 1; }));
    worker->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return finished.load(); }));
    EXPECT_FALSE(items[0]->FTested) << items[0]->FErrorText.toStdString();
    EXPECT_FALSE(items[1]->FTested) << items[1]->FErrorText.toStdString();
    EXPECT_EQ(worker->CurrentStatus().bad, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(s.requestCount(), 1);
}

} // namespace

namespace {

TEST_F(ProxyCheckPeers, ConsoleDriverMarksPeersAndWritesResultFiles)
{
    ProxyPeer http(ProxyPeer::Http, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(http);
    ProxyPeer socks5(ProxyPeer::Socks5, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(socks5);
    qx::test::ClosedPort refused;
    const int closedPort = refused.Port();
    ASSERT_TRUE(m_fakes.WriteEndpoints(m_tmp.path() + "/dataparam.ini"));
    auto write = [&](const QString &name, const QString &text) {
        QFile f(m_tmp.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0);
        return f.fileName();
    };
    const QString httpFile = write("http.txt", QStringLiteral("127.0.0.1:%1\n\nbroken line without port\n").arg(http.Port()));
    const QString socksFile = write("socks.txt", QStringLiteral("127.0.0.1:%1:quser:qpass\n127.0.0.1:%1:quser:wrong\n127.0.0.1:%2\n")
                                                     .arg(socks5.Port())
                                                     .arg(closedPort));
    const QString out = m_tmp.path() + "/out";
    QByteArray output;
    ASSERT_EQ(RunProgram(QX_PROXYCHECK_TOOL, {"--out", out, "http=" + httpFile, "socks5=" + socksFile}, &output,
                         int(qx::test::kWaitBound.count())),
              0)
        << output.toStdString();
    const QString geo = "Netherlands (NL), North Holland, Amsterdam";
    const QStringList lines = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << output.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("127.0.0.1:%1\tHTTP\tworks\t%2\t").arg(http.Port()).arg(geo));
    EXPECT_EQ(lines[1], QStringLiteral("127.0.0.1:%1:quser:qpass\tSOCKS5\tworks\t%2\t").arg(socks5.Port()).arg(geo));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("127.0.0.1:%1:quser:wrong\tSOCKS5\tfailed\t\t").arg(socks5.Port())));
    EXPECT_GT(lines[2].size(), lines[2].indexOf("failed\t\t") + 8); // an error text
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("127.0.0.1:%1\tSOCKS5\tfailed\t\t").arg(closedPort)));
    QFile good(out + "/succesfuly/SOCKS5.txt"), bad(out + "/wrong/SOCKS5.txt"), goodHttp(out + "/succesfuly/HTTP.txt");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly) && bad.open(QIODevice::ReadOnly) && goodHttp.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll().count("\r\n"), 1);
    EXPECT_EQ(bad.readAll().count("\r\n"), 2);
    EXPECT_EQ(goodHttp.readAll(), QStringLiteral("127.0.0.1:%1\r\n").arg(http.Port()).toLatin1());
}

} // namespace
