#include "WrappingCaptions.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace qx {

namespace {

// The width of the longest word of a caption; `mnemonic`: a single "&" marks a mnemonic ("&&" shows "&").
int longestWord(const QFontMetrics &metrics, QString text, bool mnemonic)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    if (mnemonic)
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    int widest = 0;
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // Narrower than its caption's line down to its minimum, as many lines high as that width needs.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::captionLeft() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left() - option.rect.left();
}

int WrappingCheckBox::lineHeight() const
{
    return QCheckBox::sizeHint().height();
}

int WrappingCheckBox::textFlags() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    return flags;
}

int WrappingCheckBox::captionHeight(int width) const
{
    const QRect room(0, 0, std::max(1, width - captionLeft()), 1 << 20);
    return fontMetrics().boundingRect(room, textFlags(), text()).height();
}

QSize WrappingCheckBox::sizeHint() const
{
    return QCheckBox::sizeHint();
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // The box and the caption's longest word (a shown "&" aside).
    const int widest = longestWord(fontMetrics(), text(), true);
    return QSize(std::min(sizeHint().width(), captionLeft() + widest + 2), sizeHint().height());
}

int WrappingCheckBox::heightForWidth(int width) const
{
    const QSize line = sizeHint();
    if (width >= line.width() || text().isEmpty())
        return line.height();
    // The one-line box's height around its caption, kept around the wrapped lines.
    const int around = line.height() - fontMetrics().height();
    return std::max(line.height(), captionHeight(width) + around);
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The box beside the first line; the focus frame goes round the caption below.
    QStyleOptionButton box = option;
    box.text.clear();
    box.state &= ~QStyle::State_HasFocus;
    box.rect.setHeight(std::min(option.rect.height(), lineHeight()));
    painter.drawControl(QStyle::CE_CheckBox, box);

    const int around = lineHeight() - fontMetrics().height();
    QRect text = option.rect.adjusted(captionLeft(), around / 2, 0, 0);
    painter.drawItemText(text, textFlags(), option.palette, isEnabled(), caption, QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = fontMetrics().boundingRect(text, textFlags(), caption).adjusted(-1, 0, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

QSize WrappingLabel::sizeHint() const
{
    // The caption on one line (every line of a caption that holds line breaks).
    const QMargins m = contentsMargins();
    const int flags = Qt::AlignLeft | (buddy() ? Qt::TextShowMnemonic : 0);
    const QRect line = fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), flags, text());
    return QSize(line.width() + m.left() + m.right() + 2 * margin() + 1, line.height() + m.top() + m.bottom() + 2 * margin());
}

QSize WrappingLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int widest = longestWord(fontMetrics(), text(), buddy());
    return QSize(std::min(sizeHint().width(), widest + m.left() + m.right() + 2 * margin() + 1), sizeHint().height());
}

} // namespace qx
