/*
 * Runs parameter lookups against a local HTTP server and a real cache, using a few rows registered
 * for the tests instead of the site's own. A lookup by id looks in the cache first, otherwise
 * fills the row's path template, fetches the page, applies the figure pattern and stores the
 * result. Since 0 is both a possible figure and the failure value, the tests read LastActionOk or
 * LastActionError after the call. Rows marked with the Yandex gate also have to pass a
 * process-wide lock that admits one request at a time, and the later tests cover its exclusion,
 * stopping and timeouts.
 */
#include "ParamsFixture.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/fetch/FetchStrings.h"
#include "web/params/EngineGates.h"
#include "web/params/ParamFetch.h"
#include "web/params/ParamsCatalogue.h"
#include "web/params/ValParameterClass.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Builds a row whose default address is a loopback port unrelated to the test server. A request
// reaches m_server only because the endpoint name is pointed there in SetUp.
std::shared_ptr<qx::ParamFetch> row(const char *option, const char *endpoint, const char *path,
                                    std::initializer_list<qx::ParamFigure> figures)
{
    auto f = std::make_shared<qx::ParamFetch>();
    f->cacheOption = option;
    f->endpoint = endpoint;
    f->defaultAddress = "http://127.0.0.1:9";
    f->pathTemplate = path;
    f->figures = figures;
    return f;
}

class ParamsTest : public ParamsFixture {
protected:
    // The base set-up comes first because it provides the server and cache; the endpoint names are
    // then pointed before rows using them are registered.
    void SetUp() override
    {
        ParamsFixture::SetUp();
        point("test.plain");
        point("test.yandex");
        auto yahoo = row("yahoo_index", "test.plain", "/yahoo?p=[url_host]", {{"found (\\d+) pages"}});
        qx::RegisterParamFetch(TColumnDataAction(12), yahoo);
        // One page carries two figures. Ids 15 and 16 share this row and differ only in the figure
        // index given at registration, while the suffixes "1" and "2" keep the two values apart
        // under one cache option.
        auto rambler = row("ramber_back", "test.plain", "/rambler?q=[url_host]",
                           {{"sites: (\\d+)", qx::DigitsNumberRule, "1"}, {"docs: (\\d+)", qx::DigitsNumberRule, "2"}});
        qx::RegisterParamFetch(TColumnDataAction(15), rambler, 0);
        qx::RegisterParamFetch(TColumnDataAction(16), rambler, 1);
        auto yandex = row("yandex_index", "test.yandex", "/yandsearch?text=[url_host]", {{"нашлось (\\d+)"}});
        // Only this row passes the gate, so the gate tests below use id 6.
        yandex->gate = qx::GateKind::Yandex;
        qx::RegisterParamFetch(TColumnDataAction(6), yandex);
    }
};

TEST(ParamsCatalogue, CaptionsAndLists)
{
    // The enum type selects the caption table, so the same number can mean different things: 28 is
    // past the last data id, 6 is past the last text id.
    EXPECT_EQ(GetColumnDataActionString(TColumnDataAction(28)), QString::fromUtf8("Не определено"));
    EXPECT_EQ(GetColumnDataActionString(TColumnDataAction(2)), QString::fromUtf8("Яндекс ТиЦ"));
    EXPECT_EQ(GetColumnDataActionString(TColumnDataStringAction(5)), QString::fromUtf8("Сервер сайта"));
    EXPECT_EQ(GetColumnDataActionString(TColumnDataStringAction(6)), QString::fromUtf8("Не определено"));
    EXPECT_EQ(GetColumnDataActionString(TColumnEnginesAction(8)), "Aport");
    // The old entry proves that the list is cleared first: 28 names are expected, not 29.
    QStringList list{"old"};
    CreateActionList(list, TColumnDataAction(0));
    ASSERT_EQ(list.size(), 28);
    EXPECT_EQ(list.last(), "Alexa Rank");
    CreateActionList(list, TColumnDataStringAction(0));
    EXPECT_EQ(list.size(), 6);
    CreateActionList(list, TColumnEnginesAction(0));
    EXPECT_EQ(list.size(), 9);
}

TEST(ValParameter, UrlForms)
{
    TValParameterClass p;
    // Blanks are trimmed and the whole address is lower-cased, path included.
    p.SetfUrl("  HTTP://WWW.Example.COM/Path?x=1 ");
    EXPECT_EQ(p.URLLink, "http://www.example.com/path?x=1");
    EXPECT_EQ(p.HostLink, "www.example.com");
    EXPECT_EQ(p.HostNoWWW, "example.com");
    EXPECT_EQ(p.HostWithWWW, "www.example.com");
    EXPECT_EQ(p.HostWithHttp, "http://www.example.com");
    EXPECT_EQ(p.HostMd5.size(), 32);
    p.SetfUrl("example.org/a");
    EXPECT_EQ(p.URLLink, "http://example.org/a");
    EXPECT_EQ(p.HostWithWWW, "www.example.org");
    // A URL without a host leaves no host of the previous site behind.
    p.SetfUrl("http:///only-a-path");
    EXPECT_TRUE(p.HostLink.isEmpty());
    EXPECT_TRUE(p.HostMd5.isEmpty());
    // With no host there is nothing to ask about, so the lookup fails instead of using the
    // previous site's cache key.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 0);
    EXPECT_TRUE(p.LastActionError());
}

TEST(ValParameter, PlaceholdersInTheQueryAreEncoded)
{
    TValParameterClass p("http://пример.рф/a b?c=d&e");
    // Encoding starts at the question mark of the template: the same host stays raw in the path
    // and is escaped in the query. Colons and slashes stay as they are, while the blank, ?, = and
    // & of the site's address are escaped so they cannot split the outer query.
    EXPECT_EQ(p.ReplacedData("/[url_host]/x?q=[url_link]&h=[url_host_http]"),
              QString::fromUtf8("/пример.рф/x?q=http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"
                                "a%20b%3Fc%3Dd%26e&h=http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84"));
    // This template has no query, so nothing is encoded, and an unknown placeholder is left
    // standing.
    EXPECT_EQ(p.ReplacedData("[url_host_www] [url_host_no_www] [unknown]"),
              QString::fromUtf8("www.пример.рф пример.рф [unknown]"));
    EXPECT_TRUE(p.GetLinkDataByAction(TColumnDataAction(5)).endsWith(
        "/yandsearch?text=%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84"));
    // Ids without a page to open give an empty link.
    EXPECT_TRUE(p.GetLinkDataByAction(TColumnDataAction(3)).isEmpty());
    EXPECT_TRUE(p.GetLinkDataByAction_2(TColumnDataStringAction(2)).isEmpty());
}

TEST_F(ParamsTest, RequestsCountedPerId)
{
    // Atomic because the server may call the handler on another thread than the one reading the
    // count.
    std::atomic<int> yahooCalls{0};
    m_server.on("/yahoo", [&](const auto &, const auto &send) {
        ++yahooCalls;
        send(TestHttpServer::response(200, "Content-Type: text/html\r\n", "<p>Found 1234 pages</p>"));
    });
    m_server.reply("/rambler", 200, "Content-Type: text/html\r\n", "sites: 12 docs: 345");
    TValParameterClass p("http://site.example/");
    for (int id : {0, 1, 28}) {
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(id)), 0);
        EXPECT_TRUE(p.LastActionError());
    }
    EXPECT_TRUE(p.GetDataByAction_2(TColumnDataStringAction(6)).isEmpty());
    // The ids outside the catalogue, or without a fetch, must fail before anything is sent.
    EXPECT_TRUE(m_server.requests().empty());

    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 1234); // lower-cased page, digits rule
    EXPECT_TRUE(p.LastActionOk());
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 1234); // from the cache
    EXPECT_EQ(yahooCalls.load(), 1);

    // The first lookup stores both figures of the page, so id 16 is answered without a second
    // request.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(15)), 12);
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(16)), 345);
    EXPECT_EQ(requestsTo("/rambler"), 1);

    // A cached text that is no whole number is a miss: the page is asked again.
    m_cache->WriteToCash(p.HostMd5, "yahoo_index", "12a", false);
    restartCache(); // the first row of a key wins: start over with only the bad one
    TValParameterClass q("http://other.example/");
    m_cache->WriteToCash(q.HostMd5, "yahoo_index", "12a", false);
    // Preset to -1 so that the 0 below shows the miss wrote to it.
    int64_t v = -1;
    EXPECT_FALSE(q.GetFromCash("yahoo_index", v, QString(), true));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(q.GetDataByAction(TColumnDataAction(12)), 1234);
    // One call for the first site and one for this one: the bad cached text did not stop the
    // fetch.
    EXPECT_EQ(yahooCalls.load(), 2);
}

TEST_F(ParamsTest, FailuresAreToldApartAndNotCached)
{
    // The body would match the pattern, so a result of 0 shows that the status is checked before
    // the text is used.
    m_server.reply("/yahoo", 500, "Content-Type: text/html\r\n", "found 77 pages");
    TValParameterClass p("http://site.example/");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 0);
    EXPECT_TRUE(p.LastActionError());
    m_server.reply("/yahoo", 200, "Content-Type: text/html\r\n", "nothing here");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 0);
    EXPECT_TRUE(p.LastActionError());
    // Neither the 500 nor the page without a match left a row, which is what lets the next lookup
    // ask again.
    EXPECT_EQ(m_cache->RowCount(), 0);
    m_server.reply("/yahoo", 200, "Content-Type: text/html\r\n", "found 0 pages");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 0);
    EXPECT_TRUE(p.LastActionOk()); // a real 0
}

TEST_F(ParamsTest, AnEndlessCountPageEndsAtTheLimitTheErrorNames)
{
    m_server.on("/yahoo", [](const auto &, const auto &send) {
        // No Content-Length is sent, so the client can't know the size beforehand. The figure sits
        // in the first bytes, so returning 1234 would mean a cut-off page had been read as a whole
        // one.
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>found 1234 pages</p>"))
            return;
        const QByteArray chunk(64 * 1024, ' ');
        // Ends only when send fails, that is, once the client has dropped the connection. With 64
        // KB pieces the 8 MB limit is reached after about 128 rounds.
        while (send(chunk)) {
        }
    });
    TValParameterClass p("http://site.example/");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(12)), 0);
    EXPECT_TRUE(p.LastActionError());
    // The expected text is built from the same program strings, so the check follows a change of
    // wording but still pins the limit to 8.
    EXPECT_TRUE(p.HttpData()->Error.contains(
        qx::ProgramText(qx::str::fetch_too_large, {qx::ProgramText(qx::str::fetch_size_mb, {"8"})})))
        << p.HttpData()->Error.toStdString();
    EXPECT_EQ(m_cache->RowCount(), 0);
}

TEST_F(ParamsTest, TwoThreadsNeverOverlapAtTheYandexGate)
{
    std::atomic<int> inFlight{0}, maxInFlight{0};
    m_server.on("/yandsearch", [&](const auto &, const auto &send) {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        // Raises the maximum without a lock. When another handler changed it in between, the
        // failed exchange reloads seen, and the loop ends if that value is already as high as now.
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(5ms); // widens the window an overlap would need
        // Must come before the reply. Once the client has its answer it may release the gate, and
        // the next request could arrive while this one was still counted, giving a false 2.
        --inFlight;
        send(TestHttpServer::response(200, "Content-Type: text/html\r\n", "нашлось 5"));
    });
    auto worker = [](int t) {
        TValParameterClass p;
        for (int i = 0; i < 10; ++i) {
            // Two workers with ten hosts of their own make 20 different cache keys, so no lookup
            // is answered from the cache and 20 requests must arrive.
            p.SetfUrl(QString("http://t%1-%2.example/").arg(t).arg(i));
            EXPECT_EQ(p.GetDataByAction(TColumnDataAction(6)), 5);
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(requestsTo("/yandsearch"), 20);
    EXPECT_EQ(maxInFlight.load(), 1);
}

TEST_F(ParamsTest, AStopWhileWaitingAtTheGateReturnsAtOnce)
{
    // The test holds the gate itself until the Release at the end, so neither lookup below can get
    // past it.
    ASSERT_TRUE(qx::YandexGate().Acquire(std::stop_token()));
    std::stop_source run;
    TValParameterClass p("http://site.example/");
    p.SetStopToken(run.get_token());
    std::promise<void> started;
    auto done = std::async(std::launch::async, [&] {
        started.set_value();
        return p.GetDataByAction(TColumnDataAction(6));
    });
    // Tells only that the thread runs, not that it already waits. That is enough, because a
    // requested stop stays set and is seen whenever the wait begins.
    started.get_future().wait();
    run.request_stop();
    // The minute is only an upper bound that turns a hang into a failure.
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(done.get(), 0);
    EXPECT_TRUE(p.LastActionError());
    EXPECT_EQ(requestsTo("/yandsearch"), 0);

    // StopAction from another thread ends a wait too.
    TValParameterClass q("http://site.example/");
    std::atomic<bool> finished{false};
    std::thread t([&] {
        q.GetDataByAction(TColumnDataAction(6));
        finished = true;
    });
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!finished && std::chrono::steady_clock::now() < until) {
        // Repeated until the thread reports back, because a single call could come before the
        // lookup has started waiting.
        q.StopAction();
        std::this_thread::yield();
    }
    t.join();
    EXPECT_TRUE(finished.load());
    qx::YandexGate().Release();
}

TEST(EngineGate, TimedWaitGivesUp)
{
    qx::EngineGate gate;
    ASSERT_TRUE(gate.Acquire(std::stop_token()));
    // The gate is not re-entrant: the same thread is refused while it holds it, and gets false
    // after 20 ms.
    EXPECT_FALSE(gate.Acquire(std::stop_token(), 20ms));
    std::stop_source stopped;
    stopped.request_stop();
    // No time limit is given, so only the stop already requested can make this return while the
    // gate is held.
    EXPECT_FALSE(gate.Acquire(stopped.get_token()));
    gate.Release();
    EXPECT_TRUE(gate.Acquire(stopped.get_token(), 20ms) == false); // a stopped run never takes it
    // Succeeds only if the refused attempts above left the gate free.
    EXPECT_TRUE(gate.Acquire(std::stop_token(), 20ms));
    gate.Release();
}

} // namespace
