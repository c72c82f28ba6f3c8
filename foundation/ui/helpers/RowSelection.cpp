/*
 * Turns row numbers into selection ranges and selection ranges back into row numbers. Writing
 * clips the ranges to the model and applies them with one select call, preceded by a separate
 * clear when the comparison would be long. Reading walks the ranges into flags kept per parent
 * index, from which the list and the count are taken. The flags are a snapshot, so a mask must be
 * built again once the selection or the model changes.
 */
#include "RowSelection.h"

#include "foundation/core/RowRuns.h"

#include <QAbstractItemView>
#include <algorithm>

namespace qx {

namespace {

// A replaced selection is compared range by range with the old one; past this many pairs the old
// selection is dropped first, which makes both comparisons trivial.
constexpr qsizetype kComparedPairs = 4096;

} // namespace

QItemSelection RowsSelection(const QAbstractItemModel *model, const QList<int> &rows, const QModelIndex &parent)
{
    QItemSelection selection;
    if (!model)
        return selection;
    const int rowCount = model->rowCount(parent), last = model->columnCount(parent) - 1;
    if (last < 0)
        return selection;
    const QList<RowRun> runs = RowRuns(rows);
    selection.reserve(runs.size());
    // Runs are cut at the model's end: with 10 rows, 8 to 12 becomes 8 to 9, and 11 to 12 is left
    // out.
    for (const RowRun &run : runs)
        if (run.first < rowCount)
            selection.append(QItemSelectionRange(model->index(run.first, 0, parent),
                                                 model->index(std::min(run.last, rowCount - 1), last, parent)));
    return selection;
}

void SelectRowsOf(QAbstractItemView *view, const QList<int> &rows, QItemSelectionModel::SelectionFlags flags,
                  int current)
{
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    if (!selection)
        return;
    const QItemSelection wanted = RowsSelection(view->model(), rows);
    // Ranges are counted, not rows: 100 old and 50 new ones make 5000 pairs, past the limit. The
    // max with 1 keeps the old count in play when no row is wanted.
    if (flags.testFlag(QItemSelectionModel::Clear)
        && selection->selection().size() * std::max<qsizetype>(wanted.size(), 1) > kComparedPairs) {
        selection->clearSelection();
        // The old selection is gone by now, so Clear is removed and the other flags stay. On this
        // path listeners can get one change signal for the clearing and another for the new rows.
        flags &= ~QItemSelectionModel::SelectionFlags(QItemSelectionModel::Clear);
    }
    selection->select(wanted, flags | QItemSelectionModel::Rows);
    if (current >= 0 && current < view->model()->rowCount())
        selection->setCurrentIndex(view->model()->index(current, 0), QItemSelectionModel::NoUpdate);
}

SelectedRowMask::SelectedRowMask(const QAbstractItemView *view)
{
    const QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!selection || !model)
        return;
    // Ranges of whole rows give their rows at once; the rows of narrower ranges are asked one by one
    // (a row may be whole through several of them).
    QList<std::pair<QModelIndex, int>> partial;
    for (const QItemSelectionRange &range : selection->selection()) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        QList<bool> &rows = m_rows[parent];
        if (rows.isEmpty())
            rows.resize(model->rowCount(parent), false);
        const bool whole = range.left() == 0 && range.right() == model->columnCount(parent) - 1;
        for (int r = range.top(); r <= range.bottom() && r < rows.size(); ++r) {
            if (whole)
                rows[r] = true;
            else
                partial.append({parent, r});
        }
    }
    // Runs after the walk, so rows marked by a whole range cost no query. A row of 4 columns
    // selected as 0 to 1 and 2 to 3 is listed twice, but once marked it is not asked again.
    for (const auto &[parent, row] : partial)
        if (!m_rows[parent][row] && selection->isRowSelected(row, parent))
            m_rows[parent][row] = true;
}

bool SelectedRowMask::Has(int row, const QModelIndex &parent) const
{
    // An unknown parent adds no entry here and, like a row out of range, reads as not selected.
    const auto rows = m_rows.constFind(parent);
    return rows != m_rows.cend() && row >= 0 && row < rows->size() && rows->at(row);
}

QList<int> SelectedRowsOf(const QAbstractItemView *view)
{
    QList<int> rows;
    if (!view || !view->model())
        return rows;
    const SelectedRowMask mask(view);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (mask.Has(r))
            rows.append(r);
    return rows;
}

int SelectedRowCountOf(const QAbstractItemView *view) { return int(SelectedRowsOf(view).size()); }

} // namespace qx
