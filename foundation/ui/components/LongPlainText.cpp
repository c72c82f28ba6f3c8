#include "LongPlainText.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace qx {

namespace {

const char *const kFillerName = "qx_long_text_filler";

// Breaks the text from `from` into lines of at most kLongTextLine characters (at the last blank of an
// overlong line; one without a blank is cut where it reaches the limit) and stops at the first line end
// after `budget` characters. Returns the piece; `from` moves past what it took.
QString NextPiece(const QString &text, qsizetype &from, qsizetype budget)
{
    QString out;
    out.reserve(std::min(text.size() - from, budget + kLongTextLine) + budget / kLongTextLine + 2);
    const QStringView all(text);
    qsizetype start = from, blank = -1, i = from;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            out.append(all.mid(start, i + 1 - start));
            start = i + 1;
            blank = -1;
            if (start - from >= budget) {
                ++i;
                break;
            }
            continue;
        }
        if (c == u' ' || c == u'\t')
            blank = i;
        if (i - start >= kLongTextLine) {
            const bool atBlank = blank > start;
            const qsizetype cut = atBlank ? blank : i;
            out.append(all.mid(start, cut - start));
            out.append(u'\n');
            start = atBlank ? cut + 1 : cut;
            blank = -1;
            if (start - from >= budget) {
                i = start;
                break;
            }
        }
    }
    if (i >= text.size()) {
        out.append(all.mid(start));
        start = text.size();
    }
    from = start;
    return out;
}

// What is still to be added to an editor; a child of the editor, so it goes with it.
class Filler : public QObject {
public:
    Filler(QPlainTextEdit *edit, QString text, qsizetype from)
        : QObject(edit), m_document(edit->document()), m_text(std::move(text)), m_from(from)
    {
        setObjectName(QLatin1String(kFillerName));
        m_undo = m_document->isUndoRedoEnabled();
        m_document->setUndoRedoEnabled(false);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    // With its editor the filler goes after the editor's own parts and its document (an older child):
    // only a document still there is touched.
    ~Filler() override
    {
        if (m_document)
            m_document->setUndoRedoEnabled(m_undo);
    }

private:
    void step()
    {
        if (!m_document) { // the editor was given another document
            m_timer.stop();
            deleteLater();
            return;
        }
        QTextCursor end(m_document);
        end.movePosition(QTextCursor::End);
        end.insertText(NextPiece(m_text, m_from, kLongTextStep));
        if (m_from >= m_text.size()) {
            m_timer.stop();
            deleteLater();
            setObjectName(QString()); // complete from now on
        }
    }

    QPointer<QTextDocument> m_document;
    QString m_text;
    qsizetype m_from;
    bool m_undo = true;
    QTimer m_timer;
};

} // namespace

void SetLongPlainText(QPlainTextEdit *edit, const QString &text)
{
    delete edit->findChild<QObject *>(QLatin1String(kFillerName), Qt::FindDirectChildrenOnly);
    qsizetype from = 0;
    edit->setPlainText(NextPiece(text, from, kLongTextStep));
    if (from < text.size())
        new Filler(edit, text, from);
}

bool LongPlainTextComplete(const QPlainTextEdit *edit)
{
    return !edit->findChild<QObject *>(QLatin1String(kFillerName), Qt::FindDirectChildrenOnly);
}

QString LongTextLines(const QString &text)
{
    qsizetype from = 0;
    return NextPiece(text, from, text.size() + 1);
}

} // namespace qx
