#pragma once
// The sub-column header settings of one tree column: the upper text, the lower line of sub-texts with
// their separator, the break line between them, and the border line along the column.
#include "VirtualSubColumnsLib.h"

#include <QRect>

class TVirtualTreeColumn;

class TVirtualSubColumnItems : public TSubColumnChangeSink {
public:
    explicit TVirtualSubColumnItems(TVirtualTreeColumn *column);
    TVirtualSubColumnItems(const TVirtualSubColumnItems &) = delete;
    TVirtualSubColumnItems &operator=(const TVirtualSubColumnItems &) = delete;

    TVirtualTreeColumn *GetOwner() const { return m_column; }

    TSubColumnTextElements &Items() { return m_items; }
    const TSubColumnTextElements &Items() const { return m_items; }
    TVirtualElementStyle &GeneralStyle() { return m_generalStyle; }
    const TVirtualElementStyle &GeneralStyle() const { return m_generalStyle; }
    TVirtualSubTextElementSplit &SplitSubElements() { return m_split; }
    const TVirtualSubTextElementSplit &SplitSubElements() const { return m_split; }

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    // Set by the header at each paint while GetTextFromColumnText is on; asks for no repaint.
    void TakeColumnText(const QString &caption) { m_text = caption; }

    TColumnSplitPosition ColumnPosition() const { return m_columnPosition; }
    void SetColumnPosition(TColumnSplitPosition value);
    bool GetTextFromColumnText() const { return m_getTextFromColumnText; }
    void SetGetTextFromColumnText(bool value);
    int Margin() const { return m_margin; }
    void SetMargin(int value);
    int BreakLineWidth() const { return m_breakLineWidth; }
    void SetBreakLineWidth(int value);
    // Invalid: the button face colour of the palette.
    QColor BreakLineColor() const { return m_breakLineColor; }
    void SetBreakLineColor(const QColor &value);
    bool AutoCorrectColumnHeight() const { return m_autoCorrectColumnHeight; }
    void SetAutoCorrectColumnHeight(bool value);
    bool HotColumn() const { return m_hotColumn; }
    // Stored as given, without a repaint.
    void SetFHotActive(bool value) { m_hotColumn = value; }
    bool ColumnBorderLine() const { return m_columnBorderLine; }
    void SetColumnBorderLine(bool value);
    int ColumnBorderLineSize() const { return m_columnBorderLineSize; }
    void SetColumnBorderLineSize(int value);
    QColor ColumnBorderLineColor() const { return m_columnBorderLineColor; }
    void SetColumnBorderLineColor(const QColor &value);
    TColumnSplitPosition ColumnBorderPos() const { return m_columnBorderPos; }
    void SetColumnBorderPos(TColumnSplitPosition value);
    bool ColumnBorderLineFullHeight() const { return m_columnBorderLineFullHeight; }
    void SetColumnBorderLineFullHeight(bool value);
    bool Active() const { return m_active; }
    void SetActive(bool value);

    // The last painted cell of the column and whether its border line was drawn; kept by the tree.
    QRect PaintedCell() const { return m_paintedCell; }
    bool BorderPainted() const { return m_borderPainted; }
    void RememberPaintedCell(const QRect &cell);
    void ForgetPaintedCell();

    void SubColumnChanged() override;

private:
    template <typename T> void setValue(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        SubColumnChanged();
    }

    TVirtualTreeColumn *m_column;
    TSubColumnTextElements m_items{this};
    QString m_text;
    TColumnSplitPosition m_columnPosition = _kCenter;
    bool m_getTextFromColumnText = true;
    TVirtualElementStyle m_generalStyle{this};
    int m_margin = 5;
    int m_breakLineWidth = 1;
    QColor m_breakLineColor; // clBtnFace
    TVirtualSubTextElementSplit m_split{this};
    bool m_autoCorrectColumnHeight = true;
    bool m_hotColumn = true;
    bool m_columnBorderLine = false;
    int m_columnBorderLineSize = 1;
    QColor m_columnBorderLineColor = Qt::black;
    TColumnSplitPosition m_columnBorderPos = _kLeft;
    bool m_columnBorderLineFullHeight = true;
    bool m_active = false;

    QRect m_paintedCell{QPoint(-1, -1), QPoint(-1, -1)};
    bool m_borderPainted = false;
};
