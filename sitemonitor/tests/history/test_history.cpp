// History workers: loading and packing a list of sites, chart point selection, the history tree.
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/tests/history/HistoryDays.h"
#include "sitemonitor/history/FullParamsMonitorGraphScaner.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/history/FullParamsMonitorHistoryCreater.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/tests/common/HistoryRows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own folder with a site list and a column list. dir is declared first because
// both lists take their path from it, and it is then destroyed after them.
class History : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TURLListElements sites{dir.path() + "/", "", nullptr};
    TColumnListElements columns{dir.path() + "/", ""};

    template <class W>
    void run(W &worker, qx::ScanProgress &progress)
    {
        worker.ProcessAction();
        // The worker ends asynchronously, so nothing is checked before progress allows closing.
        ASSERT_TRUE(qx::test::WaitFor([&] { return progress.canClose; }));
    }
};

TEST_F(History, LoaderReadsOnlyUnloadedSitesAndSavesAll)
{
    std::vector<TURLListElement *> list;
    for (int i = 0; i < 3; ++i) {
        TURLListElement *s = sites.AddURL(QString("s%1.ru").arg(i), QString(), true);
        s->AddNewParamValue("C", Day(1), 10 + i);
        s->AddNewParamValue("C", Day(2), 20 + i);
        s->ClearElementMemory();
        list.push_back(s);
    }
    // With the middle site loaded beforehand, the loader has two tables left to read, while all
    // three sites still wait to be saved.
    list[1]->LoadHistory();
    for (auto *s : list)
        s->SetModified(true);
    qx::ScanProgress progress;
    auto worker = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, list, true);
    run(*worker, progress);
    EXPECT_TRUE(progress.resultText.isEmpty());
    EXPECT_EQ(worker->TablesRead(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list[size_t(i)]->Modified());
        // Day 2 holds the current value and day 1 the previous one: for i = 2 these are 22 and 12.
        EXPECT_EQ(list[size_t(i)]->GetParamData("C")->FNowElement->FValue, 20 + i);
        EXPECT_EQ(list[size_t(i)]->GetParamData("C")->FPrevElement->FValue, 10 + i);
    }
    EXPECT_EQ(progress.line2, "Выполнено");
    EXPECT_EQ(progress.percent2, 100);

    // Packing keeps one row per date and column.
    list[0]->AddNewParamValue("C", Day(2), 5);
    // The table now has three rows, two of them for day 2, and the pack must bring it back to two.
    qx::ScanProgress packing;
    auto packer = qx::MakeWorker<TFullParamsMonitorHLoader>(&packing, std::vector<TURLListElement *>{list[0]}, false);
    run(*packer, packing);
    EXPECT_EQ(qx::test::HistoryRows(list[0]).size(), 2u);
    EXPECT_TRUE(list[0]->HistoryLoaded());
}

// Records each point as one text of date, title and value, so that a whole series compares as one
// list; colours and the remaining arguments are ignored.
struct Chart : qx::HistoryChartSink {
    int limit = 0;
    QStringList points;
    void SetDateGroupLimit(int l) override { limit = l; }
    void AddData(const QString &date, const QString &title, int64_t value, TColor, TColor, int, bool) override
    {
        points << QString("%1 %2 %3").arg(date, title).arg(value);
    }
};

TEST_F(History, ChartPointSelection)
{
    TURLListElement *site = sites.AddURL("a.ru", QString(), true);
    TColumnListElement *col = columns.AddColumn("Index", 0, true);
    for (int d = 1; d <= 6; ++d)
        site->AddNewParamValue(col->ColumnID(), Day(d), d);
    // This column is not in the worker's records, so its value must not appear among the points.
    site->AddNewParamValue("DELETED", Day(1), 99);
    site->LoadHistory();

    struct Case {
        int interval;
        QDate start;
        QStringList expected;
    };
    // With one value a day, an interval of 2 keeps days 1, 3 and 5, and 0 keeps all six. An empty
    // start date sets no lower limit, while one in 2025 lies past every value and leaves no
    // points.
    const Case cases[] = {
        {2, {}, {Day(1) + " Index 1", Day(3) + " Index 3", Day(5) + " Index 5"}},
        {0, {}, {Day(1) + " Index 1", Day(2) + " Index 2", Day(3) + " Index 3", Day(4) + " Index 4",
                 Day(5) + " Index 5", Day(6) + " Index 6"}},
        {0, QDate(2025, 1, 1), {}},
    };
    for (const Case &c : cases) {
        Chart chart;
        qx::ScanProgress wait;
        std::vector<qx::GraphColumnRecord> records{{col, {}}};
        auto worker = qx::MakeWorker<TFullParamsMonitorGraphScaner>(&wait, site, records, &chart);
        worker->FInterval = c.interval;
        worker->FStartDate = c.start;
        run(*worker, wait);
        // The limit is expected in every case, even when no point follows.
        EXPECT_EQ(chart.limit, 15);
        EXPECT_EQ(chart.points, c.expected) << c.interval;
    }
}

struct Tree : qx::HistoryRowSink {
    std::vector<qx::HistoryTreeRow> rows;
    void AddRow(const qx::HistoryTreeRow &row) override { rows.push_back(row); }
};

TEST_F(History, TreeGroupsNumberColumnsWithStripedEntriesNewestFirst)
{
    TURLListElement *site = sites.AddURL("a.ru", QString(), true);
    TColumnListElement *a = columns.AddColumn("A", 0, true);
    TColumnListElement *b = columns.AddColumn("B", 0, true);
    TColumnListElement *text = columns.AddColumn("T", 1, true);
    site->AddNewParamValue(a->ColumnID(), Day(1), 1);
    site->AddNewParamValue(b->ColumnID(), Day(1), 10);
    site->AddNewParamValue(a->ColumnID(), Day(2), 2);
    site->AddNewParamValue(text->ColumnID(), Day(2), 5);
    site->AddNewParamValue(a->ColumnID(), Day(3), 3);
    site->LoadHistory();
    Tree tree;
    qx::ScanProgress progress;
    auto worker = qx::MakeWorker<TFullParamsMonitorHistoryCreater>(&progress, &tree, site, &columns);
    run(*worker, progress);
    ASSERT_EQ(tree.rows.size(), 6u);
    // Rows come from the newest record back: A 3 opens group A, A 2 follows, B 10 opens group B,
    // and A 1 arrives last although it belongs to A. Kind 1 is a group row carrying its newest
    // value, -1 an entry. Stripes alternate over the entries in this order, across groups. The
    // text column T gives no row.
    const struct {
        int kind;
        QString title;
        int64_t value;
        bool stripe;
    } expected[] = {{1, "A", 3, false}, {-1, "A", 3, false}, {-1, "A", 2, true},
                    {1, "B", 10, false}, {-1, "B", 10, false}, {-1, "A", 1, true}};
    for (size_t i = 0; i < tree.rows.size(); ++i) {
        EXPECT_EQ(tree.rows[i].kind, expected[i].kind) << i;
        EXPECT_EQ(tree.rows[i].title, expected[i].title) << i;
        EXPECT_EQ(tree.rows[i].value, expected[i].value) << i;
        EXPECT_EQ(tree.rows[i].stripe, expected[i].stripe) << i;
    }
    // A 3 was the fifth value added; the text value before it counts as record 4 although it has
    // no row here.
    EXPECT_EQ(tree.rows[1].recNo, 5);
}

} // namespace
