#pragma once
// Draws a row's flag picture (the model's FlagRole image) centred in its cell, 2 pixels below the top,
// widening the column and raising the rows when the picture needs more room. Rows are 24 pixels high at
// least, all of the same height, so that the view lays out long lists at once.
#include <QStyledItemDelegate>

class QTreeView;

class FlagDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FlagDelegate(QTreeView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTreeView *m_view;
    mutable int m_rowHeight = 24;
};
