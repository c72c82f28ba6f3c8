// Checks against real proxies on loopback (tinyproxy, microsocks, dante), the fake services as the
// location service and as misbehaving HTTP proxies, and raw peers for odd SOCKS replies.
#include "RawPeer.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/proxycheck/ProxyCheckStrings.h"
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/proxycheck/ProxyCheckerThread.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/params/ParamsFixture.h"
#include "web/whois/NameLookup.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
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
        // The page every check asks a proxy for (a SOCKS proxy connects to it, an HTTP proxy fetches it).
        m_fakes.Http(qx::kProxyCheckTargetEndpoint).routeBody("/", "text/plain", "ok");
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
        m_list->SetCheckTarget(*qx::ProxyCheckTarget::FromUrl(target().url("/")));
    }
    qx::TFakeHttpService &target() { return m_fakes.Http(qx::kProxyCheckTargetEndpoint); }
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
    // The fake HTTP service as a proxy that hands every page on: a working HTTP proxy.
    qx::TFakeHttpService &workingHttpProxy()
    {
        auto &s = m_fakes.Http("proxy.working");
        s.routeBody("~.*", "text/plain", "page");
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

// Whether the item failed at the step the text names (the text up to its first "%s").
bool failedAt(const TProxyCheckerItem *item, const TProgramString &step)
{
    return !item->FWorks && item->FTested && item->FErrorText.startsWith(step.Text().section(QStringLiteral("%s"), 0, 0));
}

// A peer that cannot start fails the test with its own log.
#define NEED_PEER(peer) ASSERT_TRUE((peer).Ready()) << (peer).Problem().toStdString()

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
    EXPECT_TRUE(failedAt(bad, qx::str::chproxy_fail_handshake)) << bad->FErrorText.toStdString();
    EXPECT_TRUE(bad->FGeoPlace.isEmpty());

    TProxyCheckerItem *named = add(socks5.Port(), 2, ProxyPeer::kUser, ProxyPeer::kPass, "localhost");
    EXPECT_TRUE(named->CheckProxyServer()) << named->FErrorText.toStdString();
    EXPECT_EQ(named->FIP, "127.0.0.1"); // forward look-up of a name
    EXPECT_EQ(named->FHostName, "localhost");

    // dante would refuse a connection to its own address; to the check target it connects.
    ProxyPeer socks4(ProxyPeer::Socks4, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(socks4);
    TProxyCheckerItem *four = add(socks4.Port(), 1);
    EXPECT_TRUE(four->CheckProxyServer()) << four->FErrorText.toStdString();
}

TEST_F(ProxyCheckPeers, TinyproxyFetchesTheTargetOrOpensATunnel)
{
    ProxyPeer http(ProxyPeer::Http, m_fakes.Http("geoip").url("/probe"));
    NEED_PEER(http);
    // Without the CONNECT test the proxy is asked for the target's page.
    TProxyCheckerItem *plain = add(http.Port(), 0);
    EXPECT_FALSE(plain->CheckProxyServer()); // no login: 407
    EXPECT_EQ(plain->FErrorText, qx::ProgramText(qx::str::chproxy_fail_code, {target().url("/"), "407"}));
    TProxyCheckerItem *login = add(http.Port(), 0, ProxyPeer::kUser, ProxyPeer::kPass);
    EXPECT_TRUE(login->CheckProxyServer()) << login->FErrorText.toStdString();
    ASSERT_EQ(target().requestCount(), 1);
    EXPECT_EQ(target().last().path, "/");

    const QString port = QString::number(m_fakes.Http("geoip").port());
    connectTest("127.0.0.1", port);
    plain->RestoreChecking();
    login->RestoreChecking();
    EXPECT_FALSE(plain->CheckProxyServer());
    // The tunnel refused, said in the program's language with the host asked for.
    EXPECT_EQ(plain->FErrorText, qx::ProgramText(qx::str::chproxy_fail_code, {"127.0.0.1:" + port, "407"}));
    EXPECT_EQ(plain->FErrorText, "Прокси сервер ответил на запрос 127.0.0.1:" + port + " кодом HTTP 407");
    EXPECT_TRUE(login->CheckProxyServer()) << login->FErrorText.toStdString();
    EXPECT_EQ(target().requestCount(), 1); // a tunnel only: no page asked for
    // No CONNECT host: the page again, not a tunnel.
    m_list->FConnectHost.clear();
    plain->RestoreChecking();
    EXPECT_FALSE(plain->CheckProxyServer());
    EXPECT_EQ(plain->FErrorText, qx::ProgramText(qx::str::chproxy_fail_code, {target().url("/"), "407"}));
}

// Stands in for the target at the far end of a tunnel: reads the request, answers with a page.
void answerAsTarget(int fd, RawPeer &peer, const QByteArray &page = "ok")
{
    QByteArray request, byte;
    while (!request.endsWith("\r\n\r\n") && peer.ReadExactly(fd, byte, 1))
        request += byte;
    const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page;
    ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    peer.HoldUntilGone(fd);
}

// A SOCKS5 server that, as many do, connects to no loopback address (its own among them), but to any
// other host, by address or by name.
void guardedSocks5(int fd, RawPeer &peer)
{
    QByteArray b, addr, port;
    if (!peer.ReadExactly(fd, b, 2) || b[0] != 5 || !peer.ReadExactly(fd, b, uchar(b[1])))
        return;
    ::send(fd, "\x05\x00", 2, MSG_NOSIGNAL);
    if (!peer.ReadExactly(fd, b, 4) || b[1] != 1)
        return;
    bool loopback = false;
    if (b[3] == 1 && peer.ReadExactly(fd, addr, 4))
        loopback = uchar(addr[0]) == 127;
    else if (b[3] == 3 && peer.ReadExactly(fd, addr, 1) && peer.ReadExactly(fd, addr, uchar(addr[0])))
        loopback = addr == "localhost";
    else if (b[3] == 4 && peer.ReadExactly(fd, addr, 16))
        loopback = addr == QByteArray(15, '\0') + '\x01';
    else
        return;
    if (!peer.ReadExactly(fd, port, 2))
        return;
    const char reply[] = {5, char(loopback ? 2 : 0), 0, 1, 0, 0, 0, 0, 0, 0};
    ::send(fd, reply, sizeof reply, MSG_NOSIGNAL);
    if (loopback)
        peer.HoldUntilGone(fd);
    else
        answerAsTarget(fd, peer);
}

// Each server passes only as what it is: an HTTP proxy has to hand on the target's page, a SOCKS server
// has to connect to the check target (not to itself); anything else fails and says at which step.
TEST_F(ProxyCheckPeers, EachServerPassesOnlyAsWhatItIs)
{
    ProxyPeer http(ProxyPeer::Http, target().url("/"));
    NEED_PEER(http);
    ProxyPeer socks5(ProxyPeer::Socks5, target().url("/"));
    NEED_PEER(socks5);
    ProxyPeer socks4(ProxyPeer::Socks4, target().url("/"));
    NEED_PEER(socks4);
    // No proxy at all: a service that greets in its own protocol and hangs up, and one that says nothing.
    RawPeer greeting([](int fd, RawPeer &) { ::send(fd, "SSH-2.0-OpenSSH_9.2\r\n", 21, MSG_NOSIGNAL); });
    RawPeer silent([](int fd, RawPeer &peer) { peer.HoldUntilGone(fd); });
    RawPeer guarded(guardedSocks5);
    qx::test::ClosedPort closed;
    m_list->FUseGeoLocation = false;
    const QString login = ProxyPeer::kUser, pass = ProxyPeer::kPass;
    const QString loopbackTarget = target().url("/"), namedTarget = "http://check.example/";
    const struct {
        const char *what;
        int port;
        uint8_t type;
        bool login;
        QString target;
        int timeoutMs;                // a time-out only ends a failing check sooner
        const TProgramString *failAt; // none: works
    } cases[] = {
        {"tinyproxy as HTTP", http.Port(), 0, true, loopbackTarget, 20000, nullptr},
        {"microsocks as HTTP", socks5.Port(), 0, true, loopbackTarget, 2000, &qx::str::chproxy_fail_answer},
        {"dante as HTTP", socks4.Port(), 0, false, loopbackTarget, 2000, &qx::str::chproxy_fail_answer},
        {"a greeting service as HTTP", greeting.Port(), 0, false, loopbackTarget, 2000, &qx::str::chproxy_fail_answer},
        {"a silent listener as HTTP", silent.Port(), 0, false, loopbackTarget, 500, &qx::str::chproxy_fail_answer},
        {"a closed port as HTTP", closed.Port(), 0, false, loopbackTarget, 2000, &qx::str::chproxy_fail_server},
        {"microsocks as SOCKS5", socks5.Port(), 2, true, loopbackTarget, 20000, nullptr},
        {"dante as SOCKS4", socks4.Port(), 1, false, loopbackTarget, 20000, nullptr},
        {"tinyproxy as SOCKS5", http.Port(), 2, true, loopbackTarget, 1000, &qx::str::chproxy_fail_handshake},
        {"a greeting service as SOCKS5", greeting.Port(), 2, false, loopbackTarget, 2000, &qx::str::chproxy_fail_handshake},
        {"a silent listener as SOCKS4", silent.Port(), 1, false, loopbackTarget, 500, &qx::str::chproxy_fail_handshake},
        {"a closed port as SOCKS5", closed.Port(), 2, false, loopbackTarget, 2000, &qx::str::chproxy_fail_server},
        {"a guarded SOCKS5 server, a target by name", guarded.Port(), 2, false, namedTarget, 20000, nullptr},
        {"a guarded SOCKS5 server, a loopback target", guarded.Port(), 2, false, loopbackTarget, 20000,
         &qx::str::chproxy_fail_target},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qx::ProxyCheckTarget checkTarget = *qx::ProxyCheckTarget::FromUrl(c.target);
        m_list->SetCheckTarget(checkTarget);
        m_list->SetfTimeOut(c.timeoutMs);
        TProxyCheckerItem *item = add(c.port, c.type, c.login ? login : QString(), c.login ? pass : QString());
        ASSERT_TRUE(item);
        const bool works = item->CheckProxyServer();
        EXPECT_TRUE(item->FTested);
        if (!c.failAt) {
            EXPECT_TRUE(works && item->FWorks) << item->FErrorText.toStdString();
        } else {
            EXPECT_FALSE(works);
            EXPECT_TRUE(failedAt(item, *c.failAt)) << item->FErrorText.toStdString();
            if (c.failAt == &qx::str::chproxy_fail_target)
                EXPECT_TRUE(item->FErrorText.contains(checkTarget.HostPort())) << item->FErrorText.toStdString();
        }
        m_list->DeleteItem(item->Index, true);
    }
}

// Only the target's own page proves a proxy: a web server that answers every request with a page of its
// own is no HTTP proxy, and a SOCKS server that says it connected but hands nothing on is no SOCKS proxy.
TEST_F(ProxyCheckPeers, OnlyTheTargetsPageProvesAProxy)
{
    target().routeBody("/page", "text/html", "<html><head><title>Proxy check page 51</title></head><body>x</body></html>");
    qx::ProxyCheckTarget page = *qx::ProxyCheckTarget::FromUrl(target().url("/page"));
    page.marker = "Proxy check page 51";
    m_list->SetCheckTarget(page);
    m_list->FUseGeoLocation = false;
    ProxyPeer http(ProxyPeer::Http, target().url("/page"));
    NEED_PEER(http);
    ProxyPeer socks5(ProxyPeer::Socks5, target().url("/page"));
    NEED_PEER(socks5);
    // Greets, says "succeeded" to any connection request, then relays nothing: hangs up, or keeps silent.
    auto sayConnected = [](bool hangUp) {
        return [hangUp](int fd, RawPeer &peer) {
            QByteArray b;
            if (!peer.ReadExactly(fd, b, 2) || !peer.ReadExactly(fd, b, uchar(b[1])))
                return;
            ::send(fd, "\x05\x00", 2, MSG_NOSIGNAL);
            QByteArray head, addr;
            if (!peer.ReadExactly(fd, head, 4) || !peer.ReadExactly(fd, addr, head[3] == 1 ? 6 : head[3] == 4 ? 18 : 1))
                return;
            if (head[3] == 3 && !peer.ReadExactly(fd, addr, uchar(addr[0]) + 2))
                return;
            const char reply[] = {5, 0, 0, 1, 127, 0, 0, 1, 0, 80};
            ::send(fd, reply, sizeof reply, MSG_NOSIGNAL);
            if (!hangUp)
                peer.HoldUntilGone(fd);
        };
    };
    RawPeer hangsUp(sayConnected(true)), silent(sayConnected(false));
    qx::TFakeHttpService &webServer = workingHttpProxy();
    const struct {
        const char *what;
        int port;
        uint8_t type;
        bool login;
        QString error; // empty: works
    } cases[] = {
        {"tinyproxy", http.Port(), 0, true, {}},
        {"microsocks", socks5.Port(), 2, true, {}},
        {"a web server as HTTP", webServer.port(), 0, false,
         qx::ProgramText(qx::str::chproxy_fail_page, {page.Url(), page.marker})},
        // Closed or reset, as the request meets the closed connection or not: the cause is the system's.
        {"a SOCKS5 server that hangs up", hangsUp.Port(), 2, false,
         qx::ProgramText(qx::str::chproxy_fail_answer, {page.Url(), "*"})},
        {"a SOCKS5 server that keeps silent", silent.Port(), 2, false,
         qx::ProgramText(qx::str::chproxy_fail_answer, {page.Url(), qx::str::chproxy_sock_timed_out})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_list->SetfTimeOut(c.error.isEmpty() ? 20000 : 1000);
        TProxyCheckerItem *item = add(c.port, c.type, c.login ? ProxyPeer::kUser : QString(), c.login ? ProxyPeer::kPass : QString());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->CheckProxyServer(), c.error.isEmpty()) << item->FErrorText.toStdString();
        EXPECT_TRUE(item->FTested);
        if (c.error.endsWith('*'))
            EXPECT_TRUE(item->FErrorText.startsWith(c.error.chopped(1))) << item->FErrorText.toStdString();
        else
            EXPECT_EQ(item->FErrorText.toStdString(), c.error.toStdString());
        m_list->DeleteItem(item->Index, true);
    }
}

TEST_F(ProxyCheckPeers, MisbehavingHttpProxies)
{
    const QString notHttp = qx::ProgramText(qx::str::chproxy_fail_answer, {"[::1]:443", qx::str::chproxy_sock_not_http.Text()});
    const struct {
        const char *name;
        QByteArray answer;
        bool works;
        QString error; // expected text; "*" any non-empty
    } cases[] = {
        // The tunnel's far end answers (whatever its code): the proxy relays.
        {"200", "HTTP/1.0 200 Connection established\r\n\r\nHTTP/1.0 404 Not Found\r\n\r\n", true, ""},
        // A tunnel granted through which nothing comes.
        {"200, then nothing", "HTTP/1.0 200 Connection established\r\n\r\n", false, "closed"},
        // A tunnel refused, an answer that is no status line: said in the program's language.
        {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", false,
         "Прокси сервер ответил на запрос [::1]:443 кодом HTTP 403"},
        {"empty line", "\r\n", false, notHttp},
        {"garbage", "\x01\x02zzz\r\n\r\n", false, notHttp},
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
        if (c.error == "*")
            EXPECT_FALSE(item->FErrorText.isEmpty()) << c.name;
        else if (c.error == "closed") // closed, or reset as the request meets the closed connection
            EXPECT_TRUE(item->FErrorText.startsWith(qx::ProgramText(qx::str::chproxy_fail_answer, {"http://[::1]:443/", ""})))
                << c.name;
        else
            EXPECT_EQ(item->FErrorText, c.error) << c.name << ": " << item->FErrorText.toStdString();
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
        answerAsTarget(fd, peer);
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
        const TProgramString &cause;
    } cases[] = {
        {QByteArray(64 * 1024, 'x'), qx::str::chproxy_sock_line_too_long},
        {QByteArray("X-Filler: 1\r\n").repeated(512), qx::str::chproxy_sock_header_lines},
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
        EXPECT_EQ(item->FErrorText, qx::ProgramText(qx::str::chproxy_fail_answer, {"example.test:80", c.cause}));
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
        bool answer;     // an HTTP answer that never ends (else a SOCKS exchange)
    } cases[] = {
        {"a status line that never ends", 0, "HTTP/1.0 200 Connection established", true},
        {"header lines that never end", 0, "X-Filler: 1\r\n", true},
        {"a SOCKS5 reply", 2, QByteArray("\x05\x00\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 12), false},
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
        if (c.answer)
            EXPECT_EQ(item->FErrorText, qx::ProgramText(qx::str::chproxy_fail_answer,
                                                           {"example.test:80", qx::str::chproxy_sock_timed_out}));
        else
            EXPECT_TRUE(failedAt(item, qx::str::chproxy_fail_handshake)) << item->FErrorText.toStdString();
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
    TProxyCheckerItem *item = add(workingHttpProxy().port(), 0);
    EXPECT_TRUE(item->CheckProxyServer());
    EXPECT_EQ(item->FGeoPlace, "../x (), , ");
    EXPECT_FALSE(item->FFlagPicture);
}

// A location look-up that finds nothing says so, instead of a location of bare separators "(), , ".
TEST_F(ProxyCheckPeers, ALocationLookUpThatFailsSaysSo)
{
    qx::test::ClosedPort down;
    auto &empty = m_fakes.Http("geoip.empty");
    empty.routeBody("~.*", "text/html", "a:0:{}");
    TProxyCheckerItem *item = add(workingHttpProxy().port(), 0);
    for (const QString &service : {QStringLiteral("http://127.0.0.1:%1").arg(down.Port()), empty.address()}) {
        SCOPED_TRACE(service.toStdString());
        m_store->SetEndpoint("geoip", service);
        item->RestoreChecking();
        EXPECT_TRUE(item->CheckProxyServer()) << item->FErrorText.toStdString();
        EXPECT_EQ(item->FGeoPlace, qx::str::chproxy_geo_failed.Text());
        EXPECT_FALSE(item->FFlagPicture);
    }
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
    qx::TFakeHttpService &proxy = workingHttpProxy();
    qx::test::ClosedPort refused;
    const int closedPort = refused.Port();
    m_list->FUseGeoLocation = false;
    QVector<TProxyCheckerItem *> items = {add(proxy.port(), 0), add(closedPort, 2), add(proxy.port(), 0, "u", "p")};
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
        EXPECT_EQ(worker->ResultText(), "");
        return worker->CurrentStatus();
    };
    TProxyCheckerThread::Status st = run();
    EXPECT_EQ(st.good, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(st.bad, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(st.percent, 100);
    QFile ok(options.folder + "/succesfuly/HTTP.txt"), bad(options.folder + "/wrong/SOCKS5.txt");
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), QStringLiteral("127.0.0.1:%1\r\n").arg(proxy.port()).toLatin1());
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QStringLiteral("127.0.0.1:%1\r\n").arg(closedPort).toLatin1());
    EXPECT_EQ(proxy.requestCount(), 1);

    // Each check waits for the proxy's answer, which comes after the request is recorded: had the
    // second run checked a tested proxy again, the proxy would count a second request.
    items[1]->RestoreChecking();
    st = run();
    EXPECT_EQ(st.good, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(st.bad, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(proxy.requestCount(), 1);
}

// A result file the disk cannot take ends the run at once and says which file and why; the checks made
// so far keep their results. Before, the run went on and ended as if the files were written.
TEST_F(ProxyCheckPeers, ARunWhoseResultFileCannotBeWrittenStopsAndSaysWhy)
{
    qx::test::ClosedPort refused;
    m_list->FUseGeoLocation = false;
    QVector<TProxyCheckerItem *> items = {add(refused.Port(), 0), add(refused.Port(), 2), add(refused.Port(), 0, "u")};
    qx::ProxyCheckRunOptions options;
    options.writeFiles = true;
    options.folder = m_tmp.path() + "/full";
    options.delayMs = 0;
    ASSERT_TRUE(QDir().mkpath(options.folder + "/wrong"));
    ASSERT_TRUE(QFile::link("/dev/full", options.folder + "/wrong/SOCKS5.txt"));
    auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, m_list.get(), options);
    std::atomic<bool> finished{false};
    worker->SetOnFinished([&] { finished = true; });
    worker->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return finished.load(); }));
    EXPECT_EQ(worker->ResultText(),
              qx::ProgramText(qx::str::chproxy_result_not_written,
                                 {options.folder + "/wrong/SOCKS5.txt", QString::fromLocal8Bit(strerror(ENOSPC))}));
    EXPECT_TRUE(items[0]->FTested && items[1]->FTested);
    EXPECT_FALSE(items[2]->FTested); // not checked after the failure
    EXPECT_EQ(worker->CurrentStatus().bad, (std::array<int, 3>{1, 0, 1}));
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

// Several threads check the proxies of a run at once: as many silent proxies are asked at the same time
// as the run has threads, and a stop ends every check under way (before, one proxy at a time: the stop
// found one check to end, and the others waited their turn).
TEST_F(ProxyCheckPeers, ARunChecksSeveralAtOnceAndAStopEndsThemAll)
{
    auto &s = fakeProxy({}, true);
    connectTest("example.test");
    m_list->SetfTimeOut(60000);
    QVector<TProxyCheckerItem *> items;
    for (int i = 0; i < 12; ++i)
        items.append(add(s.port(), 0, QStringLiteral("u%1").arg(i)));
    qx::ProxyCheckRunOptions options;
    options.threads = 8;
    auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, m_list.get(), options);
    std::atomic<bool> finished{false};
    worker->SetOnFinished([&] { finished = true; });
    worker->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return s.requestCount() == 8; }));
    worker->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return finished.load(); }));
    for (const TProxyCheckerItem *item : items)
        EXPECT_FALSE(item->FTested) << item->FUser.toStdString();
    EXPECT_EQ(s.requestCount(), 8);
}

// A run with many threads finds what a run with one finds, proxy by proxy.
TEST_F(ProxyCheckPeers, ARunWithManyThreadsFindsWhatOneThreadFinds)
{
    ProxyPeer http(ProxyPeer::Http, target().url("/"));
    NEED_PEER(http);
    ProxyPeer socks5(ProxyPeer::Socks5, target().url("/"));
    NEED_PEER(socks5);
    qx::TFakeHttpService &web = workingHttpProxy();
    qx::test::ClosedPort closed;
    m_list->FUseGeoLocation = false;
    target().routeBody("/page", "text/html", "<title>Run page</title>");
    qx::ProxyCheckTarget page = *qx::ProxyCheckTarget::FromUrl(target().url("/page"));
    page.marker = "Run page";
    m_list->SetCheckTarget(page);
    // The right logins once each, wrong ones, a web server, closed ports of every type.
    QVector<TProxyCheckerItem *> items = {add(http.Port(), 0, ProxyPeer::kUser, ProxyPeer::kPass),
                                          add(socks5.Port(), 2, ProxyPeer::kUser, ProxyPeer::kPass)};
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i);
        items.append(add(http.Port(), 0, ProxyPeer::kUser, "x" + n));
        items.append(add(socks5.Port(), 2, ProxyPeer::kUser, "x" + n));
        items.append(add(web.port(), 0, "w" + n));
        items.append(add(closed.Port(), uint8_t(i % 3), "c" + n));
    }
    ASSERT_FALSE(items.contains(nullptr));
    struct Result {
        bool tested, works;
        QString error;
        bool operator==(const Result &) const = default;
    };
    auto run = [&](int threads) {
        for (TProxyCheckerItem *item : items)
            item->RestoreChecking();
        qx::ProxyCheckRunOptions options;
        options.delayMs = 0;
        options.threads = threads;
        auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, m_list.get(), options);
        std::atomic<bool> finished{false};
        worker->SetOnFinished([&] { finished = true; });
        worker->ProcessAction();
        EXPECT_TRUE(qx::test::WaitFor([&] { return finished.load(); }));
        QVector<Result> results;
        // The same texts but for the milliseconds a connection took.
        static const QRegularExpression took(QStringLiteral("after \\d+ ms"));
        for (const TProxyCheckerItem *item : items)
            results.append({item->FTested, item->FWorks, QString(item->FErrorText).replace(took, "after a while")});
        return std::make_pair(results, worker->CurrentStatus());
    };
    const auto [one, oneStatus] = run(1);
    const auto [many, manyStatus] = run(16);
    ASSERT_EQ(one.size(), many.size());
    for (qsizetype i = 0; i < one.size(); ++i)
        EXPECT_TRUE(one[i] == many[i]) << i << ": " << one[i].error.toStdString() << " / " << many[i].error.toStdString();
    EXPECT_EQ(oneStatus.good, manyStatus.good);
    EXPECT_EQ(oneStatus.bad, manyStatus.bad);
    EXPECT_EQ(manyStatus.percent, 100);
    EXPECT_EQ(oneStatus.good, (std::array<int, 3>{1, 0, 1})); // the right logins through tinyproxy and microsocks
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
    const QString httpFile =
        write("http.txt", QStringLiteral("127.0.0.1:%1:quser:qpass\n\nbroken line without port\n").arg(http.Port()));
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
    EXPECT_EQ(lines[0], QStringLiteral("127.0.0.1:%1:quser:qpass\tHTTP\tworks\t%2\t").arg(http.Port()).arg(geo));
    EXPECT_EQ(lines[1], QStringLiteral("127.0.0.1:%1:quser:qpass\tSOCKS5\tworks\t%2\t").arg(socks5.Port()).arg(geo));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("127.0.0.1:%1:quser:wrong\tSOCKS5\tfailed\t\t").arg(socks5.Port())));
    EXPECT_GT(lines[2].size(), lines[2].indexOf("failed\t\t") + 8); // an error text
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("127.0.0.1:%1\tSOCKS5\tfailed\t\t").arg(closedPort)));
    QFile good(out + "/succesfuly/SOCKS5.txt"), bad(out + "/wrong/SOCKS5.txt"), goodHttp(out + "/succesfuly/HTTP.txt");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly) && bad.open(QIODevice::ReadOnly) && goodHttp.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll().count("\r\n"), 1);
    EXPECT_EQ(bad.readAll().count("\r\n"), 2);
    EXPECT_EQ(goodHttp.readAll(), QStringLiteral("127.0.0.1:%1:quser:qpass\r\n").arg(http.Port()).toLatin1());
    EXPECT_GE(target().requestCount(), 1); // the page came from the check target the settings name

    // A result file the disk cannot take: the cause on stderr, and no success.
    const QString full = m_tmp.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(full + "/succesfuly"));
    ASSERT_TRUE(QFile::link("/dev/full", full + "/succesfuly/HTTP.txt"));
    EXPECT_EQ(RunProgram(QX_PROXYCHECK_TOOL, {"--out", full, "http=" + httpFile}, &output, int(qx::test::kWaitBound.count())), 1)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QString(full + "/succesfuly/HTTP.txt: " + QString::fromLocal8Bit(strerror(ENOSPC))).toUtf8()))
        << output.toStdString();

    // The proxies a run ended that way never came to read "not checked", not "failed" with no cause.
    ASSERT_TRUE(QDir().mkpath(full + "/wrong"));
    ASSERT_TRUE(QFile::link("/dev/full", full + "/wrong/SOCKS5.txt"));
    {
        QFile ini(m_tmp.path() + "/dataparam.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[ProxyCheckerServiceParam]\nThreadsCount=1\n");
    }
    const QString closedFile = write("closed.txt", QStringLiteral("127.0.0.1:%1\n127.0.0.1:%1:a\n127.0.0.1:%1:b\n").arg(closedPort));
    EXPECT_EQ(RunProgram(QX_PROXYCHECK_TOOL, {"--out", full, "socks5=" + closedFile}, &output, int(qx::test::kWaitBound.count())), 1)
        << output.toStdString();
    const QStringList ended = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts).filter("\tSOCKS5\t");
    ASSERT_EQ(ended.size(), 3) << output.toStdString();
    EXPECT_TRUE(ended[0].contains("\tfailed\t\t")) << ended[0].toStdString();
    EXPECT_EQ(ended[1], QStringLiteral("127.0.0.1:%1:a\tSOCKS5\tnot checked\t\t").arg(closedPort));
    EXPECT_EQ(ended[2], QStringLiteral("127.0.0.1:%1:b\tSOCKS5\tnot checked\t\t").arg(closedPort));
}

} // namespace
