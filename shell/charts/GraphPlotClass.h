#pragma once
// The history line chart of both monitors: one vertical grid column per date (oldest at the left), one
// polyline per series with anti-aliased lines, value texts and point circles, a legend under the dates,
// a title and arrowed axes. Workers feed it points (AddData); the window sets the picture size and the
// title and calls UpdateGraph, which draws into the chart's own QImage and records the hover points the
// window's balloon looks up (FindGraphPoint). The drawing settings are kept in a typed-value file.
//
// Only QtGui: measuring text needs a QGuiApplication, as every window has.
#include "shell/charts/HistoryChartSink.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QFontMetrics;
class QPainter;

// One point of a date group.
struct TExtSubElement {
    int64_t value = 0;
    TColor color = 0;     // line, circle and legend box
    TColor textColor = 0; // the value text
    int32_t lineWidth = 1;
    QString name = QStringLiteral("Test"); // the series
    QPoint pos{-1, -1};                    // where it was drawn last
    bool showValue = true;
};

// One date label and its points.
struct TExtrememElementGraph {
    int64_t maxValue = 0;
    QString label = QStringLiteral("Test");
    int32_t labelWidth = 0;
    int32_t labelHeight = 0;
    std::vector<TExtSubElement> points;
};

// A drawn point the mouse can rest on.
struct TGraphExtPointItem {
    QPoint centre{-1, -1};
    QString caption = QStringLiteral("Test Point");
    QString prevLabel;
    QString label;
    int64_t value = 0;
    int64_t prevValue = -1; // -1 (and an empty prevLabel): no earlier point of the series
    TColor color = 0;
    int32_t tolerance = 0; // the circle radius when circles were drawn, else 0

    bool CheckPosition(int x, int y) const;
};

namespace qx::chart {

// A font of the settings: style bits (0 bold, 1 italic, 2 underline, 3 strike-out), size in points,
// family and colour.
struct ChartFont {
    uint8_t style = 0;
    int32_t size = 8;
    QString name = QStringLiteral("Arial");
    TColor color = 0;

    // Sizes in points at 96 dots an inch, as pixel sizes so that a picture does not depend on the screen.
    QFont ToQFont() const;
    void FromQFont(const QFont &font);
};

// Windows colour values (0x00BBGGRR).
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);

// Date labels oldest first by bubble passes; a pair in which either label is no date keeps its order.
void SortDateGroups(std::vector<TExtrememElementGraph> &groups);
// The value-axis top after seeing `largest`: raised to largest + largest / 3 when exceeded, never lowered,
// never below 1.
int64_t RaisedAxisTop(int64_t top, int64_t largest);
// The y of a value: top + height - value * height / axisTop, computed without overflow.
int32_t ValueY(int64_t value, int32_t top, int32_t height, int64_t axisTop);
// The longest prefix of `text` narrower than `width` (characters appended while the prefix fits).
QString GetTextBySize(const QString &text, int width, const std::function<int(const QString &)> &measure);
// `text` when it is at most `width` wide, else its fitting prefix with the last three characters replaced
// by "..." (a prefix shorter than three becomes "...").
QString FitWithDots(const QString &text, int width, const std::function<int(const QString &)> &measure);
// The group right of `g` (up to `last`) nearest to it that has a point of `series`, or -1.
int LineStartGroup(const std::vector<TExtrememElementGraph> &groups, int g, int last, const QString &series);
// The group left of `g` nearest to it that has a point of `series`, or -1.
int PreviousGroup(const std::vector<TExtrememElementGraph> &groups, int g, const QString &series);
// Per channel round(w * line + (1 - w) * pixel), clamped to 0..255; colours as 0xRRGGBB.
QRgb CrossFadeColor(QRgb line, QRgb pixel, double w);

} // namespace qx::chart

class TGraphPlotClass : public qx::HistoryChartSink {
public:
    TGraphPlotClass();

    // qx::HistoryChartSink (any one thread at a time; the window paints only after the worker ended).
    void SetDateGroupLimit(int limit) override { dateLimit = limit; }
    void AddData(const QString &date, const QString &title, int64_t value, TColor lineColor, TColor textColor,
                 int lineWidth, bool showValues) override;

    void Clear();
    void SetfMaxByX(int64_t value);
    void UpdateGraph();
    const TGraphExtPointItem *FindGraphPoint(int x, int y) const;
    QString GetFirstLostNameInfo(bool first) const;
    // The settings file; LoadData reads only a file that begins with the stream marker and keeps the
    // current value of everything after a point where the file ends early.
    [[nodiscard]] bool SaveData(const QString &fileName, QString *error = nullptr) const;
    void LoadData(const QString &fileName);

    const QImage &Bitmap() const { return m_bitmap; }
    // A fresh picture of the image size in the background colour.
    void PrepareBitmap();
    const std::vector<TExtrememElementGraph> &DateGroups() const { return m_groups; }
    const std::vector<TGraphExtPointItem> &HoverPoints() const { return m_hover; }
    // Where the value labels of the last drawing stand: inside the picture, none over another.
    const std::vector<QRect> &ValueLabels() const { return m_valueLabels; }
    int64_t AxisTop() const { return m_axisTop; }
    int64_t DefaultAxisTop() const { return m_defaultAxisTop; }
    bool Drawn() const { return m_drawn; }
    int32_t TopGridY() const { return m_topGridY; }

    // Anti-aliased line and single pixels straight into the bitmap; pixels outside it are skipped.
    void AALine(double x1, double y1, double x2, double y2, TColor color);
    void vpixel(int column, double y, QRgb color);
    void hpixel(int row, double x, QRgb color);
    void DrawCircle(int cx, int cy, int r, TColor color);
    void PlotCircle(int cx, int cy, int x, int y, TColor color);

    // Settings (kept in the file unless noted) and the picture size.
    int32_t imageWidth = 300;
    int32_t imageHeight = 300;
    int32_t topMargin = 20;
    int32_t leftMargin = 20;
    int32_t bottomMargin = 20;
    int32_t rightMargin = 30;
    bool borderOn = true; // not in the file
    TColor borderColor = 0;
    bool gridOn = true;
    bool yTextOn = true;
    TColor gridColor = 0xC0C0C0;
    bool gridDotted = true;
    TColor backgroundColor = 0xFFFFFF;
    int32_t yDivisions = 10; // at least 1
    int32_t xDivisions = 10;
    int32_t topAxisRoom = 17;
    int32_t rightAxisRoom = 14;
    bool hoverPointsOn = true;
    int32_t dateLimit = 0; // 0: no limit
    QString title = QStringLiteral("Представлен пример тестового графика");
    qx::chart::ChartFont titleFont{0, 14, QStringLiteral("Arial"), 0x804000};
    uint8_t titlePosition = 2; // 0 left, 1 right, 2 centre
    int32_t titleTopGap = 5;
    int32_t titleBottomGap = 4;
    bool dropLinesOn = true;
    TColor dropLineColor = 0;
    bool dropLinesDotted = true;
    int32_t dropLineWidth = 1;
    int32_t xAxisWidth = 2;
    TColor xAxisColor = 0;
    int32_t yAxisWidth = 2;
    TColor yAxisColor = 0;
    qx::chart::ChartFont yLabelFont{0, 7, QStringLiteral("Arial"), 0};
    qx::chart::ChartFont xLabelFont{0, 9, QStringLiteral("Arial"), 0};
    int32_t xLabelTopGap = 10;
    int32_t xLabelBottomGap = 3;
    qx::chart::ChartFont valueFont{0, 8, QStringLiteral("Arial"), 0}; // its colour is unused
    bool valueLabelsOn = true;
    bool pointCirclesOn = true; // not in the file
    int32_t pointRadius = 3;    // not in the file
    qx::chart::ChartFont legendFont{0, 10, QStringLiteral("Arial"), 0};
    int32_t legendTopGap = 7;
    int32_t legendBottomGap = 8;
    int32_t legendLeft = 1;
    int32_t legendRight = 5;
    int32_t legendTextGap = 6;
    int32_t legendBoxWidth = 15;

private:
    void DoShortData();
    void ClearCanvas(QPainter &p);
    void PaintTitle(QPainter &p);
    void GetMaxVals(QPainter &p);
    void PaintButtomSpace(QPainter &p);
    void PaintXYAsac(QPainter &p);
    void PaintYGridLines(QPainter &p);
    void PaintXGridLines(QPainter &p);
    void AddPointItem(int g, const TExtSubElement &point);
    // Where a value label goes: `label` as wanted, moved to end at `rightEdgeIfFlipped` when it would
    // leave the picture, and off the labels placed before; it is kept among them.
    QRect PlaceValueLabel(QRect label, int rightEdgeIfFlipped);
    void setPixelClipped(int x, int y, QRgb color);
    void blendPixel(int x, int y, QRgb color, double w);

    QImage m_bitmap;
    std::vector<TExtrememElementGraph> m_groups;
    std::vector<TGraphExtPointItem> m_hover;
    std::vector<QRect> m_valueLabels;
    int64_t m_axisTop = 45;
    int64_t m_defaultAxisTop = 45;
    int32_t m_widestX = 5;
    int m_legendGroup = -1;
    int32_t m_titleHeight = 0;
    int32_t m_plotHeight = 0;
    int32_t m_plotWidth = 0;
    int32_t m_topGridY = 0;
    bool m_drawn = false;
    bool m_sorted = false;
};
