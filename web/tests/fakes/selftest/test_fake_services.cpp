/*
 * Runs the fake HTTP and WHOIS services on loopback sockets and checks what a client gets from
 * them and what they record about it. Raw sockets are used where the exact bytes, the moment of
 * closing or the number of open connections matter, and the real HTTP client where redirects have
 * to be followed. Since the services answer on their own threads, the tests wait for a recorded
 * request or an idle thread before they check counts. The last test drives the same fixtures
 * through a separate process.
 */
#include "web/tests/fakes/FakeServices.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ini/IniFile.h"
#include "settings/SettingsStore.h"
#include "web/http/HttpClass.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using qx::TFakeHttpService;
using qx::TFakeServices;

namespace {

const QString kData = QStringLiteral(QX_TEST_DATA_DIR);

// Waits for `ready` with a generous bound; the bound only turns a hang into a failure.
template <typename F>
bool waitFor(F ready, int boundMs = 30000)
{
    // The condition is tried before the deadline is looked at, so it runs at least once even with
    // a bound of 0.
    QDeadlineTimer deadline(boundMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Returns a connected blocking socket that the caller must close, or -1. The host has to be a
// dotted IPv4 address, because inet_pton resolves no names.
int connectTo(const QByteArray &host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, host.constData(), &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `bytes` and reads until the peer closes.
QByteArray exchange(const QByteArray &host, int port, const QByteArray &bytes)
{
    // A failed connection gives the same empty result as a peer that closes without a word. The 30
    // s bound applies to each silence, not to the whole exchange, and on expiry the bytes read so
    // far are returned.
    const int fd = connectTo(host, port);
    if (fd < 0)
        return {};
    ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    QByteArray out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return out;
}

// Reads one answer framed by its Content-Length; `rest` keeps what came after it. Empty when the peer
// closed first.
QByteArray readAnswer(int fd, QByteArray &rest)
{
    // Starts from the bytes left over by the previous call, so an answer that arrived together
    // with an earlier one is returned without touching the socket.
    QByteArray out = std::exchange(rest, {});
    char buf[4096];
    for (;;) {
        const qsizetype head = out.indexOf("\r\n\r\n");
        if (head >= 0) {
            const qsizetype at = out.indexOf("Content-Length: ");
            // The header name with its colon and space is 16 characters. For "Content-Length: 4"
            // found at 20, the value starts at 36 and the line ends at 37, so 37 - 20 - 16 = 1
            // character is read. Without the header the body counts as empty.
            const qsizetype length = at < 0 ? 0 : out.mid(at + 16, out.indexOf("\r\n", at) - at - 16).toLongLong();
            // The 4 is the blank line's "\r\n\r\n": with the head ending at 60 and a length of 4,
            // the answer is complete at 68 bytes and anything beyond goes to `rest`.
            if (out.size() >= head + 4 + length) {
                rest = out.mid(head + 4 + length);
                out.truncate(head + 4 + length);
                return out;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return {};
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        out.append(buf, n);
    }
}

QString get(const QString &url, int *code = nullptr)
{
    THttpClass client;
    // The favicon probe would send a request of its own and upset the request counts checked by
    // the tests.
    client.GetFavIcon = false;
    client.HttpQuery(url, QStringLiteral("GET"), false);
    if (code)
        *code = client.GetHttpCode();
    return client.Data;
}

} // namespace

TEST(FakeServices, FixtureRoutesAnswerByMethodAndTarget)
{
    TFakeServices fakes;
    QString error;
    ASSERT_TRUE(fakes.LoadFixtures(kData, &error)) << error.toStdString();
    const QString site = fakes.Address(QStringLiteral("site"));
    const QString captcha = fakes.Address(QStringLiteral("site.captcha"));
    EXPECT_TRUE(site.startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_TRUE(captcha.startsWith(QStringLiteral("http://127.0.0.2:")));
    // A WHOIS address is a bare host and port, without a scheme.
    EXPECT_TRUE(fakes.Address(QStringLiteral("whois.test")).startsWith(QStringLiteral("127.0.0.1:")));

    int code = 0;
    EXPECT_TRUE(get(site + "/page", &code).contains(QStringLiteral("found 42")));
    EXPECT_EQ(code, 200);
    get(site + "/page?x=1", &code); // the target is exact: a query makes it another one
    EXPECT_EQ(code, 404);
    get(site + "/form", &code); // POST only
    EXPECT_EQ(code, 404);

    // A raw answer gets its length and its endpoint markers filled; the redirect leads to the other host.
    const TFakeHttpService &http = fakes.Http(QStringLiteral("site"));
    // A raw exchange does not follow the redirect, so the Location header itself can be checked.
    const QByteArray raw = exchange(http.host(), http.port(), "GET /search?q=abc HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(raw.contains("Location: " + captcha.toLatin1() + "/captcha\r\n")) << raw.constData();
    EXPECT_TRUE(raw.contains("Content-Length: 0")) << raw.constData();
    EXPECT_TRUE(get(site + "/search?q=abc").contains(QStringLiteral("captcha")));
    // The raw exchange above stopped at the redirect, so the single request here is the one the
    // client made by following it.
    EXPECT_EQ(fakes.Http(QStringLiteral("site.captcha")).requestCount(), 1);

    const QByteArray posted = exchange(http.host(), http.port(), "POST /form HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_TRUE(posted.startsWith("HTTP/1.1 201 Made")) << posted.constData();
    EXPECT_TRUE(posted.endsWith("\r\n\r\nposted"));
    EXPECT_EQ(http.last().body, "abc");
    EXPECT_TRUE(get(site + "/slow").contains(QStringLiteral("found 42")));
    EXPECT_TRUE(exchange(http.host(), http.port(), "GET /gone HTTP/1.0\r\n\r\n").contains("found 42"));
}

// A client that talks to an HTTP proxy puts the whole URL in the request line. The route must
// still match by path and query, and the name far.example is never looked up, as the socket goes
// straight to the fake.
TEST(FakeServices, AbsoluteTargetsAreServedAndMarkedProxied)
{
    TFakeHttpService http;
    http.routeBody(QStringLiteral("/x?a=1"), "text/plain", "seen");
    const QByteArray out = exchange(http.host(), http.port(), "GET http://far.example/x?a=1 HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(out.endsWith("seen"));
    ASSERT_EQ(http.requestCount(), 1);
    EXPECT_TRUE(http.last().proxied);
    EXPECT_EQ(http.last().path, "/x?a=1");
    // The same route asked for in the plain form shows that the mark belongs to each request and
    // does not stick to the service.
    exchange(http.host(), http.port(), "GET /x?a=1 HTTP/1.0\r\n\r\n");
    EXPECT_FALSE(http.last().proxied);
}

TEST(FakeServices, StalledConnectionsCountTowardsThePeak)
{
    // Held by pointer so that the service can be destroyed in mid-test, while a client socket is
    // still open.
    auto http = std::make_unique<TFakeHttpService>();
    TFakeHttpService::Route route;
    route.target = QStringLiteral("/stall");
    route.stall = true;
    http->addRoute(route);
    const int a = connectTo(http->host(), http->port());
    const int b = connectTo(http->host(), http->port());
    ::send(a, "GET /stall HTTP/1.0\r\n\r\n", 23, MSG_NOSIGNAL);
    ::send(b, "GET /stall HTTP/1.0\r\n\r\n", 23, MSG_NOSIGNAL);
    // Both requests have been read and neither is answered, so the two connections are certainly
    // open together when the peak is checked.
    ASSERT_TRUE(waitFor([&] { return http->requestCount() == 2; }));
    EXPECT_EQ(http->peakConnections(), 2);
    ::close(a);
    http.reset(); // ends the other stall without waiting for the client
    char c;
    // A result of 0 is an orderly close by the service, with no byte of an answer before it.
    EXPECT_EQ(::recv(b, &c, 1, 0), 0);
    ::close(b);
}

// A connection is served beside a stalled one, and the thread that served it serves the next ones: no
// thread is made per connection.
TEST(FakeServices, ServingThreadsAreUsedAgainForLaterConnections)
{
    TFakeHttpService http;
    TFakeHttpService::Route route;
    route.target = QStringLiteral("/stall");
    route.stall = true;
    http.addRoute(route);
    http.routeBody(QStringLiteral("/x"), "text/plain", "seen");
    const int stalled = connectTo(http.host(), http.port());
    ASSERT_GE(stalled, 0);
    ::send(stalled, "GET /stall HTTP/1.0\r\n\r\n", 23, MSG_NOSIGNAL);
    // The stalled request must hold its thread before the loop starts; from then on the one idle
    // thread can only be the one that answers.
    ASSERT_TRUE(qx::test::WaitFor([&] { return http.requestCount() == 1; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(exchange(http.host(), http.port(), "GET /x HTTP/1.0\r\n\r\n").endsWith("seen")) << i;
        // The answering thread is back waiting before the next connection comes.
        ASSERT_TRUE(qx::test::WaitFor([&] { return http.idleServingThreads() == 1; })) << i;
    }
    // One thread is held by the stall and one answers all five requests. The peak is 2 for the
    // same reason: each connection is finished before the next is opened.
    EXPECT_EQ(http.servingThreads(), 2);
    EXPECT_EQ(http.peakConnections(), 2);
    ::close(stalled);
}

// With kept connections one connection carries request after request, two sent at once included,
// until the client asks to close; without, the service closes after each answer.
TEST(FakeServices, KeptConnectionsServeRequestsUntilTheClientAsksToClose)
{
    // Each pass has its own service, so the request and peak counts start from zero.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "one request each");
        TFakeHttpService http;
        http.setKeepAlive(keep);
        http.routeBody(QStringLiteral("/x"), "text/plain", "seen");
        const int fd = connectTo(http.host(), http.port());
        ASSERT_GE(fd, 0);
        QByteArray rest;
        const QByteArray one = "GET /x HTTP/1.1\r\n\r\n";
        ::send(fd, one.constData(), one.size(), MSG_NOSIGNAL);
        EXPECT_TRUE(readAnswer(fd, rest).endsWith("seen"));
        if (keep) {
            // Both requests leave in one send, so their answers may arrive in one read; `rest`
            // carries the second over to the next call.
            const QByteArray two = one + one;
            ::send(fd, two.constData(), two.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(readAnswer(fd, rest).endsWith("seen"));
            EXPECT_TRUE(readAnswer(fd, rest).endsWith("seen"));
            const QByteArray last = "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n";
            ::send(fd, last.constData(), last.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(readAnswer(fd, rest).endsWith("seen"));
        }
        pollfd p{fd, POLLIN, 0};
        char c;
        // Readable with 0 bytes means closed with nothing left over; an extra answer would make
        // recv return 1.
        EXPECT_TRUE(::poll(&p, 1, 30000) == 1 && ::recv(fd, &c, 1, 0) == 0) << "the service closes";
        ::close(fd);
        // The kept connection carries 1 + 2 + 1 = 4 requests.
        EXPECT_EQ(http.requestCount(), keep ? 4 : 1);
        ASSERT_GE(http.requestCount(), 1);
        EXPECT_EQ(http.requests().back().path, "/x");
        EXPECT_EQ(http.peakConnections(), 1);
    }
}

TEST(FakeServices, WhoisAnswersRecordsAndStaysSilent)
{
    TFakeServices fakes;
    ASSERT_TRUE(fakes.LoadFixtures(kData));
    qx::TFakeWhoisService &whois = fakes.Whois(QStringLiteral("whois.test"));
    // The exchange ends when the service closes the connection after its answer, so the whole text
    // can be compared.
    EXPECT_EQ(exchange(whois.host(), whois.port(), "example.ru\r\n"), "domain: EXAMPLE.RU\ncreated: 2004.05.14\n");
    EXPECT_EQ(exchange(whois.host(), whois.port(), "other.ru\r\n"), "No entries found\n");
    const int fd = connectTo(whois.host(), whois.port());
    ::send(fd, "quiet.ru\r\n", 10, MSG_NOSIGNAL);
    // Once the third question is recorded, the service has read it, and the silence can be judged.
    ASSERT_TRUE(waitFor([&] { return whois.questions().size() == 3; }));
    pollfd p{fd, POLLIN, 0};
    // A close would also make the socket readable, so 0 shows that the connection is still open as
    // well as silent.
    EXPECT_EQ(::poll(&p, 1, 0), 0); // nothing said
    ::close(fd);
    EXPECT_EQ(whois.questions(), (std::vector<QByteArray>{"example.ru", "other.ru", "quiet.ru"}));
}

TEST(FakeServices, PointsTheSettingsStoreAtTheListeners)
{
    QTemporaryDir dir;
    TFakeServices fakes;
    ASSERT_TRUE(fakes.LoadFixtures(kData));
    qx::TSettingsStore store(dir.filePath(QStringLiteral("dataparam.ini")));
    store.RegisterEndpoint(QStringLiteral("site"), QStringLiteral("http://site.example"));
    fakes.Apply(store);
    EXPECT_EQ(store.Endpoint(QStringLiteral("site")), fakes.Address(QStringLiteral("site")));
    // The test registers no endpoint for this name, so the address can only have come from Apply.
    EXPECT_EQ(store.Endpoint(QStringLiteral("whois.test")), fakes.Address(QStringLiteral("whois.test")));
}

TEST(FakeServices, ToolServesWritesEndpointsAndLogsUntilTerminated)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString endpoints = dir.filePath(QStringLiteral("dataparam.ini"));
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    QProcess tool;
    tool.start(QStringLiteral(QX_FAKES_TOOL),
               {QStringLiteral("--fixtures"), kData, QStringLiteral("--endpoints"), endpoints, QStringLiteral("--log"), log});
    ASSERT_TRUE(tool.waitForStarted(30000));
    // The tool runs in another process, so its addresses are learned from the endpoints file,
    // whose appearance is the signal to go on.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(endpoints); }));
    TMemIniFile ini(endpoints);
    const QString site = ini.ReadString(QStringLiteral("Endpoints"), QStringLiteral("site"), QString());
    ASSERT_TRUE(site.startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_TRUE(get(site + "/page").contains(QStringLiteral("found 42")));
    // Opens the log anew on each call to see what the tool has added since; a log that cannot be
    // opened reads as empty.
    const auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(waitFor([&] { return logText().contains("site\tGET /page HTTP/1."); })) << logText().constData();
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(30000));
    // On Unix terminate() sends SIGTERM. A process killed by the signal would be reported as a
    // crash, so a normal exit with code 0 shows that the tool handles it and shuts down by itself.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
}
