/*
 * Paints the ordinary cell first and the flag over it, and lets the view grow as larger pictures
 * turn up. paint keeps the greatest height needed so far in m_rowHeight and asks for a new layout;
 * sizeHint then reports at least that height. The height only grows: a picture 30 pixels high
 * raises it to 34.
 */
#include "FlagDelegate.h"

#include "web/proxycheck/ProxyCheckerModel.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>

FlagDelegate::FlagDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

void FlagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QImage flag = index.data(qx::ProxyCheckerModel::FlagRole).value<QImage>();
    if (flag.isNull())
        return;
    const QPixmap pixmap = QPixmap::fromImage(flag);
    const int x = option.rect.left() + (option.rect.width() - pixmap.width()) / 2;
    painter->drawPixmap(x, option.rect.top() + 2, pixmap);
    if (pixmap.height() + 4 > m_rowHeight) {
        // Every row is as high as the first (a list of tens of thousands lays out at once): all are
        // raised together.
        m_rowHeight = pixmap.height() + 4;
        QTreeView *view = m_view;
        // The layout waits for the event loop because the view is still painting here. The view as
        // context drops the call if it is destroyed first.
        QTimer::singleShot(0, view, [view] { view->doItemsLayout(); });
    }
    const int column = index.column();
    if (m_view->columnWidth(column) < pixmap.width() + 4) {
        const int width = pixmap.width() + 4;
        QTreeView *view = m_view;
        QTimer::singleShot(0, view, [view, column, width] {
            // Several cells can queue a widening before one runs, so the width is tested again;
            // otherwise a later, smaller request would narrow the column.
            if (view->columnWidth(column) < width)
                view->setColumnWidth(column, width);
        });
    }
}

QSize FlagDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), m_rowHeight));
    const QImage flag = index.data(qx::ProxyCheckerModel::FlagRole).value<QImage>();
    if (!flag.isNull())
        size = size.expandedTo(QSize(flag.width() + 4, flag.height() + 4));
    return size;
}
