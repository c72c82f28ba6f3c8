#include "foundation/testsupport/ClosedPort.h"
#include "web/http/HttpStrings.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/http/HttpClass.h"
#include "web/fetch/FetchStrings.h"
#include "foundation/formats/Md5.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QByteArray page(const QByteArray &title)
{
    return "<html><head><title>" + title + "</title></head><body>Body</body></html>";
}

const QByteArray kHtml = "Content-Type: text/html\r\n";

} // namespace

TEST(HttpClient, StatusTable)
{
    TestHttpServer server;
    struct Case {
        int code;
        bool ok;
        QString error;
    };
    const Case cases[] = {
        {200, true, ""},
        {302, true, ""},
        {404, false, "404 Не найден."},
        {407, false, "407 Требуется установление подлинности через прокси-сервер, Proxy Authentication Required."},
        {416, false, ""},
        {500, false, "500 Внутренняя ошибка сервера, Internal Server Error."},
        {600, false, ""},
        {601, true, ""},
    };
    for (const Case &c : cases) {
        const QByteArray path = "/s" + QByteArray::number(c.code);
        server.reply(path, c.code, kHtml, page("t"));
        THttpClass client;
        client.GetFavIcon = false;
        client.Error = "previous";
        EXPECT_EQ(client.HttpQuery(server.url(path), "GET", false), c.ok) << c.code;
        EXPECT_EQ(client.GetHttpCode(), c.code);
        EXPECT_EQ(client.Error, c.ok ? QString("previous") : c.error) << c.code;
    }
}

TEST(HttpClient, ServerErrorBodiesCountWhenAsked)
{
    TestHttpServer server;
    server.reply("/51", 503, kHtml, QByteArray(51, 'x'));
    server.reply("/50", 503, kHtml, QByteArray(50, 'x'));
    THttpClass client;
    client.GetFavIcon = false;
    client.fAcceptServerErrorBody = true;
    EXPECT_TRUE(client.HttpQuery(server.url("/51"), "GET", false));
    EXPECT_FALSE(client.HttpQuery(server.url("/50"), "GET", false));
    EXPECT_EQ(client.Error, "503 Сервис недоступен, Service Unavailable.");
}

TEST(HttpClient, NoAnswerKeepsCode500AndSaysWhatHappened)
{
    qx::test::ClosedPort closed;
    const int port = closed.Port();
    TestHttpServer silent;
    TestHttpServer::Route stall;
    stall.target = "/stall";
    stall.stall = true;
    silent.addRoute(stall);
    const struct {
        const char *what;
        QString url;
        int timeoutMs;
        QString cause; // libcurl's own words
    } cases[] = {
        {"refused", QString("http://127.0.0.1:%1/").arg(port), 90000, QString("127.0.0.1 port %1").arg(port)},
        {"no answer within the time-out", silent.url("/stall"), 300, "Operation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        THttpClass client;
        client.GetFavIcon = false;
        client.SetTimeout(c.timeoutMs);
        EXPECT_FALSE(client.HttpQuery(c.url, "GET", false));
        EXPECT_EQ(client.GetHttpCode(), 500);
        EXPECT_TRUE(client.Error.startsWith(qx::str::http_query_failed.Text())) << client.Error.toStdString();
        EXPECT_TRUE(client.Error.contains(c.cause)) << client.Error.toStdString();
    }
}

TEST(HttpClient, ResultsOfASuccessfulQuery)
{
    TestHttpServer server;
    server.reply("/p", 200, "Content-Type: text/html; charset=windows-1251\r\n",
                 "<html><head><title>\r\n\xcf\xf0\xe8\xe2\xe5\xf2 Page\n</title></head><BODY>ABC</BODY></html>");
    THttpClass client;
    client.GetFavIcon = false;
    const QString url = server.url("/p?x=1");
    ASSERT_TRUE(client.HttpQuery(url, "GET", true));
    EXPECT_EQ(client.Title, QString::fromUtf8("Привет Page"));
    EXPECT_TRUE(client.Data.contains("<body>abc</body>"));
    EXPECT_EQ(client.Md5URL, MD5(url));
    EXPECT_EQ(client.CurrentHost, "127.0.0.1");
    EXPECT_EQ(client.CurrentPath, "/p");
    EXPECT_EQ(client.CurrentQuery, "x=1");
    EXPECT_FALSE(client.IsProcessing);
}

TEST(HttpClient, Redirects)
{
    TestHttpServer server;
    const QString base = server.url("");
    server.reply("/final", 200, kHtml, page("final"));
    server.reply("/dir/leaf", 200, kHtml, page("leaf"));
    server.reply("/rooted", 301, "Location: /final\r\n", "");
    server.reply("/relative", 302, "Location: dir/leaf\r\n", "");
    server.reply("/schemeless", 302, "Location: //127.0.0.1:" + QByteArray::number(server.port()) + "/final\r\n", "");
    server.reply("/on200", 200, "Location: /final\r\n" + kHtml, page("first"));
    server.reply("/self", 302, "Location: /SELF\r\n", page("self"));
    server.reply("/SELF", 200, kHtml, page("upper"));
    server.reply("/a", 302, "Location: /b\r\n", "");
    server.reply("/b", 302, "Location: /a\r\n", "");
    for (int i = 0; i < 25; ++i)
        server.reply("/chain" + QByteArray::number(i), 302,
                     "Location: /chain" + QByteArray::number(i + 1) + "\r\n", "");

    struct Case {
        const char *path;
        bool ok;
        const char *title;
        QStringList redirects;
    };
    const Case cases[] = {
        {"/rooted", true, "final", {base + "/final"}},
        {"/relative", true, "leaf", {base + "/dir/leaf"}},
        {"/schemeless", true, "final", {base + "/final"}},
        {"/on200", true, "final", {base + "/final"}},
    };
    for (const Case &c : cases) {
        THttpClass client;
        client.GetFavIcon = false;
        EXPECT_EQ(client.HttpQuery(server.url(c.path), "GET", false), c.ok) << c.path;
        EXPECT_EQ(client.Title, c.title) << c.path;
        EXPECT_EQ(client.RedirectedList, c.redirects) << c.path;
        EXPECT_EQ(client.CurrentURL, c.redirects.last());
    }

    THttpClass client;
    client.GetFavIcon = false;
    // Only the path differs in case: another URL, followed.
    EXPECT_TRUE(client.HttpQuery(server.url("/self"), "GET", false));
    EXPECT_EQ(client.Title, "upper");

    EXPECT_FALSE(client.HttpQuery(server.url("/a"), "GET", false));
    EXPECT_TRUE(client.Error.contains(qx::str::fetch_redirect_loop.Text().section("%s", 0, 0))) << client.Error.toStdString();
    EXPECT_FALSE(client.HttpQuery(server.url("/chain0"), "GET", false));
    EXPECT_TRUE(client.Error.contains(qx::ProgramText(qx::str::fetch_too_many_redirects, {QString::number(THttpClass::kMaxRedirects)})))
        << client.Error.toStdString();
    EXPECT_EQ(client.RedirectedList.size(), THttpClass::kMaxRedirects);
}

TEST(HttpClient, SameUrlRedirectIsFinal)
{
    TestHttpServer server;
    const QByteArray self = "Location: http://127.0.0.1:" + QByteArray::number(server.port()) + "/Loop\r\n";
    server.reply("/Loop", 302, self + kHtml, page("here"));
    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_TRUE(client.HttpQuery(server.url("/Loop"), "GET", false));
    EXPECT_TRUE(client.RedirectedList.isEmpty());
    EXPECT_EQ(client.Title, "here");
    // Scheme and host compare without regard to case.
    server.reply("/L2", 302, "Location: HTTP://127.0.0.1:" + QByteArray::number(server.port()) + "/L2\r\n" + kHtml,
                 page("x"));
    EXPECT_TRUE(client.HttpQuery(server.url("/L2"), "GET", false));
    EXPECT_TRUE(client.RedirectedList.isEmpty());
}

TEST(HttpClient, PostBodyIsSentAgainAfterARedirect)
{
    TestHttpServer server;
    server.reply("/post", 302, "Location: /target\r\n", "");
    server.reply("/target", 200, kHtml, page("t"));
    THttpClass client;
    client.GetFavIcon = false;
    client.SetContendSend("a=1&b=%D0%B9");
    ASSERT_TRUE(client.HttpQuery(server.url("/post"), "POST", false));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    for (const auto &r : reqs) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "a=1&b=%D0%B9");
        EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    }
    // The body is for one query only.
    ASSERT_TRUE(client.HttpQuery(server.url("/target"), "POST", false));
    EXPECT_TRUE(server.last().body.isEmpty());

    client.SetContendSend("<x/>");
    ASSERT_TRUE(client.HttpQuery(server.url("/target"), "PUT", false));
    EXPECT_EQ(server.last().method, "PUT");
    EXPECT_EQ(server.last().header("Content-Type"), "text/html");
}

TEST(HttpClient, WireForm)
{
    TestHttpServer server;
    server.reply("/w", 200, kHtml, page("w"));
    THttpClass client;
    client.GetFavIcon = false;
    client.SetFRangeEnd(99);
    ASSERT_TRUE(client.HttpQuery(server.url("/w"), "GET", false));
    const auto r = server.last();
    EXPECT_TRUE(r.head.startsWith("GET /w HTTP/1.0\r\n")) << r.head.toStdString();
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(r.header("User-Agent"), THttpClass::UserAgent());
    EXPECT_EQ(r.header("Range"), "bytes=0-99");
    EXPECT_EQ(r.header("Keep-Alive"), "300");
    EXPECT_EQ(r.header("Connection"), "keep-alive");
}

TEST(HttpClient, CookiesStayWithTheirHost)
{
    TestHttpServer server;
    server.reply("/set", 200, "Set-Cookie: sid=42; Path=/\r\n" + kHtml, page("s"));
    server.reply("/use", 200, kHtml, page("u"));
    THttpClass client;
    client.GetFavIcon = false;
    ASSERT_TRUE(client.HttpQuery(server.url("/set"), "GET", false));
    ASSERT_TRUE(client.HttpQuery(server.url("/use"), "GET", false));
    EXPECT_EQ(server.last().header("Cookie"), "sid=42");

    // Another host (localhost is not 127.0.0.1) never sees it.
    ASSERT_TRUE(client.HttpQuery(QString("http://localhost:%1/use").arg(server.port()), "GET", false));
    EXPECT_EQ(server.last().header("Cookie"), "");
}

TEST(HttpClient, MimeFilterAbortsAtTheHeaders)
{
    TestHttpServer server;
    server.on("/big.png", [](const TestHttpServer::Request &, const auto &send) {
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 67108864\r\n\r\n"))
            return;
        const QByteArray chunk(1 << 20, 'p');
        for (int i = 0; i < 64 && send(chunk); ++i) {
        }
    });
    server.reply("/page", 200, "Content-Type: text/html; charset=utf-8\r\n", page("ok"));
    server.reply("/untyped", 200, "", page("untyped"));
    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_TRUE(client.AddMimeType(" Text/HTML "));
    EXPECT_FALSE(client.AddMimeType("text/html"));
    EXPECT_EQ(client.MimeTypes, QStringList{"text/html"});

    EXPECT_FALSE(client.HttpQuery(server.url("/big.png"), "GET", false));
    EXPECT_EQ(client.Error, "--- Тип документа не соответствует [image/png].");
    EXPECT_LT(client.Size, 64 << 20);
    EXPECT_TRUE(client.HttpQuery(server.url("/page"), "GET", false));
    EXPECT_TRUE(client.HttpQuery(server.url("/untyped"), "GET", false)); // no type counts as text/html
    EXPECT_EQ(client.HttpSend.MimeType, "text/html");
    // the server sees the connection closed before its body went out
    EXPECT_TRUE(qx::test::WaitFor([&] { return server.cutConnections() >= 1; }));
}

TEST(HttpClient, StopEndsAStalledBody)
{
    // The server holds the body back until the test lets it go: only Stop can end the query.
    std::atomic<bool> headSent{false}, release{false}; // outlive the server, whose handler reads them
    TestHttpServer server;
    server.on("/stall", [&](const TestHttpServer::Request &, const auto &send) {
        send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>");
        headSent = true;
        qx::test::WaitFor([&] { return release.load(); });
    });
    THttpClass client;
    client.GetFavIcon = false;
    std::atomic<bool> stopAsked{false};
    std::thread stopper([&] {
        qx::test::WaitFor([&] { return headSent.load(); });
        stopAsked = true;
        client.Stop();
    });
    EXPECT_FALSE(client.HttpQuery(server.url("/stall"), "GET", false));
    EXPECT_TRUE(stopAsked) << "the query ended before anyone stopped it";
    release = true;
    stopper.join();
    EXPECT_FALSE(client.IsProcessing);
}

TEST(HttpClient, AnEndlessBodyEndsAtTheReadersLimitWhichTheErrorNames)
{
    TestHttpServer server;
    server.on("/endless", [](const TestHttpServer::Request &, const auto &send) {
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>"))
            return;
        const QByteArray chunk(64 * 1024, 'x');
        while (send(chunk)) {
        }
    });
    // A page or a service's answer: a few megabytes at most, unless the reader states otherwise.
    EXPECT_EQ(qx::kPageAnswerLimit, 8ll << 20);
    qx::Fetcher fetcher;
    qx::FetchRequest request;
    request.url = server.url("/endless");
    EXPECT_EQ(request.bodyLimit, qx::kPageAnswerLimit);
    const qx::FetchResult r = fetcher.fetch(request, {});
    EXPECT_EQ(r.error, qx::FetchError::TooLarge);
    EXPECT_TRUE(r.bytes.isEmpty());
    const QString eightMb = qx::ProgramText(qx::str::fetch_too_large, {qx::ProgramText(qx::str::fetch_size_mb, {"8"})});
    EXPECT_EQ(r.message, eightMb);

    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_EQ(client.HttpSend.MaxBodySize, qx::kPageAnswerLimit);
    EXPECT_FALSE(client.HttpQuery(server.url("/endless"), "GET", false));
    EXPECT_EQ(client.Error, qx::str::http_query_failed.Text() + eightMb);
    EXPECT_TRUE(client.Data.isEmpty());
    client.SetMaxBodySize(300000);
    EXPECT_FALSE(client.HttpQuery(server.url("/endless"), "GET", false));
    EXPECT_EQ(client.Error, qx::str::http_query_failed.Text() + qx::ProgramText(qx::str::fetch_too_large,
                                                                     {qx::ProgramText(qx::str::fetch_size_bytes, {"300000"})}));
}

TEST(HttpClient, CutBodiesAndHugeBodiesFail)
{
    TestHttpServer server;
    server.on("/cut", [](const TestHttpServer::Request &, const auto &send) {
        send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<html>partial");
    });
    server.reply("/huge", 200, kHtml, QByteArray(300000, 'h'));
    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_FALSE(client.HttpQuery(server.url("/cut"), "GET", false));
    EXPECT_TRUE(client.Error.startsWith(qx::str::http_query_failed.Text())) << client.Error.toStdString();
    client.SetMaxBodySize(100000);
    EXPECT_FALSE(client.HttpQuery(server.url("/huge"), "GET", false));
    EXPECT_TRUE(client.Error.contains(qx::str::fetch_too_large.Text().section("%s", 0, 0))) << client.Error.toStdString();
}

TEST(HttpClient, RawDocumentModeAndOneShotSettings)
{
    TestHttpServer server;
    server.reply("/raw", 200, kHtml, page("raw"));
    server.reply("/utf", 200, kHtml, "<title>\xd0\x96</title>");
    THttpClass client;
    client.GetFavIcon = false;
    client.fNoDataText = true;
    ASSERT_TRUE(client.HttpQuery(server.url("/raw"), "GET", false));
    EXPECT_TRUE(client.Data.isEmpty());
    EXPECT_TRUE(client.Title.isEmpty());
    EXPECT_EQ(client.HttpSend.Document, page("raw"));
    client.fNoDataText = false;
    client.SetFlagStronglyUtf8(true);
    ASSERT_TRUE(client.HttpQuery(server.url("/utf"), "GET", false));
    EXPECT_EQ(client.Title, QString::fromUtf8("Ж"));
    EXPECT_FALSE(client.fStronglyUtf8);
}

TEST(HttpClient, EventsAndFavicon)
{
    TestHttpServer server;
    server.reply("/withicon", 200, kHtml, "<html><head><link rel=\"shortcut icon\" href=\"/i/my.ico\"></head></html>");
    server.reply("/i/my.ico", 200, "Content-Type: image/x-icon\r\n", "ICO");
    server.reply("/plain", 200, kHtml, page("p"));
    server.reply("/favicon.ico", 200, "Content-Type: image/x-icon\r\n", "ROOTICO");
    THttpClass client;
    QStringList events;
    client.OnBeginQuery = [&](THttpClass *, const QString &url) { events << "begin " + url; };
    client.OnFinishQuery = [&](THttpClass *, const QString &url, const QString &) { events << "finish " + url; };
    ASSERT_TRUE(client.HttpQuery(server.url("/withicon"), "GET", false));
    EXPECT_EQ(events, (QStringList{"begin " + server.url("/withicon"), "finish " + server.url("/withicon")}));
    EXPECT_EQ(client.FavoritIconLink, server.url("/i/my.ico"));
    EXPECT_EQ(client.GetFavoritIconData(), "ICO");
    ASSERT_TRUE(client.HttpQuery(server.url("/plain"), "GET", false));
    EXPECT_EQ(client.FavoritIconLink, server.url("/favicon.ico"));
    EXPECT_EQ(client.GetSimplyFavIcon(server.url("/plain")), "ROOTICO");
}
