/*
 * Colours a QScintilla editor in two styles: 0 for ordinary text, 1 for the words matched from a
 * list kept by pointer, which must outlive its use here. QScintilla calls styleText for a range,
 * which is widened to whole lines, matched and styled in consecutive runs. SetLook changes style 1
 * and restarts styling through Invalidate; text already styled needs that call too when the words
 * change.
 */
#include "SynHighlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace {
QColor rgb(uint32_t c)
{
    // 0xFF8000 gives red 255, green 128, blue 0; the top byte is ignored.
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}
} // namespace

TSynHighlighter::TSynHighlighter(const qx::SynHighlightWords *words, QObject *parent)
    : QsciLexerCustom(parent), m_words(words)
{
    setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setDefaultColor(Qt::black);
    setDefaultPaper(Qt::white);
    SetLook(m_look);
}

QString TSynHighlighter::description(int style) const
{
    switch (style) {
    case 0:
        return QStringLiteral("Default");
    case 1:
        return QStringLiteral("Word");
    default:
        // An empty description tells QScintilla the style does not exist.
        return {};
    }
}

void TSynHighlighter::SetLook(const qx::SynHighlightStyle &look)
{
    m_look = look;
    QFont font = defaultFont();
    setFont(font, 0);
    setColor(Qt::black, 0);
    setPaper(Qt::white, 0);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    font.setStrikeOut(look.strikeOut);
    setFont(font, 1);
    setColor(rgb(look.foreground), 1);
    setPaper(rgb(look.background), 1);
    Invalidate();
}

void TSynHighlighter::Invalidate()
{
    if (QsciScintilla *e = editor()) {
        // Moves the styled-up-to mark back to 0, so the repaint asks for styling again.
        e->SendScintilla(QsciScintilla::SCI_STARTSTYLING, 0L, 0L);
        e->viewport()->update();
    }
}

void TSynHighlighter::styleText(int start, int end)
{
    QsciScintilla *e = editor();
    if (!e || end <= start)
        return;
    // Whole lines: a word never spans a line break.
    const long first = e->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, long(start));
    const long last = e->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, long(end));
    const int from = int(e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, first));
    const int to = int(e->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, last));
    const int length = int(e->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const int stop = std::max(to, std::min(end, length));
    const QString text = e->text(from, stop);
    startStyling(from);
    if (!m_look.on || !m_words || m_words->IsEmpty()) {
        setStyling(stop - from, 0);
        return;
    }
    // Spans count UTF-16 units but Scintilla styles bytes; a Cyrillic letter is one unit and two
    // bytes.
    const qx::Utf8Positions bytes(text);
    int done = 0;
    for (const qx::SynWordSpan &span : qx::SynHighlightSpans(text, *m_words)) {
        const int a = bytes.ByteOf(span.start), b = bytes.ByteOf(span.start + span.length);
        if (a > done)
            setStyling(a - done, 0);
        // setStyling continues where the previous call ended, so spans must be ascending and not
        // overlap.
        setStyling(b - a, 1);
        done = b;
    }
    if (stop - from > done)
        setStyling(stop - from - done, 0);
}
