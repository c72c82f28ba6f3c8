#pragma once
// Where the parts of a sub-column header cell go: the upper text, the break line, the lower line of
// sub-texts with separators, the height the header needs, and the border line along the column.
// Pure geometry over a text-measuring function, so the header paints from it and tests read it.
#include "VirtualSubColumnItems.h"

#include <QLine>
#include <QList>
#include <functional>

using TTextMeasure = std::function<QSize(const QString &text, TFontStyles style)>;

struct TSubColumnTextBox {
    QString Text; // as shown
    QRect Rect;   // top-left where it is drawn, its measured width and height
};

struct TSubColumnHeaderLayout {
    QRect Cell;
    TSubColumnTextBox Upper;
    QLine BreakLine;
    int LowerTop = 0;
    int LowerWidth = 0; // every sub-text whole, with separators
    int LowerHeight = 0;
    QList<TSubColumnTextBox> Elements;
    QList<TSubColumnTextBox> Separators;
    int NeededHeight = 0; // the header height the texts need
    bool HasBorderLine = false;
    QLine BorderLine;
};

// The leading characters of `text` appended while the text built so far is narrower than `limit`;
// the result may pass the limit by one character.
QString FitTextToWidth(const QString &text, int limit, TFontStyles style, const TTextMeasure &measure);
// A fitted text that had to be cut: its last three characters give way to "...".
QString CutWithDots(const QString &fitted);

// x of the border line in a cell from `left` to `right` (exclusive).
int SubColumnBorderX(TColumnSplitPosition pos, int left, int right, int margin, int penWidth);

// Lays out the header cell of `items` (whose upper text follows `caption` while GetTextFromColumnText
// is on). Also stores each sub-text's measured size and shown text, and the separator's size.
// `sortGlyphGap` is kept free at the right end of the break line.
TSubColumnHeaderLayout LayoutSubColumnHeader(TVirtualSubColumnItems &items, const QString &caption,
                                             const QRect &cell, int sortGlyphGap, const TTextMeasure &measure);
