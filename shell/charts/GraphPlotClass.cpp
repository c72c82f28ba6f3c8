/*
 * Collects dated values into groups, draws them as a line chart into a QImage and keeps the
 * chart's settings in a file. AddData fills the groups; UpdateGraph sorts them, then runs title,
 * measuring, legend and axes in that order, because the earlier steps change the margins and plot
 * size that the later ones read. The public margins double as working values during a drawing, so
 * UpdateGraph restores them at the end. The functions in qx::chart hold the arithmetic and
 * searches and touch no chart state. SaveData and LoadData must handle the same fields in the same
 * order.
 */
#include "shell/charts/GraphPlotClass.h"

#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <limits>

bool TGraphExtPointItem::CheckPosition(int x, int y) const
{
    // The hit area is a square with its edges included: tolerance 3 accepts 7 by 7 pixels, and
    // tolerance 0 accepts just the centre pixel.
    return std::abs(x - centre.x()) <= tolerance && std::abs(y - centre.y()) <= tolerance;
}

namespace qx::chart {

QFont ChartFont::ToQFont() const
{
    QFont font(name.isEmpty() ? QStringLiteral("Arial") : name);
    // Size 8 gives 8 * 96 / 72 = 10.67, so 11 pixels. A negative size counts like its positive
    // value, and the floor of 1 is needed because Qt rejects a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(std::abs(size) * 96.0 / 72.0))));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

void ChartFont::FromQFont(const QFont &font)
{
    name = font.family();
    // A QFont carries either a pixel or a point size and reports -1 for the other, so both are
    // tried. 11 pixels become 8.25, rounded to 8, which undoes ToQFont for that size.
    if (font.pixelSize() > 0)
        size = int32_t(std::lround(font.pixelSize() * 72.0 / 96.0));
    else if (font.pointSizeF() > 0)
        size = int32_t(std::lround(font.pointSizeF()));
    // The bits must match those ToQFont tests. The colour is left alone, since a QFont has none.
    style = uint8_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                    (font.strikeOut() ? 8 : 0));
}

QColor ToQColor(TColor color)
{
    // Red sits in the lowest byte: 0x804000 becomes red 0, green 0x40, blue 0x80.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor &color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

void SortDateGroups(std::vector<TExtrememElementGraph> &groups)
{
    // Labels are parsed once, before the passes. The two vectors run in parallel, so a swap in one
    // has to be made in the other too.
    std::vector<QDate> dates;
    dates.reserve(groups.size());
    for (const TExtrememElementGraph &g : groups)
        dates.push_back(qx::StrToDate(g.label));
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < groups.size(); ++i) {
            // Equal dates are not swapped, which keeps their order and lets the loop end. As just
            // neighbours are compared, a label that is no date stays in place and dates do not
            // move across it.
            if (!dates[i].isValid() || !dates[i + 1].isValid() || dates[i] <= dates[i + 1])
                continue;
            std::swap(groups[i], groups[i + 1]);
            std::swap(dates[i], dates[i + 1]);
            swapped = true;
        }
    }
}

int64_t RaisedAxisTop(int64_t top, int64_t largest)
{
    if (largest > top) {
        // Caps the added third so that the sum cannot pass the 64-bit maximum. For a top of 45 and
        // a largest value of 100 the result is 100 + 33 = 133.
        const int64_t room = std::numeric_limits<int64_t>::max() - largest;
        top = largest + std::min(largest / 3, room);
    }
    return std::max<int64_t>(top, 1);
}

int32_t ValueY(int64_t value, int32_t top, int32_t height, int64_t axisTop)
{
    // A 64-bit value times a height can exceed 64 bits, hence the wider type. Value 50 on an axis
    // of 100, with top 20 and height 200, gives offset 100 and y 120.
    const __int128 offset = __int128(value) * height / std::max<int64_t>(axisTop, 1);
    const __int128 y = __int128(top) + height - offset;
    constexpr __int128 lo = -(1 << 24), hi = 1 << 24; // far outside any picture, and safe to add to
    return int32_t(std::clamp(y, lo, hi));
}

QString GetTextBySize(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    QString prefix;
    for (QChar c : text) {
        // The whole prefix is measured with the new character, not the character alone, and the
        // loop stops at the first one that reaches the width.
        if (measure(prefix + c) >= width)
            break;
        prefix += c;
    }
    return prefix;
}

QString FitWithDots(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    if (measure(text) <= width)
        return text;
    // With 10 pixels per character and width 55, "ABCDEFGH" is too wide, the prefix is "ABCDE",
    // and the result is "AB...".
    const QString prefix = GetTextBySize(text, width, measure);
    return prefix.left(std::max<qsizetype>(0, prefix.size() - 3)) + QStringLiteral("...");
}

int LineStartGroup(const std::vector<TExtrememElementGraph> &groups, int g, int last, const QString &series)
{
    // Groups without the series are passed over, so a line bridges dates on which the series has
    // no value.
    for (int k = g + 1; k <= last && k < int(groups.size()); ++k)
        for (const TExtSubElement &p : groups[size_t(k)].points)
            if (p.name == series)
                return k;
    return -1;
}

int PreviousGroup(const std::vector<TExtrememElementGraph> &groups, int g, const QString &series)
{
    // The start is limited to the group count, so a g past the end begins at the last group.
    for (int k = std::min(g, int(groups.size())) - 1; k >= 0; --k)
        for (const TExtSubElement &p : groups[size_t(k)].points)
            if (p.name == series)
                return k;
    return -1;
}

QRgb CrossFadeColor(QRgb line, QRgb pixel, double w)
{
    auto mix = [w](int a, int b) {
        return std::clamp(int(std::nearbyint(w * a + (1.0 - w) * b)), 0, 255);
    };
    return qRgb(mix(qRed(line), qRed(pixel)), mix(qGreen(line), qGreen(pixel)), mix(qBlue(line), qBlue(pixel)));
}

} // namespace qx::chart

namespace {

using qx::chart::ToQColor;

QPen makePen(TColor color, int width, bool dotted)
{
    QPen pen(ToQColor(color));
    pen.setWidth(std::max(1, width));
    pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
    // A flat cap keeps a wide line from being lengthened past its end points.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

std::function<int(const QString &)> measurer(const QFontMetrics &fm)
{
    // The returned function refers to fm and does not copy it, so the metrics must outlive its
    // use; callers pass a local that lasts through the call.
    return [&fm](const QString &t) { return fm.horizontalAdvance(t); };
}

// Text with its top-left corner at (x, y), background left as it is.
void DoText(QPainter &p, int x, int y, const QString &text)
{
    // QPainter places text by its baseline, so the ascent is added to the wanted top edge.
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

// Text whose top-left corner is at (x, y), turned counter-clockwise by angle / 10 degrees.
void CanvasTextOutAngle(QPainter &p, int x, int y, const QString &text, int angle)
{
    p.save();
    // Moving the origin first makes (x, y) the pivot of the turn. QPainter turns clockwise for
    // positive angles, hence the minus: 900 becomes -90 and the text reads upwards.
    p.translate(x, y);
    p.rotate(-angle / 10.0);
    p.drawText(QPoint(0, p.fontMetrics().ascent()), text);
    p.restore();
}

QString axisText(double value)
{
    return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 1);
}

} // namespace

TGraphPlotClass::TGraphPlotClass() = default;

void TGraphPlotClass::AddData(const QString &date, const QString &title, int64_t value, TColor lineColor,
                              TColor textColor, int lineWidth, bool showValues)
{
    // A blank date is dropped, but a label is otherwise kept as given, so "1" and "1 " would form
    // two groups.
    if (date.trimmed().isEmpty())
        return;
    TExtSubElement point;
    point.value = value;
    point.color = lineColor;
    point.textColor = textColor;
    point.lineWidth = lineWidth;
    point.name = title;
    point.showValue = showValues;
    for (TExtrememElementGraph &g : m_groups) {
        if (g.label != date)
            continue;
        g.points.push_back(point);
        // The group's maximum is kept up to date here so that GetMaxVals need not go through the
        // points.
        g.maxValue = std::max(g.maxValue, value);
        return;
    }
    // The limit stops new dates only: the loop above still adds points to a date that is already
    // present.
    if (dateLimit > 0 && int(m_groups.size()) >= dateLimit)
        return;
    TExtrememElementGraph group;
    group.label = date;
    // Starts from the first value rather than 0, so a group of negative values keeps a negative
    // maximum.
    group.maxValue = value;
    group.points.push_back(point);
    m_groups.push_back(std::move(group));
}

void TGraphPlotClass::Clear()
{
    // A drawing can raise the axis top and widen m_widestX but not lower them, so this is where
    // both return to their starting values. The settings and the last picture are left as they
    // are.
    m_axisTop = m_defaultAxisTop;
    m_widestX = 5;
    m_legendGroup = -1;
    m_groups.clear();
    m_hover.clear();
    m_drawn = false;
    m_sorted = false;
}

void TGraphPlotClass::SetfMaxByX(int64_t value)
{
    // The axis top is used as a divisor, so it is held at 1 or more. A raise made by earlier
    // drawings is lost here and is worked out again by the next one.
    m_defaultAxisTop = std::max<int64_t>(value, 1);
    m_axisTop = m_defaultAxisTop;
}

// Returns the first match in drawing order, which runs from the newest date to the oldest, so of
// two overlapping points on different dates the right one wins. The pointer goes into m_hover and
// is no longer valid after Clear or UpdateGraph.
const TGraphExtPointItem *TGraphPlotClass::FindGraphPoint(int x, int y) const
{
    for (const TGraphExtPointItem &item : m_hover)
        if (item.CheckPosition(x, y))
            return &item;
    return nullptr;
}

QString TGraphPlotClass::GetFirstLostNameInfo(bool first) const
{
    if (m_groups.empty())
        return {};
    // These are the oldest and newest dates once a drawing has sorted the groups; before that they
    // are the first and last added.
    return first ? m_groups.front().label : m_groups.back().label;
}

void TGraphPlotClass::UpdateGraph()
{
    // xDivisions is saved along with the margins because GetMaxVals replaces it with the number of
    // gaps between dates.
    const int32_t top = topMargin, left = leftMargin, bottom = bottomMargin, right = rightMargin, xDiv = xDivisions;
    // PaintYGridLines divides by this value. Unlike the margins, the corrected value stays.
    yDivisions = std::max(yDivisions, 1);
    m_hover.clear();
    m_valueLabels.clear();
    DoShortData();
    {
        // This must come before the painter is opened, as it may replace m_bitmap with a new
        // image.
        PrepareBitmap();
        QPainter p(&m_bitmap);
        ClearCanvas(p);
        PaintTitle(p);
        // Needs the top margin left by the title, and supplies the plot width and label sizes that
        // the legend and axes use.
        GetMaxVals(p);
        PaintButtomSpace(p);
        PaintXYAsac(p);
    }
    // Without this, each drawing would start from the enlarged margins of the last one and the
    // plot would shrink every time.
    topMargin = top;
    leftMargin = left;
    bottomMargin = bottom;
    rightMargin = right;
    xDivisions = xDiv;
    m_drawn = true;
}

void TGraphPlotClass::PrepareBitmap()
{
    // A QImage with a zero side is null and cannot be painted on, so both sides are at least 1.
    const int w = std::max(1, imageWidth), h = std::max(1, imageHeight);
    if (m_bitmap.size() != QSize(w, h))
        m_bitmap = QImage(w, h, QImage::Format_RGB32);
    m_bitmap.fill(ToQColor(backgroundColor));
}

void TGraphPlotClass::DoShortData()
{
    // The sort runs at the first drawing after construction or Clear and is skipped on later ones.
    if (m_sorted)
        return;
    qx::chart::SortDateGroups(m_groups);
    m_sorted = true;
}

void TGraphPlotClass::ClearCanvas(QPainter &p)
{
    // A first estimate that the later steps reduce: with the default settings it is 300 - 20 - 20
    // = 260 high and 250 wide.
    m_plotHeight = imageHeight - topMargin - bottomMargin;
    m_plotWidth = imageWidth - leftMargin - rightMargin;
    if (borderOn) {
        p.setPen(makePen(borderColor, 1, false));
        p.setBrush(Qt::NoBrush);
        // A rectangle outlined with a one-pixel pen covers one pixel more than its width and
        // height, so 1 is taken off to keep the right and bottom edges inside.
        p.drawRect(0, 0, m_bitmap.width() - 1, m_bitmap.height() - 1);
    }
}

void TGraphPlotClass::PaintTitle(QPainter &p)
{
    if (title.isEmpty())
        return;
    const QFont saved = p.font();
    // The size fallback is applied to a copy, so the stored title font keeps its value.
    qx::chart::ChartFont font = titleFont;
    if (font.size <= 0)
        font.size = 8;
    p.setFont(font.ToQFont());
    p.setPen(ToQColor(titleFont.color));
    const QFontMetrics fm = p.fontMetrics();
    const QString text = qx::chart::FitWithDots(title, m_plotWidth, measurer(fm));
    const int textWidth = fm.horizontalAdvance(text);
    const int textHeight = fm.height();
    // Centred over the plot; any titlePosition other than 0 or 1 keeps this x.
    int x = leftMargin + m_plotWidth / 2 - textWidth / 2;
    if (titlePosition == 0)
        x = leftMargin;
    else if (titlePosition == 1)
        x = imageWidth - leftMargin - textWidth;
    const int y = topMargin + titleTopGap - textHeight / 2;
    DoText(p, x, y, text);
    m_titleHeight = textHeight;
    // Later steps start below the title. With a top margin of 20, gaps of 5 and 4 and text 22
    // high, y is 20 + 5 - 11 = 14 and the new top is 40.
    topMargin = y + textHeight + titleBottomGap;
    m_plotHeight = std::max(1, m_plotHeight - (titleTopGap + textHeight + titleBottomGap));
    p.setFont(saved);
}

void TGraphPlotClass::GetMaxVals(QPainter &p)
{
    // Sets aside space at the top and right where the axes run on beyond the plot.
    topMargin += topAxisRoom;
    rightMargin += rightAxisRoom;
    m_plotHeight -= topAxisRoom;
    m_plotWidth -= rightAxisRoom;
    const QFontMetrics xfm(xLabelFont.ToQFont(), &m_bitmap);
    int64_t largest = 0;
    int32_t widest = 0;
    size_t most = 0;
    m_legendGroup = -1;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        TExtrememElementGraph &g = m_groups[i];
        // Label sizes are stored in the group because PaintXGridLines needs them to place the
        // turned text.
        g.labelWidth = xfm.horizontalAdvance(g.label);
        g.labelHeight = xfm.height();
        largest = std::max(largest, g.maxValue);
        widest = std::max(widest, g.labelWidth);
        // The comparison is strict, so among groups with equally many points the leftmost supplies
        // the legend.
        if (g.points.size() > most) {
            most = g.points.size();
            m_legendGroup = int(i);
        }
    }
    m_axisTop = qx::chart::RaisedAxisTop(m_axisTop, largest);
    m_widestX = std::max(m_widestX, widest);
    // Dates stand at both ends of the plot, so 5 dates make 4 gaps and a single date makes 0.
    // Without data the setting stays and an empty grid is drawn.
    if (!m_groups.empty())
        xDivisions = int32_t(m_groups.size()) - 1;
    if (yTextOn) {
        const QFontMetrics yfm(yLabelFont.ToQFont(), &m_bitmap);
        // The axis text is measured after the top has been raised; using the earlier top could
        // leave too little room for a longer number.
        leftMargin += yfm.horizontalAdvance(axisText(double(m_axisTop))) + 2;
        m_plotWidth = imageWidth - leftMargin - rightMargin;
    }
    if (m_legendGroup >= 0) {
        // Date labels are turned upright, so the widest label decides the height needed: 20 + 60 +
        // 10 + 3 = 93 for a 60-pixel label and default gaps.
        bottomMargin += m_widestX + xLabelTopGap + xLabelBottomGap;
        m_plotHeight = imageHeight - topMargin - bottomMargin;
    }
    Q_UNUSED(p);
}

void TGraphPlotClass::PaintButtomSpace(QPainter &p)
{
    if (m_groups.empty() || m_legendGroup < 0)
        return;
    const QFont savedFont = p.font();
    p.setFont(legendFont.ToQFont());
    const QFontMetrics fm = p.fontMetrics();
    const int32_t bottomBefore = bottomMargin;
    bottomMargin += legendTopGap + legendBottomGap;
    m_plotHeight -= legendTopGap + legendBottomGap;
    // Top of the lowest legend row. The label width contained in bottomBefore cancels out: with
    // the default settings and height 300, y is 300 - 8 - 33 = 259 however wide the dates are.
    int y = m_widestX + imageHeight - legendBottomGap - bottomBefore;
    int previous = 0;
    const std::vector<TExtSubElement> &points = m_groups[size_t(m_legendGroup)].points;
    // Rows are laid from the bottom upwards in reverse, so the first series ends up at the top.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (previous > 0) {
            // Half a row separates neighbouring rows, and the bottom margin grows by the same
            // amount that y moves up: with rows 15 high, 7 + 15 = 22.
            bottomMargin += previous / 2;
            m_plotHeight -= previous / 2;
        }
        const int h = fm.height();
        bottomMargin += h;
        m_plotHeight -= h;
        int room = m_plotWidth - legendLeft - legendRight - legendBoxWidth - legendTextGap;
        // With no room left, a width of 1 makes FitWithDots shorten a name to "..." instead of
        // working with a negative width.
        if (room < 0)
            room = 1;
        const QString name = qx::chart::FitWithDots(it->name, room, measurer(fm));
        const int boxLeft = leftMargin + legendLeft;
        p.setPen(makePen(it->color, 1, false));
        p.setBrush(ToQColor(it->color));
        p.drawRect(boxLeft, y, legendBoxWidth, h);
        p.setBrush(Qt::NoBrush);
        p.setPen(ToQColor(legendFont.color));
        DoText(p, boxLeft + legendBoxWidth + legendTextGap, y, name);
        y -= h + h / 2;
        previous = h;
    }
    p.setFont(savedFont);
}

void TGraphPlotClass::PaintXYAsac(QPainter &p)
{
    // Runs before PaintXGridLines because it sets m_topGridY, the upper end of the vertical grid
    // lines. The axes come after it so that they cover the grid.
    PaintYGridLines(p);
    p.setPen(makePen(yAxisColor, yAxisWidth, false));
    const int left = leftMargin, top = topMargin, room = topAxisRoom;
    p.drawLine(left, top - room, left, top + m_plotHeight);
    p.setPen(makePen(yAxisColor, 1, false));
    p.setBrush(ToQColor(yAxisColor));
    // The third point lies one pixel above the base corners, which gives the arrowhead a small
    // notch at its back.
    p.drawPolygon(QPolygon({QPoint(left, top - room - 17), QPoint(left - 4, top - room), QPoint(left, top - room - 1),
                            QPoint(left + 4, top - room)}));
    p.setBrush(Qt::NoBrush);
    // Drawn before the x axis, so the axis covers the lower ends of drop lines and grid lines.
    PaintXGridLines(p);
    const int x = left + m_plotWidth + rightAxisRoom, y = top + m_plotHeight;
    p.setPen(makePen(xAxisColor, xAxisWidth, false));
    p.drawLine(left, y, x, y);
    p.setPen(makePen(xAxisColor, 1, false));
    p.setBrush(ToQColor(xAxisColor));
    p.drawPolygon(QPolygon({QPoint(x + 14, y), QPoint(x, y - 4), QPoint(x + 1, y), QPoint(x, y + 4)}));
    p.setBrush(Qt::NoBrush);
}

void TGraphPlotClass::PaintYGridLines(QPainter &p)
{
    // Whole-pixel steps are counted from the bottom, so the remainder is left at the top: height
    // 205 with 10 divisions gives steps of 20, and the highest line stands 5 pixels below the
    // plot's top.
    const int step = m_plotHeight / yDivisions;
    const double valueStep = double(m_axisTop) / yDivisions;
    const QFont saved = p.font();
    p.setFont(yLabelFont.ToQFont());
    const QFontMetrics fm = p.fontMetrics();
    for (int k = 0; k <= yDivisions; ++k) {
        const int offset = std::max(0, m_plotHeight - k * step);
        const int y = topMargin + offset;
        if (gridOn) {
            p.setPen(makePen(gridColor, 1, gridDotted));
            p.drawLine(leftMargin + 2, y, leftMargin + m_plotWidth, y);
        }
        if (yTextOn) {
            const QString text = axisText(k * valueStep);
            p.setPen(ToQColor(yLabelFont.color));
            DoText(p, leftMargin - 3 - fm.horizontalAdvance(text), y - fm.height() / 2, text);
        }
        // Overwritten on each pass; the last pass is the highest line, so that is the value kept.
        m_topGridY = y;
    }
    p.setFont(saved);
}

void TGraphPlotClass::PaintXGridLines(QPainter &p)
{
    const int n = xDivisions;
    // Columns are counted from the right edge, and the rounding remainder falls at the left: width
    // 250 with 4 gaps gives steps of 62 and puts the oldest date 2 pixels right of the axis.
    const int step = m_plotWidth / std::max(n, 1);
    const int y0 = topMargin + m_plotHeight + xLabelTopGap;
    const int base = topMargin + m_plotHeight;
    const QFont xFont = xLabelFont.ToQFont();
    const QFont vFont = valueFont.ToQFont();
    for (int i = 0; i <= n; ++i) {
        const int x = leftMargin + m_plotWidth - i * step;
        // The loop runs from the newest date to the oldest, so when a point is drawn, its right
        // neighbour already has its position for this picture.
        const int g = n - i;
        // The leftmost column gets no line, as the y axis is there. A single date stands at the
        // right end instead, so its line is drawn.
        if (gridOn && ((i != n && n > 0) || n < 1)) {
            p.setPen(makePen(gridColor, 1, gridDotted));
            p.drawLine(x, m_topGridY, x, base);
        }
        // Without groups the grid columns are still drawn, but there is nothing to place on them.
        if (g < 0 || g >= int(m_groups.size()))
            continue;
        TExtrememElementGraph &group = m_groups[size_t(g)];
        p.setFont(xFont);
        p.setPen(ToQColor(xLabelFont.color));
        // The turned text runs upwards from its start, so starting labelWidth below y0 makes
        // labels of any length end at the same height under the axis. Half the text height centres
        // it on the column.
        CanvasTextOutAngle(p, x - group.labelHeight / 2, y0 + group.labelWidth, group.label, 900);
        for (auto it = group.points.rbegin(); it != group.points.rend(); ++it) {
            TExtSubElement &point = *it;
            const int y = qx::chart::ValueY(point.value, topMargin, m_plotHeight, m_axisTop);
            // A point with no right neighbour keeps itself as the start, and AALine draws nothing
            // for a line of no length.
            QPoint start(x, y);
            if (const int k = qx::chart::LineStartGroup(m_groups, g, n, point.name); k >= 0)
                for (const TExtSubElement &other : m_groups[size_t(k)].points)
                    if (other.name == point.name) {
                        start = other.pos;
                        break;
                    }
            AALine(start.x(), start.y(), x, y, point.color);
            // Stored for the next column to the left, which starts its line here, and for
            // AddPointItem below.
            point.pos = QPoint(x, y);
            if (dropLinesOn) {
                p.setPen(makePen(dropLineColor, dropLineWidth, dropLinesDotted));
                p.drawLine(x, y, x, base);
            }
            // Leaving here also skips the circle and the hover point, so both depend on the value
            // text being shown.
            if (!valueLabelsOn || !point.showValue)
                continue;
            p.setFont(vFont);
            p.setPen(ToQColor(point.textColor));
            const QString text = QString::number(point.value);
            const int radius = pointCirclesOn ? pointRadius : 0;
            const QFontMetrics fm = p.fontMetrics();
            // When the point lies higher than its right neighbour, the line falls away to the
            // right and the text goes above it. Otherwise the line is level or rises, and the text
            // goes below the point.
            QRect label = y < start.y() ? QRect(x + 3 + radius, y - fm.height(), fm.horizontalAdvance(text), fm.height())
                                        : QRect(x, y + radius, fm.horizontalAdvance(text), fm.height());
            label = PlaceValueLabel(label, x - radius - 3);
            DoText(p, label.left(), label.top(), text);
            if (pointCirclesOn)
                DrawCircle(x, y, pointRadius, point.color);
            if (hoverPointsOn)
                AddPointItem(g, point);
        }
    }
}

QRect TGraphPlotClass::PlaceValueLabel(QRect label, int rightEdgeIfFlipped)
{
    // A label that would leave the picture on the right stands left of its point instead (the one
    // date of a chart stands at the right end).
    if (label.right() >= imageWidth)
        label.moveRight(rightEdgeIfFlipped);
    // Clear of the labels placed before: below them, or above them when there is no room below.
    const auto clash = [this](const QRect &r) {
        // Returns the earliest placed label that overlaps, or null when the spot is free.
        for (const QRect &other : m_valueLabels)
            if (r.intersects(other))
                return &other;
        return static_cast<const QRect *>(nullptr);
    };
    // Kept so that the second search, upwards, starts from the wanted place and not from where the
    // first one ended.
    const QRect wanted = label;
    // Each move goes strictly further down, so the loop ends. QRect's bottom is its last row: a
    // label at top 50, 12 high, ends at 61, and the next one starts at 62.
    while (const QRect *other = clash(label))
        label.moveTop(other->bottom() + 1);
    if (label.bottom() >= imageHeight) {
        label = wanted;
        while (const QRect *other = clash(label))
            label.moveBottom(other->top() - 1);
    }
    // Keeps the start of the text visible when the moves above pushed it past the left or top
    // edge.
    label.moveLeft(std::max(0, label.left()));
    label.moveTop(std::max(0, label.top()));
    // Later labels of the same drawing avoid this one; UpdateGraph empties the list before the
    // next drawing.
    m_valueLabels.push_back(label);
    return label;
}

void TGraphPlotClass::AddPointItem(int g, const TExtSubElement &point)
{
    TGraphExtPointItem item;
    item.centre = point.pos;
    item.caption = point.name;
    item.value = point.value;
    item.color = point.color;
    item.label = m_groups[size_t(g)].label;
    // Matches the hit area to what was drawn: without circles the mouse must be on the exact
    // pixel.
    item.tolerance = pointCirclesOn ? pointRadius : 0;
    // The earlier date lies to the left and is not drawn yet, so just its label and value are
    // read, which AddData has already set. If there is none, the item keeps its defaults.
    if (const int k = qx::chart::PreviousGroup(m_groups, g, point.name); k >= 0) {
        item.prevLabel = m_groups[size_t(k)].label;
        for (const TExtSubElement &other : m_groups[size_t(k)].points)
            if (other.name == point.name) {
                item.prevValue = other.value;
                break;
            }
    }
    m_hover.push_back(std::move(item));
}

void TGraphPlotClass::setPixelClipped(int x, int y, QRgb color)
{
    if (x >= 0 && y >= 0 && x < m_bitmap.width() && y < m_bitmap.height())
        m_bitmap.setPixel(x, y, color);
}

void TGraphPlotClass::blendPixel(int x, int y, QRgb color, double w)
{
    // A weight of 1 replaces the pixel and 0 leaves its colour. The current pixel is read back, so
    // crossing lines mix with what is already there.
    if (x >= 0 && y >= 0 && x < m_bitmap.width() && y < m_bitmap.height())
        m_bitmap.setPixel(x, y, qx::chart::CrossFadeColor(color, m_bitmap.pixel(x, y), w) | 0xFF000000u);
}

void TGraphPlotClass::vpixel(int column, double y, QRgb color)
{
    // The fraction is shared between two rows: y 10.25 colours row 10 with weight 0.75 and row 11
    // with 0.25.
    const double t = std::trunc(y);
    const double f = y - t;
    blendPixel(column, int(t), color, 1.0 - f);
    blendPixel(column, int(t) + 1, color, f);
}

void TGraphPlotClass::hpixel(int row, double x, QRgb color)
{
    // The same split as in vpixel, but between two neighbouring columns of one row, for steep
    // lines.
    const double t = std::trunc(x);
    const double f = x - t;
    blendPixel(int(t), row, color, 1.0 - f);
    blendPixel(int(t) + 1, row, color, f);
}

void TGraphPlotClass::AALine(double x1, double y1, double x2, double y2, TColor color)
{
    if (x1 == x2 && y1 == y2)
        return;
    const QRgb rgb = ToQColor(color).rgb();
    auto frac = [](double v) { return v - std::trunc(v); };
    // Steps of one pixel along the major axis (a), the minor one (b) moving by the slope.
    auto walk = [&frac](double a1, double b1, double a2, double b2, const auto &plot) {
        // A distance below one pixel gives no steps and draws nothing.
        const int64_t steps = int64_t(std::trunc(std::abs(a2 - a1)));
        if (steps <= 0)
            return;
        const double binc = (b2 - b1) / double(steps);
        const double ainc = a2 < a1 ? -1.0 : 1.0;
        // For whole-number ends the lower end is left out in both directions, so the same pixels
        // are hit: 10 to 14 plots 11, 12, 13, 14, and 14 to 10 plots 14, 13, 12, 11.
        const double f = a2 < a1 ? frac(a1) : 1.0 - frac(a1);
        double a = a1 + f * ainc, b = b1 + f * binc;
        for (int64_t i = 0; i < steps; ++i) {
            plot(int(std::trunc(a)), b);
            a += ainc;
            b += binc;
        }
    };
    // Stepping along the longer side leaves no gaps in the line. At exactly 45 degrees it steps by
    // rows.
    if (std::abs(x2 - x1) > std::abs(y2 - y1))
        walk(x1, y1, x2, y2, [&](int column, double y) { vpixel(column, y, rgb); });
    else
        walk(y1, x1, y2, x2, [&](int row, double x) { hpixel(row, x, rgb); });
}

void TGraphPlotClass::PlotCircle(int cx, int cy, int x, int y, TColor color)
{
    const QRgb rgb = ToQColor(color).rgb();
    // One computed point is mirrored into all eight eighths of the circle, so DrawCircle needs to
    // work out one eighth.
    setPixelClipped(cx + x, cy + y, rgb);
    setPixelClipped(cx - x, cy + y, rgb);
    setPixelClipped(cx + x, cy - y, rgb);
    setPixelClipped(cx - x, cy - y, rgb);
    setPixelClipped(cx + y, cy + x, rgb);
    setPixelClipped(cx - y, cy + x, rgb);
    setPixelClipped(cx + y, cy - x, rgb);
    setPixelClipped(cx - y, cy - x, rgb);
}

void TGraphPlotClass::DrawCircle(int cx, int cy, int r, TColor color)
{
    // The sign of d decides whether y stays or drops by one, using integers alone. Radius 3 plots
    // (0,3) with d -3, then (1,3) with d 3, and finally (2,2) after the loop.
    int x = 0, y = r, d = 3 - 2 * r;
    while (y > x) {
        PlotCircle(cx, cy, x, y, color);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    // Adds the diagonal points that the loop condition excludes. Radius 0 skips the loop and plots
    // the centre pixel here; a negative radius plots nothing.
    if (x == y)
        PlotCircle(cx, cy, x, y, color);
}

namespace {

// Reads the settings file value by value; once the data ends, every later field keeps its value.
class SettingsReader {
public:
    explicit SettingsReader(TObjectsStream &s) : m_s(s) {}
    void Int(int32_t &v)
    {
        if (take(4))
            v = m_s.GetCurrentDataInt();
    }
    void Bool(bool &v)
    {
        // A bool takes four bytes in the file, unlike the single raw byte read by Byte.
        if (take(4))
            v = m_s.GetCurrentDataBool();
    }
    void Byte(uint8_t &v)
    {
        if (take(1))
            v = m_s.ReadRawByte();
    }
    void Text(QString &v)
    {
        if (!take(4))
            return;
        // The length is read ahead and the position put back, because GetCurrentDataString expects
        // to start at the length itself. This way a bad length is found before the string is read.
        const int64_t at = m_s.Position();
        int32_t n = 0;
        m_s.Read(&n, 4);
        m_s.SetPosition(at);
        // Widened to 64 bits so that adding 4 to a very large length cannot overflow. A negative
        // or overlong length ends reading for all later fields as well.
        if (n < 0 || m_s.Remaining() < 4 + int64_t(n)) {
            m_ok = false;
            return;
        }
        v = m_s.GetCurrentDataString();
    }
    void Font(qx::chart::ChartFont &f, bool withColour)
    {
        // The order must match the font lambda in SaveData.
        Byte(f.style);
        Int(f.size);
        Text(f.name);
        if (withColour)
            Int(f.color);
    }

private:
    bool take(int64_t bytes)
    {
        // Once false, it stays false. Otherwise a one-byte field could still be read after a
        // four-byte one had failed, and would take a byte belonging to another field.
        m_ok = m_ok && m_s.Remaining() >= bytes;
        return m_ok;
    }
    TObjectsStream &m_s;
    bool m_ok = true;
};

} // namespace

void TGraphPlotClass::LoadData(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    try {
        TObjectsStream s(fileName, fmOpenRead);
        if (!s.ReadHeaderDataInfo())
            return;
        SettingsReader r(s);
        // Fields carry no names here, so their order alone decides which setting gets which value;
        // a change must be made in SaveData at the same place.
        r.Int(topMargin);
        r.Int(leftMargin);
        r.Int(bottomMargin);
        r.Int(rightMargin);
        r.Bool(gridOn);
        r.Int(gridColor);
        r.Bool(gridDotted);
        r.Bool(yTextOn);
        r.Int(xDivisions);
        r.Int(yDivisions);
        r.Bool(hoverPointsOn);
        r.Bool(dropLinesOn);
        r.Int(dropLineColor);
        r.Bool(dropLinesDotted);
        r.Int(dropLineWidth);
        r.Int(yAxisWidth);
        r.Int(yAxisColor);
        r.Int(xAxisWidth);
        r.Int(xAxisColor);
        r.Font(yLabelFont, true);
        r.Font(xLabelFont, true);
        r.Int(xLabelTopGap);
        r.Int(xLabelBottomGap);
        // The value font is stored without a colour, so the flag must be false here and in
        // SaveData.
        r.Font(valueFont, false);
        r.Bool(valueLabelsOn);
        r.Font(legendFont, true);
        r.Int(legendTopGap);
        r.Int(legendBottomGap);
        r.Int(legendLeft);
        r.Int(legendRight);
        r.Int(legendTextGap);
        r.Int(legendBoxWidth);
        // The title font has its colour first, so it is read field by field instead of through
        // Font.
        r.Int(titleFont.color);
        r.Byte(titleFont.style);
        r.Int(titleFont.size);
        r.Text(titleFont.name);
        r.Byte(titlePosition);
        r.Int(titleTopGap);
        r.Int(titleBottomGap);
    } catch (const EStreamError &) {
        // unreadable: the settings stay as they were
    }
    // The file may hold 0 or a negative number, and the grid drawing divides by this value.
    yDivisions = std::max(yDivisions, 1);
}

bool TGraphPlotClass::SaveData(const QString &fileName, QString *error) const
{
    try {
        TObjectsStream s(fileName, fmCreate);
        s.WriteHeaderDataInfo();
        // The counterpart of SettingsReader::Font: style, size, name, then the colour if wanted.
        auto font = [&s](const qx::chart::ChartFont &f, bool withColour) {
            s.WriteRawByte(f.style);
            s.WriteDataInt(f.size);
            s.WriteDataString(f.name);
            if (withColour)
                s.WriteDataColor(f.color);
        };
        // These are the settings and not a drawing's working values, because UpdateGraph puts the
        // margins back.
        for (int32_t v : {topMargin, leftMargin, bottomMargin, rightMargin})
            s.WriteDataInt(v);
        s.WriteDataBool(gridOn);
        s.WriteDataColor(gridColor);
        s.WriteDataBool(gridDotted);
        s.WriteDataBool(yTextOn);
        s.WriteDataInt(xDivisions);
        s.WriteDataInt(yDivisions);
        s.WriteDataBool(hoverPointsOn);
        s.WriteDataBool(dropLinesOn);
        s.WriteDataColor(dropLineColor);
        s.WriteDataBool(dropLinesDotted);
        s.WriteDataInt(dropLineWidth);
        s.WriteDataInt(yAxisWidth);
        s.WriteDataColor(yAxisColor);
        s.WriteDataInt(xAxisWidth);
        s.WriteDataColor(xAxisColor);
        font(yLabelFont, true);
        font(xLabelFont, true);
        s.WriteDataInt(xLabelTopGap);
        s.WriteDataInt(xLabelBottomGap);
        font(valueFont, false);
        s.WriteDataBool(valueLabelsOn);
        font(legendFont, true);
        for (int32_t v : {legendTopGap, legendBottomGap, legendLeft, legendRight, legendTextGap, legendBoxWidth})
            s.WriteDataInt(v);
        s.WriteDataColor(titleFont.color);
        s.WriteRawByte(titleFont.style);
        s.WriteDataInt(titleFont.size);
        s.WriteDataString(titleFont.name);
        s.WriteRawByte(titlePosition);
        s.WriteDataInt(titleTopGap);
        s.WriteDataInt(titleBottomGap);
        // Success is reported after Commit has accepted the data. A failure here and a thrown
        // stream error both return false, and fill the text if the caller passed a place for it.
        if (!s.Commit()) {
            if (error)
                *error = s.ErrorString();
            return false;
        }
        return true;
    } catch (const EStreamError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
}
