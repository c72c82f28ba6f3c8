// What both monitors run through shell/monitor, driven by small monitors of the tests' own: the history
// run over a site list, the chart worker's walk and the history export.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "shell/monitor/HistoryGraphScaner.h"
#include "shell/monitor/HistoryTreeCaptions.h"
#include "shell/monitor/MonitorHistoryLoader.h"
#include "shell/monitor/MonitorHistoryReporter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Runs a worker through to its end from the test thread. A failed ASSERT in here returns from this
// helper alone, so the calling test still goes on to its own checks.
void RunToEnd(TThreadObject &worker, const qx::ScanProgress &progress)
{
    worker.ProcessAction();
    // The window's state is awaited first and the thread second, so the lines the callers compare
    // are read after the run has both released the window and ended.
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    ASSERT_TRUE(worker.WaitFor());
}

// --- the history run -------------------------------------------------------------------------------------

struct FakeSite {
    // The test owns the sites and the loader holds bare pointers, so sites are declared before the
    // loader that uses them. The counters add up across runs when two loaders share a site.
    QString address;
    bool loaded = false;
    bool failSave = false;
    int loads = 0, packs = 0, saves = 0;
};

// Answers the base loader's questions by index from the FakeSite list and counts what it is asked
// to do. With load true the run goes through LoadSiteHistory, with false through PackSiteHistory;
// both report 50 percent, so a final 100 cannot come from these hooks.
class FakeLoader : public qx::MonitorHistoryLoader {
public:
    FakeLoader(qx::ScanProgress *progress, bool load, std::vector<FakeSite *> sites)
        : qx::MonitorHistoryLoader(progress, load, nullptr), m_sites(std::move(sites))
    {
    }
    // Atomic because the test reads and sets these while the worker runs. With holdPack left false
    // a pack returns at once.
    std::atomic<bool> packing{false}, stopReached{false}, holdPack{false};
    std::atomic<int> forgotten{0};

private:
    std::mutex m_stopLock;
    std::condition_variable m_stopped;

protected:
    int SiteCount() const override { return int(m_sites.size()); }
    QString SiteAddress(int i) const override { return m_sites[size_t(i)]->address; }
    bool SiteHistoryLoaded(int i) const override { return m_sites[size_t(i)]->loaded; }
    void LoadSiteHistory(int i) override
    {
        ++m_sites[size_t(i)]->loads;
        // The mark outlives the loader: site a, loaded by the first run, enters the later packing
        // run as already loaded.
        m_sites[size_t(i)]->loaded = true;
        OnLoadHistory(50, true);
    }
    void PackSiteHistory(int i) override
    {
        ++m_sites[size_t(i)]->packs;
        OnLoadHistory(50, false);
        // Raised before the wait, so a test that sees it knows a pack is under way. If the stop
        // lands between this line and the wait, the predicate finds stopReached already true and
        // the wait returns without sleeping.
        packing = true;
        // A long table: the walk goes on until the stop reaches it (a test that never stops fails on the bound).
        std::unique_lock lock(m_stopLock);
        // The result is dropped: when the bound runs out, the pack returns just as a finished one
        // would, and it is the test's expectations that fail.
        m_stopped.wait_for(lock, std::chrono::minutes(5), [this] { return !holdPack || stopReached; });
    }
    // The index is ignored, since one flag serves whichever site is being packed.
    void StopSite(int) override
    {
        {
            // The flag changes under the mutex so that it cannot slip in between the waiter's
            // check of the predicate and its going to sleep, which would lose the wake-up. The
            // lock is released before notifying, so the woken thread can take it.
            std::lock_guard lock(m_stopLock);
            stopReached = true;
        }
        m_stopped.notify_all();
    }
    // A failing save leaves the counter alone, so saves counts successes. The text put into error
    // is what the run shows as its result.
    bool SaveSite(int i, QString *error) override
    {
        if (m_sites[size_t(i)]->failSave) {
            *error = QStringLiteral("disk full");
            return false;
        }
        ++m_sites[size_t(i)]->saves;
        return true;
    }
    void ForgetSites() override
    {
        // Drops the pointers, not the sites, which the test still reads afterwards. From here on
        // SiteCount gives 0.
        m_sites.clear();
        ++forgotten;
    }

private:
    std::vector<FakeSite *> m_sites;
};

TEST(MonitorHistoryLoader, LoadPassesOverLoadedSitesSavesEachAndEndsDone)
{
    FakeSite a{"a.ru"}, b{"b.ru", true}, c{"c.ru"};
    qx::ScanProgress progress;
    auto loader = qx::MakeWorker<FakeLoader>(&progress, true, std::vector<FakeSite *>{&a, &b, &c});
    RunToEnd(*loader, progress);
    EXPECT_TRUE(progress.resultText.isEmpty());
    // Sites a and c are read; b came in loaded and is passed over.
    EXPECT_EQ(loader->TablesRead(), 2);
    EXPECT_EQ(a.loads + b.loads + c.loads, 2);
    EXPECT_EQ(b.loads, 0);
    // One more than the loads: b is saved although it was not read.
    EXPECT_EQ(a.saves + b.saves + c.saves, 3);
    // The done word stands where the site's address stood during the run, with the count at 3 of
    // 3.
    EXPECT_EQ(progress.line1, qx::str::fm_progress_site.Text().arg("Выполнено").arg(3).arg(3));
    EXPECT_EQ(progress.percent1, 100);
    EXPECT_EQ(progress.line2, "Выполнено");
    EXPECT_EQ(progress.percent2, 100);
    // A lower bound, so the base may let go of the sites more than once.
    EXPECT_GE(loader->forgotten.load(), 1);

    // Packing takes every site, loaded or not.
    qx::ScanProgress packing;
    auto packer = qx::MakeWorker<FakeLoader>(&packing, false, std::vector<FakeSite *>{&a, &b});
    RunToEnd(*packer, packing);
    EXPECT_EQ(packer->TablesRead(), 2);
    EXPECT_EQ(a.packs + b.packs, 2);
}

TEST(MonitorHistoryLoader, AFailedSaveEndsTheRunWithItsReason)
{
    FakeSite a{"a.ru"}, b{"b.ru"};
    a.failSave = true;
    qx::ScanProgress progress;
    auto loader = qx::MakeWorker<FakeLoader>(&progress, true, std::vector<FakeSite *>{&a, &b});
    RunToEnd(*loader, progress);
    EXPECT_EQ(progress.resultText, "disk full");
    // Site a is loaded before its save fails, so zeros for b show that the run broke off there
    // instead of moving on to the next site.
    EXPECT_EQ(b.loads, 0);
    EXPECT_EQ(b.saves, 0);
}

TEST(MonitorHistoryLoader, AStopReachesTheSiteBeingPackedWhichIsNotSaved)
{
    FakeSite a{"a.ru"}, b{"b.ru"};
    qx::ScanProgress progress;
    auto loader = qx::MakeWorker<FakeLoader>(&progress, false, std::vector<FakeSite *>{&a, &b});
    loader->holdPack = true;
    loader->ProcessAction();
    // Without this wait the stop could come before the first pack began, and the test would not
    // show it reaching a pack in progress.
    ASSERT_TRUE(qx::test::WaitFor([&] { return loader->packing.load(); }));
    loader->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    ASSERT_TRUE(loader->WaitFor());
    EXPECT_TRUE(loader->stopReached);
    EXPECT_FALSE(progress.resultText.isEmpty());
    // The pack of a did return after the stop, yet no save follows it, and b is not begun.
    EXPECT_EQ(a.saves, 0);
    EXPECT_EQ(b.packs, 0);
    EXPECT_NE(progress.line2, "Выполнено");
    // Stopping again after the run touches no site: the list is gone.
    loader->stopReached = false;
    // The flag was cleared just above, so a call of StopSite would show up as true again.
    loader->Stop(true);
    EXPECT_FALSE(loader->stopReached);
}

// A run over many tables, each telling every percent of its walk. The first site's table waits until the
// test lets it go; the last site's save tells the test the run is through.
class ManyTablesLoader : public qx::MonitorHistoryLoader {
public:
    ManyTablesLoader(qx::ScanProgress *progress, int sites)
        : qx::MonitorHistoryLoader(progress, true, nullptr), m_sites(sites)
    {
    }
    // atGate is polled without the mutex and so is atomic; gateOpen and through are plain and are
    // touched under lock. The one condition variable serves both directions, and each side waits
    // on its own predicate, so a wake-up meant for the other does no harm.
    std::atomic<bool> atGate{false};
    std::mutex lock;
    std::condition_variable changed;
    bool gateOpen = false, through = false;

protected:
    int SiteCount() const override { return m_sites; }
    QString SiteAddress(int i) const override { return QStringLiteral("s%1.ru").arg(i); }
    bool SiteHistoryLoaded(int) const override { return false; }
    void LoadSiteHistory(int i) override
    {
        if (i == 0) {
            atGate = true;
            std::unique_lock hold(lock);
            changed.wait_for(hold, std::chrono::minutes(5), [this] { return gateOpen; });
        }
        // Both ends count: 101 reports a site, which over 2,000 sites makes 202,000.
        for (int percent = 0; percent <= 100; ++percent)
            OnLoadHistory(percent, true);
    }
    void PackSiteHistory(int) override {}
    void StopSite(int) override {}
    bool SaveSite(int i, QString *) override
    {
        // Set inside the last save, before the run has ended, so the closing lines may or may not
        // be queued yet when the test starts counting.
        if (i == m_sites - 1) {
            std::lock_guard hold(lock);
            through = true;
            changed.notify_all();
        }
        return true;
    }
    void ForgetSites() override {}

private:
    int m_sites;
};

// However fast the sites and rows go by, the lines reach the window a few times a second: the first at
// once, then at most one hand-over per pace, then the end.
TEST(MonitorHistoryLoader, TheLinesReachTheWindowAFewTimesASecond)
{
    constexpr int kSites = 2000;
    qx::ScanProgress progress;
    auto loader = qx::MakeWorker<ManyTablesLoader>(&progress, kSites);
    loader->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return loader->atGate.load(); }));
    // The first line must arrive while the run is still held at site 0, which is shown as number
    // 1.
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.line1 == qx::str::fm_progress_site.Text().arg("s0.ru").arg(1).arg(kSites); }));
    // 202,000 steps while nothing serves the hand-over queue; then count what is waiting in it.
    const auto start = std::chrono::steady_clock::now();
    {
        // The lock is held from opening the gate to the wait, which releases it while sleeping, so
        // the through signal cannot be missed. Waiting on the condition variable keeps this thread
        // from serving the queue meanwhile.
        std::unique_lock hold(loader->lock);
        loader->gateOpen = true;
        loader->changed.notify_all();
        ASSERT_TRUE(loader->changed.wait_for(hold, std::chrono::minutes(5), [&] { return loader->through; }));
    }
    const auto span = std::chrono::steady_clock::now() - start;
    const int handedOver = TMainThreadQueue::Instance().Serve();
    // Started paces are cut off by the conversion and covered by the fixed 2: a span of ten and a
    // half paces allows 2 + 10 = 12 hand-overs, however many steps were reported.
    EXPECT_LE(handedOver, 2 + int(span / qx::MonitorHistoryLoader::kLinesPace)) << "in " << span.count() << " ns";
    ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    ASSERT_TRUE(loader->WaitFor());
    EXPECT_EQ(progress.line1, qx::str::fm_progress_site.Text().arg("Выполнено").arg(kSites).arg(kSites));
    EXPECT_EQ(progress.line2, "Выполнено");
    EXPECT_EQ(progress.percent2, 100);
}

// --- the chart walk -----------------------------------------------------------------------------------

QString Day(int d)
{
    // Day 1 is 01.01.2024. Higher numbers run on over month ends, so Day(32) is 01.02.2024 and
    // Day(130) is 09.05.2024.
    return QDate(2024, 1, 1).addDays(d - 1).toString(QStringLiteral("dd.MM.yyyy"));
}

struct Chart : qx::HistoryChartSink {
    int limit = 0;
    QStringList points;
    void SetDateGroupLimit(int l) override { limit = l; }
    void AddData(const QString &date, const QString &title, int64_t value, TColor lineColor, TColor, int width,
                 bool) override
    {
        // The two-argument call fills %1 and %2, and each later one takes the lowest number left,
        // giving for example "01.01.2024 Line A 1 11/2". The second colour and the flag are not
        // recorded.
        points << QString("%1 %2 %3 %4/%5").arg(date, title).arg(value).arg(lineColor).arg(width);
    }
};

class FakeScaner : public qx::HistoryGraphScaner {
public:
    // The progress may be null when a test calls CheckForUseDate directly and does not run the
    // walk.
    FakeScaner(qx::ScanProgress *wait, qx::HistoryChartSink *chart, Spacing spacing,
               std::vector<qx::HistoryChartPoint> points, std::vector<qx::HistoryChartLine> lines)
        : qx::HistoryGraphScaner(wait, chart, spacing, nullptr), m_points(std::move(points)), m_lines(std::move(lines))
    {
    }

protected:
    bool HasSite() const override { return true; }
    std::vector<qx::HistoryChartPoint> ReadPoints() override { return m_points; }
    std::vector<qx::HistoryChartLine> ChartLines() const override { return m_lines; }

private:
    std::vector<qx::HistoryChartPoint> m_points;
    std::vector<qx::HistoryChartLine> m_lines;
};

TEST(HistoryGraphScaner, DateRuleOfBothSpacings)
{
    using Spacing = qx::HistoryGraphScaner::Spacing;
    // Each row: a series' dates in the order they come, and which of them are kept under each spacing.
    struct Case {
        // In the first row, with interval 2, day 1 is kept as the first, day 2 is one day on and
        // dropped, day 3 is two days on and kept. Interval 0 lets every date of its row through,
        // even repeated or earlier ones.
        int interval;
        std::vector<int> days;
        std::vector<bool> eitherWay, afterOnly;
    };
    // In the row 5, 2, 3, 7 the distances from day 5 are 3, 2 and 2, so EitherWay keeps them all.
    // Day 3 is one day from day 2, so its being kept means the earlier point did not become the
    // new mark. AfterOnly drops 2 and 3 because they lie before day 5.
    const Case cases[] = {
        {2, {1, 2, 3, 4, 5}, {true, false, true, false, true}, {true, false, true, false, true}},
        {2, {5, 5, 6}, {true, false, false}, {true, false, false}},
        // An earlier point at least the interval before the last kept one.
        {2, {5, 2, 3, 7}, {true, true, true, true}, {true, false, false, true}},
        {0, {3, 1, 1}, {true, true, true}, {true, true, true}},
    };
    for (const Case &c : cases)
        for (Spacing spacing : {Spacing::EitherWay, Spacing::AfterOnly}) {
            Chart chart;
            // A new scaner for each case and spacing, because the answers depend on the dates
            // already kept for the series.
            FakeScaner scaner(nullptr, &chart, spacing, {}, {});
            scaner.FInterval = c.interval;
            const std::vector<bool> &expected = spacing == Spacing::EitherWay ? c.eitherWay : c.afterOnly;
            for (size_t i = 0; i < c.days.size(); ++i)
                EXPECT_EQ(scaner.CheckForUseDate(Day(c.days[i]), "s"), expected[i])
                    << "interval " << c.interval << " point " << i << " spacing " << int(spacing);
        }
    Chart chart;
    FakeScaner ranged(nullptr, &chart, Spacing::EitherWay, {}, {});
    ranged.FStartDate = QDate(2024, 1, 3);
    ranged.FEndDate = QDate(2024, 1, 4);
    EXPECT_FALSE(ranged.CheckForUseDate(Day(2), "s"));
    // The start day itself is inside the range, and blanks around the date are tolerated.
    EXPECT_TRUE(ranged.CheckForUseDate(" " + Day(3) + " ", "s"));
    // Series "t" has no kept date yet, so the refusals come from the range or the date text and
    // not from the spacing.
    EXPECT_FALSE(ranged.CheckForUseDate(Day(5), "t"));
    EXPECT_FALSE(ranged.CheckForUseDate("", "t"));
    EXPECT_FALSE(ranged.CheckForUseDate("32.01.2024", "t"));
}

TEST(HistoryGraphScaner, PointsGoToTheFirstLineOfTheirSeries)
{
    Chart chart;
    qx::ScanProgress wait;
    // "gone" has no line and its point is dropped. FInterval stays at its default here, and the
    // expected result, with a's day 2 left out and day 3 drawn, depends on that default.
    const std::vector<qx::HistoryChartPoint> points = {
        {Day(1), "a", 1}, {Day(1), "b", 10}, {Day(2), "a", 2}, {Day(3), "a", 3}, {Day(3), "gone", 7}};
    const std::vector<qx::HistoryChartLine> lines = {
        {"a", "Line A", 11, 0, 2, false}, {"b", "Line B", 22, 0, 1, true}, {"a", "Second A", 33, 0, 4, false}};
    auto scaner = qx::MakeWorker<FakeScaner>(&wait, &chart, qx::HistoryGraphScaner::Spacing::EitherWay, points, lines);
    // More than the three points drawn, so the test shows the limit being handed on, not cutting
    // anything off.
    scaner->FPointLimit = 7;
    RunToEnd(*scaner, wait);
    EXPECT_EQ(chart.limit, 7);
    EXPECT_EQ(chart.points, QStringList({Day(1) + " Line A 1 11/2", Day(1) + " Line B 10 22/1",
                                         Day(3) + " Line A 3 11/2"}));
    EXPECT_EQ(wait.line1, "Отбор данных истории..");
    EXPECT_EQ(wait.percent1, 100);
    EXPECT_TRUE(wait.resultText.isEmpty());
}

// --- the history export --------------------------------------------------------------------------------

struct StatusLog : qx::ReportStatusView {
    std::atomic<int> calls{0};
    // The count starts at 1 after the first increment, so -1 matches no call and no stop is sent.
    std::atomic<int> stopAfter{-1};
    TThreadObject *worker = nullptr;
    // Differs from the empty text of a good run, so a run that did not report its end cannot pass
    // for one that succeeded.
    QString finished = "(none)";
    void Status(const QString &, int) override
    {
        // Equality, not "at least", sends the stop once, at that very call.
        if (++calls == stopAfter && worker)
            worker->Stop(false);
    }
    void Prepared(TThreadObject *w) override { worker = w; }
    void Finished(const QString &resultText) override { finished = resultText; }
};

class FakeReporter : public qx::MonitorHistoryReporter {
public:
    FakeReporter(qx::ReportStatusView *view, std::vector<qx::HistoryReportValue> rows, int every)
        : qx::MonitorHistoryReporter(view, nullptr), m_rows(std::move(rows)), m_every(every)
    {
    }
    std::vector<std::pair<QString, QString>> params;

protected:
    bool AddParams() override { return AddParamList(params); }
    bool CollectValues() override
    {
        // Running() is asked again after the last row, so a stop that arrives too late to break
        // the loop still makes collecting fail.
        return AddHistoryValues(int(m_rows.size()), m_every, [this](int j) { return m_rows[size_t(j)]; }) &&
               Running();
    }

private:
    std::vector<qx::HistoryReportValue> m_rows;
    int m_every;
};

TEST(MonitorHistoryReporter, ParamsAndDatedValuesReachTheWorkbook)
{
    QTemporaryDir dir;
    std::vector<qx::HistoryReportValue> rows;
    for (int d = 1; d <= 130; ++d)
        rows.push_back({"C1", "a.ru", Day(d), d});
    // Takes part in the status count but yields no value: 132 rows give 131 values.
    rows.push_back({"C1", "a.ru", "not a date", 5});
    rows.push_back({"C2", "b.ru", Day(1), 9});
    struct Case {
        int every, statusCalls;
    };
    // With every at 1 there is a status for each of the 132 rows; at 64 the same rows give four.
    // The other 2 are the same in both cases.
    for (const Case &c : {Case{1, 2 + 132}, Case{64, 2 + 4}}) {
        StatusLog status;
        auto reporter = qx::MakeWorker<FakeReporter>(&status, rows, c.every);
        reporter->params = {{"Index", "C1"}, {"Links", "C2"}};
        // A file name for each case, so the second check for existence cannot be met by the first
        // case's workbook.
        reporter->FReportFile = dir.filePath(QString("r%1.xlsx").arg(c.every));
        reporter->Creater().FOpenAfterSave = false;
        // The generator reports too: count only what the collecting steps show.
        reporter->Creater().FStatus = {};
        reporter->ProcessAction();
        ASSERT_TRUE(reporter->WaitFor());
        EXPECT_EQ(status.finished, "");
        EXPECT_EQ(status.calls, c.statusCalls) << c.every;
        const auto &params = reporter->Creater().Params();
        // The workbook has one parameter of its own ahead of the two given, which is why the
        // test's begin at index 1.
        ASSERT_EQ(params.size(), 3u);
        EXPECT_EQ(params[1]->FName, "Index");
        EXPECT_EQ(params[2]->FIdentifier, "C2");
        EXPECT_EQ(reporter->Creater().Values().size(), 131u);
        EXPECT_TRUE(QFile::exists(reporter->FReportFile));
    }
}

TEST(MonitorHistoryReporter, AStopWhileCollectingWritesNoWorkbook)
{
    QTemporaryDir dir;
    std::vector<qx::HistoryReportValue> rows;
    for (int d = 1; d <= 20; ++d)
        rows.push_back({"C1", "a.ru", Day(d), d});
    StatusLog status;
    // With a status for each row, the fifth call falls well within the 20 rows, while values are
    // still being collected.
    status.stopAfter = 5;
    auto reporter = qx::MakeWorker<FakeReporter>(&status, rows, 1);
    reporter->params = {{"Index", "C1"}};
    reporter->FReportFile = dir.filePath("r.xlsx");
    reporter->Creater().FOpenAfterSave = false;
    reporter->ProcessAction();
    ASSERT_TRUE(reporter->WaitFor());
    EXPECT_FALSE(status.finished.isEmpty());
    // Just "fewer than 20", as the exact number depends on how many status calls come before the
    // rows.
    EXPECT_LT(reporter->Creater().Values().size(), 20u);
    EXPECT_FALSE(QFile::exists(reporter->FReportFile));
}

// --- the history tree's header ---------------------------------------------------------------------

class FlatTree : public qx::HistoryTreeCaptions {
public:
    // The tree has no rows and its indexes are invalid; the column count comes from the captions
    // alone.
    FlatTree() : qx::HistoryTreeCaptions({"Date", "Value", "Page"}, nullptr) {}
    QModelIndex index(int, int, const QModelIndex &) const override { return {}; }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &) const override { return 0; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};

TEST(HistoryTreeCaptions, ColumnsAreTheCaptionsWhichALanguageFileReplaces)
{
    FlatTree tree;
    EXPECT_EQ(tree.columnCount(), 3);
    EXPECT_EQ(tree.headerData(2, Qt::Horizontal, Qt::DisplayRole), "Page");
    EXPECT_FALSE(tree.headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(tree.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    int changed = 0;
    // Connected without a receiver object, so the lambda runs directly when the signal is emitted
    // and needs no event loop.
    QObject::connect(&tree, &QAbstractItemModel::headerDataChanged, [&] { ++changed; });
    EXPECT_TRUE(tree.setHeaderData(1, Qt::Horizontal, "Wert", Qt::DisplayRole));
    EXPECT_EQ(tree.headerData(1, Qt::Horizontal, Qt::DisplayRole), "Wert");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(tree.setHeaderData(3, Qt::Horizontal, "x", Qt::DisplayRole));
    EXPECT_FALSE(tree.setHeaderData(-1, Qt::Horizontal, "x", Qt::DisplayRole));
    // EditRole is the default role in QAbstractItemModel::setHeaderData, so a caller working
    // through that type has to name DisplayRole for the caption to change.
    EXPECT_FALSE(tree.setHeaderData(0, Qt::Horizontal, "x", Qt::EditRole));
    // The refused sections 3 and -1 did not add a column.
    EXPECT_EQ(tree.columnCount(), 3);
}

} // namespace
