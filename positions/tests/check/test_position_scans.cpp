// Position checks and scans against a loopback engine: pages until found, what is recorded, errors,
// stops, the same-day skip, the XML search and a multi-thread run.
#include "ScanFixture.h"

#include "foundation/formats/Dbf.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/fetch/FetchStrings.h"
#include "web/proxy/ProxySwitcher.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <thread>

namespace qx::test {
namespace {

// The text is already in lower case. Query encoding lowers its input while QUrl::toPercentEncoding
// keeps the case, so the two agree only for text like this.
const QString kQuery = QStringLiteral("купить слона");

// Adds to the shared fixture a two-page answer with the site at a known place and a count of the
// rows saved for a site.
class PositionScan : public ScanFixture {
protected:
    // Page 1: ten other links; page 2: the site third.
    void servePages(const QString &siteHost)
    {
        // The host is captured by value because the handler runs after servePages has returned.
        m_google.on("/search", [siteHost](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
            // The suffix &start=10 marks the second page. Index 2 there is its third link, so with
            // the ten links of page 1 the site stands at 10 + 3 = 13.
            QStringList hosts = OtherHosts(10, r.path.contains("&start=10") ? 10 : 0);
            if (r.path.contains("&start=10"))
                hosts[2] = siteHost;
            send(TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n",
                                            GooglePage(hosts, 1230)));
        });
    }
    // Reads the site's table through a separate TDBF, so the count comes from the file on disk and
    // not from the model in memory.
    int dbRows(TPositionURLListElement *site)
    {
        TDBF db;
        db.SetTableName(site->GetDbFileName());
        db.Open();
        const int n = db.RecordCount();
        db.Close();
        return n;
    }
};

TEST_F(PositionScan, SiteThirdOnSecondPageIsPosition13Page2)
{
    // The page spells the host with capitals while the tracked site is in lower case, so the match
    // must ignore case.
    servePages(QStringLiteral("Example.ORG"));
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionColumnListElement *queryColumn = m_columns->AddColumn(QStringLiteral("Запрос"), true);
    queryColumn->ColumnType = pctQuery;
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    // An empty string means the run had no failures. The query column travels along with the
    // engine column but causes no request of its own.
    EXPECT_EQ(scan({queryColumn, google}, {q}), QString());

    const auto requests = m_google.requests();
    // Depth 30 would allow a third page, but the scan stops on the page where it finds the site.
    // The check is fatal because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    const QByteArray encoded = QUrl::toPercentEncoding(kQuery);
    EXPECT_EQ(requests[0].path, "/search?hl=ru&q=" + encoded + "&cr=");
    EXPECT_EQ(requests[1].path, "/search?hl=ru&q=" + encoded + "&cr=&start=10");
    TPositionURLListDataElement *d = engineData(q, google);
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 13);
    EXPECT_EQ(d->Current->Page, 2);
    EXPECT_EQ(d->Current->CountAll, 1230);
    EXPECT_EQ(dbRows(q->Site), 1);
    // The stored address is that of the page where the site was found, not of the first one.
    EXPECT_TRUE(q->GetQueryData(google->ID)->LastUrl.endsWith(QStringLiteral("&start=10")));

    // The IDs are copied before the model is reopened. From there on the test uses only these
    // copies and objects looked up again, so the values must have come through the files.
    const QString id = q->Site->ID;
    const QString columnId = google->ID;
    openModel();
    m_sites->LoadList();
    TPositionURLListElement *site = m_sites->GetURL(QStringLiteral("example.org"), -1);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->ID, id);
    auto *back = site->GetData(columnId, {TPositionURLListDataElement::kEngine}, kQuery);
    ASSERT_TRUE(back && back->Current);
    EXPECT_EQ(back->Current->Position, 13);
    EXPECT_EQ(back->Current->Page, 2);
    ASSERT_EQ(site->Queries.size(), 1u);
    EXPECT_EQ(site->Queries[0]->GetQueryData(columnId)->Depth, 30);
}

TEST_F(PositionScan, WwwOptionJoinsTheTwoHostForms)
{
    servePages(QStringLiteral("www.example.org"));
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    // Without this the second scan of the same day would skip the value just recorded and never
    // try the changed option.
    google->DateDoubleIgnore = false;
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    EXPECT_EQ(scan({google}, {q}), QString());
    // Position 0 is a recorded result meaning not found, unlike a missing data element, which
    // means nothing was recorded.
    EXPECT_EQ(engineData(q, google)->Current->Position, 0);
    m_store->SetValueOf(QStringLiteral("CheckBox43"), QStringLiteral("1"));
    EXPECT_EQ(scan({google}, {q}), QString());
    EXPECT_EQ(engineData(q, google)->Current->Position, 13);
}

TEST_F(PositionScan, PagesWithoutTheSiteAndBrokenAnswers)
{
    // The flag error stands for text returned by the scan, not for an entry in the error list. The
    // last case logs an entry and still returns an empty string.
    struct Case {
        const char *name;
        std::function<void(TFakeHttpService &)> serve;
        int requests;
        bool recorded;
        bool error;
    };
    // Two pages without links end differently. One that states no count is taken as a true not
    // found and recorded as 0. One that claims 5000 results but shows no link contradicts itself,
    // so nothing is recorded and an earlier position cannot be replaced by a false 0.
    const Case cases[] = {
        {"absent site: three pages of depth 30, not found",
         [](TFakeHttpService &g) {
             g.routeBody(QStringLiteral("~/search.*"), "text/html", GooglePage(OtherHosts(10), 99));
         },
         3, true, false},
        {"empty page: one request, not found",
         [](TFakeHttpService &g) { g.routeBody(QStringLiteral("~/search.*"), "text/html", "<html></html>"); }, 1,
         true, false},
        {"500 with a result body is read as the page",
         [](TFakeHttpService &g) {
             g.routeBytes("GET", QStringLiteral("~/search.*"),
                          TFakeHttpService::response(500, "Content-Type: text/html\r\n",
                                                     GooglePage({QStringLiteral("example.org")}, 5)));
         },
         1, true, false},
        {"count without links: nothing recorded, one error entry",
         [](TFakeHttpService &g) {
             g.routeBody(QStringLiteral("~/search.*"), "text/html", GooglePage({}, 5000));
         },
         1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the service in place drops its routes and request count while the fixture
        // member stays the same object. These two lines belong together, since no live service
        // exists between them. The endpoint is set again below because the new service has its own
        // address.
        m_google.~TFakeHttpService();
        new (&m_google) TFakeHttpService();
        m_searches = 0;
        m_store->SetEndpoint(QStringLiteral("google.search"), m_google.url());
        c.serve(m_google);
        openModel();
        TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
        TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
        // The error list may already hold entries from before this case, so only the growth is
        // compared.
        const int errorsBefore = int(errors().size());
        EXPECT_EQ(scan({google}, {q}).isEmpty(), !c.error);
        EXPECT_EQ(m_google.requestCount(), c.requests);
        TPositionURLListDataElement *d = engineData(q, google);
        EXPECT_EQ(d != nullptr, c.recorded);
        // The case is recognised by the start of its name. If it were renamed, it would fall into
        // the branch that expects position 0.
        if (d && std::string(c.name).starts_with("500"))
            EXPECT_EQ(d->Current->Position, 1);
        else if (d)
            EXPECT_EQ(d->Current->Position, 0);
        if (!c.recorded) {
            // Fatal, because last() below needs an entry to read.
            ASSERT_EQ(int(errors().size()), errorsBefore + 1);
            EXPECT_TRUE(errors().last().contains(QStringLiteral("/search?hl=ru&q=")));
        }
        q->Site->Modified = false;
    }
}

// An engine that does not answer: every query is tried and nothing recorded; the run ends telling how
// many checks failed and why, and the error list names the site, the query and the engine with the cause.
TEST_F(PositionScan, RefusedConnectionIsToldForEveryQueryWithoutRecording)
{
    ClosedPort closed;
    const int port = closed.Port();
    m_store->SetEndpoint(QStringLiteral("google.search"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionQueryElement *q1 = query(QStringLiteral("example.org"), QStringLiteral("one"));
    TPositionQueryElement *q2 = query(QStringLiteral("example.org"), QStringLiteral("two"));
    const int errorsBefore = int(errors().size());
    // The first line gives the total and the next one a cause. Both queries fail for the same
    // reason, so they share one line that carries the count 2 and the first query as its example,
    // which makes two lines in all.
    const QStringList lines = scan({google}, {q1, q2}).split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], str::scan_failed_count.Text().arg(2));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("- Error: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": 2 (например, example.org [Google] [one])"))) << lines[1].toStdString();
    EXPECT_EQ(engineData(q1, google), nullptr);
    EXPECT_EQ(engineData(q2, google), nullptr);
    // Unlike the returned text, the error list does not fold equal causes: it gets an entry for
    // each query, in the order they were tried.
    const QStringList logged = errors().mid(errorsBefore);
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[1].contains(QStringLiteral("[example.org] [two] [Google] Error: "))) << logged[1].toStdString();
}

TEST_F(PositionScan, AnEndlessResultPageEndsAtTheLimitTheErrorNames)
{
    TFakeHttpService endless;
    endless.on("/search", [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        // The answer has no Content-Length, so the client cannot tell the size beforehand and must
        // count the bytes as they arrive. A false result from send means the client has gone.
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>"))
            return;
        const QByteArray chunk = QByteArray("<div class=\"g\"><a href=\"http://x.test/\">x</a></div>").repeated(1000);
        // Each chunk is 51 bytes times 1000, so about 160 of them reach 8 MB. The loop ends only
        // when send fails, which happens once the scan drops the connection at its limit.
        while (send(chunk)) {
        }
    });
    m_store->SetEndpoint(QStringLiteral("google.search"), endless.url());
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    const QString error = scan({google}, {q});
    EXPECT_TRUE(error.contains(qx::ProgramText(qx::str::fetch_too_large, {qx::ProgramText(qx::str::fetch_size_mb, {"8"})})))
        << error.toStdString();
    // The part that did arrive is full of well-formed links, yet it is not read as a page: no
    // position 0 is recorded from a cut answer.
    EXPECT_EQ(engineData(q, google), nullptr);
}

TEST_F(PositionScan, StopDuringADelayRecordsNothing)
{
    TFakeHttpService::Route slow;
    slow.target = QStringLiteral("~/search.*");
    // The delay is far longer than the test should take, so the scan can end early only through
    // the stop.
    slow.delayMs = 60000;
    slow.handler = [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", GooglePage({}, 0)));
    };
    m_google.addRoute(slow);
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    scan({google}, {q}, [&](TPositionMonitorScaner &w) {
        // Waiting for the request makes sure the stop arrives while the answer is pending, not
        // before the scan has asked anything. A failure here leaves only the lambda, and the
        // checks after the scan still run.
        ASSERT_TRUE(WaitFor([&] { return m_google.requestCount() == 1; }));
        w.Stop(true);
    });
    // A stopped check must not look like a site that was not found, so there is neither a data
    // element nor a history entry.
    EXPECT_EQ(engineData(q, google), nullptr);
    EXPECT_TRUE(q->Site->History.isEmpty());
}

TEST_F(PositionScan, SameDayRerunSkipsCheckedValues)
{
    servePages(QStringLiteral("example.org"));
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    EXPECT_EQ(scan({google}, {q}), QString());
    EXPECT_EQ(m_google.requestCount(), 2);
    // The skip is silent: the run returns no error text and the count stays at the two pages of
    // the first scan.
    EXPECT_EQ(scan({google}, {q}), QString());
    EXPECT_EQ(m_google.requestCount(), 2);
    // With the flag off the value is measured again in full, two more pages, which makes 2 + 2 =
    // 4.
    google->DateDoubleIgnore = false;
    EXPECT_EQ(scan({google}, {q}), QString());
    EXPECT_EQ(m_google.requestCount(), 4);
}

TEST_F(PositionScan, XmlSearchBodyAndErrorBothWays)
{
    TPositionColumnListElement *yandex = engineColumn(QStringLiteral("Яндекс"), 2);
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    // The handler reads this flag at each request, so the test can switch from results to an error
    // without setting up the route again. It is atomic because the test body writes it while the
    // service may be reading.
    std::atomic<bool> fail{false};
    m_google.on("/xml/xmlsearch", [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        // The good body has the site in its second group, hence position 2. The error body holds a
        // bare code 32 with no wording.
        const QByteArray body = fail ? QByteArray("<?xml version=\"1.0\"?><yandexsearch><response><error code=\"32\"/>"
                                                  "</response></yandexsearch>")
                                     : QByteArray("<?xml version=\"1.0\"?><yandexsearch><response><found-human>нашлось 7"
                                                  " ответов</found-human><results><grouping><group><doc><url>"
                                                  "http://a.example/</url></doc></group><group><doc><url>"
                                                  "http://example.org/x</url></doc></group></grouping></results>"
                                                  "</response></yandexsearch>");
        send(TFakeHttpService::response(200, "Content-Type: text/xml; charset=utf-8\r\n", body));
    });
    TxmlApiPackeg xml;
    xml.login = QStringLiteral("login");
    xml.key = QStringLiteral("secret");
    xml.use = true;
    // The worker is built by hand because the XML settings have to be placed in its checker before
    // ProcessAction starts. The lambda holds xml by reference, so changes made between runs reach
    // the next worker.
    const auto run = [&](bool abortOnError) {
        auto worker = MakeWorker<TPositionMonitorScaner>(nullptr, nullptr,
                                                         std::vector<TPositionColumnListElement *>{yandex},
                                                         std::vector<TPositionQueryElement *>{q});
        xml.abortOnError = abortOnError;
        worker->Checker().m_xml = xml;
        worker->ProcessAction();
        EXPECT_TRUE(WaitFor([&] { return worker->Ended(); }));
        // Result text and failure summary are joined, so an empty string proves that both are
        // empty.
        return worker->ResultText() + worker->Failures().Summary();
    };
    // Several runs follow on the same day, and each has to ask the engine again.
    yandex->DateDoubleIgnore = false;
    EXPECT_EQ(run(true), QString());
    const auto last = m_google.last();
    EXPECT_EQ(last.method, "POST");
    // The credentials travel in the address and the query in the XML body, so an address written
    // to a log would carry the key. The last checks of this test guard against that.
    EXPECT_TRUE(last.path.contains("user=login&key=secret"));
    EXPECT_TRUE(QString::fromUtf8(last.body).contains(QStringLiteral("<query>") + kQuery + QStringLiteral("</query>")));
    TPositionURLListDataElement *d = engineData(q, yandex);
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 2);
    EXPECT_EQ(d->Current->Page, 1);

    // The XML API chosen but its key not readable: the Yandex check stops with the cause and asks
    // nothing of the engine (neither the API without its key nor the search page).
    const int asked = m_google.requestCount();
    xml.use = false;
    xml.key.clear();
    xml.keyProblem = QStringLiteral("there is no key file /x/secret.key");
    const QString noKey = run(false);
    EXPECT_TRUE(noKey.contains(QStringLiteral("Yandex XML Error: ")) && noKey.contains(xml.keyProblem)) << noKey.toStdString();
    EXPECT_EQ(m_google.requestCount(), asked);
    // Makes the API usable again, so that the failure below comes from the engine's answer and not
    // from the key.
    xml.use = true;
    xml.key = QStringLiteral("secret");
    xml.keyProblem.clear();

    fail = true;
    const QString error = run(true);
    // The answer held only the number 32, so the wording comes from the program. The leading line
    // break is there because the cause follows the line with the total.
    EXPECT_TRUE(error.contains(QStringLiteral("\n- Yandex XML Error: Лимит запросов исчерпан"))) << error.toStdString();
    const int errorsBefore = int(errors().size());
    // With abortOnError off the same answer does not fail the run. It leaves one entry in the
    // error list, which names the ordinary search page instead of the API address and so does not
    // show the key.
    EXPECT_EQ(run(false), QString());
    EXPECT_EQ(d->Current->Position, 2); // nothing new recorded
    ASSERT_EQ(int(errors().size()), errorsBefore + 1);
    EXPECT_FALSE(errors().last().contains(QStringLiteral("key=")));
    EXPECT_TRUE(errors().last().contains(QStringLiteral("/yandsearch?text=")));
}

// Each value reaches the disk before the next one is measured: a disk that fills up while the third value
// is saved ends the run and loses that value's site only, whose file stays as it was.
TEST_F(PositionScan, ADiskFillingUpMidScanLosesOnlyTheSiteBeingMeasured)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The same page answers all queries. small.example is its second link, hence position 2 for
    // both of that site's queries.
    m_google.on("/search", [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        QStringList hosts = OtherHosts(4);
        hosts[1] = QStringLiteral("small.example");
        hosts[2] = QStringLiteral("big.example");
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", GooglePage(hosts, 40)));
    });
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionQueryElement *one = query(QStringLiteral("small.example"), QStringLiteral("one"));
    TPositionQueryElement *two = query(QStringLiteral("small.example"), QStringLiteral("two"));
    TPositionQueryElement *big = query(QStringLiteral("big.example"), QStringLiteral("q0"));
    // Together with q0 this gives the site 300 queries, which makes its file larger than the limit
    // set below.
    for (int i = 1; i < 300; ++i)
        (void)query(QStringLiteral("big.example"), QStringLiteral("q%1").arg(i));
    // Both sites are saved before the limit applies, so there is a known state on disk to compare
    // with afterwards.
    ASSERT_TRUE(one->Site->SaveData());
    ASSERT_TRUE(big->Site->SaveData());
    // A file that cannot be opened gives a marker text, so it is not confused with an empty one.
    const auto readAll = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString bigFile = big->Site->GetSiteFileName();
    const QByteArray bigBefore = readAll(bigFile);
    // The limit must lie between the two sites: the small one has to fit with its values, while
    // the big one must already exceed it. The check below proves the second half.
    constexpr rlim_t kLimit = 4000;
    ASSERT_GT(bigBefore.size(), qsizetype(kLimit));

    // The lambda turns the scan's text into an exit code, 1 for a reported failure. Expecting
    // exactly 1 also tells an orderly error from a crash. The order of the queries matters: both
    // small values come before the one that cannot be saved.
    const int code = RunWithFileSizeLimit(kLimit, [&] { return scan({google}, {one, two, big}).isEmpty() ? 0 : 1; });
    EXPECT_EQ(code, 1);
    // The failed save must leave the old file byte for byte, neither cut short nor partly
    // rewritten.
    EXPECT_EQ(readAll(bigFile), bigBefore);
    const QString columnId = google->ID;
    // What survived is judged from the files alone, after reopening the model and loading the
    // list.
    openModel();
    m_sites->LoadList();
    TPositionURLListElement *small = m_sites->GetURL(QStringLiteral("small.example"), -1);
    ASSERT_NE(small, nullptr);
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two")}) {
        TPositionURLListDataElement *d = small->GetData(columnId, {TPositionURLListDataElement::kEngine}, text);
        ASSERT_TRUE(d && d->Current) << text.toStdString();
        EXPECT_EQ(d->Current->Position, 2) << text.toStdString();
    }
    TPositionURLListElement *reloaded = m_sites->GetURL(QStringLiteral("big.example"), -1);
    // The site itself still loads with its old content; only the value measured when the disk was
    // full is absent.
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetData(columnId, {TPositionURLListDataElement::kEngine}, QStringLiteral("q0")), nullptr);
}

TEST_F(PositionScan, ThreeThreadsKeepOneGoogleRequestInFlight)
{
    std::atomic<int> inFlight{0}, peak{0};
    m_google.on("/search", [&](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
        const int now = ++inFlight;
        // Raises the peak to the present number without a lock. When another thread changes it
        // first, the exchange fails and reloads seen, so the loop ends as soon as the stored peak
        // is at least as high.
        int seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // Holds the request open long enough for a second one to overlap if the threads were not
        // kept apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        // Must come before the answer is sent. Once the client has it, the next request may start,
        // and a late decrement would count two requests where only one was open.
        --inFlight;
        QStringList hosts = OtherHosts(4);
        // Query b puts its site at index 1, position 2. The other three use index 3, position 4,
        // which gives the list 4, 2, 4, 4 checked below. A value stored under the wrong query
        // would therefore show for a and b.
        hosts[r.path.contains("q=b") ? 1 : 3] = r.path.contains("q=a") || r.path.contains("q=b")
                                                    ? QStringLiteral("site-one.example")
                                                    : QStringLiteral("site-two.example");
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", GooglePage(hosts, 40)));
    });
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    std::vector<TPositionQueryElement *> queries = {
        query(QStringLiteral("site-one.example"), QStringLiteral("a")),
        query(QStringLiteral("site-one.example"), QStringLiteral("b")),
        query(QStringLiteral("site-two.example"), QStringLiteral("c")),
        query(QStringLiteral("site-two.example"), QStringLiteral("d")),
    };
    TObjList queue, columns;
    for (TPositionQueryElement *q : queries)
        queue.Add(static_cast<TObject *>(q));
    columns.Add(google);
    TThreadsListAction runner(&queue, 3, nullptr, &columns);
    runner.OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        worker = new TPositionMonitorMultiScaner(row);
    };
    bool finished = false;
    // Connected before Start, so the end of even a very short run is not missed.
    QObject::connect(&runner, &TThreadsListAction::RunFinished, &runner, [&] { finished = true; });
    runner.Start();
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_TRUE(runner.Failures().isEmpty());
    EXPECT_EQ(peak.load(), 1);
    EXPECT_EQ(m_google.requestCount(), 4);
    const int want[] = {4, 2, 4, 4};
    for (size_t i = 0; i < queries.size(); ++i) {
        TPositionURLListDataElement *d = engineData(queries[i], google);
        ASSERT_TRUE(d && d->Current) << i;
        EXPECT_EQ(d->Current->Position, want[i]) << i;
    }
    // At least two rows were active at once. Without this, a peak of one request could simply mean
    // that the queries ran one after another.
    EXPECT_GE(runner.PeakRows(), 2);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(ScanFixture, YandexCaptchaRoundIsAnsweredAndThePageFetchedAgain)
{
    m_store->SetEndpoint(QStringLiteral("yandex.search"), m_google.url());
    std::atomic<bool> passed{false};
    std::atomic<int> shown{0};
    // The hook stands in for the dialog: it fills in the answer and returns true as if the user
    // had confirmed. It holds local variables by reference, so it must not outlive this test.
    SetCaptchaDialogHook([&](const CaptchaDialogRequest &, QString &answer) {
        ++shown;
        answer = QStringLiteral("42");
        return true;
    });
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Until the answer is accepted, the search redirects to the captcha page. The same address
    // then serves results, so the scan has to fetch it again.
    m_google.on("/yandsearch", [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        if (!passed) {
            send(TFakeHttpService::response(302, "Location: /showcaptcha?retpath=x\r\n", ""));
            return;
        }
        send(TFakeHttpService::response(
            200, "Content-Type: text/html; charset=utf-8\r\n",
            "<html><head><title>слон — Яндекс: нашлось 77 ответов</title></head><body><ol>"
            "<li class=\"b-serp-item\"><a href=\"http://other.example/\">1</a></li>"
            "<li class=\"b-serp-item\"><a href=\"http://example.org/\">2</a></li></ol></body></html>"));
    });
    // The answer goes into the field rep, and the form is sent with GET, which is why the next
    // handler can look for it in the request path.
    m_google.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                   "<form action=\"/checkcaptcha\" method=\"get\"><img src=\"/captcha/pic.png\">"
                   "<input name=rep></form>");
    m_google.reply("/captcha/pic.png", 200, "Content-Type: image/png\r\n", png);
    m_google.on("/checkcaptcha", [&](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
        // Only the exact answer opens the search. Any other would lead back to the captcha and
        // raise the count of dialogs shown.
        passed = r.path.contains("rep=42");
        send(TFakeHttpService::response(302, "Location: /yandsearch?text=again\r\n", ""));
    });
    TPositionColumnListElement *yandex = engineColumn(QStringLiteral("Яндекс"), 2);
    TPositionQueryElement *q = query(QStringLiteral("example.org"), QStringLiteral("слон"));
    const QString error = scan({yandex}, {q});
    // Cleared before the first check that can leave the test, so a failure cannot leave the hook
    // pointing at dead variables.
    SetCaptchaDialogHook({});
    EXPECT_EQ(error, QString());
    EXPECT_EQ(shown.load(), 1);
    TPositionURLListDataElement *d = engineData(q, yandex);
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 2);
    // The number 77 appears only in the page title, so the total is read from there.
    EXPECT_EQ(d->Current->CountAll, 77);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(ScanFixture, ProxyListRotatesPerQuery)
{
    TFakeHttpService first, second;
    // Each proxy answers the search itself, with the site as the first link, so a query needs just
    // one request.
    for (TFakeHttpService *proxy : {&first, &second})
        proxy->on("/search", [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
            send(TFakeHttpService::response(200, "Content-Type: text/html\r\n",
                                            GooglePage({QStringLiteral("example.org")}, 3)));
        });
    // The engine's own address is never reached: every request goes through a proxy of the list.
    m_store->SetEndpoint(QStringLiteral("google.search"), QStringLiteral("http://engine.invalid"));
    m_store->SetValueOf(QStringLiteral("CheckBox42"), QStringLiteral("1"));
    TProxySwitcherList proxies(m_tmp.path() + QStringLiteral("/proxies.ini"));
    proxies.AddNewProxy(QStringLiteral("127.0.0.1"), QString::number(first.port()), 0, QString(), QString(), true);
    proxies.AddNewProxy(QStringLiteral("127.0.0.1"), QString::number(second.port()), 0, QString(), QString(), true);
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    std::vector<TPositionQueryElement *> queries = {query(QStringLiteral("example.org"), QStringLiteral("a")),
                                                    query(QStringLiteral("example.org"), QStringLiteral("b"))};
    // The worker is built directly because the proxy list has to be passed in as its first
    // argument.
    auto worker = MakeWorker<TPositionMonitorScaner>(&proxies, nullptr, std::vector{google}, queries);
    worker->ProcessAction();
    ASSERT_TRUE(WaitFor([&] { return worker->Ended(); }));
    EXPECT_EQ(worker->ResultText(), QString());
    // Two queries and two proxies give one request each. Had the list not moved on, one proxy
    // would show 2 and the other 0.
    EXPECT_EQ(first.requestCount(), 1);
    EXPECT_EQ(second.requestCount(), 1);
    EXPECT_TRUE(first.last().proxied);
    for (TPositionQueryElement *q : queries)
        EXPECT_EQ(engineData(q, google)->Current->Position, 1);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(ScanFixture, DepthBoundsThePagesAndAQueryColumnAloneJustEnds)
{
    m_google.on("/search", [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        QStringList hosts = OtherHosts(10);
        // Index 7 is the eighth link, beyond depth 5 but still on the first page.
        hosts[7] = QStringLiteral("example.org");
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", GooglePage(hosts, 10)));
    });
    TPositionColumnListElement *google = engineColumn(QStringLiteral("Google"), 3);
    TPositionColumnListElement *queryColumn = m_columns->AddColumn(QStringLiteral("Запрос"), true);
    queryColumn->ColumnType = pctQuery;
    TPositionQueryElement *q = query(QStringLiteral("example.org"), QStringLiteral("q"));

    // With no engine column there is nothing to fetch. The run still has to reach its end and show
    // the finished status on both lines, or a caller waiting for Ended would hang.
    auto worker = MakeWorker<TPositionMonitorScaner>(nullptr, nullptr, std::vector{queryColumn},
                                                     std::vector{q});
    worker->ProcessAction();
    ASSERT_TRUE(WaitFor([&] { return worker->Ended(); }));
    EXPECT_EQ(worker->CurrentStatus().queryLine, QStringLiteral("Выполнено"));
    EXPECT_EQ(worker->CurrentStatus().valueLine, QStringLiteral("Выполнено"));
    EXPECT_EQ(m_google.requestCount(), 0);

    // Depth 5 reads one page and still looks at every link on it.
    q->AddRegion(google->ID, QString(), 5, QString());
    EXPECT_EQ(scan({google}, {q}), QString());
    EXPECT_EQ(m_google.requestCount(), 1);
    // Depth limits how many pages are fetched, not which positions count. With ten links a page,
    // depth 5 comes to one page and depth 30 to three, so the site at 8 is recorded as found and
    // not as 0.
    EXPECT_EQ(engineData(q, google)->Current->Position, 8);
}

} // namespace
} // namespace qx::test
