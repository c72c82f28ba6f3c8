#include "ListTextEdit.h"

#include "foundation/threads/KeepAnswering.h"

#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace qx {

namespace {

// Lines inserted between two looks at the clock.
constexpr int kLinesPerGroup = 256;

// The end of the group of lines that starts at `from`: after its last line break, or the text's end.
qsizetype groupEnd(const QString &text, qsizetype from)
{
    qsizetype at = from;
    for (int lines = 0; lines < kLinesPerGroup; ++lines) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), at);
        if (lineEnd < 0)
            return text.size();
        at = lineEnd + 1;
    }
    return at;
}

} // namespace

ListTextEdit::ListTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

void ListTextEdit::insertFromMimeData(const QMimeData *source)
{
    // A drop runs inside an edit block of the drop's own, which must not stay open while the loop turns.
    if (m_dropping || !source || !source->hasText() || !(textInteractionFlags() & Qt::TextEditable)) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    if (text.size() < kListPasteStep) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QPointer<ListTextEdit> alive(this);
    QTextCursor cursor = textCursor();
    if (!InsertTextAnswering(cursor, text) || !alive)
        return;
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ListTextEdit::dropEvent(QDropEvent *event)
{
    m_dropping = true;
    QPlainTextEdit::dropEvent(event);
    m_dropping = false;
}

bool InsertTextAnswering(QTextCursor &cursor, const QString &text, std::chrono::milliseconds slice)
{
    const QPointer<QTextDocument> document(cursor.document());
    KeepAnswering answering(slice);
    cursor.beginEditBlock();
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = groupEnd(text, from);
        cursor.insertText(text.mid(from, end - from));
        from = end;
        if (from < text.size() && answering.Due()) {
            // The box shows what came in so far; the next group joins the same step to undo.
            cursor.endEditBlock();
            answering.Step();
            if (!document)
                return false;
            cursor.joinPreviousEditBlock();
        }
    }
    cursor.endEditBlock();
    return true;
}

} // namespace qx
