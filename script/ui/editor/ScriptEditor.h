#pragma once
// The editors of the script window, all made by one factory: the Pascal lexer with the dialect's
// reserved words and colours, a fixed-pitch font, line numbers, a marker margin with the debugger's
// marks and ten bookmarks, line colours for marked lines (white text through an indicator), auto
// indent and tabs as spaces. Helpers translate between QString positions (what the text operations
// use) and the editor's own positions.
#include "script/editortext/RedactorText.h"
#include <QColor>
#include <QVector>

class QsciScintilla;
class QWidget;

namespace qx {

// Marker numbers: 0..9 bookmarks, then the gutter images of the debugger, then line backgrounds.
enum RedactorMarker : int {
    kMarkCodeLine = 10,
    kMarkExecLine = 11,
    kMarkBreakpoint = 12,
    kMarkDeadBreakpoint = 14,
    kBackExecLine = 20,
    kBackBreakpoint = 21,
    kBackDeadBreakpoint = 22,
    kBackErrorLine = 23,
};
// Indicators: white text of coloured lines, the bracket pair, an unmatched bracket, the block words.
enum RedactorIndicator : int { kIndTextFore = 8, kIndBracket = 9, kIndBracketBad = 10, kIndBlock = 11 };

// A colour given as 0x00BBGGRR.
QColor BgrColor(unsigned value);

QsciScintilla *CreateScriptEditor(QWidget *parent);

// Editor positions <-> QString offsets (the text's UTF-16 units).
int EditorPosFromChar(QsciScintilla *editor, int charIndex);
int EditorCharFromPos(QsciScintilla *editor, int pos);
// 0-based offset of the caret in the editor's text.
int EditorCaretChar(QsciScintilla *editor);
void EditorSetCaretChar(QsciScintilla *editor, int charIndex);
// Applies the edits as one undo step.
void ApplyEditsToEditor(QsciScintilla *editor, const QVector<TTextEdit> &edits);

bool LineHasMarker(QsciScintilla *editor, int line0, int marker);
// Line colours of the marked lines (and of the error line when `errorLine0` >= 0).
void RefreshLineColours(QsciScintilla *editor, int errorLine0, const QColor &errorFore, const QColor &errorBack);

// The editor's lexer styles as highlighter attributes (rows and columns from 1).
class TEditorAttributes : public TScriptAttributeSource {
public:
    explicit TEditorAttributes(QsciScintilla *editor);
    bool GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const override;
private:
    QsciScintilla *m_editor;
};

} // namespace qx
