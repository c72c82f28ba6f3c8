/*
 * Turns a QLabel into a link-like control: a left-button release emits clicked, and with hover
 * colours on, entering and leaving switch the text colour through SetTextColor.
 */
#include "ClickLabel.h"

#include "foundation/ui/helpers/WindowHelpers.h"

#include <QMouseEvent>

namespace qx {

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::SetHoverColors(bool on)
{
    m_hover = on;
    if (on)
        SetTextColor(0xFF0000); // blue
}

// Keeps the requested number in m_color while the palette may get an adjusted shade, so TextColor
// returns exactly what was set.
void ClickLabel::SetTextColor(int32_t color)
{
    m_color = color;
    QPalette p = palette();
    // Readable on the theme's background (a dark theme's too).
    p.setColor(QPalette::WindowText, ReadableOn(TColorToQColor(color), p.color(QPalette::Window)));
    setPalette(p);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the label before releasing the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::enterEvent(QEnterEvent *event)
{
    if (m_hover)
        SetTextColor(0x0000FF); // red
    QLabel::enterEvent(event);
}

void ClickLabel::leaveEvent(QEvent *event)
{
    if (m_hover)
        SetTextColor(0xFF0000);
    QLabel::leaveEvent(event);
}

} // namespace qx
