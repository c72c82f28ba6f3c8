/*
 * Checks the row selection helpers against a real tree view and its selection model. Each step in
 * the table starts from the selection the step before left, so the order of the cases matters.
 * After each one the helpers' range-based answers are compared with a plain row-by-row query, and
 * the change signals are counted.
 */
#include "foundation/ui/helpers/RowSelection.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Slow but independent reference: it asks the selection model about each row below rowCount(), so
// the result is ascending and free of duplicates.
QList<int> rowsAskedOneByOne(const QTreeView &view)
{
    QList<int> rows;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        if (view.selectionModel()->isRowSelected(r))
            rows << r;
    return rows;
}

} // namespace

// Rows selected in one change, one range per run of neighbours; the selected rows read back from the
// ranges as the selection model itself answers row by row, narrower ranges included.
TEST(RowSelection, RowsSelectedInOneChangeReadBackAsTheModelAnswers)
{
    QStandardItemModel model(3000, 4);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    int changes = 0;
    // Connected after setModel(), which gives the view a new selection model; an earlier
    // connection would count nothing.
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++changes; });

    QList<int> everyOther;
    for (int r = 0; r < 3000; r += 2)
        everyOther << r;
    struct Case {
        const char *name;
        QList<int> rows;
        QItemSelectionModel::SelectionFlags flags;
        int current;
        // Upper bound on selectionChanged signals: 1,500 separate rows may cost two, never one per
        // row.
        int maxChanges;
    } cases[] = {
        {"a block", {5, 6, 7, 8, 4}, QItemSelectionModel::ClearAndSelect, 8, 1},
        {"added to it", {100, 9, 2999, 3000}, QItemSelectionModel::Select, 2999, 1},
        {"1,500 scattered rows in place of it", everyOther, QItemSelectionModel::ClearAndSelect, -1, 2},
        {"the scattered ones replaced again", {1, 3}, QItemSelectionModel::ClearAndSelect, 1, 2},
    };
    for (const Case &c : cases) {
        changes = 0;
        // Read before the call, because a current of -1 must leave the current row alone: the
        // third case stays on 2999.
        const QModelIndex before = view.currentIndex();
        qx::SelectRowsOf(&view, c.rows, c.flags, c.current);
        EXPECT_GE(changes, 1) << c.name;
        EXPECT_LE(changes, c.maxChanges) << c.name;
        EXPECT_EQ(qx::SelectedRowsOf(&view), rowsAskedOneByOne(view)) << c.name;
        EXPECT_EQ(qx::SelectedRowCountOf(&view), rowsAskedOneByOne(view).size()) << c.name;
        EXPECT_EQ(view.currentIndex().row(), c.current >= 0 ? c.current : before.row()) << c.name;
    }
    // The loop compares two readings with each other; this pins the rows themselves.
    EXPECT_EQ(qx::SelectedRowsOf(&view), (QList<int>{1, 3}));

    // A row whole only through two narrower ranges counts; a half-selected row does not.
    QItemSelection halves;
    halves.select(model.index(10, 0), model.index(10, 1));
    halves.select(model.index(10, 2), model.index(10, 3));
    halves.select(model.index(11, 0), model.index(11, 1));
    view.selectionModel()->select(halves, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(qx::SelectedRowsOf(&view), (QList<int>{10}));
    // Rows 1 to 3 form one range and row 7 another, hence two.
    EXPECT_EQ(qx::RowsSelection(&model, {1, 2, 3, 7}).size(), 2);
}
