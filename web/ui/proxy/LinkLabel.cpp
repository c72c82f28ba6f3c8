/*
 * Keeps the colour of a link label in step with its state: the hover, enabled and colour changes
 * meet in paintColour, the one place that picks a colour, while NamedLabel just builds a named
 * plain label.
 */
#include "LinkLabel.h"

#include <QMouseEvent>

namespace qx {

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    paintColour();
}

void LinkLabel::paintColour()
{
    QPalette p = palette();
    // Disabled wins over hover, so a disabled label under the mouse stays grey even with m_hot
    // set.
    p.setColor(QPalette::WindowText, !isEnabled() ? QColor(Qt::gray) : m_hot ? QColor(Qt::red) : m_normal);
    setPalette(p);
}

void LinkLabel::SetNormalColour(const QColor &colour)
{
    m_normal = colour;
    paintColour();
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    paintColour();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    m_hot = false;
    paintColour();
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::changeEvent(QEvent *event)
{
    // Only EnabledChange is answered: setPalette in paintColour raises a PaletteChange event here,
    // so answering that too would call back into itself.
    if (event->type() == QEvent::EnabledChange)
        paintColour();
    QLabel::changeEvent(event);
}

QLabel *NamedLabel(const QString &name, const QString &text, bool bold)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace qx
