#pragma once
// Small questions the aids ask of a QScintilla editor: the caret's line and column in characters, a
// line without its line break, and whether a place lies in a comment, string, directive or reserved
// word of the Pascal lexer.
#include <QString>

class QsciScintilla;

namespace qx {

struct CaretPlace {
    int line = 0;     // 0-based
    int column = 0;   // characters from the line's start
};

CaretPlace CaretOf(const QsciScintilla *editor);
// The line's text without its line break.
QString LineText(const QsciScintilla *editor, int line);
// With a Pascal lexer: whether the character at (line, column) is styled as a comment, string,
// directive or reserved word. Without one, false.
bool InCodeZone(QsciScintilla *editor, int line, int column);
// Types `text` at the caret as one piece (no auto-indent: callers enter line breaks themselves).
void TypeText(QsciScintilla *editor, const QString &text);
// Enters a line break as the Enter key does, so the editor's auto-indent applies.
void TypeNewLine(QsciScintilla *editor);

} // namespace qx
