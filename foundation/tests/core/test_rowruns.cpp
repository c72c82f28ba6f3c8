// Rows removed from a model in runs: one removal per run of neighbours, or one reset when they are many;
// the rows left in order, each removed row seen once.
#include "foundation/core/RowRuns.h"

#include <QAbstractListModel>
#include <gtest/gtest.h>
#include <memory>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A model whose rows hold their original row numbers, so that the values left or removed show
// exactly which rows were touched. The rows are unique pointers, which cannot be copied, so
// erasing has to move the remaining ones together.
class RunsModel : public QAbstractListModel {
public:
    explicit RunsModel(int rows)
    {
        for (int i = 0; i < rows; ++i)
            m_rows.push_back(std::make_unique<int>(i));
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int) const override { return *m_rows[size_t(index.row())]; }
    void Remove(const QList<int> &rows)
    {
        const auto seen = [this](const std::unique_ptr<int> &row) { m_gone.push_back(*row); };
        // The helper picks one of the two callbacks: the first runs once for each run of
        // neighbours, the second once for all runs together.
        qx::RemoveRowsInRuns(
            rows, rowCount(),
            [&](const qx::RowRun &run) {
                // Qt needs this call before the rows change, with the last row included. The run's
                // numbers must fit the model as it is at that moment: had rows 0 and 1 gone first,
                // the old row 50 would stand at 48.
                beginRemoveRows({}, run.first, run.last);
                qx::EraseRowRuns(m_rows, {run}, seen);
                endRemoveRows();
            },
            [&](const QList<qx::RowRun> &runs) {
                beginResetModel();
                // Here all runs go in a single pass, numbered as the rows stood before the reset.
                qx::EraseRowRuns(m_rows, runs, seen);
                endResetModel();
            });
    }
    std::vector<int> Values() const
    {
        std::vector<int> out;
        for (const auto &r : m_rows)
            out.push_back(*r);
        return out;
    }
    std::vector<int> m_gone;

private:
    std::vector<std::unique_ptr<int>> m_rows;
};

} // namespace

TEST(RowRuns, SortedMergedAndWithoutRepeats)
{
    const auto runs = [](const QList<int> &rows) {
        std::vector<std::pair<int, int>> out;
        for (const qx::RowRun &r : qx::RowRuns(rows))
            out.emplace_back(r.first, r.last);
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(runs({}), V{});
    EXPECT_EQ(runs({5}), (V{{5, 5}}));
    // Sorted, this is -2, 0, 3, 4, 5, 5, 7, 8, 9: the negative row is dropped, the second 5 adds
    // nothing, and the gaps at 6 and at 1 to 2 separate the runs.
    EXPECT_EQ(runs({7, 3, 4, 5, 5, 9, 8, -2, 0}), (V{{0, 0}, {3, 5}, {7, 9}}));
    EXPECT_EQ(runs({1, 3, 5}), (V{{1, 1}, {3, 3}, {5, 5}}));
}

TEST(RowRuns, ModelsRemoveRowsInRunsOrInOneReset)
{
    QList<int> everyOther;
    // Rows 1, 3, 5 up to 299 have no neighbours among them, so they make 150 runs of one row,
    // enough for a reset. Removing all 300 rows is a single run and stays one removal: the number
    // of runs decides, not the number of rows.
    for (int r = 1; r < 300; r += 2)
        everyOther << r;
    struct Case {
        const char *name;
        QList<int> rows;
        int removals, resets;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"past the end", {300, 500}, 0, 0},
        {"one row", {0}, 1, 0},
        {"one block, unsorted, with repeats", {12, 10, 11, 11, 13}, 1, 0},
        {"three runs reaching the end", {299, 0, 1, 50, 298}, 3, 0},
        {"150 scattered rows", everyOther, 0, 1},
        {"all", [] { QList<int> all(300); std::iota(all.begin(), all.end(), 0); return all; }(), 1, 0},
    };
    for (const Case &c : cases) {
        RunsModel model(300);
        int removals = 0, resets = 0;
        // endRemoveRows emits this signal and endResetModel the one below, so the counters show
        // which way the helper chose; rows past the end must cause neither.
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        model.Remove(c.rows);
        std::vector<int> expected, gone;
        // Each row lands in one of the two lists once, however often the case names it, so a
        // repeated row reported twice would fail the comparison.
        for (int r = 0; r < 300; ++r)
            (c.rows.contains(r) ? gone : expected).push_back(r);
        // Rows are reported in the order the runs are erased, which the test leaves open, so they
        // are sorted before comparing.
        std::sort(model.m_gone.begin(), model.m_gone.end());
        EXPECT_EQ(model.Values(), expected) << c.name;
        EXPECT_EQ(model.m_gone, gone) << c.name;
        EXPECT_EQ(removals, c.removals) << c.name;
        EXPECT_EQ(resets, c.resets) << c.name;
    }
}
