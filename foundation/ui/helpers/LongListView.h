#pragma once
// The view of a flat list of tens of thousands of rows of one height (proxy servers, pages). A change
// the model tells over many rows (every row ticked, a run's statuses), or a change of the selection
// over many rows, repaints the rows in sight: the tree view would place every such row to find what to
// repaint, about a microsecond a row.
#include <QTreeView>

namespace qx {

class LongListView : public QTreeView {
public:
    explicit LongListView(QWidget *parent = nullptr);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
};

} // namespace qx
