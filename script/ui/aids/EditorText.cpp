/*
 * Translates between characters, which the aids count in, and the byte positions and raw messages
 * of Scintilla. The functions keep no state and work on the editor passed in.
 */
#include "EditorText.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

namespace qx {

CaretPlace CaretOf(const QsciScintilla *editor)
{
    CaretPlace c;
    editor->getCursorPosition(&c.line, &c.column);
    return c;
}

QString LineText(const QsciScintilla *editor, int line)
{
    // The last line has no break, so the loop may chop nothing; "ab\r\n" loses both characters.
    QString t = editor->text(line);
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))) t.chop(1);
    return t;
}

bool InCodeZone(QsciScintilla *editor, int line, int column)
{
    if (!qobject_cast<QsciLexerPascal *>(editor->lexer())) return false;
    // Scintilla's style query takes a byte position, which differs from the column once non-ASCII
    // characters stand before it.
    const int pos = editor->positionFromLineIndex(line, column);
    const int style = int(editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos)) & 0x3f;
    switch (style) {
    case QsciLexerPascal::Comment:
    case QsciLexerPascal::CommentParenthesis:
    case QsciLexerPascal::CommentLine:
    case QsciLexerPascal::PreProcessor:
    case QsciLexerPascal::PreProcessorParenthesis:
    case QsciLexerPascal::Keyword:
    case QsciLexerPascal::SingleQuotedString:
    case QsciLexerPascal::Character:
        return true;
    default:
        return false;
    }
}

void TypeText(QsciScintilla *editor, const QString &text)
{
    if (text.isEmpty()) return;
    const QByteArray bytes = text.toUtf8();
    // The length is in bytes: "Да" is 2 characters but 4 bytes.
    editor->SendScintilla(QsciScintilla::SCI_ADDTEXT, bytes.size(), bytes.constData());
}

void TypeNewLine(QsciScintilla *editor)
{
    editor->SendScintilla(QsciScintilla::SCI_NEWLINE);
}

} // namespace qx
