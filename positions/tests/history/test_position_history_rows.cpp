// The history window's rows: their order, the filter, and deleting checks from the site's history table
// (read back by python3-dbfread) while the rows left keep pointing at their table rows.
#include "foundation/testsupport/DbfRead.h"
#include "foundation/testsupport/Sanitizers.h"
#include "positions/history/PositionHistory.h"
#include "positions/model/PositionSites.h"
#include "positions/tests/history/RecordCheck.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qx::PositionHistoryFilter;
using qx::PositionHistoryModel;
using qx::PositionHistoryRow;

// --- order -----------------------------------------------------------------------------------------

struct Compared {
    const char *name;
    // Index of the sort column: 0 date, 1 position, 2 page, 3 region, 4 found count.
    int column;
    TPositionURLListHistoryElement a, b;
    int expected; // in the ascending sense
};

// Builds a check with usable defaults, so that a case spells out little more than the field it
// compares.
TPositionURLListHistoryElement Check(const QString &date, int64_t position, const QString &region = {},
                                     int64_t page = 1, int64_t count = 10)
{
    TPositionURLListHistoryElement c;
    c.Date = date;
    c.Position = position;
    c.RegionName = region;
    c.Page = page;
    c.CountAll = count;
    return c;
}

TEST(PositionHistoryRows, ChecksCompareDatesAndNumbersAgainstTexts)
{
    // Numbers sort larger first: position 50 against 3 gives -1, page 2 against 5 gives 1. Dates
    // sort later first and must be parsed, since as text 10.02.2026 would come after 09.03.2025.
    // 31.02.2026 is no date, so that pair falls back to text, where 31 follows 01. The region pair
    // needs a comparison that ignores case: by character code the capital Я comes before the small
    // а and the result would be -1.
    const std::vector<Compared> cases{
        {"position 50 before 3", 1, Check("01.01.2026", 50), Check("01.01.2026", 3), -1},
        {"equal positions", 1, Check("01.01.2026", 7), Check("02.01.2026", 7), 0},
        {"page: larger first", 2, Check("01.01.2026", 1, {}, 2), Check("01.01.2026", 1, {}, 5), 1},
        {"found count: larger first", 4, Check("01.01.2026", 1, {}, 1, 900), Check("01.01.2026", 1, {}, 1, 80), -1},
        {"region А before Я", 3, Check("01.01.2026", 1, QStringLiteral("Я")), Check("01.01.2026", 1, QStringLiteral("а")), 1},
        {"later date first", 0, Check("10.02.2026", 1), Check("09.03.2025", 1), -1},
        {"same date", 0, Check("10.02.2026", 1), Check("10.02.2026", 9), 0},
        {"unparsable date as text", 0, Check("31.02.2026", 1), Check("01.03.2026", 1), 1},
        {"both unparsable, case-insensitive", 0, Check("abc", 1), Check("ABD", 1), -1},
    };
    for (const Compared &c : cases) {
        PositionHistoryRow a, b;
        a.level = b.level = 2;
        // The rows point at their checks and do not hold them, so these copies must live until
        // both comparisons are done.
        TPositionURLListHistoryElement ca = c.a, cb = c.b;
        a.check = &ca;
        b.check = &cb;
        EXPECT_EQ(PositionHistoryModel::CompareRows(a, b, c.column), c.expected) << c.name;
        // Swapping the rows must flip the sign, and 0 must stay 0; a sort with a one-sided
        // comparison would have no defined order.
        EXPECT_EQ(PositionHistoryModel::CompareRows(b, a, c.column), -c.expected) << c.name;
    }
    // Column rows by name and query rows by query, whatever the sort column.
    PositionHistoryRow yandex, google, q1, q2;
    yandex.columnName = QStringLiteral("yandex");
    google.columnName = QStringLiteral("Google");
    q1.level = q2.level = 1;
    // The capital О has a lower character code than the small д, so the expected 1 holds only if
    // case is ignored.
    q1.query = QStringLiteral("Окна");
    q2.query = QStringLiteral("двери");
    EXPECT_EQ(PositionHistoryModel::CompareRows(google, yandex, 1), -1);
    EXPECT_EQ(PositionHistoryModel::CompareRows(q1, q2, 3), 1);
}

TEST(PositionHistoryRows, FilterShowsAllAColumnOrOneQueryOfAColumn)
{
    // One row of each level in the same column: the column (level 0 by default), two queries (1)
    // and a check (2) under the first query.
    PositionHistoryRow column, query, check, otherQuery;
    column.columnId = query.columnId = check.columnId = otherQuery.columnId = QStringLiteral("Y");
    query.level = otherQuery.level = 1;
    check.level = 2;
    query.query = check.query = QStringLiteral("окна");
    otherQuery.query = QStringLiteral("двери");
    struct Case {
        const char *name;
        PositionHistoryFilter filter;
        bool column, query, check, otherQuery;
    };
    // A query filter still passes the column row, although that row has no query of its own,
    // because the matching query hangs below it. The query text alone is not enough: the same text
    // under column G passes nothing.
    const std::vector<Case> cases{
        {"all", {}, true, true, true, true},
        {"the column", {PositionHistoryFilter::Column, QStringLiteral("Y"), {}}, true, true, true, true},
        {"another column", {PositionHistoryFilter::Column, QStringLiteral("G"), {}}, false, false, false, false},
        {"the query", {PositionHistoryFilter::Query, QStringLiteral("Y"), QStringLiteral("окна")}, true, true, true, false},
        {"the query elsewhere", {PositionHistoryFilter::Query, QStringLiteral("G"), QStringLiteral("окна")}, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PositionHistoryFilter::Passes(column, c.filter), c.column) << c.name;
        EXPECT_EQ(PositionHistoryFilter::Passes(query, c.filter), c.query) << c.name;
        EXPECT_EQ(PositionHistoryFilter::Passes(check, c.filter), c.check) << c.name;
        EXPECT_EQ(PositionHistoryFilter::Passes(otherQuery, c.filter), c.otherQuery) << c.name;
    }
}

// --- deleting --------------------------------------------------------------------------------------

class PositionHistoryDelete : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the model with its pointers to checks goes first,
    // then the sites, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<TPositionURLListElements> sites;
    // Borrowed from the list in sites, which must outlive it.
    TPositionURLListElement *site = nullptr;
    PositionHistoryModel model;

    QString folder() const { return dir.path() + QStringLiteral("/engines/"); }

    // Checks of (column, query) on days 1..n with position = 10 * day + query number; saved and loaded
    // back, so each check knows its table row; the model holds them all.
    void SetUp() override { sites = std::make_unique<TPositionURLListElements>(folder(), QString()); }

    // Each series is a column, a query and a number of days. The query number counts the series
    // from 1, so day 4 of the first series has position 41 and day 1 of the second has 12.
    // Positions therefore tell the checks apart when the table is read back.
    void make(const std::vector<std::tuple<QString, QString, int>> &series)
    {
        site = sites->AddURL(QStringLiteral("a.ru"), QString(), true);
        int n = 0;
        for (const auto &[column, query, days] : series) {
            ++n;
            for (int d = 1; d <= days; ++d)
                RecordCheck(site, column, query, QDate(2026, 1, d).toString(QStringLiteral("dd.MM.yyyy")),
                            10 * d + n);
        }
        ASSERT_TRUE(site->SaveData());
        // The reload gives the checks the record numbers that the model rows copy below. The rows
        // also keep a pointer to the check itself, so a later reload of the history means filling
        // the model again.
        ASSERT_TRUE(site->LoadHistory({}, nullptr));
        for (TPositionURLListHistoryElement *c : site->History)
            model.AddCheck({c->ColumnId, c->ColumnId, c->Query, c->RecNo, c});
    }

    // Finds rows by record number and returns them in the order asked for, so {5, 3} gives row 5
    // first; the tests use this to choose the order of deletion. A number without a row adds
    // nothing. Deleting renumbers the rows left, so the lookup has to be made anew for each
    // deletion.
    std::vector<PositionHistoryRow *> checksWithRecNo(std::initializer_list<int64_t> recNos)
    {
        std::vector<PositionHistoryRow *> out;
        for (int64_t n : recNos)
            for (const auto &column : model.Rows())
                for (const auto &query : column->children)
                    for (const auto &check : query->children)
                        if (check->recNo == n)
                            out.push_back(check.get());
        return out;
    }

    struct Row {
        QString date, pos;
    };
    // The table's rows (date and position) through python3-dbfread.
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        // The fields of a row arrive joined by a bar, in the order requested, and are split apart
        // again here.
        for (const QString &line : dbfRows({"PDATE", "POSVALUE"}))
            out.push_back({line.section(u'|', 0, 0), line.section(u'|', 1, 1)});
        return out;
    }
    // Reads the table from disk in a python3 process, apart from the program's own table code.
    // Tests that come through here skip themselves under the thread sanitizer.
    QStringList dbfRows(const QStringList &fields)
    {
        QString error;
        const QStringList rows = qx::test::DbfReadRows(site->GetDbFileName(), fields, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }

    // Every check row left names the table row that holds its date, position and query.
    void expectRowsOnTheirTableRows()
    {
        const QStringList table = dbfRows({"PDATE", "POSVALUE", "PCOLUMN", "QVALUE"});
        // Equal counts come first: a row without a check, or a check without a row, would make the
        // comparison by number below meaningless.
        ASSERT_EQ(table.size(), model.CheckCount());
        for (const auto &column : model.Rows())
            for (const auto &query : column->children)
                for (const auto &check : query->children) {
                    ASSERT_GE(check->recNo, 1);
                    ASSERT_LE(check->recNo, table.size());
                    // Built in the same field order as the request above, because whole lines are
                    // compared.
                    const QString expected = check->check->Date + u'|' + QString::number(check->check->Position) +
                                             u'|' + check->columnId + u'|' + check->query;
                    // Record numbers start at 1 and list indexes at 0, so record 1 is table[0].
                    EXPECT_EQ(table[int(check->recNo - 1)], expected) << check->recNo;
                }
    }
};

TEST_F(PositionHistoryDelete, RowsLeftKeepTheirTableRows)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    make({{QStringLiteral("Y"), QStringLiteral("окна"), 4}, {QStringLiteral("Y"), QStringLiteral("двери"), 4}});
    ASSERT_EQ(model.CheckCount(), 8);
    // 5 then 3 in one table; then two checks of two queries where the later number shifts first.
    EXPECT_EQ(model.DeleteChecks(*site, checksWithRecNo({5, 3})), 2);
    expectRowsOnTheirTableRows();
    // After the first round, old records 1, 2, 4, 6, 7 and 8 are numbered 1 to 6. Number 2 is now
    // day 2 of the first query and 6 is day 4 of the second. Deleting 2 moves 6 down to 5 before
    // its own turn comes, so the model must shift the numbers between two deletions of one call.
    EXPECT_EQ(model.DeleteChecks(*site, checksWithRecNo({2, 6})), 2);
    expectRowsOnTheirTableRows();
    EXPECT_EQ(model.CheckCount(), 4);
}

// A pack stopped while it marks the duplicates, then the history as the window opens it (loaded only
// when it is not) and a delete: every row names the table row that holds it, and the delete of day 4
// removes that check and no other (read back with python3-dbfread).
TEST_F(PositionHistoryDelete, APackStoppedWhileMarkingNeverMakesADeleteTakeAnotherCheck)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // python3
    // Six days with positions 11, 21, 31, 41, 51 and 61.
    make({{QStringLiteral("Y"), QStringLiteral("окна"), 6}});
    // Better positions on days 1 and 2, recorded last: the pack marks records 1 and 2.
    TPositionQueryRegionElement *r = site->GetQuery(QStringLiteral("окна"))->GetQueryData(QStringLiteral("Y"));
    site->AddNewEngineData(QStringLiteral("Y"), QStringLiteral("окна"), r, 1, 1, 100, QStringLiteral("01.01.2026"));
    site->AddNewEngineData(QStringLiteral("Y"), QStringLiteral("окна"), r, 2, 1, 100, QStringLiteral("02.01.2026"));
    ASSERT_TRUE(site->LoadHistory({}, nullptr));
    // Six checks and the two added make eight rows. The first eight calls report one row each, so
    // the ninth falls on the first mark, with the second duplicate still unmarked.
    int calls = 0;
    site->PackHistory(
        [&](QObject *, int, TPositionURLListHistoryElement *) {
            if (++calls == 9) // the first mark (after one call per row)
                site->StopLoadHistory();
        },
        nullptr);
    // Shows that the stop was really reached; a pack with fewer calls would have run to its end
    // and the rest would prove nothing.
    EXPECT_GE(calls, 9);

    if (!site->HistoryLoaded)
        ASSERT_TRUE(site->LoadHistory({}, nullptr));
    // The rows made by make() point at checks of an earlier load, so they are dropped before the
    // current history is added.
    model.Clear();
    for (TPositionURLListHistoryElement *c : site->History)
        model.AddCheck({c->ColumnId, c->ColumnId, c->Query, c->RecNo, c});
    expectRowsOnTheirTableRows();

    // Picked by date and not by record number, because the record numbers are what is being
    // tested.
    std::vector<PositionHistoryRow *> day4;
    for (const auto &column : model.Rows())
        for (const auto &query : column->children)
            for (const auto &check : query->children)
                if (check->check->Date == QStringLiteral("04.01.2026"))
                    day4.push_back(check.get());
    ASSERT_EQ(day4.size(), 1u);
    QString error;
    ASSERT_EQ(model.DeleteChecks(*site, day4, &error), 1) << error.toStdString();
    expectRowsOnTheirTableRows();
    QStringList dates;
    for (const Row &row : rows())
        dates << row.date + u' ' + row.pos;
    // Day 4 was recorded at 10 * 4 + 1 = 41. Its neighbours, 31 and 51, are checked as well, since
    // a record number off by one in either direction would have removed one of them instead.
    EXPECT_FALSE(dates.contains(QStringLiteral("04.01.2026 41"))) << dates.join(u',').toStdString();
    EXPECT_TRUE(dates.contains(QStringLiteral("05.01.2026 51"))) << dates.join(u',').toStdString();
    EXPECT_TRUE(dates.contains(QStringLiteral("03.01.2026 31")));
}

TEST_F(PositionHistoryDelete, EmptiedQueryThenColumnRowsGo)
{
    make({{QStringLiteral("Y"), QStringLiteral("окна"), 1}, {QStringLiteral("G"), QStringLiteral("окна"), 2}});
    ASSERT_EQ(model.Rows().size(), 2u);
    std::vector<PositionHistoryRow *> only;
    for (const auto &column : model.Rows())
        if (column->columnId == QStringLiteral("Y"))
            only.push_back(column->children[0]->children[0].get());
    // Deleting the only check of Y leaves its query row and column row standing, now empty.
    ASSERT_EQ(model.DeleteChecks(*site, only), 1);
    // Each call removes the rows that are empty at that moment and returns how many went. The
    // column becomes empty only once its query row has gone, so clearing both levels takes two
    // calls, and a result of 0 means nothing is left to remove.
    EXPECT_EQ(model.UpdateTargetItems(), 1); // the query row
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.UpdateTargetItems(), 1); // then its column row
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0]->columnId, QStringLiteral("G"));
    EXPECT_EQ(model.UpdateTargetItems(), 0);
}

TEST_F(PositionHistoryDelete, AFailedDeleteStopsWithTheReasonAndKeepsTheRowsLeft)
{
    make({{QStringLiteral("Y"), QStringLiteral("окна"), 3}});
    std::vector<PositionHistoryRow *> rows = checksWithRecNo({1, 2});
    // The row's pointer leads to the check in memory, so this changes what the delete expects to
    // find while the table keeps position 21.
    rows[1]->check->Position = 999; // a check the table does not hold
    QString error;
    // The result counts the checks deleted before the failure: the first went, the second did not
    // match and stays in the model.
    EXPECT_EQ(model.DeleteChecks(*site, rows, &error), 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(model.CheckCount(), 2);

    // Closed first, because a handle opened earlier keeps its write access whatever the
    // permissions become.
    site->CloseDb();
    ASSERT_TRUE(QFile::setPermissions(site->GetDbFileName(), QFile::ReadOwner));
    // Permission bits do not bind root, so the test tries to open the file for writing and skips
    // the rest if that works.
    if (QFile(site->GetDbFileName()).open(QIODevice::ReadWrite))
        GTEST_SKIP() << "the file stays writable (running as root)";
    // Cleared so that the message of the first failure cannot pass for the second.
    error.clear();
    // The first deletion moved the remaining records to 1 and 2, so number 2 is now day 3, whose
    // position was not altered. The failure therefore comes from the read-only file and not from a
    // mismatch.
    EXPECT_EQ(model.DeleteChecks(*site, checksWithRecNo({2}), &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(model.CheckCount(), 2);
}

} // namespace
