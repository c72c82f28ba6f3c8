// The page scanner against pages on a loopback site: presence of the link, rules 0 to 6, robots.txt
// by the site's request log, failed requests and a stop in the middle of a page.
#include "audits/tests/backlink/BackLinkTestText.h"
#include "audits/backlink/BackLinkScaner.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/http/HttpClass.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "Stall.h"
#include "web/tests/http/ProxyPeers.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the page scanner directly against a loopback site, without the thread runner. Most tests go
// through check(), which makes a new scanner and page item, runs the check to its end and returns
// the page's state. The site's request log then shows what was asked for, which is how the
// robots.txt tests tell a probe from a real GET. Tests of stopping run DoCheck on a second thread,
// wait until the log shows the request, and then call Stop.
const char *kNamedLink = "<a href=\"http://my.ru/\">My Site</a>";

class BackLinkScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy from the environment could stand between the scanner and the loopback site, and
        // its requests would then not show as expected in the log.
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
    }
    void page(const QString &path, const QByteArray &body, const QByteArray &type = "text/html")
    {
        m_site.routeBody(path, type, body);
    }
    // Checks the page at `path` with `rules`; `setup` adjusts the scanner first.
    BackLinkPageState check(const QString &path, const std::vector<TBackLinkCheckListRule> &rules = {},
                            const std::function<void(TBackLinkCheckScaner &)> &setup = {},
                            const QString &link = QString::fromUtf8(kNamedLink))
    {
        // A scanner of its own for every check keeps the settings of one case out of the next.
        TBackLinkCheckScaner scanner;
        scanner.FLinkText = link;
        // Called after the link text is set, so a test can change that too.
        if (setup)
            setup(scanner);
        TBackLinkCheckListItem item(m_site.url(path));
        for (const auto &r : rules)
            item.AddRuleCopy(r);
        // DoCheck returns when the check is over, so the state read next is the final one.
        scanner.DoCheck(&item);
        return item.State();
    }
    // The probe and the client's own request ask for the same path, and the User-Agent is what
    // tells them apart: the one left out here is the probe's.
    int robotsGets() const
    {
        int n = 0;
        for (const auto &r : m_site.requests())
            n += r.path == "/robots.txt" && r.header("User-Agent") != "InetURL:/1.0" ? 1 : 0;
        return n;
    }
    qx::TFakeHttpService m_site;
};

// Each case sets the three text options and expects either found or not found. The Cyrillic link
// is typed in capitals while the pages hold the codes of small letters, so it must be lower-cased
// before it is encoded.
TEST_F(BackLinkScan, PresenceIgnoresCaseBreaksAndMatchesEncodedCyrillic)
{
    page("/case.html", "<p>text <A HREF=\"http://my.ru/\">MY SITE</A> more</p>");
    page("/broken.html", "<p><a href=\"http://my.ru/\">My\r\nSite</a></p>");
    page("/utf8.html", "<a href=\"http://site.ru/%D0%BC%D0%BE%D0%B9\">x</a>");
    page("/cp1251.html", "<a href=\"http://site.ru/%EC%EE%E9\">x</a>");
    // UTF-8 bytes served as Windows-1251: the client reads them as UTF-8 all the same, so the plain
    // link matches and the UTF-8 option (those bytes read as Windows-1251) does not.
    page("/mislabelled.html", "<p>" + QByteArray("Мой сайт") + "</p>", "text/html; charset=windows-1251");
    struct Case {
        const char *path;
        QString link;
        bool breaks, utf8, encoded;
        uint8_t status;
    };
    const QString cyrillic = ru("http://site.ru/МОЙ");
    // Ignoring breaks removes them and puts no space in their place. The page's "My", break,
    // "Site" becomes "mysite", which is why the link is written so. In the link, "MY", break,
    // "SITE" also becomes "mysite" and misses "my site", while a space before the break keeps the
    // words apart.
    const Case cases[] = {
        {"/case.html", ru(kNamedLink), false, false, false, bcsFound},
        {"/broken.html", ru(kNamedLink), false, false, false, bcsNotFound},
        {"/broken.html", ru("<a href=\"http://my.ru/\">mysite</a>"), true, false, false, bcsFound},
        {"/case.html", ru("<a href=\"http://my.ru/\">MY\nSITE</a>"), true, false, false, bcsNotFound},
        {"/case.html", ru("<a href=\"http://my.ru/\">MY \nSITE</a>"), true, false, false, bcsFound},
        {"/utf8.html", cyrillic, false, true, true, bcsFound},
        {"/utf8.html", cyrillic, false, false, true, bcsNotFound},
        {"/cp1251.html", cyrillic, false, false, true, bcsFound},
        {"/utf8.html", cyrillic, false, false, false, bcsNotFound},
        {"/mislabelled.html", ru("МОЙ САЙТ"), false, true, false, bcsNotFound},
        {"/mislabelled.html", ru("МОЙ САЙТ"), false, false, false, bcsFound},
    };
    for (const Case &c : cases) {
        const auto s = check(c.path, {}, [&](TBackLinkCheckScaner &sc) {
            sc.FIgnoreBreaks = c.breaks;
            sc.FSendAsUtf8 = c.utf8;
            sc.FDoEncoded = c.encoded;
        }, c.link);
        EXPECT_EQ(s.status, c.status) << c.path << " " << c.link.toStdString() << " " << s.resultText.toStdString();
        // The text has to agree with the status, so a failed request cannot pass for a link that
        // is missing.
        EXPECT_EQ(s.resultText, c.status == bcsFound ? ru("Ссылка найдена!") : ru("Ссылка не найдена на странице!"));
    }
    TBackLinkCheckScaner sc;
    sc.FLinkText = ru("Мой \"сайт\"");
    sc.FDoEncoded = true;
    // Without the UTF-8 option each Cyrillic letter becomes one Windows-1251 byte, written in
    // small hex digits after lower-casing. The space becomes %20 and the quotation mark %22.
    EXPECT_EQ(sc.GetStringCorrected(), "%ec%ee%e9%20%22%f1%e0%e9%f2%22");
}

// Gives each page a single rule and compares both the status and the exact text, since the text is
// what names the rule that failed.
TEST_F(BackLinkScan, RulesZeroToSixGiveTheirStatusesAndTexts)
{
    const QByteArray link = kNamedLink;
    page("/plain.html", "<html><body><p>" + link + "</p></body></html>");
    page("/noindex.html", "<html><head><meta name=\"robots\" content=\"noindex\"></head><body>" + link + "</body></html>");
    page("/both.html", "<html><head><meta name=\"robots\" content=\"noindex, nofollow\"></head><body>" + link + "</body></html>");
    // "all" outweighs the "noindex" beside it: this page passes rule 1, and rule 3 with no flags
    // set.
    page("/all.html", "<html><head><meta name=\"robots\" content=\"all, noindex\"></head><body>" + link + "</body></html>");
    page("/hidden.html", "<p>x</p><div style=\"display: none\">" + link + "</div>");
    page("/red.html", "<div style=\"color:red\">" + link + "</div>");
    // The first copy of the link is in a div with no style and the second in a hidden one. Rule 4
    // passes, so a hidden copy does not spoil one that is well placed.
    page("/nostyle.html", "<div id=\"x\">" + link + "</div><div style=\"display:none\">" + link + "</div>");
    // The tag's name only begins with "div". It must be compared whole, or this page would pass
    // rule 4; the "noindexx" page below does the same for rule 5.
    page("/dividx.html", "<divx style=\"color:red\">" + link + "</divx>");
    page("/inno.html", "<noindex>" + link + "</noindex>");
    page("/innox.html", "<noindexx>" + link + "</noindexx>");

    // The page writes "display: none" with a space and the rule has none, yet they must match. The
    // second rule forbids another style, so the same hidden div is accepted under it.
    TBackLinkCheckListRule noneOnly = Rule(4, 0, "div");
    noneOnly.FForbiddenStyles = "display:none";
    TBackLinkCheckListRule visibilityOnly = Rule(4, 0, "div");
    visibilityOnly.FForbiddenStyles = "visibility:hidden";
    const QString notInDiv = ru("Текст ссылки НЕ размещен в тэге [div]");
    const QString mismatch = ru("Параметры мета тэга Robots не соответствуют правилу!");
    struct Case {
        const char *path;
        TBackLinkCheckListRule rule;
        uint8_t status;
        QString text;
    };
    const QString found = ru("Ссылка найдена!");
    // In rule 3 a flag the page does not give counts as its opposite: a page with just "noindex"
    // matches NOINDEX with FOLLOW, and a page without the tag matches INDEX with FOLLOW. Asking
    // for NOINDEX and INDEX together can match no page, so it fails.
    const Case cases[] = {
        {"/plain.html", Rule(0), bcsFound, found},
        {"/plain.html", Rule(1), bcsFound, found},
        {"/noindex.html", Rule(1), bcsNotFound, ru("Запрет индексации страницы в мета тэге Robots")},
        {"/both.html", Rule(3, blfNoFolow | blfNoIndex), bcsFound, found},
        {"/noindex.html", Rule(3, blfNoFolow | blfNoIndex), bcsNotFound, mismatch},
        {"/noindex.html", Rule(3, blfNoIndex | blfFolow), bcsFound, found},
        {"/plain.html", Rule(3, blfIndex | blfFolow), bcsFound, found},
        {"/noindex.html", Rule(3, blfIndex), bcsNotFound, mismatch},
        {"/plain.html", Rule(3, blfNoIndex | blfIndex), bcsNotFound, mismatch},
        {"/all.html", Rule(3, 0), bcsFound, found},
        {"/all.html", Rule(1), bcsFound, found},
        {"/hidden.html", Rule(4, 0, "div"), bcsNotFound, notInDiv},
        {"/hidden.html", noneOnly, bcsNotFound, notInDiv},
        {"/hidden.html", visibilityOnly, bcsFound, found},
        {"/red.html", Rule(4, 0, "div"), bcsFound, found},
        {"/nostyle.html", Rule(4, 0, "div"), bcsFound, found},
        {"/dividx.html", Rule(4, 0, "div"), bcsNotFound, notInDiv},
        {"/inno.html", Rule(5, 0, "noindex"), bcsNotFound, ru("Текст ссылки размещен в запрещенном тэге [noindex]")},
        {"/innox.html", Rule(5, 0, "noindex"), bcsFound, found},
        {"/red.html", Rule(5, 0, "noindex"), bcsFound, found},
    };
    for (const Case &c : cases) {
        const auto s = check(c.path, {c.rule});
        EXPECT_EQ(s.status, c.status) << c.path << " " << c.rule.FName.toStdString();
        EXPECT_EQ(s.resultText, c.text) << c.path << " " << c.rule.FName.toStdString();
    }
}

// The position is that of the link's first character, counted from 1, as a percentage of the
// length of the page.
TEST_F(BackLinkScan, PositionBandAndPositionAgainstGrep)
{
    const QByteArray link = QByteArray(kNamedLink).toLower();
    // Both pages are 800 bytes long, the filler after the link being shortened by the link's
    // length. The link starts at offset 400 here, giving 401 * 100 / 800 = 50.125, and at 640 in
    // the other, giving 80.125.
    const QByteArray middle = QByteArray(400, 'a') + link + QByteArray(400 - link.size(), 'b');
    const QByteArray late = QByteArray(640, 'a') + link + QByteArray(160 - link.size(), 'b');
    page("/middle.html", middle);
    page("/late.html", late);
    const std::vector<TBackLinkCheckListRule> rules = {Rule(6), Rule(1)};

    const auto mid = check("/middle.html", rules);
    EXPECT_EQ(mid.status, bcsFound);
    // Oracle: grep's byte offset of the first match.
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write(middle);
    // grep opens the file by its name, so the bytes must have left the buffer before it starts.
    f.flush();
    QByteArray found;
    // With -o the offset is that of the match itself; -b alone would give the start of the line,
    // which is 0 in this one-line page. -F takes the link as plain text and not as a pattern.
    ASSERT_EQ(RunProgram("grep", {"-b", "-o", "-i", "-F", QString::fromUtf8(link), f.fileName()}, &found, 60000), 0);
    // The output reads "400:" and then the match. Only the part before the first colon is taken,
    // as the link has a colon of its own.
    const int offset = QString::fromUtf8(found).section(':', 0, 0).toInt();
    EXPECT_EQ(offset, 400);
    EXPECT_DOUBLE_EQ(mid.linkPosition, (offset + 1) * 100.0 / middle.size());

    const auto l = check("/late.html", rules);
    EXPECT_EQ(l.status, bcsNotFound);
    EXPECT_EQ(l.resultText, ru("Не входит в рамки процентной позиции: от: 5% , до: 70%"));
    // The position is recorded even when it breaks the rule, so the list can show where the link
    // was.
    EXPECT_NEAR(l.linkPosition, 80.125, 1e-9);
    // A later position rule replaces the band.
    TBackLinkCheckListRule wide = Rule(6);
    wide.FPosFrom = 70;
    wide.FPosTo = 81;
    EXPECT_EQ(check("/late.html", {Rule(6), wide}).status, bcsFound);
    // No rules: found anywhere.
    EXPECT_EQ(check("/late.html").status, bcsFound);
}

// Checks run in a fixed order against one site, whose log keeps growing: first without robots.txt,
// then with it. The counts below are for the log so far.
TEST_F(BackLinkScan, RobotsTxtByTheRequestLog)
{
    page("/private/p.html", QByteArray("<p>") + kNamedLink + "</p>");
    page("/open/p.html", QByteArray("<p>") + kNamedLink + "</p>");
    // No robots.txt: the probe answers 404 and the client never asks for it.
    auto s = check("/private/p.html", {Rule(2)});
    EXPECT_EQ(s.status, bcsFound);
    EXPECT_FALSE(s.robotsExists);
    EXPECT_EQ(robotsGets(), 0);
    int probes = 0;
    for (const auto &r : m_site.requests())
        probes += r.path == "/robots.txt" ? 1 : 0;
    // The single request for robots.txt is the probe, as the count of the client's own requests is
    // 0.
    EXPECT_EQ(probes, 1);

    // A text/plain robots.txt is read under a text/html MIME list, and the list is back afterwards.
    page("/robots.txt", "User-agent: *\nDisallow: /private\n", "text/plain");
    s = check("/private/p.html", {Rule(2)}, [&](TBackLinkCheckScaner &sc) { sc.Http().MimeTypes = QStringList{"text/html"}; });
    EXPECT_EQ(s.status, bcsNotFound);
    EXPECT_EQ(s.resultText, ru("Запрет индексации страницы в файле Robots.txt"));
    EXPECT_TRUE(s.robotsExists);
    // The file was served with "Disallow", so the text is kept in lower case.
    EXPECT_TRUE(s.robotsText.contains("disallow: /private"));
    EXPECT_EQ(robotsGets(), 1);
    // The same file leaves /open alone, so it is the path that decides and not the mere presence
    // of robots.txt.
    EXPECT_EQ(check("/open/p.html", {Rule(2)}).status, bcsFound);

    // check() keeps its scanner to itself, so this one is made here in order to read its MIME list
    // after the check.
    TBackLinkCheckScaner sc;
    sc.FLinkText = kNamedLink;
    sc.Http().MimeTypes = QStringList{"text/html"};
    TBackLinkCheckListItem item(m_site.url("/open/p.html"));
    sc.DoCheck(&item);
    EXPECT_EQ(sc.Http().MimeTypes, QStringList{"text/html"});

    // A redirecting robots.txt counts as present; the GET that follows decides.
    qx::TFakeHttpService other;
    // The redirect leads to the first site's robots.txt, which forbids /private. The page on the
    // second site is judged by that text, so it fails rule 2.
    other.routeBytes("GET", "/robots.txt", qx::TFakeHttpService::response(301, "Location: " + m_site.url("/robots.txt").toUtf8() + "\r\n", ""));
    other.routeBody("/private/x.html", "text/html", kNamedLink);
    TBackLinkCheckScaner sc2;
    sc2.FLinkText = kNamedLink;
    TBackLinkCheckListItem moved(other.url("/private/x.html"));
    moved.AddRuleCopy(Rule(2));
    sc2.DoCheck(&moved);
    EXPECT_TRUE(moved.State().robotsExists);
    EXPECT_EQ(moved.State().status, bcsNotFound);
}

// A request that fails gives an error with a text, while a stop leaves the page as if it had not
// been checked, with no text at all.
TEST_F(BackLinkScan, FailedRequestsGiveErrorsAndAStopGivesNotChecked)
{
    m_site.routeBytes("GET", "/500.html", qx::TFakeHttpService::response(500, "", "boom"));
    // /missing.html has no route, so the site answers it with 404.
    for (const char *path : {"/missing.html", "/500.html"}) {
        const auto s = check(path);
        EXPECT_EQ(s.status, bcsError) << path;
        EXPECT_FALSE(s.resultText.isEmpty()) << path;
    }
    {
        TBackLinkCheckScaner sc;
        sc.FLinkText = kNamedLink;
        // Nothing is expected to listen on port 1, so the connection itself fails and there is no
        // answer to read.
        TBackLinkCheckListItem refused("http://127.0.0.1:1/x.html");
        sc.DoCheck(&refused);
        EXPECT_EQ(refused.State().status, bcsError);
        EXPECT_FALSE(refused.State().resultText.isEmpty());
    }

    StallRoute(m_site, "/slow.html");
    TBackLinkCheckScaner sc;
    sc.FLinkText = kNamedLink;
    TBackLinkCheckListItem item(m_site.url("/slow.html"));
    std::thread worker([&] { sc.DoCheck(&item); });
    // Waits for the page's own request and not just any, since the robots.txt probe comes before
    // it and the stop is meant to land during the page.
    EXPECT_TRUE(qx::test::WaitFor([&] {
        for (const auto &r : m_site.requests())
            if (r.path == "/slow.html")
                return true;
        return false;
    }));
    // The status is read from this thread while the worker is still inside DoCheck.
    EXPECT_EQ(item.CheckStatus(), bcsChecking);
    sc.Stop();
    worker.join();
    const auto s = item.State();
    EXPECT_EQ(s.status, bcsNotChecked);
    EXPECT_TRUE(s.resultText.isEmpty());
    EXPECT_TRUE(s.pageText.isEmpty());
    // A stopped scanner checks nothing more.
    sc.DoCheck(&item);
    // The route still stalls, so a scanner that did start again would hang here.
    EXPECT_EQ(item.CheckStatus(), bcsNotChecked);
}

TEST_F(BackLinkScan, RobotsProbeKeepsTheRunsTimeOutAndEndsOnStop)
{
    // Here the probe is what gets no answer, while the page itself is served at once.
    StallRoute(m_site, "/robots.txt");
    page("/p.html", kNamedLink);

    // The probe gives up after the run's time-out; the page is checked as one without robots.txt.
    const auto s = check("/p.html", {Rule(2)}, [](TBackLinkCheckScaner &sc) { sc.FTimeoutMs = 200; });
    EXPECT_EQ(s.status, bcsFound);
    EXPECT_FALSE(s.robotsExists);

    // A stop during the probe ends it: the page reads not checked and was never asked for.
    TBackLinkCheckScaner sc;
    sc.FLinkText = kNamedLink;
    // Ten minutes, far longer than the test waits, so it is the stop and not the time-out that
    // ends the probe.
    sc.FTimeoutMs = 600000;
    TBackLinkCheckListItem item(m_site.url("/p.html"));
    // The log already holds the requests of the first check, so the wait below looks for a count
    // above this one. It is read before the thread starts, or the new request might be counted in.
    const int before = m_site.requestCount();
    std::thread worker([&] { sc.DoCheck(&item); });
    EXPECT_TRUE(qx::test::WaitFor([&] { return m_site.requestCount() > before; }));
    sc.Stop();
    worker.join();
    EXPECT_EQ(item.CheckStatus(), bcsNotChecked);
    // The probe is still the last request in the log, so the scanner did not go on to ask for the
    // page.
    EXPECT_EQ(m_site.last().path, "/robots.txt");
}

} // namespace
