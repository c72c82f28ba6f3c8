#pragma once
// Whole-row selections of long lists made and read in one step. A list of tens of thousands of rows
// selected one row at a time costs the selection model time for every row already selected (and each
// change runs the window's handlers): these helpers hand it one range per run of neighbouring rows and
// read the selected rows from its ranges.
#include <QHash>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QList>

class QAbstractItemView;

namespace qx {

// One range over every column per run of neighbouring rows (rows in any order) under `parent`.
QItemSelection RowsSelection(const QAbstractItemModel *model, const QList<int> &rows,
                             const QModelIndex &parent = QModelIndex());

// Selects the rows of the view's top level in one change of its selection (`flags` as the selection
// model's; whole rows always); then, when `current` is a row, makes it the current row without changing
// the selection.
void SelectRowsOf(QAbstractItemView *view, const QList<int> &rows,
                  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect, int current = -1);

// Which rows of a view (any level) have every column selected, read once from the selection's ranges and
// then asked row by row at no cost: a walk over a tree of tens of thousands of rows asks it per row.
class SelectedRowMask {
public:
    explicit SelectedRowMask(const QAbstractItemView *view);
    bool Has(int row, const QModelIndex &parent = QModelIndex()) const;

private:
    QHash<QModelIndex, QList<bool>> m_rows;
};

// The rows of the view's top level whose every column is selected, in ascending order.
QList<int> SelectedRowsOf(const QAbstractItemView *view);
// Their number.
int SelectedRowCountOf(const QAbstractItemView *view);

} // namespace qx
