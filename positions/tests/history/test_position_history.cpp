// The position monitor's history workers: loading and packing a list of sites, the history rows of one
// site and the chart points of one engine column.
#include "foundation/testsupport/WaitFor.h"
#include "positions/history/PositionHistory.h"
#include "positions/history/PositionMonitorGraphScaner.h"
#include "positions/history/PositionMonitorHLoader.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/tests/history/RecordCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a day number, counted from 1, into a date: Day(2) is 02.01.2026. Up to 31 the number
// equals the day of the month, and the chart test relies on that when it compares values with
// dates.
QString Day(int d)
{
    return QDate(2026, 1, 1).addDays(d - 1).toString(QStringLiteral("dd.MM.yyyy"));
}

// Each test works in its own temporary folder. Checks are put in through record and a worker is
// taken to its end through run, so the tests can look at results directly afterwards.
class PositionHistoryWorkers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/engines/"); }

    // Records a check of `query` in `column` at `day` with `position`.
    static void record(TPositionURLListElement *site, const QString &column, const QString &query, int day,
                       int64_t position)
    {
        RecordCheck(site, column, query, Day(day), position);
    }

    // Starts a worker and returns once it has both reported that the progress window may close and
    // ended itself. A failed ASSERT leaves only this function, not the calling test, which then
    // goes on with its own checks.
    template <class W>
    static void run(W &worker, qx::ScanProgress &progress)
    {
        worker.ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
        ASSERT_TRUE(worker.WaitFor());
    }
};

// Stands in for the chart and keeps the points in the order in which they arrive. Colours and the
// last flag are dropped, as no test looks at them.
class Chart : public qx::HistoryChartSink {
public:
    struct Point {
        QString date, title;
        int64_t value;
        int width;
        bool operator==(const Point &) const = default;
    };
    int limit = 0;
    std::vector<Point> points;
    void SetDateGroupLimit(int l) override { limit = l; }
    void AddData(const QString &date, const QString &title, int64_t value, TColor, TColor, int lineWidth,
                 bool) override
    {
        points.push_back({date, title, value, lineWidth});
    }
};

// Sites are written by one list and read by a second one, then loaded and packed by two workers
// over the same pointers. Packing comes last because it removes checks that the loading part still
// counts.
TEST_F(PositionHistoryWorkers, LoaderReadsOnlyUnloadedSitesSavesEachAndPacks)
{
    {
        // This list lives only in the inner block, so the one below has to take everything from
        // the files.
        TPositionURLListElements sites(folder(), QString());
        for (int i = 0; i < 3; ++i) {
            TPositionURLListElement *s = sites.AddURL(QStringLiteral("s%1.ru").arg(i), QString(), true);
            // Three checks on two days: loading must bring back all three, and packing must leave
            // one per day, two in all.
            record(s, QStringLiteral("C"), QStringLiteral("q"), 1, 10 + i);
            record(s, QStringLiteral("C"), QStringLiteral("q"), 1, 15 + i); // the same day again: packed away
            record(s, QStringLiteral("C"), QStringLiteral("q"), 2, 20 + i);
            ASSERT_TRUE(s->SaveData());
        }
    }
    TPositionURLListElements sites(folder(), QString());
    sites.LoadList();
    ASSERT_EQ(sites.GetCount(), 3);
    std::vector<TPositionURLListElement *> list;
    for (int i = 0; i < 3; ++i)
        list.push_back(sites.GetURL(i));
    // One site is loaded beforehand, so the loader has two tables left to read out of three.
    list[1]->LoadHistory({}, nullptr);
    ASSERT_EQ(list[1]->History.size(), 3);
    // Marked as modified so that the cleared flag after the run shows a save of each site, the one
    // loaded beforehand included.
    for (auto *s : list)
        s->Modified = true;

    qx::ScanProgress progress;
    // True asks for loading; the second worker gets false and packs.
    auto loader = qx::MakeWorker<TPositionMonitorHLoader>(&progress, true, list);
    run(*loader, progress);
    EXPECT_TRUE(progress.resultText.isEmpty()) << progress.resultText.toStdString();
    EXPECT_EQ(loader->TablesRead(), 2);
    for (auto *s : list) {
        EXPECT_TRUE(s->HistoryLoaded);
        EXPECT_FALSE(s->Modified);
        ASSERT_EQ(s->History.size(), 3);
        EXPECT_EQ(s->History.front()->Date, Day(2)); // newest first
    }
    EXPECT_EQ(progress.line1, QStringLiteral("Выполнено"));
    EXPECT_EQ(progress.line2, QStringLiteral("Выполнено"));
    EXPECT_EQ(progress.percent2, 100);

    qx::ScanProgress packing;
    auto packer = qx::MakeWorker<TPositionMonitorHLoader>(&packing, false, list);
    run(*packer, packing);
    EXPECT_TRUE(packing.resultText.isEmpty()) << packing.resultText.toStdString();
    // Packing reads all three tables, even though each site already has its history in memory.
    EXPECT_EQ(packer->TablesRead(), 3);
    for (auto *s : list)
        EXPECT_EQ(s->History.size(), 2) << s->Text.toStdString();
}

// With nothing to do the worker must still report its end and the finished text, or run would wait
// until its time is up.
TEST_F(PositionHistoryWorkers, AnEmptyListEndsDone)
{
    qx::ScanProgress progress;
    auto empty = qx::MakeWorker<TPositionMonitorHLoader>(&progress, true, std::vector<TPositionURLListElement *>{});
    run(*empty, progress);
    EXPECT_EQ(progress.line1, QStringLiteral("Выполнено"));
    EXPECT_EQ(empty->TablesRead(), 0);
}

// Builds a history with a removed column and a query too long to be stored whole, then checks the
// tree made from it: columns at level 0, queries at level 1, single checks at level 2.
TEST_F(PositionHistoryWorkers, HistoryRowsGroupChecksByColumnAndQuery)
{
    TPositionColumnListElements columns(folder(), QString());
    TPositionColumnListElement *yandex = columns.AddColumn(QStringLiteral("Yandex"), true);
    TPositionColumnListElement *google = columns.AddColumn(QStringLiteral("Google"), true);
    yandex->ColumnType = google->ColumnType = qx::pctEngine;
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    const QString longQuery = QString(300, QChar(u'я'));
    const QStringList queries{QStringLiteral("one"), QStringLiteral("two"), longQuery};
    // The position goes up with each recorded check, so later in the test a larger position means
    // a newer check.
    int position = 0;
    for (int day = 1; day <= 2; ++day)
        for (const QString &q : queries)
            for (TPositionColumnListElement *c : {yandex, google})
                record(site, c->ColumnId(), q, day, ++position);
    // No column has this ID, yet its check must not be lost: it gets a row of its own that shows
    // the ID as the name.
    record(site, QStringLiteral("GONE"), QStringLiteral("one"), 3, 99);
    ASSERT_TRUE(site->SaveData());
    site->LoadHistory({}, nullptr); // the long query comes back in its stored form
    // The list now holds the long query both in its stored form and in full. Both must fall into
    // one query row, which is why the first Yandex query has three checks and not two.
    record(site, yandex->ColumnId(), longQuery, 4, 100); // and one check in full form after loading

    qx::PositionHistoryModel model;
    qx::ScanProgress progress;
    // The worker is given pointers to the model, the columns and the site. They are declared
    // before it and so outlive it.
    auto worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(&progress, &model, &columns, site);
    run(*worker, progress);
    EXPECT_TRUE(progress.resultText.isEmpty());
    // Two days, three queries and two columns make 12 checks; the removed column and the late long
    // query bring it to 14.
    EXPECT_EQ(model.CheckCount(), 14);

    // Rows come in the order of the list, newest first: the full-form check after loading, then the
    // vanished column's.
    struct Expected {
        QString name;
        int image;
        std::vector<int> checksPerQuery;
    };
    // A row takes its place from its newest check: position 100 for Yandex, 99 for GONE, 12 for
    // Google. The queries inside follow the same rule, so the long one comes first.
    const std::vector<Expected> expected{
        {QStringLiteral("Yandex"), 3, {3, 2, 2}},
        {QStringLiteral("GONE"), 3, {1}},
        {QStringLiteral("Google"), 3, {2, 2, 2}},
    };
    ASSERT_EQ(model.Rows().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const qx::PositionHistoryRow &column = *model.Rows()[i];
        EXPECT_EQ(column.columnName, expected[i].name);
        EXPECT_EQ(column.image, expected[i].image);
        EXPECT_EQ(column.level, 0);
        ASSERT_EQ(column.children.size(), expected[i].checksPerQuery.size()) << expected[i].name.toStdString();
        for (size_t q = 0; q < column.children.size(); ++q) {
            const qx::PositionHistoryRow &query = *column.children[q];
            EXPECT_EQ(query.image, 1);
            EXPECT_EQ(query.level, 1);
            EXPECT_EQ(query.children.size(), size_t(expected[i].checksPerQuery[q]));
            // Starts above any position so that the first check passes; from then on each must be
            // smaller than the one before.
            int64_t previous = INT64_MAX;
            for (const auto &check : query.children) {
                EXPECT_EQ(check->level, 2);
                EXPECT_EQ(check->image, -1);
                ASSERT_NE(check->check, nullptr);
                EXPECT_LT(check->check->Position, previous); // the list's order: newest first
                previous = check->check->Position;
            }
        }
    }
    // The row is named by the stored form, although its newest check was recorded with the full
    // text.
    EXPECT_EQ(model.Rows()[0]->children[0]->query, TPositionURLListElement::StoredQuery(longQuery));
}

// Runs the same 21 days through several intervals and date bounds. The first point is the first
// check within the bounds, and the next one follows when the interval has passed since the last
// point.
TEST_F(PositionHistoryWorkers, ChartPointsFollowTheDateRule)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    for (int day = 1; day <= 21; ++day) {
        // The value equals the day, so a point can be traced back to its check. The value 500 in
        // column D would give away a point taken from the wrong column.
        record(site, QStringLiteral("C"), QStringLiteral("a"), day, day);
        record(site, QStringLiteral("C"), QStringLiteral("b"), day, 100 + day);
        record(site, QStringLiteral("D"), QStringLiteral("a"), day, 500);
    }
    // Checks whose date does not read are passed over.
    TPositionQueryElement *a = site->GetQuery(QStringLiteral("a"));
    // February has no day 31, so the text has the right form but is no date; the "-" below does
    // not even have the form.
    site->AddNewEngineData(QStringLiteral("C"), QStringLiteral("a"), a->GetQueryData(QStringLiteral("C")), 7, 1, 1,
                           QStringLiteral("31.02.2026"));
    site->AddNewEngineData(QStringLiteral("C"), QStringLiteral("a"), a->GetQueryData(QStringLiteral("C")), 7, 1, 1,
                           QStringLiteral("-"));

    // What the scanner is given and what it should draw. An empty list of days for "every check"
    // does not mean no points: that case is compared by count alone.
    struct Case {
        const char *name;
        int interval;
        int from, to; // days, 0: no bound
        bool withB;
        std::vector<int> daysOfA;
        size_t pointsOfB;
    };
    // Weekly from day 1 gives 1, 8 and 15, as 22 lies past the data. Weekly from day 3 to 20 gives
    // 3, 10 and 17. Both bounds belong to the range: 5 to 7 draws three days.
    const std::vector<Case> cases{
        {"weekly", 7, 0, 0, true, {1, 8, 15}, 3},
        {"every check", 0, 0, 0, true, {}, 21},
        {"default interval", 2, 0, 0, true, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}, 11},
        {"bounds", 0, 5, 7, false, {5, 6, 7}, 0},
        {"weekly within bounds", 7, 3, 20, true, {3, 10, 17}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qx::PositionGraphRecord> records(2);
        records[0].query = a;
        records[0].line.width = 3;
        // A record without a query must be passed over without an error and add no points.
        records[1].query = c.withB ? site->GetQuery(QStringLiteral("b")) : nullptr;
        Chart chart;
        qx::ScanProgress wait;
        auto worker = qx::MakeWorker<TPositionMonitorGraphScaner>(&wait, QStringLiteral("C"), &chart, records, site);
        // The interval, the limit and the bounds are set before run, since the worker starts
        // there.
        worker->FInterval = c.interval;
        worker->FPointLimit = 9;
        // With 0 the date is left as the worker has it, which means no bound on that side.
        if (c.from)
            worker->FStartDate = QDate(2026, 1, c.from);
        if (c.to)
            worker->FEndDate = QDate(2026, 1, c.to);
        run(*worker, wait);
        EXPECT_TRUE(wait.resultText.isEmpty());
        // The limit is only handed on to the chart and does not cut the points: with 9 set, the
        // full 21 still arrive.
        EXPECT_EQ(chart.limit, 9);
        std::vector<int> daysOfA;
        size_t pointsOfB = 0;
        QString last;
        for (const Chart::Point &p : chart.points) {
            if (p.title == QStringLiteral("a")) {
                EXPECT_EQ(p.width, 3);
                const QDate d = QDate::fromString(p.date, QStringLiteral("dd.MM.yyyy"));
                ASSERT_TRUE(d.isValid()) << p.date.toStdString();
                EXPECT_EQ(p.value, d.day());
                daysOfA.push_back(d.day());
            } else {
                ++pointsOfB;
            }
        }
        // The one case without an interval or a start date expects a point for each of the 21
        // days; the two checks with unreadable dates would make it 23.
        if (c.interval == 0 && !c.from)
            EXPECT_EQ(daysOfA.size(), 21u);
        else
            EXPECT_EQ(daysOfA, c.daysOfA);
        EXPECT_EQ(pointsOfB, c.pointsOfB);
    }
}

} // namespace
