// The history list's rows: filled by the history creator, sorted newest first, measurements deleted
// from the table with the record numbers of the rows below moved up.
#include "foundation/testsupport/DbfRead.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/tests/history/HistoryDays.h"
#include "sitemonitor/history/HistoryTreeModel.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/tests/common/HistoryRows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HistoryList : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = sites.AddURL("a.ru", QString(), true);
        a = columns.AddColumn("A", 0, true);
        b = columns.AddColumn("b", 0, true);
        // records 1..8: A on days 1..6 with values 10*d, B on days 1 and 2
        for (int d = 1; d <= 6; ++d)
            site->AddNewParamValue(a->ColumnID(), Day(d), 10 * d);
        site->AddNewParamValue(b->ColumnID(), Day(1), 7);
        site->AddNewParamValue(b->ColumnID(), Day(2), 8);
        fill();
    }
    void fill()
    {
        site->ClearElementMemory();
        site->LoadHistory();
        build();
    }
    // The list from the site's history as it stands.
    void build()
    {
        model = std::make_unique<qx::HistoryTreeModel>();
        qx::ScanProgress progress;
        auto worker = qx::MakeWorker<TFullParamsMonitorHistoryCreater>(&progress, model.get(), site, &columns);
        worker->ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    }
    QModelIndex group(const QString &title) const
    {
        for (int g = 0; g < model->rowCount(); ++g)
            if (model->Row(model->index(g, 0))->title == title)
                return model->index(g, 0);
        return {};
    }
    QStringList column(const QString &title, int col) const
    {
        QStringList out;
        const QModelIndex g = group(title);
        for (int r = 0; r < model->rowCount(g); ++r)
            out << model->index(r, col, g).data().toString();
        return out;
    }
    QList<int64_t> recNos(const QString &title) const
    {
        QList<int64_t> out;
        const QModelIndex g = group(title);
        for (int r = 0; r < model->rowCount(g); ++r)
            out << model->Row(model->index(r, 0, g))->recNo;
        return out;
    }
    QModelIndex entryWithRecNo(int64_t recNo) const
    {
        for (int g = 0; g < model->rowCount(); ++g)
            for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r) {
                const QModelIndex i = model->index(r, 0, model->index(g, 0));
                if (model->Row(i)->recNo == recNo)
                    return i;
            }
        return {};
    }

    QTemporaryDir dir;
    TURLListElements sites{dir.path() + "/", "", nullptr};
    TColumnListElements columns{dir.path() + "/", ""};
    TURLListElement *site = nullptr;
    TColumnListElement *a = nullptr, *b = nullptr;
    std::unique_ptr<qx::HistoryTreeModel> model;
};

TEST_F(HistoryList, SortsByDateValueAndGroupTitle)
{
    ASSERT_EQ(model->GroupCount(), 2);
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList groups, aDates, aValues;
    };
    const Case cases[] = {
        {0, Qt::AscendingOrder, {"A", "b"}, {Day(6), Day(5), Day(4), Day(3), Day(2), Day(1)}, {}},
        {0, Qt::DescendingOrder, {"b", "A"}, {Day(1), Day(2), Day(3), Day(4), Day(5), Day(6)}, {}},
        {1, Qt::AscendingOrder, {"A", "b"}, {}, {"60", "50", "40", "30", "20", "10"}},
    };
    for (const Case &c : cases) {
        model->sort(c.column, c.order);
        QStringList groups;
        for (int g = 0; g < model->rowCount(); ++g)
            groups << model->index(g, 0).data().toString();
        EXPECT_EQ(groups, c.groups) << c.column << c.order;
        if (!c.aDates.isEmpty())
            EXPECT_EQ(column("A", 0), c.aDates);
        if (!c.aValues.isEmpty())
            EXPECT_EQ(column("A", 1), c.aValues);
    }
    // a text that is no date sorts as text among the dates' comparisons
    qx::HistoryTreeRow x, y;
    x.entry = y.entry = true;
    x.date = "31.02.2024";
    y.date = Day(1);
    EXPECT_EQ(qx::HistoryTreeModel::CompareRows(x, y, 0), 1); // "31..." after "01..."
}

TEST_F(HistoryList, DeletingMovesLaterRecordNumbersUp)
{
    ASSERT_EQ(recNos("A"), (QList<int64_t>{6, 5, 4, 3, 2, 1}));
    QString error;
    ASSERT_TRUE(qx::DeleteHistoryRecord(*site, *model, entryWithRecNo(5), &error)) << error.toStdString();
    EXPECT_EQ(recNos("A"), (QList<int64_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(recNos("b"), (QList<int64_t>{7, 6}));
    auto rows = qx::test::HistoryRows(site);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[4][1], "60"); // the table's record 5 is now the one that was 6
    // the row now numbered 5 deletes the table's next record
    ASSERT_TRUE(qx::DeleteHistoryRecord(*site, *model, entryWithRecNo(5), &error));
    rows = qx::test::HistoryRows(site);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4][1], "7");
    EXPECT_EQ(column("A", 1), (QStringList{"40", "30", "20", "10"}));
}

TEST_F(HistoryList, DeletingTheOnlyRecordOfAGroupDropsTheGroup)
{
    TColumnListElement *c = columns.AddColumn("C", 0, true);
    site->AddNewParamValue(c->ColumnID(), Day(1), 99);
    fill();
    ASSERT_EQ(model->GroupCount(), 3);
    const QModelIndex only = model->index(0, 0, group("C"));
    ASSERT_TRUE(qx::DeleteHistoryRecord(*site, *model, only));
    EXPECT_EQ(model->GroupCount(), 2);
    EXPECT_FALSE(group("C").isValid());
    EXPECT_EQ(qx::test::HistoryRows(site).size(), 8u);
    // a group row deletes nothing
    EXPECT_FALSE(qx::DeleteHistoryRecord(*site, *model, group("A")));
    EXPECT_EQ(qx::test::HistoryRows(site).size(), 8u);
}

// A pack stopped while it marks the duplicates, then the history list as the window opens it (it loads
// the site's history only when it is not loaded) and a delete: every row of the list names the table
// row that holds it, and the delete of "day 4 40" removes that row and no other (read back with
// python3-dbfread).
TEST_F(HistoryList, APackStoppedWhileMarkingNeverMakesADeleteTakeAnotherRow)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // python3
    // records 9 and 10 beat records 1 and 2 (larger values on the same days): the pack marks 1, then 2.
    site->AddNewParamValue(a->ColumnID(), Day(1), 15);
    site->AddNewParamValue(a->ColumnID(), Day(2), 25);
    site->ClearElementMemory();
    site->LoadHistory();
    int calls = 0;
    site->PackHistory([&](int, TURLListHistoryElement *) {
        if (++calls == 11) // the first mark (after one call per row)
            site->StopLoadHistory();
    });
    EXPECT_GE(calls, 11);

    if (!site->HistoryLoaded())
        site->LoadHistory();
    build();

    const auto table = [&] {
        QString error;
        const QStringList rows = qx::test::DbfReadRows(site->GetDbFileName(), {"PDATE", "PVALUE", "PCOLUMN"}, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    };
    const auto expectRowsOnTheirTableRows = [&] {
        const QStringList rows = table();
        for (int g = 0; g < model->rowCount(); ++g)
            for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r) {
                const qx::HistoryTreeRow *row = model->Row(model->index(r, 0, model->index(g, 0)));
                ASSERT_GE(row->recNo, 1);
                ASSERT_LE(row->recNo, rows.size());
                EXPECT_EQ(rows[int(row->recNo - 1)],
                          row->date + u'|' + QString::number(row->value) + u'|' + row->columnId);
            }
    };
    expectRowsOnTheirTableRows();

    QModelIndex day4;
    const QModelIndex groupA = group("A");
    for (int r = 0; r < model->rowCount(groupA); ++r)
        if (model->Row(model->index(r, 0, groupA))->date == Day(4))
            day4 = model->index(r, 0, groupA);
    ASSERT_TRUE(day4.isValid());
    QString error;
    ASSERT_TRUE(qx::DeleteHistoryRecord(*site, *model, day4, &error)) << error.toStdString();
    const QStringList after = table();
    const QString colA = a->ColumnID();
    EXPECT_FALSE(after.contains(Day(4) + "|40|" + colA)) << after.join(u'\n').toStdString();
    EXPECT_TRUE(after.contains(Day(5) + "|50|" + colA)) << after.join(u'\n').toStdString();
    EXPECT_TRUE(after.contains(Day(3) + "|30|" + colA));
    expectRowsOnTheirTableRows();
}

} // namespace
