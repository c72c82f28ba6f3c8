#pragma once
// The picture of a history chart: shows the chart's bitmap at its top-left corner and reports the mouse
// over it. The chart is the window's; the view never draws it, the window does (UpdateGraph).
#include <QWidget>

class TGraphPlotClass;

namespace qx {

class GraphPlotView : public QWidget {
    Q_OBJECT
public:
    explicit GraphPlotView(TGraphPlotClass *chart, QWidget *parent = nullptr);

signals:
    void MouseMoved(const QPoint &pos);
    void Resized(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TGraphPlotClass *m_chart;
};

} // namespace qx
