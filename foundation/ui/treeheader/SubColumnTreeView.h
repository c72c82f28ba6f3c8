#pragma once
// A tree view with a TSubColumnHeaderView: draws the columns' border lines in the cells and, where
// asked, down to the bottom of the view, and offers after-cell-paint and after-paint hooks (for
// owner-drawn cells such as rows drawn by the HTML painter).
#include "SubColumnHeaderView.h"

#include <QPainter>
#include <QTreeView>

class TSubColumnTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TSubColumnTreeView(QWidget *parent = nullptr);

    TSubColumnHeaderView *SubHeader() const { return m_header; }
    TVirtualTreeColumn *Column(int logicalIndex) const { return m_header->Column(logicalIndex); }

    struct TBorderLine {
        int Column;
        QLine Line;
        bool ToBottom; // drawn from the last painted row down to the bottom of the view
    };
    // The border lines of the last paint, in viewport coordinates.
    const QList<TBorderLine> &LastBorderLines() const { return m_borderLines; }

signals:
    // After a cell of an existing row is painted; `cell` spans the column's whole width.
    void AfterCellPaint(QPainter *painter, const QModelIndex &index, const QRect &cell);
    // After the whole view is painted.
    void AfterPaint(QPainter *painter);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paintEvent(QPaintEvent *event) override;
    // A change of the selection over many rows repaints what the view shows: placing each of them would
    // measure every row above it, and rows whose height follows their cells are each laid out to be
    // measured (tens of thousands of them when all are selected).
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    TSubColumnHeaderView *m_header;
    mutable QList<TBorderLine> m_borderLines;
};
