#pragma once
// Draws a row's flag picture (the model's FlagRole image) centred in its cell, 2 pixels below the top,
// widening the column and raising the row when the picture needs more room.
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
};
