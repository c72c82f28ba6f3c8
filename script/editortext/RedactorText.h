#pragma once
// The editing operations of the script editor on one text, without widgets: position conversions,
// the uses-clause insertion, the unit header correction, the caret's word, searches that skip comments
// and strings, the bracket pair and the current begin..end block.
//
// Texts hold LF line breaks (the editor's own), so a line break counts one character. Offsets passed
// to CharIndexToRowCol are 0-based (the engine's positions); RowColToCharIndex answers the 1-based
// string position of a column, the form the searches here use. Rows and columns are 1-based.
//
// Highlighter attributes come from a TScriptAttributeSource: the editor's own styles, or for tests and
// tools `TPlainPascalAttributes` over a plain text.
#include "foundation/scripttext/ScriptUtils.h"
#include <QString>
#include <QStringList>
#include <QVector>

namespace qx {

using script_utils_unit::TScriptAttributeSource;
using script_utils_unit::TScriptHighlighter;

// One replacement in a text: `remove` characters at 0-based `pos` replaced by `insert`.
struct TTextEdit {
    int pos = 0;
    int remove = 0;
    QString insert;
};
void ApplyEdits(QString &text, const QVector<TTextEdit> &edits);

// Caret facts of GetCurentPosition.
struct TPositionData {
    QString Word;        // identifier around the caret (left of and at it)
    QChar Left;          // character left of the caret; null when none
    int Column = 0;
    int Line = 0;
    QString LineText;
};

// Styles of the Pascal lexer computed over a plain text (comments, directives, strings, numbers,
// the script dialect's reserved words).
class TPlainPascalAttributes : public TScriptAttributeSource {
public:
    explicit TPlainPascalAttributes(const QString &text);
    bool GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const override;
    int StyleAt(int index) const { return index >= 0 && index < m_styles.size() ? m_styles[index] : 0; }
private:
    QString m_text;
    QVector<int> m_lineStarts;
    QVector<int> m_styles;
};

// The reserved words of the script dialect, space separated, lower case.
const char *PascalScriptKeywords();
bool IsPascalScriptKeyword(const QString &word);

namespace redactor_text {

void CharIndexToRowCol(const QString &text, int index, int &column, int &row);
int RowColToCharIndex(const QString &text, int column, int row);
// The name without folder; with `strip` also without the part from its last ".".
QString GetFileName(const QString &name, bool strip);

// `index` is a 1-based string position; outside 1..length the answers are false.
bool PosInComment(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                  bool keywordsToo, int index);
bool PosInKeyWord(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, int index);
// First case-insensitive occurrence of `word` from `from` (1-based) that lies on a reserved word; 0 if none.
int PosKeyOfCommentX(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                     int from, const QString &word);
// First occurrence of `find` from `from` outside comments, strings and directives (and reserved words
// with `keywordsToo`); 0 if none.
int PosOfCommentX(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                  bool keywordsToo, int from, const QString &find);

// The edits adding the unit names of `files` to the uses clause; `rightEdge` is the column where a
// long clause wraps. Empty when nothing changes.
QVector<TTextEdit> AddToUsesList(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                                 const QStringList &files, int rightEdge);
// The edits making the unit header name the base name of `fileName` (a header is added when missing).
QVector<TTextEdit> ChecheUnitName(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                                  const QString &fileName);

TPositionData GetCurentPosition(const QString &lineText, int column, int line);

// Matching bracket of the bracket at 0-based `index`, skipping nested pairs and brackets in comments
// and strings; -1 when unmatched.
int MatchBracket(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, int index);

// The block around 0-based `caret`: the 0-based positions of its END word and of its opener
// (begin, try, case, class, record). False when there is none.
bool FindCurrentBlock(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                      int caret, int &endPos, int &openerPos);

// Lines without trailing blanks (saved and handed-back texts).
QString TrimTrailingBlanks(const QString &text);

} // namespace redactor_text
} // namespace qx
