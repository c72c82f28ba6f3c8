#include "ScrollingPage.h"

namespace qx {

ScrollingPage::ScrollingPage(QWidget *page, QWidget *parent, Scrolls scrolls) : QScrollArea(parent)
{
    setObjectName(page->objectName());
    page->setObjectName(page->objectName() + QStringLiteral("Page"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    if (scrolls == Scrolls::Down)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(page);
}

QSize ScrollingPage::sizeHint() const
{
    // QScrollArea's own hint stops at a few dozen lines of text; the window would open scrolled.
    const int frame = 2 * frameWidth();
    return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

} // namespace qx
