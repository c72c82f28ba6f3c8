/*
 * A line edit that reports its trimmed text as a filter after a 250 ms pause in typing. Each text
 * change restarts the timer; Enter or an emptied box skips the wait, and all routes meet in
 * sendNow, which drops repeats.
 */
#include "FilterBox.h"

#include "foundation/locale/ProgramString.h"

#include <QKeyEvent>
#include <QTimer>

namespace qx::str {
QX_PROGRAM_STRING(filter_box_hint, u"Фильтр: введите часть текста");
} // namespace qx::str

namespace qx {

FilterBox::FilterBox(QWidget *parent) : QLineEdit(parent), m_pause(new QTimer(this))
{
    setObjectName(QStringLiteral("FilterBox"));
    setPlaceholderText(str::filter_box_hint.Text());
    setToolTip(str::filter_box_hint.Text());
    setClearButtonEnabled(true);
    constexpr int kTypingPauseMs = 250;
    m_pause->setSingleShot(true);
    m_pause->setInterval(kTypingPauseMs);
    connect(m_pause, &QTimer::timeout, this, &FilterBox::sendNow);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (Filter().isEmpty())
            sendNow();
        else
            m_pause->start();
    });
    connect(this, &QLineEdit::returnPressed, this, &FilterBox::sendNow);
}

bool FilterBox::Keeps(const QString &text, const QString &filter)
{
    return filter.isEmpty() || text.contains(filter, Qt::CaseInsensitive);
}

void FilterBox::keyPressEvent(QKeyEvent *event)
{
    // Esc is consumed while there is text, so it doesn't also close a surrounding dialog; in an
    // empty box it takes its usual course.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilterBox::sendNow()
{
    m_pause->stop();
    const QString filter = Filter();
    // Typing "ab" and then a blank trims to "ab" again, so nothing is sent.
    if (filter == m_sent)
        return;
    m_sent = filter;
    emit FilterChanged(filter);
}

} // namespace qx
