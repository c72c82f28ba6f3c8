#include "LongListView.h"

#include <QItemSelection>
#include <QRegion>
#include <algorithm>

namespace qx {

namespace {

// A change over fewer rows is placed row by row, as the tree view does.
constexpr int kRowsPlaced = 256;

} // namespace

LongListView::LongListView(QWidget *parent) : QTreeView(parent)
{
    setUniformRowHeights(true);
}

void LongListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemModel *m = model();
    if (!m || !uniformRowHeights() || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()
        || bottomRight.parent().isValid() || bottomRight.row() - topLeft.row() < kRowsPlaced) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The rows in sight, found at the viewport's left edge.
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int firstShown = top.row();
    const int lastShown = bottom.isValid() ? bottom.row() : m->rowCount() - 1;
    // The first row gives every row its height.
    if (topLeft.row() == 0 && firstShown > 0)
        QTreeView::dataChanged(topLeft, m->index(0, bottomRight.column()), roles);
    const int first = std::max(topLeft.row(), firstShown);
    const int last = std::min(bottomRight.row(), lastShown);
    if (first <= last)
        QTreeView::dataChanged(m->index(first, topLeft.column()), m->index(last, bottomRight.column()), roles);
}

QRegion LongListView::visualRegionForSelection(const QItemSelection &selection) const
{
    qsizetype rows = 0;
    for (const QItemSelectionRange &range : selection)
        rows += range.height();
    if (rows >= kRowsPlaced)
        return QRegion(viewport()->rect());
    return QTreeView::visualRegionForSelection(selection);
}

} // namespace qx
