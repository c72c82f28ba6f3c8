/*
 * Paints column border lines over a tree's rows and records them for LastBorderLines. paintEvent
 * empties the record and runs the base paint, which calls drawRow for the rows it paints; drawRow
 * draws each row's line segments and stores the cell in the column's settings. Afterwards
 * paintEvent uses the stored cells to extend full-height lines to the bottom of the viewport, then
 * emits AfterPaint.
 */
#include "SubColumnTreeView.h"

#include <QItemSelection>
#include <QPainter>
#include <QRegion>

TSubColumnTreeView::TSubColumnTreeView(QWidget *parent) : QTreeView(parent), m_header(new TSubColumnHeaderView(this))
{
    // Keep the tree's own header behaviour.
    const QHeaderView *stock = header();
    m_header->setSectionsMovable(stock->sectionsMovable());
    m_header->setStretchLastSection(stock->stretchLastSection());
    m_header->setDefaultAlignment(stock->defaultAlignment());
    m_header->setHighlightSections(stock->highlightSections());
    // setHeader deletes the stock header, so its settings have to be copied before this call.
    setHeader(m_header);
}

namespace {

QPen borderPen(const TVirtualSubColumnItems &items)
{
    return QPen(items.ColumnBorderLineColor(), items.ColumnBorderLineSize(), Qt::SolidLine, Qt::FlatCap);
}

int borderX(const TVirtualSubColumnItems &items, const QRect &cell)
{
    return SubColumnBorderX(items.ColumnBorderPos(), cell.left(), cell.left() + cell.width(), items.Margin(),
                            items.ColumnBorderLineSize());
}

} // namespace

void TSubColumnTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base row is drawn first, so the border lines and whatever AfterCellPaint handlers draw
    // end up on top of it.
    QTreeView::drawRow(painter, option, index);
    if (!model())
        return;
    const int columns = model()->columnCount(index.parent());
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (column < 0 || column >= columns || m_header->isSectionHidden(column))
            continue;
        const QRect cell(m_header->sectionViewportPosition(column), option.rect.top(), m_header->sectionSize(column),
                         option.rect.height());
        TVirtualTreeColumn *col = m_header->Column(column);
        TVirtualSubColumnItems &items = col->SubColumns();
        if (items.Active() && items.ColumnBorderLine()) {
            // Each row overwrites this, so after the base paint it holds the cell of the last row
            // drawn, which is where paintEvent starts its extension.
            items.RememberPaintedCell(cell);
            const int x = borderX(items, cell);
            const QLine line(x, cell.top(), x, cell.top() + cell.height());
            painter->save();
            painter->setPen(borderPen(items));
            painter->drawLine(line);
            painter->restore();
            m_borderLines.append({column, line, false});
        } else {
            items.ForgetPaintedCell();
        }
        // drawRow is const while signals are non-const members, hence the cast.
        emit const_cast<TSubColumnTreeView *>(this)->AfterCellPaint(painter, model()->index(index.row(), column, index.parent()), cell);
    }
}

void TSubColumnTreeView::paintEvent(QPaintEvent *event)
{
    m_borderLines.clear();
    QTreeView::paintEvent(event);
    // Opened only after the base paint has ended, since a widget takes one active painter at a
    // time.
    QPainter painter(viewport());
    for (int column = 0; column < m_header->count(); ++column) {
        TVirtualSubColumnItems &items = m_header->Column(column)->SubColumns();
        const QRect cell = items.PaintedCell();
        if (!items.Active() || !items.BorderPainted() || cell.left() < 0 || !items.ColumnBorderLine()
            || !items.ColumnBorderLineFullHeight())
            continue;
        const int x = borderX(items, cell);
        const QLine line(x, cell.top(), x, viewport()->height());
        painter.setPen(borderPen(items));
        painter.drawLine(line);
        m_borderLines.append({column, line, true});
    }
    emit AfterPaint(&painter);
}

QRegion TSubColumnTreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    constexpr qsizetype kRowsPlaced = 256;
    qsizetype rows = 0;
    for (const QItemSelectionRange &range : selection)
        rows += range.height();
    // Ranges are added up without merging, so two ranges over the same 200 rows count as 400.
    // Counting too many costs only extra painting, because the whole viewport covers any visible
    // part of the selection.
    if (rows > kRowsPlaced)
        return QRegion(viewport()->rect());
    return QTreeView::visualRegionForSelection(selection);
}
