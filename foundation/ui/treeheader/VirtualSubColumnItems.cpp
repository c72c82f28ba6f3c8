/*
 * Stores a column's header settings and turns real changes into repaint requests. The setters go
 * through setValue, which drops equal values and otherwise calls SubColumnChanged; the nested
 * texts, separator and styles arrive at the same method through their sink pointers.
 */
#include "VirtualSubColumnItems.h"

#include "VirtualTreeColumn.h"

TVirtualSubColumnItems::TVirtualSubColumnItems(TVirtualTreeColumn *column) : m_column(column) {}

// While GetTextFromColumnText is on, the next LayoutSubColumnHeader replaces this text with the
// caption.
void TVirtualSubColumnItems::SetText(const QString &text) { setValue(m_text, text); }
void TVirtualSubColumnItems::SetColumnPosition(TColumnSplitPosition value) { setValue(m_columnPosition, value); }
void TVirtualSubColumnItems::SetGetTextFromColumnText(bool value) { setValue(m_getTextFromColumnText, value); }
void TVirtualSubColumnItems::SetMargin(int value) { setValue(m_margin, value); }
void TVirtualSubColumnItems::SetBreakLineWidth(int value) { setValue(m_breakLineWidth, value); }
void TVirtualSubColumnItems::SetBreakLineColor(const QColor &value) { setValue(m_breakLineColor, value); }
void TVirtualSubColumnItems::SetAutoCorrectColumnHeight(bool value) { setValue(m_autoCorrectColumnHeight, value); }
void TVirtualSubColumnItems::SetColumnBorderLine(bool value) { setValue(m_columnBorderLine, value); }
void TVirtualSubColumnItems::SetColumnBorderLineSize(int value) { setValue(m_columnBorderLineSize, value); }
void TVirtualSubColumnItems::SetColumnBorderLineColor(const QColor &value) { setValue(m_columnBorderLineColor, value); }
void TVirtualSubColumnItems::SetColumnBorderPos(TColumnSplitPosition value) { setValue(m_columnBorderPos, value); }
void TVirtualSubColumnItems::SetColumnBorderLineFullHeight(bool value) { setValue(m_columnBorderLineFullHeight, value); }
void TVirtualSubColumnItems::SetActive(bool value) { setValue(m_active, value); }

// Written directly rather than through setValue: the tree calls this while painting, and a repaint
// request there would lead to another paint.
void TVirtualSubColumnItems::RememberPaintedCell(const QRect &cell)
{
    m_paintedCell = cell;
    m_borderPainted = true;
}

void TVirtualSubColumnItems::ForgetPaintedCell()
{
    // This rectangle is one pixel in size rather than null; its left of -1 is what the tree's
    // paintEvent tests for.
    m_paintedCell = QRect(QPoint(-1, -1), QPoint(-1, -1));
    m_borderPainted = false;
}

void TVirtualSubColumnItems::SubColumnChanged()
{
    if (m_column)
        m_column->InvalidateColumn();
}
