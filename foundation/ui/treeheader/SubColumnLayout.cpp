/*
 * Computes from measured text sizes where each part of a two-line column header goes, without
 * painting anything. LayoutSubColumnHeader works downwards: upper text, break line, then the row
 * of sub-texts with separators, each y built on the height of the part above. Texts too wide for
 * the cell are shortened by FitTextToWidth and then CutWithDots. Measured sizes and shown texts
 * are also written back into the items passed in.
 */
#include "SubColumnLayout.h"

#include "foundation/core/DelphiNumbers.h"

#include <algorithm>

namespace {

int roundHalfEven(double v)
{
    return int(qx::RoundHalfEven((long double)v));
}

// Left x of a line of width `width` in a cell of width `cellWidth`, never closer to the left than the margin.
int placeLine(TColumnSplitPosition pos, int left, int right, int cellWidth, int margin, int width)
{
    // When centring, the halves of cell and text are rounded separately, ties to even: a 101 wide
    // cell at left 0 with a 41 wide text gives 50 - 20 = 30.
    int x = left + margin;
    if (pos == _kRight)
        x = right - margin - width;
    else if (pos == _kCenter)
        x = roundHalfEven(cellWidth / 2.0) + left - roundHalfEven(width / 2.0);
    return std::max(x, left + margin);
}

} // namespace

QString FitTextToWidth(const QString &text, int limit, TFontStyles style, const TTextMeasure &measure)
{
    QString out;
    for (QChar c : text) {
        // The width is tested before the append, so with 10 pixel characters and a limit of 35 the
        // fourth is still added at width 30, and the result is 40 wide.
        if (measure(out, style).width() >= limit)
            break;
        out.append(c);
    }
    return out;
}

QString CutWithDots(const QString &fitted)
{
    // The clamp matters for texts under three characters: QString::left with a negative count
    // returns the whole string.
    return fitted.left(std::max<qsizetype>(0, fitted.size() - 3)) + QStringLiteral("...");
}

int SubColumnBorderX(TColumnSplitPosition pos, int left, int right, int margin, int penWidth)
{
    switch (pos) {
    case _kLeft:
        return left;
    case _kRight:
        return right - penWidth;
    case _kCenter:
        break;
    }
    // A column narrower than both margins has no middle to speak of: keep the line inside it.
    if (right - left < 2 * margin)
        return left + margin;
    // For left 0, right 100 and margin 5 this gives 100 - 45 = 55, one margin to the right of the
    // midpoint.
    const int x = right - roundHalfEven((right - left - 2 * margin) / 2.0);
    return x < left ? left + margin : x;
}

TSubColumnHeaderLayout LayoutSubColumnHeader(TVirtualSubColumnItems &items, const QString &caption,
                                             const QRect &cell, int sortGlyphGap, const TTextMeasure &measure)
{
    TSubColumnHeaderLayout out;
    out.Cell = cell;
    // R and B are exclusive edges; QRect::right() and bottom() would each be one pixel less.
    const int L = cell.left(), T = cell.top(), R = cell.left() + cell.width(), B = cell.top() + cell.height();
    const int W = cell.width();
    const int M = items.Margin();

    TVirtualSubTextElementSplit &split = items.SplitSubElements();
    if (!split.Text().isEmpty()) {
        const QSize s = measure(split.Text(), split.Style().Style());
        split.Height = s.height();
        split.Width = s.width();
    }
    if (items.GetTextFromColumnText())
        items.TakeColumnText(caption);

    // Upper line.
    const TFontStyles upperStyle = items.GeneralStyle().Style();
    const QSize upper = measure(items.Text(), upperStyle);
    const int w = std::min(upper.width(), W - 2 * M);
    const int y = T + M;
    const int x = placeLine(items.ColumnPosition(), L, R, W, M, w);
    out.Upper.Text = upper.width() > w ? CutWithDots(FitTextToWidth(items.Text(), w, upperStyle, measure)) : items.Text();
    out.Upper.Rect = QRect(QPoint(x, y), measure(out.Upper.Text, upperStyle));

    // Break line.
    const int y2 = y + upper.height() + M;
    out.BreakLine = QLine(L + M, y2, R - M - sortGlyphGap, y2);

    // Lower line.
    TSubColumnTextElements &elements = items.Items();
    const int n = elements.Count();
    int lowerWidth = 0;
    int lowerHeight = split.Height;
    for (int i = 0; i < n; ++i) {
        TSubColumnTextElement *e = elements.GetItem(i);
        const QSize s = measure(e->Text(), e->Style().Style());
        e->Info.Height = s.height();
        e->Info.Width = s.width();
        lowerWidth += s.width();
        lowerHeight = std::max(lowerHeight, s.height());
    }
    const int separators = split.Width * std::max(0, n - 1);
    lowerWidth += separators;
    out.LowerWidth = lowerWidth;
    out.LowerHeight = lowerHeight;
    const int y3 = y2 + items.BreakLineWidth() + M;
    out.LowerTop = y3;
    const int a = std::min(lowerWidth, W - 2 * M);
    // Each sub-text gets an equal share whatever its own width: with 190 available, three texts
    // and two separators 10 wide, 170 / 3 rounds to 57. The max(1, n) avoids a division by zero
    // when there are no sub-texts.
    const int share = roundHalfEven(double(a - separators) / std::max(1, n));
    int lx = placeLine(items.ColumnPosition(), L, R, W, M, a);
    for (int i = 0; i < n; ++i) {
        TSubColumnTextElement *e = elements.GetItem(i);
        QString shown = e->Text();
        if (a < lowerWidth) {
            const QString fitted = FitTextToWidth(e->Text(), share, e->Style().Style(), measure);
            if (fitted != e->Text())
                shown = CutWithDots(fitted);
        }
        e->Info.DisplayText = shown;
        // Measured again because the shown text may be shortened, while Info.Width keeps the width
        // of the whole text.
        const QSize s = measure(shown, e->Style().Style());
        out.Elements.append({shown, QRect(QPoint(lx, y3), s)});
        lx += s.width();
        if (i + 1 < n) {
            out.Separators.append({split.Text(), QRect(lx, y3, split.Width, split.Height)});
            lx += split.Width;
        }
    }
    // With top 0, margin 5, upper height 16, break line width 1 and lower height 14, y2 is 26, y3
    // is 32 and the result is 51.
    out.NeededHeight = y3 + lowerHeight + M;

    if (items.ColumnBorderLine()) {
        out.HasBorderLine = true;
        const int bx = SubColumnBorderX(items.ColumnBorderPos(), L, R, M, items.ColumnBorderLineSize());
        out.BorderLine = QLine(bx, T, bx, B - T + 2);
    }
    return out;
}
