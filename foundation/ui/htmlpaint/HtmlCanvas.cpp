/*
 * Maps THtmlFont onto the painter's state: the colour lives in the pen, the rest in the QFont.
 * Measuring and drawing use the font the painter holds at that moment, so SetFont has to come
 * before both.
 */
#include "HtmlCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

THtmlFont TPainterHtmlCanvas::Font() const
{
    const QFont f = m_painter->font();
    THtmlFont out;
    out.Color = m_painter->pen().color();
    if (f.pointSizeF() > 0)
        out.Size = int(std::lround(f.pointSizeF()));
    else // a pixel-sized font: Windows keeps such sizes as negative numbers
        out.Size = -f.pixelSize();
    out.Name = f.family();
    out.Style = FontStylesOf(f);
    return out;
}

void TPainterHtmlCanvas::SetFont(const THtmlFont &font)
{
    QFont f = m_painter->font();
    // A positive size is in points and a negative one in pixels: -16 gives 16 pixels, 1000 is held
    // to 400 points. Zero keeps the painter's present size.
    if (font.Size > 0)
        f.setPointSize(std::min(font.Size, kMaxPointSize));
    else if (font.Size < 0)
        f.setPixelSize(std::min(-font.Size, kMaxPointSize));
    if (!font.Name.isEmpty())
        f.setFamily(font.Name);
    ApplyFontStyles(f, font.Style);
    m_painter->setFont(f);
    QPen pen = m_painter->pen();
    pen.setColor(font.Color);
    m_painter->setPen(pen);
}

QSize TPainterHtmlCanvas::TextExtent(const QString &text) const
{
    const QFontMetrics fm(m_painter->font(), m_painter->device());
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void TPainterHtmlCanvas::TextOut(int x, int y, const QString &text)
{
    const Qt::BGMode mode = m_painter->backgroundMode();
    m_painter->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(m_painter->font(), m_painter->device());
    // drawText() wants the baseline, so the ascent is added to the top edge.
    m_painter->drawText(x, y + fm.ascent(), text);
    m_painter->setBackgroundMode(mode);
}
