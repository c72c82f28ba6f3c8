/*
 * Searches script text ignoring case and decides whether a place is code, comment, string or
 * keyword. Positions are 1-based and 0 means not found. PosLast is the base of the text-only
 * checks: IsComent compares the nearest markers before a position, and PosLastOfComent uses both
 * to step back past commented hits. The remaining functions ask the editor for a highlighter
 * attribute and classify that instead.
 */
#include "ScriptUtils.h"

#include <algorithm>

namespace script_utils_unit {

// Maps one unit to one unit, so upper-casing keeps the length and positions stay valid.
QChar UpperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return QChar(char16_t(u - 32));
    if (u >= 0x0430 && u <= 0x044F) // а .. я
        return QChar(char16_t(u - 0x20));
    if (u >= 0x0451 && u <= 0x045F && u != 0x045D) // ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ў џ
        return QChar(char16_t(u - 0x50));
    if (u == 0x0491) // ґ
        return QChar(char16_t(0x0490));
    return c;
}

QString UpperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = UpperChar(c);
    return out;
}

namespace {

// `upperFind` must already be upper case, and the caller must ensure that it fits in `source` from
// `at` on.
bool sameAt(const QString &upperFind, const QString &source, qsizetype at)
{
    for (qsizetype i = 0; i < upperFind.size(); ++i)
        if (UpperChar(source[at + i]) != upperFind[i])
            return false;
    return true;
}

} // namespace

int PosLast(const QString &find, const QString &source, int lastPos)
{
    if (find.isEmpty() || source.isEmpty() || lastPos <= 1)
        return 0;
    const QString upper = UpperCase(find);
    // The occurrence must end at character lastPos - 1 or before (1-based).
    const qsizetype limit = std::min<qsizetype>(qsizetype(lastPos) - 1, source.size());
    // In "abxab", looking for "ab" with lastPos 6 gives 4, but with lastPos 5 gives 1, as the
    // second hit would end too late. A `find` longer than the limit makes start negative and gives
    // 0.
    for (qsizetype start = limit - upper.size(); start >= 0; --start)
        if (sameAt(upper, source, start))
            return int(start + 1);
    return 0;
}

int PosText(const QString &find, const QString &source, int startPos)
{
    if (find.isEmpty() || source.isEmpty())
        return 0;
    const QString upper = UpperCase(find);
    // A startPos below 1 searches from the beginning; the size test keeps sameAt inside the
    // source.
    for (qsizetype start = std::max(startPos, 1) - 1; start + upper.size() <= source.size(); ++start)
        if (sameAt(upper, source, start))
            return int(start + 1);
    return 0;
}

bool IsComent(const QString &source, int position)
{
    // A line starts after a carriage return or a line feed: texts come with either line end.
    const int lineBreak = std::max(PosLast(QStringLiteral("\r"), source, position),
                                   PosLast(QStringLiteral("\n"), source, position));
    const int lineComment = PosLast(QStringLiteral("//"), source, position);
    const int braceOpen = PosLast(QStringLiteral("{"), source, position);
    const int braceClose = PosLast(QStringLiteral("}"), source, position);
    // Braces are tested before line breaks because a brace comment may span lines.
    if (braceOpen > braceClose)
        return true;
    // In "// a\nb" the break at 5 lies after the comment mark at 1, so b is code. The "> 0" test
    // covers text with neither, where both are 0.
    return lineComment > 0 && lineComment >= lineBreak;
}

int PosLastOfComent(const QString &find, const QString &source, int lastPos)
{
    // Finds the last hit outside a comment: for "x" in "x := 1; // x" with lastPos 13, the hit at
    // 12 is rejected and 1 is returned. Each retry moves left, so the loop ends, with 0 if no hit
    // is accepted.
    int at = PosLast(find, source, lastPos);
    while (at > 0 && IsComent(source, at))
        at = PosLast(find, source, at - 1);
    return at;
}

bool TPascalStyleHighlighter::IsKeywordAttri(int attribute) const
{
    return attribute == Keyword;
}

bool TPascalStyleHighlighter::IsStringAttri(int attribute) const
{
    return attribute == SingleQuotedString || attribute == UnclosedString || attribute == Character;
}

bool TPascalStyleHighlighter::IsCommentAttri(int attribute) const
{
    return attribute == Comment || attribute == CommentParenthesis || attribute == CommentLine;
}

bool TPascalStyleHighlighter::IsDirectiveAttri(int attribute) const
{
    return attribute == PreProcessor || attribute == PreProcessorParenthesis;
}

bool IsCommentZoneX(const TScriptAttributeSource *editor, int column, int row,
                    const TScriptHighlighter *highlighter, bool keywordsToo)
{
    int attribute = 0;
    // The null tests must precede the call, and `attribute` is used only once the editor has
    // reported one.
    if (!editor || !highlighter || !editor->GetHighlighterAttriAtRowCol(column, row, attribute))
        return false;
    if (keywordsToo && highlighter->IsKeywordAttri(attribute))
        return true;
    // Strings and directives count as well as comments.
    return highlighter->IsStringAttri(attribute) || highlighter->IsCommentAttri(attribute)
        || highlighter->IsDirectiveAttri(attribute);
}

bool PosIsKeyWord(const TScriptAttributeSource *editor, int column, int row, const TScriptHighlighter *highlighter)
{
    int attribute = 0;
    if (!editor || !highlighter || !editor->GetHighlighterAttriAtRowCol(column, row, attribute))
        return false;
    // An attribute the highlighter also classes as string, comment or directive is refused here,
    // while IsCommentZoneX with keywordsToo accepts it.
    return highlighter->IsKeywordAttri(attribute) && !highlighter->IsStringAttri(attribute)
        && !highlighter->IsCommentAttri(attribute) && !highlighter->IsDirectiveAttri(attribute);
}

} // namespace script_utils_unit
