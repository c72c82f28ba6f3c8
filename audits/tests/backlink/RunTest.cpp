// Check runs on the thread runner against a loopback site: one page, a maximum of 1, the ramp-up of
// 20 pages on 5 workers, an abort over stalled pages, traffic per transfer and workers that cannot be
// made; the worker table shows the rows.
#include "audits/tests/backlink/BackLinkTestText.h"
#include "audits/backlink/BackLinkRun.h"
#include "audits/backlink/BackLinkThreadsModel.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "web/http/HttpClass.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "Stall.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Drives whole check runs, from the action through its workers to the scanner, against a loopback
// site. pages() makes the items and keeps them in the fixture, which outlives the action that
// holds plain pointers to them. run() starts an action, waits for it to finish and returns the row
// counts seen on the way. Tests that need to look inside a worker, or to make one fail, put in
// their own worker factory before starting.
class BackLinkRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy set in the environment could take the requests away from the loopback site, so
        // both variables are cleared first.
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        // The pages hold the link without these spaces, so it is found only if the run trims the
        // text first.
        m_params.linkText = QString("  ") + kLink + " ";
    }
    std::vector<TBackLinkCheckListItem *> pages(int count, const char *prefix = "/p")
    {
        std::vector<TBackLinkCheckListItem *> out;
        for (int i = 0; i < count; ++i) {
            const QString path = QString("%1%2.html").arg(prefix).arg(i);
            // Only the default prefix gets pages with the link in them. For any other prefix the
            // caller sets the routes, or the site has no such page.
            if (QByteArray(prefix) == "/p")
                m_site.routeBody(path, "text/html", QByteArray("<p>") + kLink + "</p>");
            m_pages.push_back(std::make_unique<TBackLinkCheckListItem>(m_site.url(path)));
            out.push_back(m_pages.back().get());
        }
        return out;
    }
    // Runs to the end; the row counts seen at every change.
    std::vector<int> run(TCheckLinkSetOnUrlAction &action)
    {
        std::vector<int> rows;
        QObject::connect(&action, &TCheckLinkSetOnUrlAction::RowsChanged,
                         [&] { rows.push_back(int(action.Runner().Rows().size())); });
        action.Start();
        EXPECT_TRUE(qx::test::WaitFor([&] { return action.Finished(); }));
        return rows;
    }
    qx::TFakeHttpService m_site;
    qx::BackLinkRunParams m_params;
    // Owns the items behind the pointers that pages() hands out. The items are on the heap, so a
    // later call can grow the vector without moving them.
    std::vector<std::unique_ptr<TBackLinkCheckListItem>> m_pages;
};

TEST_F(BackLinkRun, OnePageOneWorkerAndMaximumOfOne)
{
    auto one = pages(1);
    TCheckLinkSetOnUrlAction single(one, 5, m_params);
    run(single);
    // Five workers are allowed, but one page needs no more than one.
    EXPECT_EQ(single.Runner().PeakRows(), 1);
    EXPECT_EQ(one[0]->CheckStatus(), bcsFound);
    EXPECT_GT(single.Runner().Traffic(), 0);

    // These pages are served without the link, so each must end as not found.
    auto many = pages(6, "/q");
    for (auto *p : many)
        m_site.routeBody(QUrl(p->Url()).path(), "text/html", "nothing here");
    TCheckLinkSetOnUrlAction capped(many, 1, m_params);
    const auto rows = run(capped);
    EXPECT_EQ(capped.Runner().PeakRows(), 1);
    for (int n : rows)
        EXPECT_LE(n, 1);
    for (auto *p : many)
        EXPECT_EQ(p->CheckStatus(), bcsNotFound);
    EXPECT_TRUE(capped.Runner().Messages().isEmpty());

    // Checked pages are not queued again.
    EXPECT_THROW(TCheckLinkSetOnUrlAction(many, 3, m_params), std::runtime_error);
    // An empty list is refused in the same way as a list of pages that are all checked. The
    // message is compared letter for letter as the program gives it.
    try {
        TCheckLinkSetOnUrlAction none({}, 3, m_params);
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No pages for scaning..");
    }
}

TEST_F(BackLinkRun, TwentyPagesOnFiveWorkersGrowOneByOne)
{
    auto list = pages(20);
    TCheckLinkSetOnUrlAction action(list, 5, m_params);
    const auto rows = run(action);
    int highest = 0;
    for (int n : rows) {
        // The count may fall and rise again, but a new peak may be just one above the last: 1, 2,
        // 1, 2, 3 passes and 1, 3 does not.
        EXPECT_LE(n, highest + 1); // a row at a time
        EXPECT_LE(n, 5);
        highest = std::max(highest, n);
    }
    EXPECT_EQ(action.Runner().PeakRows(), 5);
    for (auto *p : list)
        EXPECT_EQ(p->CheckStatus(), bcsFound) << p->Url().toStdString();
    // The site has no robots.txt, so the probe is not followed by a GET for it: 20 pages at 2
    // requests each.
    EXPECT_EQ(m_site.requestCount(), 40); // a robots probe and the page each
}

// The site never completes an answer for these pages, so the run can end only through the abort.
// With four pages and three workers at least one page is still waiting its turn.
TEST_F(BackLinkRun, AbortOverStalledPagesLeavesThemNotChecked)
{
    StallRoute(m_site, "~/s.*");
    auto list = pages(4, "/s");
    TCheckLinkSetOnUrlAction action(list, 3, m_params);
    TBackLinkThreadsModel model(&action.Runner());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), ru("Поток"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), ru("Действие"));
    action.Start();
    ASSERT_TRUE(qx::test::WaitFor([&] { return list[0]->CheckStatus() == bcsChecking && model.rowCount() == 1; }));
    // This is waited for separately, because a row can be in the table before the worker has put
    // its address there.
    ASSERT_TRUE(qx::test::WaitFor([&] { return model.data(model.index(0, 1)).toString() == list[0]->Url(); }));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "1");
    action.Abort();
    // Read straight after the abort, before waiting for the end: the rows are removed once the run
    // has finished.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), ru("Остановка.."));
    ASSERT_TRUE(qx::test::WaitFor([&] { return action.Finished(); }));
    // Covers both the pages that were being checked and those never started: neither may keep a
    // half-made result.
    for (auto *p : list) {
        EXPECT_EQ(p->CheckStatus(), bcsNotChecked);
        EXPECT_TRUE(p->State().resultText.isEmpty());
    }
    const QStringList messages = action.Runner().Messages();
    // The message is given once for the run and not once for each worker stopped.
    EXPECT_EQ(messages.count(ru("Выполнение прервано по принуждению..")), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(BackLinkRun, WorkersTakeTheRunParameters)
{
    QTemporaryDir dir;
    qx::TSettingsStore store(dir.path() + "/dataparam.ini");
    // The setting is kept as text and turned into a number for the worker: "250" becomes 250 ms,
    // and text that is no number falls back to 30000.
    for (const auto &[text, expected] : {std::pair<const char *, int>{"250", 250}, {"abc", 30000}}) {
        store.SetValue(qx::SettingId::ConnectData_TimeOut, text);
        qx::BackLinkRunParams params = qx::BackLinkRunParams::FromStore(store);
        EXPECT_EQ(params.timeOut, text);
        params.linkText = "  <a>link</a>\n";
        params.doEncoded = true;
        params.mimeTypes = QStringList{"text/html"};
        // A new item is made on each pass, since a page already checked would not be queued again.
        auto list = pages(1);
        TCheckLinkSetOnUrlAction action(list, 1, params);
        int timeout = 0;
        QString link;
        bool encoded = false;
        QStringList mime;
        action.SetWorkerFactory([&](TMultiThreadItem *row, const qx::BackLinkRunParams &p) -> TMultiThreadObject * {
            auto *w = new TBackLinkCheckThreadObject(row, p);
            // The values are copied out while the worker is at hand, as it belongs to the run and
            // may be gone when run() returns.
            timeout = w->Scanner().FTimeoutMs;
            link = w->Scanner().FLinkText;
            encoded = w->Scanner().FDoEncoded;
            mime = w->Scanner().Http().MimeTypes;
            return w;
        });
        run(action);
        EXPECT_EQ(timeout, expected) << text;
        EXPECT_EQ(link, "<a>link</a>");
        EXPECT_TRUE(encoded);
        EXPECT_EQ(mime, QStringList{"text/html"});
    }
}

// A worker that reports two transfers as the page client would.
class TrafficWorker : public TBackLinkCheckThreadObject {
public:
    using TBackLinkCheckThreadObject::TBackLinkCheckThreadObject;

protected:
    // Replaces the check with two scripted transfers, so nothing is fetched and no real traffic
    // mixes with the figures.
    void DoProcess() override
    {
        TBackLinkCheckScaner &s = Scanner();
        // Marks the start of a transfer. The figures that follow are running totals within it, so
        // without the second mark the 50 would seem to follow on from the 400.
        s.FOnBeginQuery();
        for (int64_t p : {100, 250, 400})
            s.FOnTraffic(p);
        s.FOnBeginQuery();
        for (int64_t p : {50, 120})
            s.FOnTraffic(p);
    }
};

TEST_F(BackLinkRun, TrafficCountsEachTransferFromItsStart)
{
    auto list = pages(1);
    TCheckLinkSetOnUrlAction action(list, 1, m_params);
    action.SetWorkerFactory([](TMultiThreadItem *row, const qx::BackLinkRunParams &p) -> TMultiThreadObject * {
        return new TrafficWorker(row, p);
    });
    run(action);
    // The last totals are added up, 400 + 120 = 520. Adding every report would give 920.
    EXPECT_EQ(action.Runner().Traffic(), 520);
    EXPECT_EQ(action.Runner().TrafficLine(), ru("Учтено трафика: <B>520 байт</B>"));
}

TEST_F(BackLinkRun, WorkersThatCannotBeMade)
{
    // Only the first worker can be made: it checks every page alone.
    auto list = pages(5);
    TCheckLinkSetOnUrlAction action(list, 4, m_params);
    int made = 0;
    action.SetWorkerFactory([&](TMultiThreadItem *row, const qx::BackLinkRunParams &p) -> TMultiThreadObject * {
        // The counter is 0 on the first call, which makes a worker; every later call throws.
        if (made++ > 0)
            throw std::runtime_error("no thread");
        return new TBackLinkCheckThreadObject(row, p);
    });
    run(action);
    // An attempt that failed leaves no row behind in the peak.
    EXPECT_EQ(action.Runner().PeakRows(), 1);
    for (auto *p : list)
        EXPECT_EQ(p->CheckStatus(), bcsFound);

    // None at all: the run ends at once and says so.
    auto more = pages(2, "/n");
    TCheckLinkSetOnUrlAction none(more, 2, m_params);
    // A factory may also fail by returning null, which must count like an exception: the run still
    // has to finish.
    none.SetWorkerFactory([](TMultiThreadItem *, const qx::BackLinkRunParams &) -> TMultiThreadObject * { return nullptr; });
    run(none);
    // Two pages and two allowed workers still give a single message.
    EXPECT_EQ(none.Runner().Messages().size(), 1);
    for (auto *p : more)
        EXPECT_EQ(p->CheckStatus(), bcsNotChecked);
}

} // namespace
