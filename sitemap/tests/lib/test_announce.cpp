// The sitemap announcer against fake sites and engines on loopback: the probe, each engine's state, the
// request an engine gets, the stop; the engine list file; the robots line and the announced address.
#include "sitemap/lib/SiteMapPoster.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using qx::TFakeHttpService;

namespace {

// Takes the body before the headers, the other way round from TFakeHttpService::response, so most
// routes can leave the headers out and answer as text/html. A header line passed in brings its own
// CRLF, as the default does.
QByteArray answer(int code, const QByteArray &body, const QByteArray &headers = "Content-Type: text/html\r\n")
{
    return TFakeHttpService::response(code, headers, body);
}

// Keeps what the poster reports, indexed by the engine's position in the list given to the poster.
// The vectors are sized once and indexed without a check, so the count passed in must equal the
// number of engines. A state of -1 means that EngineChanged was not called for that engine, which
// the tests use to prove that an engine was left alone.
struct RecordingPosterHost : TSiteMapPosterHost {
    QVector<int> states;
    QVector<QString> statuses;
    QVector<QVector<int>> history; // every state each engine passed through
    QString result;
    bool began = false, finished = false;
    explicit RecordingPosterHost(int engines) : states(engines, -1), statuses(engines), history(engines) {}
    void UpdateEnginesStatus() override { began = true; }
    void EngineChanged(int index, int state, const QString &status) override
    {
        states[index] = state;
        statuses[index] = status;
        history[index] << state;
    }
    void CompliteProcessing(const QString &text) override
    {
        // The flag is set last: run() and the tests wait on finished and read result straight
        // afterwards.
        result = text;
        finished = true;
    }
};

// Builds an engine from just the fields an announcement test varies. With no success text a plain
// 200 is enough for Sent; with one, the answer has to contain it. Id stays unset, so the engine
// list test fills it in itself.
TEngineItem engine(const QString &name, const QString &link, const QString &success = QString(),
                   const QString &method = QStringLiteral("GET"))
{
    TEngineItem e;
    e.Name = name;
    e.Link = link;
    e.SucessResultStr = success;
    e.Method = method;
    e.Host = QStringLiteral("127.0.0.1");
    return e;
}

class SitemapAnnounce : public ::testing::Test {
protected:
    // Runs an announcement of the site at the fake service to `engines`; waits for its end.
    RecordingPosterHost run(const QVector<TEngineItem> &engines, int kind = 0)
    {
        // Declared before the poster that gets its address, so it is destroyed after it. Its size
        // comes from the same list the poster receives, which keeps each reported index in range.
        RecordingPosterHost host(int(engines.size()));
        auto poster = qx::MakeWorker<TSiteMapPoster>(&host, kind, QStringList(), m_http.url(), engines);
        // The poster is local to this function, so its address is kept in the fixture for the
        // tests that compare it with the requests and the result text.
        m_sitemap = poster->SiteMapAddress();
        poster->ProcessPost();
        // EXPECT, as ASSERT returns without a value and does not compile in a function that
        // returns the host. A run that does not end still hands back what was recorded.
        EXPECT_TRUE(qx::test::WaitFor([&] { return host.finished; }));
        return host;
    }
    QList<TFakeHttpService::Request> requestsTo(const QString &prefix) const
    {
        // The recorded path includes the query, so a prefix such as "/taken" finds "/taken?a=...".
        // Matches keep the order in which the service lists them; an empty list means the engine
        // got no request.
        QList<TFakeHttpService::Request> out;
        for (const auto &r : m_http.requests())
            if (QString::fromUtf8(r.path).startsWith(prefix))
                out << r;
        return out;
    }
    // A new fixture is made for each test, so the request log starts empty and counts need no
    // baseline.
    TFakeHttpService m_http;
    QString m_sitemap;
};

TEST_F(SitemapAnnounce, EachEngineShowsWhetherItTookTheSitemap)
{
    // The announcement starts with a HEAD for the sitemap. Without this route the run would end
    // before the first engine is asked.
    m_http.routeBytes("HEAD", "/sitemap.xml", answer(200, ""));
    // Engine links carry the encoded address in their query, so these routes are patterns behind a
    // "~" instead of exact targets.
    m_http.routeBytes("GET", "~/taken.*", answer(200, "<p>Thanks, your Sitemap was RECEIVED</p>"));
    m_http.routeBytes("GET", "~/other.*", answer(200, "<p>whatever</p>"));
    m_http.routeBytes("GET", "~/broken.*", answer(500, "oops"));
    m_http.routeBytes("POST", "~/post.*", answer(200, "ok"));
    // The two answers point at each other, so the request can only end when the client gives up on
    // redirects. /loopb is an exact route because the Location that leads to it has no query.
    m_http.routeBytes("GET", "~/loopa.*", "HTTP/1.1 302 Found\r\nLocation: /loopb\r\nContent-Length: 0\r\n\r\n");
    m_http.routeBytes("GET", "/loopb", "HTTP/1.1 302 Found\r\nLocation: /loopa\r\nContent-Length: 0\r\n\r\n");
    const QVector<TEngineItem> engines = {
        // The success text is compared ignoring case on both sides.
        engine("capitals", m_http.url("/taken?a=[url_data]&b=[url_data]"), "Sitemap was Received"),
        engine("no text", m_http.url("/other?u=[url_data]")),
        engine("text missing", m_http.url("/other?u=[url_data]"), "thanks"),
        engine("server error", m_http.url("/broken?u=[url_data]"), "thanks"),
        engine("post", m_http.url("/post?u=[url_data]"), QString(), "POST"),
        engine("redirect loop", m_http.url("/loopa?u=[url_data]")),
    };
    const RecordingPosterHost host = run(engines);
    EXPECT_TRUE(host.began);
    // In the order of the engines above: a 200 without the wanted text is NotDetermined, not
    // Failed, while a 500 is Failed whatever its body says. An engine with no wanted text is Sent
    // on a 200 alone.
    EXPECT_EQ(host.states, QVector<int>({TEngineItem::Sent, TEngineItem::Sent, TEngineItem::NotDetermined,
                                         TEngineItem::Failed, TEngineItem::Sent, TEngineItem::Failed}));
    EXPECT_EQ(host.statuses[0], QString(qx::str::smp_sent));
    EXPECT_EQ(host.statuses[2], QString(qx::str::smp_not_determined));
    // The wording of a failure is left open; it must only exist and have replaced the text shown
    // while sending.
    EXPECT_FALSE(host.statuses[3].isEmpty());
    EXPECT_NE(host.statuses[3], QString(qx::str::smp_sending));
    // Each engine has to show Sending before its final state, so the first entry of its history is
    // compared and not just the last.
    for (const QVector<int> &h : host.history)
        EXPECT_EQ(h.first(), TEngineItem::Sending);
    EXPECT_EQ(host.result, QString(qx::str::smp_done));

    // The address goes into the link encoded as a query component, every time it is named.
    const QByteArray encoded = QUrl::toPercentEncoding(m_sitemap);
    // One request although the link names the address twice: both [url_data] marks are filled in
    // the same link.
    ASSERT_EQ(requestsTo("/taken").size(), 1);
    EXPECT_EQ(requestsTo("/taken").first().path, "/taken?a=" + encoded + "&b=" + encoded);
    const auto posts = requestsTo("/post");
    // The POST carries the address in its query just as a GET does, and sends nothing in the body.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().method, "POST");
    EXPECT_TRUE(posts.first().body.isEmpty());

    // curl asked for the same link asks for the same target (the HTTP versions differ).
    const QString link = qx::SiteMapRequestLink(engines[0].Link, m_sitemap);
    // The same link is built by SiteMapRequestLink and handed to curl, so the log gains a second
    // /taken request. Entry 0 is then the poster's and entry 1 is curl's; equal targets show that
    // the poster neither encodes the link again nor decodes it.
    ASSERT_TRUE(qx::test::RunChild("curl", {"-s", "-o", "/dev/null", link}).Ok());
    const auto taken = requestsTo("/taken");
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].method, taken[1].method);
    EXPECT_EQ(taken[0].target, taken[1].target);
}

TEST_F(SitemapAnnounce, AnAbsentSitemapReachesNoEngine)
{
    m_http.routeBytes("GET", "~/ping.*", answer(200, "ok"));
    // Kind 2 announces /sitemap-index.xml, for which the service has no route, so the probe fails.
    // The engine has a working route, which makes its empty request list mean that it was not
    // asked.
    const RecordingPosterHost host = run({engine("one", m_http.url("/ping?u=[url_data]"))}, 2);
    EXPECT_TRUE(m_sitemap.endsWith(QLatin1String("/sitemap-index.xml")));
    EXPECT_TRUE(requestsTo("/ping").isEmpty());
    // Still the initial -1: the engine is not reported as failed, since no attempt was made.
    EXPECT_EQ(host.states, QVector<int>({-1}));
    EXPECT_TRUE(host.result.startsWith(QStringLiteral("SiteMap [") + m_sitemap + QStringLiteral("] ")));
}

TEST_F(SitemapAnnounce, TheProbeFollowsRedirectsAndAsksAgainWithGetWhenHeadIsRefused)
{
    // Each case routes only the methods it lists for /sitemap.xml; present says whether the
    // announcement should go on to the engine after the probe.
    struct Case {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> routes; // method, raw answer for /sitemap.xml
        bool present;
    };
    const QByteArray moved = "HTTP/1.1 301 Moved\r\nLocation: /new/sitemap.xml\r\nContent-Length: 0\r\n\r\n";
    const QList<Case> cases = {
        {"301 then 200", {{"HEAD", moved}}, true},
        {"HEAD refused, GET answers", {{"HEAD", answer(405, "")}, {"GET", answer(200, "<urlset/>", "Content-Type: application/xml\r\n")}}, true},
        {"not found", {{"HEAD", answer(404, "")}}, false},
        {"redirect to itself", {{"HEAD", "HTTP/1.1 301 Moved\r\nLocation: /sitemap.xml\r\nContent-Length: 0\r\n\r\n"}}, false},
    };
    for (const Case &c : cases) {
        // A service of its own for each case, so a GET route of one case cannot make the sitemap
        // appear present in the next.
        TFakeHttpService http;
        // Routed in all cases, though only the 301 case leads here. It answers HEAD, so the probe
        // has to keep its method across the redirect.
        http.routeBytes("HEAD", "/new/sitemap.xml", answer(200, ""));
        for (const auto &[method, raw] : c.routes)
            http.routeBytes(method, "/sitemap.xml", raw);
        http.routeBytes("GET", "~/ping.*", answer(200, "ok"));
        RecordingPosterHost host(1);
        {
            // The inner block ends the poster's life before host is checked.
            auto poster = qx::MakeWorker<TSiteMapPoster>(&host, 0, QStringList{"text/html"}, http.url(),
                                                         QVector<TEngineItem>{engine("e", http.url("/ping?u=[url_data]"))});
            poster->ProcessPost();
            ASSERT_TRUE(qx::test::WaitFor([&] { return host.finished; })) << c.name;
        }
        // Comparing two truth values tests both directions: a present sitemap must reach Sent and
        // the done text, and an absent one must reach neither.
        EXPECT_EQ(host.states[0] == TEngineItem::Sent, c.present) << c.name;
        EXPECT_EQ(host.result == QString(qx::str::smp_done), c.present) << c.name << ": " << host.result.toStdString();
    }
}

TEST_F(SitemapAnnounce, TheStopButtonEndsAStalledRequest)
{
    m_http.routeBytes("HEAD", "/sitemap.xml", answer(200, ""));
    // This route takes the request and holds back the answer, so the first engine stays in Sending
    // until the stop.
    TFakeHttpService::Route stall;
    stall.target = QStringLiteral("~/slow.*");
    stall.stall = true;
    m_http.addRoute(stall);
    RecordingPosterHost host(2);
    auto poster = qx::MakeWorker<TSiteMapPoster>(
        &host, 0, QStringList(), m_http.url(),
        QVector<TEngineItem>{engine("slow", m_http.url("/slow?u=[url_data]")), engine("next", m_http.url("/next"))});
    poster->ProcessPost();
    // Waits for both signs that the request is under way, its arrival at the service and the
    // Sending state. A stop before that would only test a run that had not yet asked the engine.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !requestsTo("/slow").isEmpty() && host.states[0] == TEngineItem::Sending; }));
    poster->StopClicked();
    ASSERT_TRUE(qx::test::WaitFor([&] { return host.finished; }));
    EXPECT_EQ(host.result, QString(qx::str::smp_stopped));
    EXPECT_EQ(host.states[1], -1) << "the run ends without the next engine";
    EXPECT_TRUE(requestsTo("/next").isEmpty());
}

TEST(SitemapAnnounceAddress, TheSiteBoxKeepsSchemeAndPort)
{
    struct Case {
        const char *box;
        const char *site; // announced
        const char *robots;
    };
    const Case cases[] = {
        {"http://Example.com/some/page", "http://example.com", "Sitemap: http://example.com/sitemap.xml"},
        {"HTTPS://example.com", "https://example.com", "Sitemap: https://example.com/sitemap.xml"},
        {"https://example.com:8443/", "https://example.com:8443", "Sitemap: https://example.com:8443/sitemap.xml"},
        {"example.com:80", "http://example.com", "Sitemap: http://example.com/sitemap.xml"},
        {"localhost", "", "Sitemap: http://example.com/sitemap.xml"},
        {"http://", "", "Sitemap: http://example.com/sitemap.xml"},
        {"", "", "Sitemap: http://example.com/sitemap.xml"},
        {"ftp://x", "", "Sitemap: ftp://x/sitemap.xml"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qx::SiteMapAnnouncedSite(QString::fromUtf8(c.box)), QString::fromUtf8(c.site)) << c.box;
        EXPECT_EQ(qx::SiteMapRobotsLine(QString::fromUtf8(c.box), 0), QString::fromUtf8(c.robots)) << c.box;
    }
    // The kind picks the file name: 0 is sitemap.xml, 1 sitemap.xml.gz, 2 sitemap-index.xml and 3
    // sitemap-index.xml.gz.
    EXPECT_EQ(qx::SiteMapRobotsLine("http://a.org", 3), "Sitemap: http://a.org/sitemap-index.xml.gz");
    // The engine's host is trimmed, cut from its scheme and path and put in lower case; a port
    // stays part of it.
    EXPECT_EQ(qx::SiteMapEngineHost(" HTTP://Www.Google.com/ping "), "www.google.com");
    EXPECT_EQ(qx::SiteMapEngineHost("127.0.0.1:8080"), "127.0.0.1:8080");
    EXPECT_EQ(qx::SiteMapEngineHost("   "), "");
}

TEST(SitemapEngineList, OnlyWholeSectionsLoadAndOnlyHexIdsNameFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    qx::SiteMapEngineList list(root);
    EXPECT_TRUE(list.Load().isEmpty()) << "no folder yet";
    ASSERT_TRUE(list.EnsureFolder());
    const QString good = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // Four sections: a whole one, one without Host, one without Name, and a whole one whose id is
    // a relative path. The first and the last load; the last only loses the right to an icon file.
    writeFile(list.IndexFile(), "[0123456789ABCDEF0123456789ABCDEF]\nName=Good\nLink=http://g/ping?s=[url_data]\nHost=g\n"
                                "[NOHOST]\nName=x\nLink=y\n[NONAME]\nLink=y\nHost=h\n[../../victim]\nName=Bad id\nLink=l\nHost=b\nMethod=POST\n");
    // Where the id "../../victim" would lead if it were joined to the engines folder and given the
    // .ico ending. The file has to survive the Erase of that engine below.
    writeFile(root + "victim.ico", "keep");
    writeFile(list.Folder() + good + ".ico", "not an icon");
    const QVector<TEngineItem> engines = list.Load();
    ASSERT_EQ(engines.size(), 2);
    EXPECT_EQ(engines[0].Name, "Good");
    // The first section names no method, so GET is the default.
    EXPECT_EQ(engines[0].Method, "GET");
    EXPECT_EQ(engines[1].Method, "POST");
    EXPECT_EQ(list.IconPath(engines[0].Id), list.Folder() + good + ".ico");
    // An id that is not hex digits gets an empty path, and StoreIcon refuses it.
    EXPECT_EQ(list.IconPath(engines[1].Id), QString());
    EXPECT_FALSE(list.StoreIcon(engines[1].Id, "x"));

    // Erasing takes the section out of the index, and the icon too when the id names one. Both
    // erases succeed, including that of the engine that has no icon path.
    ASSERT_TRUE(list.Erase(engines[1]));
    ASSERT_TRUE(list.Erase(engines[0]));
    EXPECT_EQ(readAll(root + "victim.ico"), "keep");
    EXPECT_FALSE(QFile::exists(list.Folder() + good + ".ico"));
    EXPECT_TRUE(list.Load().isEmpty());

    // Writing: an edit keeps the host; an icon is replaced or, without one, the old file goes.
    TEngineItem e = engine("Added", "http://a/ping?[url_data]", "OK");
    e.Id = good;
    e.Host = "a.example";
    // The second argument marks a new engine. The later write with false changes the name but
    // leaves the stored host, so "changed" must not come back from Load.
    ASSERT_TRUE(list.Write(e, true));
    e.Host = "changed";
    e.Name = "Renamed";
    ASSERT_TRUE(list.Write(e, false));
    ASSERT_EQ(list.Load().size(), 1);
    EXPECT_EQ(list.Load()[0].Host, "a.example");
    EXPECT_EQ(list.Load()[0].Name, "Renamed");
    ASSERT_TRUE(list.StoreIcon(good, "ICON"));
    EXPECT_EQ(readAll(list.Folder() + good + ".ico"), "ICON");
    // Empty bytes mean no icon: the call succeeds and removes the earlier file.
    ASSERT_TRUE(list.StoreIcon(good, QByteArray()));
    EXPECT_FALSE(QFile::exists(list.Folder() + good + ".ico"));
    // A known engine host maps to a file name under temp/, and another host to an empty string.
    EXPECT_EQ(list.BundledIcon("www.google.com"), list.Folder() + "temp/google.ico");
    EXPECT_EQ(list.BundledIcon("search.example"), QString());
}

TEST(SitemapEngineAdder, TakesThePageFaviconAndTheMd5OfTheHomePage)
{
    TFakeHttpService http;
    http.routeBytes("GET", "/", answer(200, "<html><head><link rel=\"icon\" href=\"/fav.ico\"></head></html>"));
    http.routeBytes("GET", "/fav.ico", answer(200, "ICONBYTES", "Content-Type: image/x-icon\r\n"));
    QTemporaryDir dir;
    const qx::SiteMapEngineList list(dir.path() + QLatin1Char('/'));
    // The port is part of the host given to the adder, and so part of the text behind the id.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(http.port());
    bool done = false;
    auto adder = qx::MakeWorker<TSiteMapEngineAdder>(list, host, [&] { done = true; });
    adder->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return done; }));
    EXPECT_TRUE(adder->Ok) << adder->Error.toStdString();
    // The id is the MD5 of the address with scheme and without a closing slash, in upper-case hex.
    // Sixteen bytes give 32 digits, the same form as the section names in the engine list.
    EXPECT_EQ(adder->Id, QString::fromLatin1(QCryptographicHash::hash(("http://" + host).toUtf8(), QCryptographicHash::Md5)
                                                 .toHex()
                                                 .toUpper()));
    EXPECT_EQ(adder->Icon, "ICONBYTES");
}

} // namespace
