/*
 * Crawls small sites served on loopback and checks what the scanner leaves behind: the rows of the
 * link database, the counters and the sitemap written from them. In the SitemapCrawl fixture
 * crawl() runs the scanner to its end, then query() closes the project's database and reads the
 * file with the sqlite3 program, and column() cuts the site's address from the result. Routes and
 * options have to be set before crawl(). SitemapThreads adds a generated tree of pages, a measure
 * of requests in flight and one page that can be held back, for tests of several threads. Two
 * tests compare the crawl with wget2 and wget.
 */
#include "sitemap/tests/lib/SqliteCli.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewScaner.h"
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "sitemap/lib/SitemapStrings.h"

#include "foundation/locale/LacaleAppObject.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemap/tests/lib/TestFiles.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/http/ProxyPeers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using qx::TFakeHttpService;

namespace {

// sqlite3 started with posix_spawn (a fork under ThreadSanitizer is not safe).
QByteArray html(const QByteArray &inner) { return "<html><head><title>t</title></head><body>" + inner + "</body></html>"; }

class SitemapCrawl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_list = std::make_unique<TSiteMapItemsNew>(m_dir.path() + "/");
        // With one thread the pages are visited in a fixed order, which lets tests compare rows
        // ordered by urlid. Tests of parallel crawls raise the limit and sort.
        m_list->Options.MaxScanThreads = 1;
        m_list->Options.TimeoutMs = 60000;
    }
    TSiteMapItemNew *project()
    {
        // Made on first use and then kept, so all helpers work on one project. A test that crawls
        // another server sets m_project before the first call.
        if (!m_project)
            m_project = m_list->AddURL(QStringLiteral("127.0.0.1:%1").arg(m_site.port()));
        return m_project;
    }
    // page("") is the bare site address, the form in which the start page is stored and the prefix
    // that column() cuts off.
    QString page(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_site.port()).arg(path); }
    void crawl(bool restart)
    {
        // True starts the crawl anew; false goes on from the stored rows and the links left
        // undone. The ASSERT below leaves only this helper, so a test carries on after a failed
        // wait.
        project()->Scanner()->StartScaning(restart);
        // A crawl of thousands of pages takes a minute under ASan on a busy machine: the bound only turns a
        // hang into a failure.
        ASSERT_TRUE(qx::test::WaitFor([this] { return !project()->Scanner()->Scanning(); }, std::chrono::minutes(10)));
    }
    QString query(const QString &sql)
    {
        // The program's own connection is closed first, so that sqlite3 reads a file nobody holds
        // open. While a scan is running the tests call cli() directly instead.
        project()->CloseDb();
        return cli(project()->GetDbFileName(), sql);
    }
    // The stored URLs of a table with the site's address cut to "".
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QString &l : query(sql).split('\n', Qt::SkipEmptyParts))
            out << QString(l).replace(page(""), "");
        return out;
    }
    // The URLs of the sitemap the generation dialog writes into one file from the link database.
    QStringList sitemapUrls()
    {
        // Failures come back as a one-element marker list that equals no expected set, so the
        // caller's comparison reports them. The URLs are sorted because callers compare sets, not
        // the order in the file.
        TSiteMapGenerateFileObj::DialogChoice choice;
        choice.UseSiteParams = false;
        choice.TargetFile = m_dir.filePath("sitemap.xml");
        QStringList locs;
        if (!project()->Generator.StartGenerate(&choice, false) || !project()->Generator.WaitForRun(120000))
            return {"<no run>"};
        QFile file(choice.TargetFile);
        if (!file.open(QIODevice::ReadOnly))
            return {"<no file>"};
        static const QRegularExpression loc(QStringLiteral("<loc>([^<]*)</loc>"));
        for (auto it = loc.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
            locs << it.next().captured(1);
        locs.sort();
        return locs;
    }
    int requestsFor(const TFakeHttpService &s, const QByteArray &method, const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.method == method && r.path == path;
        return n;
    }

    TFakeHttpService m_site;
    // Another loopback address, so its links count as another host's and land in the table of
    // outside links.
    TFakeHttpService m_outside{"127.0.0.2"};
    QTemporaryDir m_dir;
    std::unique_ptr<TSiteMapItemsNew> m_list;
    TSiteMapItemNew *m_project = nullptr;
};

} // namespace

TEST_F(SitemapCrawl, SmallSiteGivesTheDepthFirstTableAndHonoursNofollowRobotsAndImages)
{
    const QByteArray out = m_outside.url("/out").toUtf8();
    m_site.routeBody("/robots.txt", "text/plain", "User-agent: *\nDisallow: /private\n");
    // One link of each sort: plain, directory, nofollow, outside, missing, forbidden by
    // robots.txt, inside noindex, a repeat with a fragment, and mailto.
    m_site.routeBody("/", "text/html",
                     html("<a href=\"/a.html\">a</a> <a href='/dir/'>dir</a> <a rel=\"nofollow\" href=\"/b.html\">b</a>"
                          "<a href=\"" + out + "\">out</a> <a href=\"/missing\">m</a> <a href=\"/private.html\">p</a>"
                          "<noindex><a href=\"/hidden.html\">h</a></noindex> <a href=\"/a.html#x\">frag</a>"
                          "<a href=\"mailto:x@y\">mail</a> <img src=\"/img.png\">"));
    m_site.routeBody("/a.html", "text/html",
                     html("<a href=\"/\">home</a> <a href=\"/c.html\">c</a> <a href=\"/dir/x.html\">x</a>"
                          "<img src='/img.png'> <img src=\"/broken.png\">"));
    // The page says nofollow, yet /d.html is recorded below; what the crawl leaves alone is
    // /d.html's own link to /e.html. The rel="nofollow" link to /b.html works likewise: /b.html
    // gets a row, /under-b.html none.
    m_site.routeBody("/c.html", "text/html",
                     "<html><head><meta name=\"robots\" content=\"nofollow\"></head><body><a href=\"/d.html\">d</a></body></html>");
    m_site.routeBody("/d.html", "text/html", html("<a href=\"/e.html\">e</a>"));
    m_site.routeBody("/dir/", "text/html", html("<a href=\"/dir/x.html\">x</a>"));
    m_site.routeBody("/dir/x.html", "text/html", html(""));
    m_site.routeBody("/b.html", "text/html", html("<a href=\"/under-b.html\">u</a>"));
    m_site.routeBody("/img.png", "image/png", "PNG");
    m_site.routeBytes("HEAD", "/broken.png", TFakeHttpService::response(404, "", ""));
    // Outside: HEAD refused, GET answers.
    m_outside.routeBytes("HEAD", "/out", TFakeHttpService::response(405, "", ""));
    m_outside.routeBody("/out", "text/html", html("x"));

    TSiteMapItemNew *p = project();
    // Dead links leave rows with this off. Neither /e.html nor /under-b.html is served, so their
    // absence from the table means that they were not asked for.
    p->Params.UseOnlyWorkLinks = false;
    p->Params.UseRelParamOnLink = true;
    p->Params.CheckPicsAccess = true;
    crawl(true);
    EXPECT_TRUE(p->CriticalErrors().isEmpty()) << p->CriticalErrors().join('\n').toStdString();

    // Depth first: /a.html leads to /c.html and /d.html, then to /dir/x.html, before the start
    // page's second link /dir/ is taken. By then /dir/x.html is known and gets no second row.
    EXPECT_EQ(column("select url from dumptable order by urlid"),
              QStringList({"", "/a.html", "/c.html", "/d.html", "/dir/x.html", "/dir/", "/b.html", "/missing"}));
    EXPECT_EQ(column("select url from dumptable where isbreakurl=1"), QStringList({"/missing"}));
    EXPECT_EQ(column("select targeturl from dumptable where url like '%/d.html'"), QStringList({"/c.html"}));
    // The outside server refuses HEAD, so an unbroken row with a size shows that the link was
    // asked again with GET.
    EXPECT_EQ(query("select count(*) from dumpouturl where isbreakurl=0 and urlsize>0"), "1");
    EXPECT_EQ(column("select imgurl || ' ' || isbreakimg from dumpimages order by imgid"),
              QStringList({"/img.png 0", "/broken.png 1"}));
    EXPECT_EQ(requestsFor(m_site, "HEAD", "/img.png"), 1); // on two pages, asked once
    // This table holds links found but not yet visited; a crawl that ran to its end leaves it
    // empty.
    EXPECT_EQ(query("select count(*) from templisturl"), "0");
    // Eight pages, one outside link and two images. A broken image is counted apart from broken
    // links.
    EXPECT_EQ(p->Stats.LinksProcessed.load(), 8 + 1 + 2);
    EXPECT_EQ(p->Stats.BrokenLinks.load(), 1);
    EXPECT_EQ(p->Stats.BrokenImages.load(), 1);
    EXPECT_GT(p->Stats.BytesLoaded.load(), 0);
    EXPECT_TRUE(p->StatusText().isEmpty());
    EXPECT_EQ(m_list->RunningCount.load(), 0);
    // The project file holds the counters of the run.
    TSiteMapItemsNew again(m_dir.path() + "/");
    // A second list on the same data root reads the project from disk, so the 11 comes from the
    // saved file and not from memory.
    again.LoadAll();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetURL(0)->Stats.LinksProcessed.load(), 11);
}

TEST_F(SitemapCrawl, LinkFilterRules)
{
    m_site.routeBody("/", "text/html",
                     html("<a href=\"/\">root</a> <a href=\"/docs\">docs</a> <a href=\"/docs/\">docs2</a>"
                          "<a href=\"/file.v1\">f</a> <a href=\"/q?x=1\">q</a>"));
    // Both spellings of the directory are served, so the missing "/docs/" row comes from the
    // option and not from a dead link. The spelling found first is the one stored.
    for (const char *path : {"/docs", "/docs/", "/file.v1", "/q?x=1"})
        m_site.routeBody(path, "text/html", html(""));
    m_list->Options.SlashDirsSame = true;
    crawl(true);
    // "/" is the start page; "/docs" and "/docs/" are one directory.
    EXPECT_EQ(column("select url from dumptable order by urlid"), QStringList({"", "/docs", "/file.v1", "/q?x=1"}));
}

TEST(SitemapPriority, DepthRule)
{
    QTemporaryDir dir;
    TSiteMapItemsNew list(dir.path() + "/");
    TSiteMapItemNew *p = list.AddURL("site.test");
    p->Params.AutoDownPriorityOnSubPath = true;
    // The item serves only to call GetPriorityLink; no scan is started.
    TSiteMapScanerItem item(p->Scanner(), "http://site.test", "", 0, 0, true, false);
    // The step is taken off once for each directory below the root, and a file name does not
    // count: /a/b/file.html gives 0.8 - 2 * 0.1 = 0.6. The result does not fall below 0.1, so 0.3
    // with a step of 0.5 gives 0.1. With keepStart the page /a/ keeps its 0.8.
    struct Case { const char *priority, *step; bool keepStart; const char *url, *expected; } cases[] = {
        {"0.8", "0.1", false, "http://site.test/a/b/file.html", "0.6"},
        {"0.8", "0.1", false, "http://site.test/a/", "0.7"},
        {"0.8", "0.1", true, "http://site.test/a/", "0.8"},
        {"0.8", "0.1", true, "http://site.test/", "0.8"},
        {"0.8", "0.1", false, "http://site.test", "0.8"},
        {"0.3", "0.5", false, "http://site.test/a/x.html", "0.1"},
        {"0.3", "0.5", false, "http://site.test/a/b/c/", "0.1"},
    };
    for (const auto &c : cases) {
        p->Params.SetFChangeFreq(1, c.priority);
        p->Params.AutoDownPriorityOnSubPathOn = c.step;
        list.Options.KeepStartPagesPriority = c.keepStart;
        EXPECT_EQ(item.GetPriorityLink(c.url), c.expected) << c.url << " keep " << c.keepStart;
    }
    // With the rule off the depth has no effect: the last case's 0.3 comes back for a page two
    // directories deep.
    p->Params.AutoDownPriorityOnSubPath = false;
    EXPECT_EQ(item.GetPriorityLink("http://site.test/a/b/c.html"), "0.3");
}

TEST_F(SitemapCrawl, StopInALinkLoopWritesTheUndoneLinksOnceAndAContinuedScanVisitsThem)
{
    m_site.routeBody("/", "text/html",
                     html("<a href=\"/p1\">1</a> <a href=\"/p2\">2</a> <a href=\"/p3\">3</a> <a href=\"/p1\">again</a>"
                          "<a href=\"/p4\">4</a>"));
    m_site.routeBody("/p1", "text/html", html(""));
    m_site.routeBody("/p3", "text/html", html(""));
    m_site.routeBody("/p4", "text/html", html(""));
    std::atomic<bool> release{false};
    std::atomic<int> p2Asked{0};
    TFakeHttpService::Route slow;
    slow.target = "/p2";
    // Holds back /p2 until release, so the single crawl thread is caught in the middle of the
    // start page's links.
    slow.handler = [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        ++p2Asked;
        qx::test::WaitFor([&] { return release.load(); });
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", html("")));
    };
    m_site.addRoute(slow);

    TSiteMapItemNew *p = project();
    p->Scanner()->StartScaning(true);
    // By now /p1 is done and the request for /p2 is open, so the stop has to break into a running
    // request.
    ASSERT_TRUE(qx::test::WaitFor([&] { return p2Asked.load() == 1; }));
    p->Scanner()->StopScaning();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !p->Scanner()->Scanning(); }));
    // Set after the scan has ended, which shows that the stop did not wait for the answer. It
    // stays true, so /p2 answers at once in the continued crawl.
    release = true;
    // The interrupted /p2 is among the undone links with those not yet reached. The second link to
    // /p1 is not, as that page already has a row.
    EXPECT_EQ(column("select url from templisturl order by urlid"), QStringList({"/p2", "/p3", "/p4"}));
    EXPECT_EQ(column("select url from dumptable order by urlid"), QStringList({"", "/p1"}));
    EXPECT_EQ(p->Stats.CurrentURL(), page("/p2"));

    crawl(false);
    EXPECT_EQ(column("select url from dumptable order by urlid"), QStringList({"", "/p1", "/p2", "/p3", "/p4"}));
    EXPECT_EQ(query("select count(*) from templisturl"), "0");
}

TEST_F(SitemapCrawl, StartPageRedirectedWithinTheSiteIsRecordedUnderItsFinalAddress)
{
    // The "*" answers the redirect to any method, so both HEAD and GET of the start page are sent
    // on.
    m_site.routeBytes("*", "/", TFakeHttpService::response(301, "Location: " + m_site.url("/ru/").toUtf8() + "\r\n", ""));
    m_site.routeBody("/ru/", "text/html", html("<a href=\"page.html\">rel</a> <a href=\"/\">root</a>"));
    m_site.routeBody("/ru/page.html", "text/html", html(""));
    crawl(true);
    // The relative link resolves against the final address; the root is known, as a redirect.
    EXPECT_EQ(column("select url from dumptable where redirecturl is null order by urlid"),
              QStringList({"/ru/", "/ru/page.html"}));
    // The leading space is the start page: its address is cut to "" in front of the separator.
    EXPECT_EQ(column("select url || ' ' || redirecturl from dumptable where redirecturl is not null"),
              QStringList({" /ru/"}));
}

TEST_F(SitemapCrawl, RedirectsStayRedirectsAndTheirPagesAreRecordedUnderTheirFinalAddresses)
{
    // Gives a path a redirect for all methods. The target goes into Location as it stands, so a
    // call may pass a full or a relative address.
    const auto moved = [this](const char *from, const QString &to, int code) {
        m_site.routeBytes("*", from, TFakeHttpService::response(code, "Location: " + to.toUtf8() + "\r\n", ""));
    };
    const QString out = m_outside.url("/out");
    m_site.routeBody("/robots.txt", "text/plain", "User-agent: *\nDisallow: /private\n");
    m_site.routeBody("/", "text/html",
                     html("<a href=\"/old\">o</a> <a href=\"/moved.html\">m</a> <a href=\"/chain\">c</a>"
                          "<a href=\"/away\">a</a> <a href=\"/gone\">g</a> <a href=\"/private/x\">p</a>"));
    moved("/old", page("/new/"), 301);
    moved("/moved.html", "/dir/final.html", 302); // a relative Location
    // Two hops: the row for /chain names the final /new/, and /chain2 gets no row of its own, as
    // no page links to it.
    moved("/chain", page("/chain2"), 301);
    moved("/chain2", page("/new/"), 307);
    moved("/away", out, 301);
    moved("/index.html", page("/"), 301); // the root, known already
    // Relative links of redirected pages: a browser resolves them against the final address.
    m_site.routeBody("/new/", "text/html", html("<a href=\"sub.html\">s</a> <a href=\"/old\">again</a>"));
    m_site.routeBody("/new/sub.html", "text/html", html("<a href=\"../dir/final.html\">f</a>"));
    m_site.routeBody("/dir/final.html", "text/html", html("<a href=\"x.html\">x</a> <a href=\"/new/\">n</a>"));
    m_site.routeBody("/dir/x.html", "text/html", html("<a href=\"/index.html\">i</a>"));
    m_outside.routeBody("/out", "text/html", html("<a href=\"/not-followed\">n</a>"));

    TSiteMapItemNew *p = project();
    p->Params.UseOnlyWorkLinks = false;
    const QStringList pages{"", "/dir/final.html", "/dir/x.html", "/new/", "/new/sub.html"};
    // The same tables are expected from one thread and from five. Each round restarts the crawl,
    // so no rows carry over.
    for (const int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        m_list->Options.MaxScanThreads = threads;
        crawl(true);
        EXPECT_TRUE(p->CriticalErrors().isEmpty()) << p->CriticalErrors().join('\n').toStdString();
        // The rows are sorted, since five threads finish pages in no fixed order.
        QStringList got = column("select url from dumptable where redirecturl is null and isbreakurl=0");
        got.sort();
        EXPECT_EQ(got, pages);
        EXPECT_EQ(column("select url from dumptable where isbreakurl=1"), QStringList({"/gone"}));
        EXPECT_EQ(column("select url || ' ' || redirecturl from dumptable where redirecturl is not null order by url"),
                  QStringList({"/away " + out, "/chain /new/", "/index.html /", "/moved.html /dir/final.html", "/old /new/"}));
        // The redirect to another host is an outside link, checked and not crawled.
        EXPECT_EQ(column("select url || ' ' || isbreakurl from dumpouturl"), QStringList({out + " 0"}));
        EXPECT_EQ(requestsFor(m_outside, "GET", "/not-followed"), 0);
        // Every link found was processed: a finished crawl reads 100 %.
        EXPECT_EQ(p->Stats.LinksProcessed.load(), p->Stats.LinksFound.load());
        EXPECT_EQ(p->Stats.BrokenLinks.load(), 1);
    }

    // The link editor shows the redirect with its target.
    {
        // The statement runs on the project's own connection, so its lock is held. InitDB opens
        // the database again after query() closed it. The block ends the statement and frees the
        // lock before CloseDb below.
        std::lock_guard g(p->Database().Lock());
        p->InitDB();
        qx::SqliteStatement st(p->Database().Sqlite(), "select * from dumptable where url like '%/old'");
        ASSERT_TRUE(st.Step());
        const TSiteMapDataBaseEditItem e = qx::ReadEditRow(qx::kEditPagesTab, st);
        // Field 9 is the text column of the editor in which a redirect shows its target.
        EXPECT_EQ(qx::EditItemText(e, 9), qx::SmFormat(qx::str::sm_dbe_redirect, {page("/new/")}));
    }
    p->CloseDb();
    // The sitemap names the pages that answer 200 and nothing else.
    QStringList locs;
    for (const QString &u : sitemapUrls())
        locs << QString(u).replace(page(""), "");
    EXPECT_EQ(locs, pages);
}

// A site served by lighttpd with redirects (one to a page whose links are relative), robots.txt and
// broken links: the pages of the link database and the URLs of the sitemap are the pages that answer
// 200, the set `wget2 --spider -r` reports.
TEST_F(SitemapCrawl, PagesAndTheSitemapEqualWget2SpiderOnASiteWithRedirects)
{
    QTemporaryDir www;
    // /old and /p/b.html exist only as redirects in the server's configuration. The links under
    // moved/ are relative and work only when resolved against the address after the redirect: from
    // /moved/deeper/, "../../gone2" is /gone2.
    writeFile(www.filePath("index.html"), html("<a href=\"/old\">o</a> <a href=\"p/a.html\">a</a> <a href=\"/gone\">g</a>"
                                               "<a href=\"/private/x.html\">p</a> <a href=\"/p/b.html\">b</a>"));
    writeFile(www.filePath("robots.txt"), "User-agent: *\nDisallow: /private/\n");
    writeFile(www.filePath("moved/index.html"), html("<a href=\"child.html\">c</a> <a href=\"../p/c.html\">c</a>"));
    writeFile(www.filePath("moved/child.html"), html("<a href=\"deeper/\">d</a>"));
    writeFile(www.filePath("moved/deeper/index.html"), html("<a href=\"../../gone2\">g</a>"));
    writeFile(www.filePath("p/a.html"), html(""));
    writeFile(www.filePath("p/c.html"), html(""));
    writeFile(www.filePath("private/x.html"), html(""));
    WebServerPeer server(www.path(), "server.modules = (\"mod_redirect\")\n"
                                     "url.redirect = (\"^/old$\" => \"/moved/\", \"^/p/b\\.html$\" => \"/moved/child.html\")\n");
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    // Set before project() is first called, so crawl() and the other helpers use lighttpd's site
    // and not the fixture's own service.
    m_project = m_list->AddURL(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    ASSERT_NE(m_project, nullptr);

    QByteArray log;
    const QString stats = m_dir.filePath("wget2.csv");
    // wget2 ends with 8 when a server answered with an error, which the dead links on this site
    // ensure. Any other code means that the reference run itself went wrong.
    ASSERT_EQ(RunProgram(QStringLiteral("wget2"), {"--spider", "-r", "-l", "inf", "-q", "--no-proxy", "--max-threads=1",
                                                   "--stats-site=csv:" + stats, server.Url("/")},
                         &log, 120000),
              8) // the broken links
        << log.constData();
    QFile csv(stats);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QSet<QString> answered200;
    for (const QString &line : QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(',');
        // Field 2 is the URL and field 3 the status, so a heading line drops out by itself.
        // robots.txt is fetched by wget2 but is no page. The set takes care of a URL listed more
        // than once.
        if (f.size() > 3 && f[3] == "200" && !f[2].endsWith("/robots.txt"))
            answered200.insert(f[2]);
    }
    QStringList wget2Pages(answered200.begin(), answered200.end());
    wget2Pages.sort();
    // The reference is pinned too, so an empty wget2 report cannot agree with an empty crawl.
    EXPECT_EQ(wget2Pages, QStringList({server.Url("/"), server.Url("/moved/"), server.Url("/moved/child.html"),
                                       server.Url("/moved/deeper/"), server.Url("/p/a.html"), server.Url("/p/c.html")}));

    for (const int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        m_list->Options.MaxScanThreads = threads;
        crawl(true);
        QStringList ours;
        // Uses query() and not column(), which would cut the address of the fixture's own service.
        // The start page is stored without its slash, while wget2 reports it with one.
        for (const QString &u : query("select url from dumptable where redirecturl is null and isbreakurl=0").split('\n'))
            ours << (u == server.Url() ? u + "/" : u);
        ours.sort();
        EXPECT_EQ(ours, wget2Pages);
        QStringList locs;
        for (const QString &u : sitemapUrls())
            locs << (u == server.Url() ? u + "/" : u);
        EXPECT_EQ(locs, wget2Pages);
        EXPECT_EQ(project()->Stats.LinksProcessed.load(), project()->Stats.LinksFound.load());
    }
}

TEST_F(SitemapCrawl, AnOldDatabaseGainsTheRedirectColumnAndKeepsItsRows)
{
    m_site.routeBody("/", "text/html", html("<a href=\"/old\">o</a>"));
    m_site.routeBytes("*", "/old", TFakeHttpService::response(301, "Location: /new\r\n", ""));
    m_site.routeBody("/new", "text/html", html(""));
    // The project comes first because it gives the database's file name; the old table is then in
    // place before the scanner opens the file.
    TSiteMapItemNew *p = project();
    // A file of the earlier version, with a row of its own crawl.
    cli(p->GetDbFileName(),
        "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
        "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
        "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
        "INSERT INTO dumptable (url,lowerurl,isbreakurl) VALUES ('" + page("/kept") + "','" + page("/kept") + "',0);");
    // Continues instead of restarting, because the point is that the earlier row stays. /kept has
    // no route, so a visit would have shown it as missing.
    crawl(false);
    EXPECT_TRUE(p->CriticalErrors().isEmpty()) << p->CriticalErrors().join('\n').toStdString();
    // Joining text with NULL gives NULL in SQL, so ifnull puts "-" where a page has no redirect.
    // The old row keeps the first place; /old is recorded as a redirect and its target /new as a
    // page.
    EXPECT_EQ(column("select url || ' ' || ifnull(redirecturl, '-') from dumptable order by urlid"),
              QStringList({"/kept -", " -", "/old /new", "/new -"}));
}

TEST_F(SitemapCrawl, DatabaseThatIsNoSqliteEndsTheScanWithOneCriticalError)
{
    m_site.routeBody("/", "text/html", html(""));
    TSiteMapItemNew *p = project();
    {
        QFile f(p->GetDbFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two 4 KiB blocks of one letter carry no SQLite header, so the file cannot be opened as a
        // database, not even for a restart.
        f.write(QByteArray(8192, 'z'));
    }
    crawl(true);
    // One error and not one for each link: the scan ends at the first failure and still gives its
    // place in RunningCount back.
    EXPECT_EQ(p->CriticalErrors().size(), 1);
    EXPECT_TRUE(p->StatusText().contains("Error:")) << p->StatusText().toStdString();
    EXPECT_EQ(m_list->RunningCount.load(), 0);
}

TEST_F(SitemapCrawl, LongChainCrawlsOnASmallStack)
{
    // Each page links only to the next, so a depth-first crawl goes 5000 links deep. One nested
    // call for each link would use up the stack; the test needs the depth kept elsewhere.
    constexpr int kPages = 5000;
    TFakeHttpService::Route chain;
    chain.target = "~/n/[0-9]+";
    chain.handler = [](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
        // The digits start after "/n/", at index 3. The last page is 4999, whose successor 5000
        // fails the test and is not linked.
        const int n = r.path.mid(3).toInt();
        const QByteArray next = n + 1 < kPages ? "<a href=\"/n/" + QByteArray::number(n + 1) + "\">next</a>" : "";
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", html(next)));
    };
    m_site.addRoute(chain);
    m_site.routeBody("/", "text/html", html("<a href=\"/n/0\">start</a>"));
    TSiteMapItemNew *p = project();
    p->Params.UseFileRobots = false;
    crawl(true);
    EXPECT_TRUE(p->CriticalErrors().isEmpty());
    // Pages 0 to 4999 and the start page.
    EXPECT_EQ(query("select count(*) from dumptable"), QString::number(kPages + 1));
}

TEST_F(SitemapCrawl, PagesAndBrokenLinksEqualWgetSpider)
{
    // The link with &amp; must be asked for as /a.html?x=1&y=2, and a query makes a page of its
    // own beside /a.html.
    m_site.routeBody("/", "text/html",
                     html("<a href=\"/a.html\">a</a> <a href=\"b/\">b</a> <a href=\"/gone.html\">gone</a>"
                          "<a href=\"/a.html?x=1&amp;y=2\">q</a>"));
    m_site.routeBody("/a.html", "text/html", html("<a href=\"b/c.html\">c</a> <a href=\"/\">home</a>"));
    m_site.routeBody("/a.html?x=1&y=2", "text/html", html(""));
    m_site.routeBody("/b/", "text/html", html("<a href=\"../a.html\">up</a> <a href=\"./d.html\">d</a>"));
    m_site.routeBody("/b/c.html", "text/html", html("<a href=\"/also-gone\">x</a>"));
    m_site.routeBody("/b/d.html", "text/html", html(""));
    m_site.routeBody("/robots.txt", "text/plain", "");
    TSiteMapItemNew *p = project();
    p->Params.UseOnlyWorkLinks = false;
    for (const int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        m_list->Options.MaxScanThreads = threads;
        crawl(true);

        QByteArray wgetOut;
        // Only a negative result, a run that failed or timed out, stops the test. wget's own exit
        // code is not 0 on a site with dead links, and that is expected here.
        ASSERT_GE(RunProgram(QStringLiteral("wget"),
                             {"--spider", "-r", "-l", "inf", "-nv", "--no-proxy", "-e", "robots=off", "-P", m_dir.path(),
                              page("/")},
                             &wgetOut, 120000),
                  0);
        const QString log = QString::fromUtf8(wgetOut);
        QStringList wgetPages, wgetBroken;
        // wget names each fetched page as "URL:address [size]". The dead links follow the line
        // starting with "Found", one address to a line.
        static const QRegularExpression ok(QStringLiteral("URL:(\\S+) \\["));
        for (auto it = ok.globalMatch(log); it.hasNext();)
            wgetPages << it.next().captured(1);
        const int at = log.indexOf("Found ");
        if (at >= 0)
            for (const QString &l : log.mid(at).split('\n'))
                if (l.startsWith("http://"))
                    wgetBroken << l.trimmed();
        // wget may log a page more than once, while the link table has one row for each.
        wgetPages.removeDuplicates();
        auto sorted = [](QStringList l) { l.sort(); return l; };
        QStringList ours;
        // The start page comes out of column() as "" and gets its slash back, since wget prints it
        // with one.
        for (const QString &u : column("select url from dumptable where isbreakurl=0"))
            ours << page(u.isEmpty() ? "/" : u);
        QStringList ourBroken;
        for (const QString &u : column("select url from dumptable where isbreakurl=1"))
            ourBroken << page(u);
        EXPECT_EQ(sorted(ours), sorted(wgetPages)) << log.toStdString();
        EXPECT_EQ(sorted(ourBroken), sorted(wgetBroken)) << log.toStdString();
    }
}

TEST_F(SitemapCrawl, OnlyWorkingLinksLeaveRowsButEveryLinkCounts)
{
    m_site.routeBody("/", "text/html", html("<a href=\"/gone\">g</a> <a href=\"/here\">h</a>"));
    m_site.routeBody("/here", "text/html", html(""));
    TSiteMapItemNew *p = project();
    // The default is checked first, as the expected rows depend on it.
    ASSERT_TRUE(p->Params.UseOnlyWorkLinks);
    crawl(true);
    EXPECT_EQ(column("select url from dumptable order by urlid"), QStringList({"", "/here"}));
    // The start page, /gone and /here are all processed, and the found count is the start page
    // plus its two links. The option affects rows, not counters.
    EXPECT_EQ(p->Stats.LinksProcessed.load(), 3);
    EXPECT_EQ(p->Stats.LinksFound.load(), 1 + 2);
    // Left out of the table, not out of the count.
    EXPECT_EQ(p->Stats.BrokenLinks.load(), 1);
}

TEST_F(SitemapCrawl, ASecondCrawlOfTheSiteIsRefusedInTheProgramAndTheConsole)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console crawls are child programs
    std::atomic<bool> held{false}, release{false};
    TFakeHttpService::Route hold;
    hold.target = "/hold";
    // Keeps the first crawl busy on one page for as long as the test needs.
    hold.handler = [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        held = true;
        // The page comes a space a second until the test lets it end: a silent page would be given up
        // by the crawl's low-speed limit (15 s), freeing the site while a loaded machine runs the steps.
        const QByteArray page = html("");
        // The length is promised up front, so the total has to come out exactly: if seven spaces
        // have gone out at release, the last send adds 1193 more and the page. One space a second
        // gives up to 20 minutes.
        constexpr int kPadding = 1200;
        if (!send("HTTP/1.0 200 Status\r\nContent-Type: text/html\r\nContent-Length: " +
                  QByteArray::number(kPadding + page.size()) + "\r\n\r\n"))
            return;
        int sent = 0;
        while (sent < kPadding && !qx::test::WaitFor([&] { return release.load(); }, std::chrono::seconds(1))) {
            // A false result means that the other side has gone, so there is nothing left to
            // complete.
            if (!send(" "))
                return;
            ++sent;
        }
        send(QByteArray(kPadding - sent, ' ') + page);
    };
    m_site.addRoute(hold);
    m_site.routeBody("/", "text/html", html("<a href=\"/hold\">h</a>"));
    const QString host = project()->URL;
    QString why;
    // The console runs read the project from the data root, so it must be on disk before they
    // start.
    ASSERT_TRUE(project()->SaveParams(&why) && project()->SaveData(&why)) << why.toStdString(); // as the window keeps it
    const auto console = [&](const QStringList &args) {
        return qx::test::RunChild("env", QStringList{"QUORVEX_HOME=" + m_dir.path(), "ASAN_OPTIONS=detect_leaks=0",
                                                     QX_SITEMAP_TOOL, "crawl", host} + args,
                                  {}, 300000);
    };
    // Written by the thread, so it is declared before the thread and read only after the join.
    qx::test::ChildResult first;
    std::thread firstRun([&] { first = console({"--restart"}); });
    // Kept in a variable because an ASSERT here would return with the thread still joinable, which
    // ends the whole program. The check follows once Finish is in place.
    const bool crawling = qx::test::WaitFor([&] { return held.load(); }, std::chrono::minutes(2));
    // The first crawl ends on every way out of the test, a failed assertion's too.
    struct Finish {
        std::atomic<bool> &release;
        std::thread &run;
        void operator()()
        {
            // Released before the join, as the console crawl cannot end while its page is held.
            // The joinable() test lets the destructor run after an explicit finish().
            release = true;
            if (run.joinable())
                run.join();
        }
        ~Finish() { (*this)(); }
    } finish{release, firstRun};
    ASSERT_TRUE(crawling);

    const QString refusal = qx::SmFormat(qx::str::sm_scan_site_busy, {host});
    // A second console crawl.
    const qx::test::ChildResult second = console({});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(second.err).contains(refusal)) << second.err.constData();
    // The program's crawl of the same site (the window starts it so).
    TSiteMapNewScaner *scanner = project()->Scanner();
    // The refusal comes within the call: Scanning() is false right after it, and the reason is in
    // StartFailure() and the status text.
    scanner->StartScaning(false);
    EXPECT_FALSE(scanner->Scanning());
    EXPECT_EQ(scanner->StartFailure(), refusal);
    EXPECT_TRUE(project()->StatusText().contains(refusal)) << project()->StatusText().toStdString();
    // The console in English.
    writeFile(m_dir.path() + "/projects/list/language.en.bin", readAll(QX_SOURCE_DIR "/projects/list/language.en.bin"));
    // The selection works with the language file copied in above, since the console looks for both
    // under its data root. The English text is spelled out, as sm_scan_site_busy follows the
    // language of this process.
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(m_dir.path() + "/projects/", TLacaleAppObject::English));
    const qx::test::ChildResult english = console({});
    EXPECT_EQ(english.exitCode, 1);
    EXPECT_TRUE(english.err.contains("The site [" + host.toUtf8() + "] is being crawled by another run"))
        << english.err.constData();

    // Joins the thread, after which first may be read. Its exit code 0 shows that the refused runs
    // did not disturb the crawl.
    finish();
    EXPECT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(query("select count(*) from dumptable"), "2");
    // The first crawl has ended: the site is free.
    crawl(false);
    EXPECT_EQ(scanner->StartFailure(), "");
}

// Crawl threads -------------------------------------------------------------------------------------------

namespace {

// A generated site: page /t/N links to its children /t/(6N+1)..(6N+6) below kTreePages, back to the
// root, to a page of another branch and to one missing page per ten pages.
constexpr int kTreePages = 400;

// Page 0 links to 1 to 6, to 11 as its cross link and to /gone/0. Page 66 would have children 397
// to 402, and the bound leaves 397 to 399. Page c is a child of (c - 1) / 6, so all pages can be
// reached from /t/0.
QByteArray treePage(int n)
{
    QByteArray links = "<a href=\"/\">home</a>";
    for (int c = 6 * n + 1; c <= 6 * n + 6 && c < kTreePages; ++c)
        links += " <a href=\"/t/" + QByteArray::number(c) + "\">c</a>";
    links += " <a href=\"/t/" + QByteArray::number((n * 37 + 11) % kTreePages) + "\">x</a>";
    if (n % 10 == 0)
        links += " <a href=\"/gone/" + QByteArray::number(n) + "\">g</a>";
    return html(links);
}

// The rows a full crawl must leave: the start page, 400 tree pages and 40 missing ones, 441 in
// all. Sorted as text, the same way as urls().
QStringList treeSet()
{
    QStringList out{""};
    for (int n = 0; n < kTreePages; ++n)
        out << QStringLiteral("/t/%1").arg(n);
    for (int n = 0; n < kTreePages; n += 10)
        out << QStringLiteral("/gone/%1").arg(n);
    out.sort();
    return out;
}

} // namespace

class SitemapThreads : public SitemapCrawl {
protected:
    void SetUp() override
    {
        SitemapCrawl::SetUp();
        TFakeHttpService::Route tree;
        tree.target = "~/t/[0-9]+";
        tree.handler = [this](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
            const int now = ++m_inFlight;
            // Raises the peak without a lock. A failed exchange loads the current peak into seen:
            // if another handler stored 5 while this one tries 4, the loop ends and 5 stays.
            for (int seen = m_peak.load(); now > seen && !m_peak.compare_exchange_weak(seen, now);) {
            }
            const int n = r.path.mid(3).toInt();
            // The held page stays counted as in flight while it waits.
            if (n == m_hold.load())
                qx::test::WaitFor([this] { return m_release.load(); });
            const QByteArray body = treePage(n);
            // Before the answer goes out: a client may send its next request as soon as it has the
            // page, and counting both would show two in flight for a single thread.
            --m_inFlight;
            send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", body));
        };
        m_site.addRoute(tree);
        m_site.routeBody("/", "text/html", html("<a href=\"/t/0\">tree</a>"));
        m_site.routeBody("/robots.txt", "text/plain", "User-agent: *\nAllow:\n");
        m_list->OnEndAction = [this] { ++m_ends; };
        // The missing pages have to leave rows, since treeSet() contains them.
        project()->Params.UseOnlyWorkLinks = false;
    }
    QStringList urls() { QStringList l = column("select url from dumptable"); l.sort(); return l; }
    // What differs from the tree's set, for a failure message.
    static std::string diff(const QStringList &got)
    {
        // Lists what is absent and what is surplus; a URL stored twice counts as surplus.
        const QStringList want = treeSet();
        QStringList missing, extra;
        for (const QString &u : want)
            if (!got.contains(u))
                missing << u;
        for (const QString &u : got)
            if (!want.contains(u) || got.count(u) > 1)
                extra << u;
        return ("missing: " + missing.join(' ') + " extra: " + extra.join(' ')).toStdString();
    }

    std::atomic<int> m_inFlight{0}, m_peak{0}, m_ends{0};
    std::atomic<bool> m_release{false};
    // Atomic like the others, as the handlers read it while the test changes it. The initial -1
    // matches no page.
    std::atomic<int> m_hold{-1}; // the page that waits for m_release
};

TEST_F(SitemapThreads, ThreadLimitsGiveTheOneThreadSetAndNeverMoreThreads)
{
    struct Case {
        int limit, expectedCap;
    };
    // A limit of 0 stands for no limit of the user's, and the scanner's own cap then holds.
    for (const Case c : {Case{1, 1}, Case{5, 5}, Case{0, TSiteMapNewScaner::kMaxThreadsCap}}) {
        SCOPED_TRACE(c.limit);
        m_list->Options.MaxScanThreads = c.limit;
        // Cleared for each case, otherwise the peak of five threads would count against a later
        // run.
        m_peak = 0;
        const int ends = m_ends.load();
        crawl(true);
        TSiteMapItemNew *p = project();
        EXPECT_TRUE(p->CriticalErrors().isEmpty()) << p->CriticalErrors().join('\n').toStdString();
        EXPECT_EQ(urls(), treeSet());
        EXPECT_EQ(query("select count(*) from templisturl"), "0");
        // Yields 1 when no address is stored twice, compared in lower case. Threads that meet the
        // same link at the same moment must not both record it.
        EXPECT_EQ(query("select count(*) = count(distinct lowerurl) from dumptable"), "1");
        EXPECT_LE(p->Scanner()->PeakThreads.load(), c.expectedCap);
        EXPECT_LE(m_peak.load(), c.expectedCap);
        // The crawl threads are a pool of the scan: never more made, nor alive at once, than the limit,
        // however many links they hand each other.
        EXPECT_LE(p->Scanner()->WorkersMade.load(), c.expectedCap);
        EXPECT_LE(p->Scanner()->PeakWorkers.load(), c.expectedCap);
        // One thread has nobody to hand a link to. Five must pass on more links than there are
        // workers, which shows that workers are used again. Without a limit there may be a worker
        // for each link, so only some hand-off is required.
        if (c.limit == 1)
            EXPECT_EQ(p->Scanner()->HandOffs.load(), 0);
        else if (c.limit == 5) // dozens of hand-offs on five threads
            EXPECT_GT(p->Scanner()->HandOffs.load(), p->Scanner()->WorkersMade.load());
        else
            EXPECT_GT(p->Scanner()->HandOffs.load(), 0);
        EXPECT_EQ(m_ends.load(), ends + 1); // the completion runs once per scan
        EXPECT_EQ(m_list->RunningCount.load(), 0);
        EXPECT_EQ(p->Stats.ThreadCount.load(), 0);
    }
}

TEST_F(SitemapThreads, StopWithFiveThreadsThenContinueGivesTheUninterruptedSet)
{
    m_list->Options.MaxScanThreads = 5;
    // Page 100 is not answered until release, so the crawl cannot finish before the stop.
    m_hold = 100;
    TSiteMapItemNew *p = project();
    p->Scanner()->StartScaning(true);
    // Well into the tree, yet far from its 441 addresses, so the stop finds both finished and
    // undone links.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_site.requests().size() > 150; }));
    p->Scanner()->StopScaning();
    m_release = true;
    ASSERT_TRUE(qx::test::WaitFor([&] { return !p->Scanner()->Scanning(); }));
    // Links are left in the undone table and the page table is short, so the run was truly cut off
    // and the continued crawl has work to do.
    EXPECT_GT(query("select count(*) from templisturl").toInt(), 0);
    EXPECT_LT(query("select count(*) from dumptable").toInt(), treeSet().size());

    m_hold = -1;
    crawl(false);
    EXPECT_TRUE(p->CriticalErrors().isEmpty()) << p->CriticalErrors().join('\n').toStdString();
    // The continued crawl ends with the same set as one that was not stopped, with no page lost or
    // stored twice.
    EXPECT_EQ(urls(), treeSet()) << diff(urls());
    EXPECT_EQ(query("select count(*) = count(distinct lowerurl) from dumptable"), "1");
    EXPECT_EQ(query("select count(*) from templisturl"), "0");
    EXPECT_EQ(m_list->RunningCount.load(), 0);
}

TEST_F(SitemapThreads, PeriodicSavesCommitEveryGivenNumberOfLinks)
{
    m_list->Options.MaxScanThreads = 1;
    m_hold = 150; // reached after well over 100 links
    TSiteMapItemNew *p = project();
    p->Params.WriteToDataBaseEvery = 50;
    p->Scanner()->StartScaning(true);
    // Once page 150 has been asked for, the only crawl thread waits for its answer, so the
    // counters and the file stand still while they are compared.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        for (const auto &r : m_site.requests())
            if (r.path == "/t/150")
                return true;
        return false;
    }));
    // A second connection sees the rows of the last commit: a multiple of 50, at least 100.
    const int seen = cli(p->GetDbFileName(), "select count(*) from dumptable").toInt();
    const int64_t processed = p->Stats.LinksProcessed.load();
    EXPECT_GE(seen, 100);
    EXPECT_EQ(seen % 50, 0);
    // Whole division rounds down to the last commit: 137 links processed would mean 100 rows
    // visible. It works out because each processed link leaves one row here, missing pages
    // included.
    EXPECT_EQ(seen, processed / 50 * 50);
    // The project file was written with the counters of the same moment.
    {
        TSiteMapItemsNew other(m_dir.path() + "/");
        other.LoadAll();
        ASSERT_EQ(other.GetCount(), 1);
        // The project file must match the commit and not the live counter, so that database and
        // counters fit together if the program ends there.
        EXPECT_EQ(other.GetURL(0)->Stats.LinksProcessed.load(), seen);
    }
    m_release = true;
    ASSERT_TRUE(qx::test::WaitFor([&] { return !p->Scanner()->Scanning(); }));
    EXPECT_EQ(urls(), treeSet());
}

TEST_F(SitemapCrawl, RobotsFilesThatAreNoRulesBlockNothing)
{
    struct Case {
        const char *name;
        QByteArray raw;
    };
    // 12 bytes repeated 60000 times, 720000 bytes in all. Each line would forbid the whole site if
    // the file were accepted.
    const QByteArray huge = QByteArray("Disallow: /\n").repeated(60000);
    const Case cases[] = {
        {"empty allow", TFakeHttpService::response(200, "Content-Type: text/plain\r\n", "User-agent: *\nAllow:\n")},
        {"html", TFakeHttpService::response(200, "Content-Type: text/html\r\n",
                                            html("<p>Disallow: / </p>\n<p>nothing here</p>"))},
        {"server error", TFakeHttpService::response(500, "Content-Type: text/plain\r\n", "Disallow: /\n")},
        {"huge", TFakeHttpService::response(200, "Content-Type: text/plain\r\n", huge)},
    };
    // One route serves all cases and looks up the current one at each request. The pointer is
    // atomic because the handler may read it on another thread.
    std::atomic<const Case *> current{nullptr};
    m_site.on("/robots.txt", [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        send(current.load()->raw);
    });
    m_site.routeBody("/", "text/html", html("<a href=\"/a\">a</a>"));
    m_site.routeBody("/a", "text/html", html(""));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        crawl(true);
        // Any of these files taken as rules would leave /a out, as "Disallow: /" covers it.
        EXPECT_EQ(column("select url from dumptable order by urlid"), QStringList({"", "/a"}));
    }
}

TEST_F(SitemapThreads, CrawlThroughTheProxyList)
{
    ProxyPeer tinyproxy(ProxyPeer::Http, m_site.url("/"));
    ASSERT_TRUE(tinyproxy.Ready()) << tinyproxy.Problem().toStdString();
    TProxySwitcherList proxies(m_dir.filePath("px.ini"));
    proxies.AddNewProxy("127.0.0.1", QString::number(tinyproxy.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true);
    m_list->Options.UseProxyList = true;
    m_list->Options.MaxScanThreads = 3;
    // The scanner gets a pointer to a local list, so the crawl has to end before this function
    // does; crawl() waits for that.
    project()->Scanner()->ProxyList = &proxies;
    crawl(true);
    EXPECT_EQ(urls(), treeSet());
    int direct = 0;
    // tinyproxy adds a Via header to what it passes on, so a request without one came straight
    // from the crawler. Requests for "/" are left out; robots.txt, the tree and the missing pages
    // are counted.
    for (const auto &r : m_site.requests())
        direct += r.path != "/" && r.header("Via").isEmpty();
    EXPECT_EQ(direct, 0); // every request of the crawl came through tinyproxy
}

// A page above the crawl's body cap is not held in memory: the link is recorded as broken.
TEST_F(SitemapCrawl, APageAboveTheBodyCapIsABrokenLink)
{
    m_site.routeBody("/", "text/html", html("<a href=\"/big\">b</a> <a href=\"/small\">s</a>"));
    // 17 MiB of text in an otherwise valid 200 answer, so only the size can make the link broken.
    m_site.routeBody("/big", "text/html", html(QByteArray(17 * 1024 * 1024, 'x')));
    m_site.routeBody("/small", "text/html", html(""));
    // Lets the broken link keep its row, so that the table shows it as well as the counter.
    project()->Params.UseOnlyWorkLinks = false;
    crawl(true);
    EXPECT_EQ(column("select url from dumptable where isbreakurl=0 order by urlid"), QStringList({"", "/small"}));
    EXPECT_EQ(column("select url from dumptable where isbreakurl=1"), QStringList({"/big"}));
    EXPECT_EQ(project()->Stats.BrokenLinks.load(), 1);
}
