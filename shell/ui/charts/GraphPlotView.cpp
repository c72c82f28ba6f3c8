/*
 * Paints the finished bitmap of a chart and passes mouse moves and size changes on as signals.
 */
#include "shell/ui/charts/GraphPlotView.h"

#include "shell/charts/GraphPlotClass.h"

#include <QMouseEvent>
#include <QPainter>

namespace qx {

GraphPlotView::GraphPlotView(TGraphPlotClass *chart, QWidget *parent) : QWidget(parent), m_chart(chart)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill every pixel itself; the white
    // fill covers what the bitmap does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
}

void GraphPlotView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_chart && !m_chart->Bitmap().isNull())
        p.drawImage(0, 0, m_chart->Bitmap());
}

void GraphPlotView::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void GraphPlotView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resized(size());
}

} // namespace qx
