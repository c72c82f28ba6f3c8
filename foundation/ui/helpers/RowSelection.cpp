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
    if (flags.testFlag(QItemSelectionModel::Clear)
        && selection->selection().size() * std::max<qsizetype>(wanted.size(), 1) > kComparedPairs) {
        selection->clearSelection();
        flags &= ~QItemSelectionModel::SelectionFlags(QItemSelectionModel::Clear);
    }
    selection->select(wanted, flags | QItemSelectionModel::Rows);
    if (current >= 0 && current < view->model()->rowCount())
        selection->setCurrentIndex(view->model()->index(current, 0), QItemSelectionModel::NoUpdate);
}

QList<int> SelectedRowsOf(const QAbstractItemView *view)
{
    QList<int> rows;
    const QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    if (!selection || !view->model())
        return rows;
    const int last = view->model()->columnCount() - 1;
    // Ranges of whole rows give their rows at once; the rows of narrower ranges are asked one by one
    // (a row may be whole through several of them).
    QList<int> partial;
    for (const QItemSelectionRange &range : selection->selection()) {
        if (range.parent().isValid() || !range.isValid())
            continue;
        QList<int> &into = range.left() == 0 && range.right() == last ? rows : partial;
        for (int r = range.top(); r <= range.bottom(); ++r)
            into.append(r);
    }
    std::sort(partial.begin(), partial.end());
    partial.erase(std::unique(partial.begin(), partial.end()), partial.end());
    for (int r : partial)
        if (selection->isRowSelected(r))
            rows.append(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int SelectedRowCountOf(const QAbstractItemView *view) { return int(SelectedRowsOf(view).size()); }

} // namespace qx
