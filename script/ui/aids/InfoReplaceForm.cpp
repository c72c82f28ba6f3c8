/*
 * Builds a borderless tool tip window with a title above a rich text label; each new text is
 * measured, placed at the editor's top-right corner and given a rounded outline, and a null text
 * or null editor hides the window.
 */
#include "InfoReplaceForm.h"

#include "AidsStrings.h"

#include <QApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QStyle>

namespace qx {

TInfoReplaceForm::TInfoReplaceForm(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("InfoReplaceForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(241, 237, 209));
    setPalette(p);
    setAutoFillBackground(true);
    m_title = new QLabel(str::info_repleced_data, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setStyleSheet(QStringLiteral("color: blue;"));
    m_title->move(2, 2);
    m_title->adjustSize();
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("HTMLabel"));
    m_text->setTextFormat(Qt::RichText);
    m_text->move(2, m_title->y() + m_title->height());
    resize(m_title->width() + 2, m_title->y() + 3 * m_title->height() + 30);
}

QString TInfoReplaceForm::Text() const { return m_text->text(); }

void TInfoReplaceForm::SetTextData(QWidget *editor, const QString &html)
{
    // Null is the signal to hide, not emptiness: an empty but non-null string passes on and shows
    // the window with its title.
    if (html.isNull() || !editor) {
        hide();
        m_text->clear();
        return;
    }
    m_text->setText(html);
    m_text->adjustSize();
    const QPoint corner = editor->mapToGlobal(QPoint(editor->width(), 0));
    int h = height();
    if (!m_firstShow) h = m_title->y() + m_title->height() + m_text->height() + 12;
    m_firstShow = false;
    const int w = std::max(m_text->width(), m_title->width()) + 2;
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Leaves the editor's scroll bar uncovered: with the corner at x 1000, w 200 and a 16 pixel
    // bar, the window spans 782 to 982.
    setGeometry(corner.x() - w - scrollBar - 2, corner.y(), w, h);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), 5, 5);   // 10 x 10 corner ellipses
    // A mask does not follow a resize, so it is cut anew from each w and h.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    show();
    raise();
}

} // namespace qx
