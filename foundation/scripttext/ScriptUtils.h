#pragma once
// Searches over script text for the script editor: case-insensitive searches before or after a
// position, whether a position lies inside a comment, the last occurrence of a word outside comments,
// and tests of the highlighter attribute at an editor position.
//
// Positions are 1-based QString indices; every function answers 0 or false on empty input.
#include <QString>

namespace script_utils_unit {

// Upper case in the Windows-1251 sense: a-z, the Russian letters with ё, and the other lower-case
// Cyrillic letters of that code page get their capitals; every other character stays.
QChar UpperChar(QChar c);
QString UpperCase(const QString &text);

// Start of the last occurrence of `find` lying within the characters 1 .. lastPos - 1 of `source`,
// ignoring case; 0 when there is none.
int PosLast(const QString &find, const QString &source, int lastPos);
// Start of the first occurrence of `find` at or after `startPos`, ignoring case; 0 when there is none.
int PosText(const QString &find, const QString &source, int startPos);

// Whether `position` lies inside a brace comment left open before it, or after a "//" on its own line.
bool IsComent(const QString &source, int position);
// The last occurrence of `find` before `lastPos` that does not start inside a comment; 0 when none.
int PosLastOfComent(const QString &find, const QString &source, int lastPos);

// The editor's side: the highlighter attribute (a style number) at a column and row, both from 1.
class TScriptAttributeSource {
public:
    virtual ~TScriptAttributeSource() = default;
    virtual bool GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const = 0;
};

// The highlighter's side: what kind of text an attribute marks.
class TScriptHighlighter {
public:
    virtual ~TScriptHighlighter() = default;
    virtual bool IsKeywordAttri(int attribute) const = 0;
    virtual bool IsStringAttri(int attribute) const = 0;
    virtual bool IsCommentAttri(int attribute) const = 0;
    virtual bool IsDirectiveAttri(int attribute) const = 0;
};

// The Pascal lexer of the script editor (QScintilla's style numbers of its Pascal lexer).
class TPascalStyleHighlighter : public TScriptHighlighter {
public:
    enum Style {
        Default = 0, Identifier = 1, Comment = 2, CommentParenthesis = 3, CommentLine = 4,
        PreProcessor = 5, PreProcessorParenthesis = 6, Number = 7, HexNumber = 8, Keyword = 9,
        SingleQuotedString = 10, UnclosedString = 11, Character = 12, Operator = 13, Asm = 14,
    };
    bool IsKeywordAttri(int attribute) const override;
    bool IsStringAttri(int attribute) const override;
    bool IsCommentAttri(int attribute) const override;
    bool IsDirectiveAttri(int attribute) const override;
};

// True inside a string, comment or directive, and on a keyword when `keywordsToo` is set.
bool IsCommentZoneX(const TScriptAttributeSource *editor, int column, int row,
                    const TScriptHighlighter *highlighter, bool keywordsToo);
// True on a keyword.
bool PosIsKeyWord(const TScriptAttributeSource *editor, int column, int row, const TScriptHighlighter *highlighter);

} // namespace script_utils_unit
