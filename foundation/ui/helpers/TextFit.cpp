#include "TextFit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qx {

int WidthForWholeText(const QLineEdit *edit)
{
    if (!edit)
        return 0;
    // As QLineEdit sizes itself: the text, its two pixels on each side and one for the cursor, the margins,
    // then the style's frame around them.
    const QMargins text = edit->textMargins(), contents = edit->contentsMargins();
    const int inside = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 1 + text.left() + text.right() +
                       contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inside, edit->height()), edit).width();
}

void ShowTextWhole(QLineEdit *edit)
{
    if (edit)
        edit->setMinimumWidth(WidthForWholeText(edit));
}

} // namespace qx
