// Mass-check runs against the fake services and loopback sites: values, failed fetches, the URL test
// with favicons, the run's settings, pauses on a fake clock and a stop during a pause.
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/masscheck/MassCheckRun.h"
#include "audits/masscheck/StopPause.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "sitemonitor/tests/scan/ScanFixture.h"

#include <atomic>
#include <mutex>

namespace {

// Runs whole mass checks and reads the results off the rows. A test adds columns and rows to the
// fixture, which owns them, and hands raw pointers to MassCheckRun::Prepare; the runner's workers
// then fetch each column and write values, errors and icon indexes into the rows. Most tests wait
// for AllDone before they look at a row. Expected numbers come from ScanFixture's Host, Tic and
// Rank for the same host number. The pause clock is shared by all runs, so it is put back after
// each test.
class MassCheckRunTest : public ScanFixture {
protected:
    void TearDown() override
    {
        // The replaced clock is static and its lambdas refer to locals of the test that set it, so
        // it must not survive into the next test.
        qx::StopPause::SetClockForTests({});
        m_rows.clear();
        m_cols.clear();
        ScanFixture::TearDown();
    }
    TMassCheckParamsColumn *column(const char *name, uint8_t type, uint8_t id, bool visible = true)
    {
        auto c = std::make_unique<TMassCheckParamsColumn>(nullptr);
        // The readable name serves as the identifier, which is the key for the column's values in
        // a row.
        c->ID = QString::fromUtf8(name);
        c->FType = type;
        (type == 1 ? c->FStringAction : c->FAction) = id;
        c->FVisible = visible;
        m_cols.push_back(std::move(c));
        return m_cols.back().get();
    }
    TMassCheckParamsRow *row(const QString &url)
    {
        // Rows are held by pointer, so the addresses given to tests and to the run stay valid
        // while the vector grows.
        m_rows.push_back(std::make_unique<TMassCheckParamsRow>(url));
        return m_rows.back().get();
    }
    QList<TMassCheckParamsRow *> rows() const
    {
        QList<TMassCheckParamsRow *> out;
        for (const auto &r : m_rows)
            out << r.get();
        return out;
    }
    QList<TMassCheckParamsColumn *> cols() const
    {
        QList<TMassCheckParamsColumn *> out;
        for (const auto &c : m_cols)
            out << c.get();
        return out;
    }
    static QString value(TMassCheckParamsRow *r, TMassCheckParamsColumn *c)
    {
        QString text;
        // A page-URL column (type 2) has no stored value, so GetData returns nothing but still
        // fills in the text; hence the second condition. For other types a missing value reads as
        // "-", which keeps it apart from an empty stored text.
        return r->GetData(c->Identifier(), c->FType, text) || c->FType == 2 ? text : QStringLiteral("-");
    }
    // Runs to the end; the run (its runner keeps the counts).
    std::unique_ptr<qx::MassCheckRun> run(qx::MassCheckSettings settings, qx::MassCheckRunHooks hooks = {})
    {
        // Prepare returns null when there is nothing to run, and that null is passed on for the
        // test to check. The run only borrows the rows and columns, so the fixture must keep them
        // until it has ended.
        auto r = qx::MassCheckRun::Prepare(rows(), cols(), settings, nullptr, hooks);
        if (!r)
            return r;
        r->Runner().Start();
        EXPECT_TRUE(qx::test::WaitFor([&] { return r->Runner().AllDone(); }));
        return r;
    }
    static qx::MassCheckSettings quick()
    {
        qx::MassCheckSettings s;
        s.sleep = "0";
        // Leaves out the page request before the columns, so only tests that turn it on need a
        // site that answers.
        s.checkExists = false;
        return s;
    }
    std::vector<std::unique_ptr<TMassCheckParamsRow>> m_rows;
    std::vector<std::unique_ptr<TMassCheckParamsColumn>> m_cols;
};

TEST_F(MassCheckRunTest, ThreeWorkersFillTheRowsAndAFailedFetchStoresNothing)
{
    TMassCheckParamsColumn *url = column("URL", 2, 0);
    TMassCheckParamsColumn *tic = column("Яндекс ТиЦ", 0, 2);
    TMassCheckParamsColumn *rank = column("Google PageRank", 0, 8);
    TMassCheckParamsColumn *paid = column("Paid till", 1, 3);
    TMassCheckParamsColumn *hidden = column("Index", 0, 9, false);
    for (int i = 1; i <= 6; ++i)
        row("http://" + Host(i));
    TMassCheckParamsRow *nowhere = row("http://nowhere.ru");
    ASSERT_TRUE(nowhere->AddData(tic->Identifier(), 0, "77")); // an earlier value stays after a failure
    std::atomic<int> workers{0};
    qx::MassCheckRunHooks hooks;
    // The counter is atomic because the hook may be called from a worker thread.
    hooks.workerCreated = [&](TMassCheckParamsScaner *) { ++workers; };
    qx::MassCheckSettings settings = quick();
    settings.threadsCount = "3";
    auto r = run(settings, hooks);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ThreadsCount(), 3);
    EXPECT_LE(r->Runner().PeakRows(), 3);
    EXPECT_GE(workers.load(), 1);
    for (int i = 1; i <= 6; ++i) {
        TMassCheckParamsRow *x = m_rows[size_t(i - 1)].get();
        EXPECT_EQ(value(x, url), "http://" + Host(i));
        EXPECT_EQ(value(x, tic), QString::number(Tic(i)));
        EXPECT_EQ(value(x, rank), QString::number(Rank(i)));
        EXPECT_TRUE(value(x, paid).contains("2030")) << value(x, paid).toStdString();
        EXPECT_EQ(value(x, hidden), "-"); // skipped: hidden and skip hidden on
        EXPECT_TRUE(x->ErrorText().isEmpty()) << x->ErrorText().toStdString();
        EXPECT_FALSE(x->InProgress());
        EXPECT_EQ(x->IconIndex(), -1); // no URL test, no favicon
    }
    EXPECT_EQ(value(nowhere, tic), "77");
    EXPECT_TRUE(nowhere->ErrorText().startsWith(QString::fromUtf8("Яндекс ТиЦ: "))) << nowhere->ErrorText().toStdString();
    // A failed fetch is an ordinary result kept in the row's error text. The runner's own failure
    // list is for exceptions, as the test with the throwing icon hook shows.
    EXPECT_TRUE(r->Runner().Failures().isEmpty());

    // Skip hidden off: the hidden column is fetched too.
    settings.noCheckHidden = false;
    // The same rows are checked again in a new run; only the setting differs, so the hidden
    // column's value must come from this run.
    ASSERT_TRUE(run(settings));
    EXPECT_EQ(value(m_rows[1].get(), hidden), "2,000");
}

TEST_F(MassCheckRunTest, UrlTestTakesFaviconsAndStopsAtAnErrorPage)
{
    qx::TFakeHttpService site;
    site.routeBody("/", "text/html",
                   "<html><head><title>t</title><link rel=\"icon\" href=\"/favicon.ico\"></head><body>x</body></html>");
    // The length is given explicitly because the bytes contain zeros. Without it the array would
    // end at the first one and be empty, and startsWith in the hook below would then accept any
    // icon.
    QByteArray ico("\0\0\1\0\1\0\1\1\0\0\1\0\x18\0", 14);
    site.routeBody("/favicon.ico", "image/x-icon", ico + QByteArray(60, 'i'));
    TMassCheckParamsColumn *url = column("URL", 2, 0);
    TMassCheckParamsRow *good = row(site.url("/"));
    TMassCheckParamsRow *missing = row(site.url("/missing"));
    // The old text must give way to the error of this run.
    missing->SetErrorText("old");
    qx::MassCheckRunHooks hooks;
    std::atomic<int> icons{0};
    hooks.addIcon = [&](const QVariant &icon) {
        ++icons;
        // The index 7 in the row proves two things: the hook got the bytes that were served, and
        // its return value was stored. Other bytes would give 99.
        return icon.toByteArray().startsWith(ico) ? 7 : 99;
    };
    qx::MassCheckSettings settings = quick();
    settings.checkExists = true;
    qx::test::ClosedPort closed; // a port nobody listens on
    row(QStringLiteral("http://127.0.0.1:%1/").arg(closed.Port()));
    TMassCheckParamsRow *refused = m_rows.back().get();
    auto r = run(settings, hooks);
    ASSERT_TRUE(r);
    EXPECT_EQ(good->IconIndex(), 7);
    EXPECT_TRUE(good->ErrorText().isEmpty()) << good->ErrorText().toStdString();
    EXPECT_EQ(value(good, url), site.url("/"));
    EXPECT_TRUE(missing->ErrorText().contains("404")) << missing->ErrorText().toStdString();
    EXPECT_FALSE(refused->ErrorText().isEmpty());
    EXPECT_EQ(refused->IconIndex(), -1);
    // Only the good page leads to an icon; neither the 404 nor the refused connection reaches the
    // hook.
    EXPECT_EQ(icons.load(), 1);
    EXPECT_GT(r->Runner().Traffic(), 0);
}

TEST_F(MassCheckRunTest, AnExceptionKeepsItsTextInTheRowAndTheRunGoesOn)
{
    qx::TFakeHttpService site;
    site.routeBody("/", "text/html", "<html><head><link rel=\"icon\" href=\"/favicon.ico\"></head><body>x</body></html>");
    site.routeBody("/favicon.ico", "image/x-icon", QByteArray("\0\0\1\0\1\0\1\1\0\0\1\0\x18\0", 14) + QByteArray(40, 'i'));
    TMassCheckParamsColumn *tic = column("Яндекс ТиЦ", 0, 2);
    TMassCheckParamsRow *bad = row(site.url("/"));
    TMassCheckParamsRow *good = row(site.url("/nothing-here"));
    qx::MassCheckRunHooks hooks;
    hooks.addIcon = [](const QVariant &) -> int { throw std::runtime_error("the image list is full"); };
    qx::MassCheckSettings settings = quick();
    settings.checkExists = true;
    // With one worker the throwing row comes first, and the same worker has to go on to the
    // second.
    settings.threadsCount = "1";
    auto r = run(settings, hooks);
    ASSERT_TRUE(r);
    EXPECT_EQ(bad->ErrorText(), "the image list is full");
    // The exception came during the URL test, before the columns, so nothing was fetched for this
    // row.
    EXPECT_EQ(value(bad, tic), "-");
    EXPECT_FALSE(bad->InProgress());
    // This row's 404 is what shows that it was checked after the exception. It adds nothing to the
    // failure list, which has just the one entry.
    EXPECT_TRUE(good->ErrorText().contains("404")) << good->ErrorText().toStdString();
    ASSERT_EQ(r->Runner().Failures().size(), 1);
    EXPECT_EQ(r->Runner().Failures()[0].message, "the image list is full");
}

TEST_F(MassCheckRunTest, AStopEndsAFetchThatNeverAnswers)
{
    qx::TFakeHttpService silent;
    qx::TFakeHttpService::Route route;
    route.target = "~.*";
    route.stall = true;
    silent.addRoute(route);
    m_store->SetEndpoint("yandex.toolbar", silent.url());
    column("Яндекс ТиЦ", 0, 2);
    TMassCheckParamsRow *x = row("http://" + Host(5));
    qx::MassCheckSettings settings = quick();
    // Far longer than the test waits, so only the stop can end the fetch.
    settings.timeOut = "3600000";
    auto r = qx::MassCheckRun::Prepare(rows(), cols(), settings, nullptr, {});
    ASSERT_TRUE(r);
    r->Runner().Start();
    // Aborting before the request has arrived would test a stop between fetches instead of one
    // during a fetch.
    ASSERT_TRUE(qx::test::WaitFor([&] { return silent.requestCount() == 1; }));
    r->Runner().Abort();
    ASSERT_TRUE(qx::test::WaitFor([&] { return r->Runner().AllDone(); }));
    EXPECT_FALSE(x->InProgress());
    EXPECT_EQ(x->ValueCount(), 0);
}

TEST_F(MassCheckRunTest, SettingsEmptyRunAndPausesOnAFakeClock)
{
    // Text that is no number, zero and negative counts all fall back to 5, while surrounding
    // spaces are accepted.
    EXPECT_EQ(qx::MassCheckThreadsCount("abc"), 5);
    EXPECT_EQ(qx::MassCheckThreadsCount("0"), 5);
    EXPECT_EQ(qx::MassCheckThreadsCount("-2"), 5);
    EXPECT_EQ(qx::MassCheckThreadsCount(" 7 "), 7);
    // Pauses follow other rules: text that is not a whole number gives the default of 1000, a
    // negative number becomes 0, and 0 itself is a valid pause.
    EXPECT_EQ(qx::MassCheckPause("1.5"), 1000);
    EXPECT_EQ(qx::MassCheckPause("-20"), 0);
    EXPECT_EQ(qx::MassCheckPause("30"), 30);

    QStringList messages;
    qx::MassCheckRunHooks hooks;
    hooks.message = [&](const QString &t) { messages << t; };
    // With nothing to check there is no run, and the reason arrives through the message hook
    // exactly once.
    EXPECT_FALSE(qx::MassCheckRun::Prepare({}, {}, quick(), nullptr, hooks));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Список сайтов или список параметров")));

    // One pause before each fetched column, none before skipped ones; "abc" workers runs with 5.
    std::mutex lock;
    std::vector<int64_t> pauses;
    // Returning true tells the worker that its pause ran out, so no real time passes. Several
    // workers may call this at once, hence the lock.
    qx::StopPause::SetClockForTests([&](int64_t ms, qx::StopPause &) {
        std::lock_guard guard(lock);
        pauses.push_back(ms);
        return true;
    });
    column("URL", 2, 0);
    column("Яндекс ТиЦ", 0, 2);
    column("Hidden", 0, 8, false);
    column("Paid", 1, 3);
    row("http://" + Host(1));
    row("http://" + Host(2));
    qx::MassCheckSettings settings = quick();
    settings.sleep = "abc";
    settings.threadsCount = "abc";
    auto r = run(settings);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ThreadsCount(), 5);
    std::lock_guard guard(lock);
    // Two rows times two fetched columns (the visible ones of types 0 and 1) make four pauses,
    // each 1000 because "abc" is not a number.
    EXPECT_EQ(pauses, (std::vector<int64_t>{1000, 1000, 1000, 1000}));
}

TEST_F(MassCheckRunTest, AStopDuringAPauseEndsTheRowKeepingItsValues)
{
    std::atomic<int> waiting{0};
    qx::StopPause::SetClockForTests([&](int64_t, qx::StopPause &pause) {
        // fetch_add returns the count before adding, so only the first call sees 0. Later calls
        // block until the stop and return false, meaning the pause was cut short.
        if (waiting.fetch_add(1) == 0)
            return true; // the first column's pause runs out
        pause.WaitStopped();
        return false;
    });
    TMassCheckParamsColumn *tic = column("Яндекс ТиЦ", 0, 2);
    TMassCheckParamsColumn *rank = column("Google PageRank", 0, 8);
    TMassCheckParamsRow *x = row("http://" + Host(3));
    row("http://" + Host(4));
    qx::MassCheckSettings settings = quick();
    settings.sleep = "60000";
    // One worker makes the order certain: both pauses counted below belong to the first row.
    settings.threadsCount = "1";
    auto r = qx::MassCheckRun::Prepare(rows(), cols(), settings, nullptr, {});
    ASSERT_TRUE(r);
    r->Runner().Start();
    // At 2 the first column has been fetched and the worker sits in the pause before the second,
    // which is exactly where the stop should hit.
    ASSERT_TRUE(qx::test::WaitFor([&] { return waiting.load() == 2; }));
    EXPECT_TRUE(x->InProgress());
    r->Runner().Abort();
    ASSERT_TRUE(qx::test::WaitFor([&] { return r->Runner().AllDone(); }));
    EXPECT_FALSE(x->InProgress());
    EXPECT_EQ(value(x, tic), QString::number(Tic(3)));
    EXPECT_EQ(value(x, rank), "-");
    // The second row was never started, so it must hold nothing.
    EXPECT_EQ(m_rows[1]->ValueCount(), 0);
}

} // namespace
