// The editor's text operations on plain texts: positions, uses clause, unit header, searches that
// skip comments and strings, brackets and blocks.
#include "script/editortext/RedactorText.h"
#include <gtest/gtest.h>

using namespace qx;
using namespace qx::redactor_text;
using script_utils_unit::TPascalStyleHighlighter;

namespace {
// The operations take the highlighter by const pointer, so one instance serves all the tests.
const TPascalStyleHighlighter kHl;

// The operations return a list of edits and leave the text alone. The edits are applied to a copy,
// so the caller's text still matches the attributes that were built from it.
QString Applied(const QString &text, const QVector<TTextEdit> &edits)
{
    QString t = text;
    ApplyEdits(t, edits);
    return t;
}
} // namespace

TEST(RedactorText, PositionsCountOneCharacterLineBreaks)
{
    const QString text = QStringLiteral("ab\ncde\n\nf");
    // The index counts from 0, column and row from 1. A line break belongs to the line it ends:
    // index 2 is the first break and gives column 3 of row 1. Index 9 is just behind the last
    // character, and 50 is far past the end and gives column 1 of the row after the last.
    struct { int index, column, row; } cases[] = {{0, 1, 1}, {2, 3, 1}, {3, 1, 2}, {6, 4, 2}, {7, 1, 3}, {8, 1, 4}, {9, 2, 4}, {50, 1, 5}};
    for (const auto &c : cases) {
        int column = 0, row = 0;
        CharIndexToRowCol(text, c.index, column, row);
        EXPECT_EQ(std::make_pair(column, row), std::make_pair(c.column, c.row)) << c.index;
        // The way back returns an index counted from 1, hence the - 1. It is checked only for
        // places that hold a character.
        if (c.index < text.size()) EXPECT_EQ(RowColToCharIndex(text, column, row) - 1, c.index);
    }
    EXPECT_EQ(GetFileName(QStringLiteral("/a/b/Unit1.pas"), false), QStringLiteral("Unit1.pas"));
    // Only the last extension is removed, so "x.txt.pas" becomes "x.txt".
    EXPECT_EQ(GetFileName(QStringLiteral("/a/b/x.txt.pas"), true), QStringLiteral("x.txt"));
}

TEST(RedactorText, SearchesSkipCommentsStringsAndDirectives)
{
    // The word stands in a brace comment, a line comment, a string and a directive before it
    // appears as code. Only the last one, "Uses" on the third line, may be found.
    const QString text = QStringLiteral("{ uses } // uses\n'uses' {$uses}\nUses A;");
    const TPlainPascalAttributes attrs(text);
    // Results count from 1, so that 0 can mean "not found"; hence the + 1 on indexOf. With the
    // case-sensitive flag set, "uses" does not match "Uses", and the result is 0.
    EXPECT_EQ(PosKeyOfCommentX(text, &attrs, &kHl, 1, QStringLiteral("uses")), text.indexOf(QLatin1String("Uses")) + 1);
    EXPECT_EQ(PosOfCommentX(text, &attrs, &kHl, false, 1, QStringLiteral("uses")), text.indexOf(QLatin1String("Uses")) + 1);
    EXPECT_EQ(PosOfCommentX(text, &attrs, &kHl, true, 1, QStringLiteral("uses")), 0);
    EXPECT_TRUE(PosInComment(text, &attrs, &kHl, false, 3));
    // Positions count from 1 here as well. Position 0 and the one behind the last character are
    // outside the text and count as no comment.
    EXPECT_FALSE(PosInComment(text, &attrs, &kHl, false, 0));
    EXPECT_FALSE(PosInComment(text, &attrs, &kHl, false, int(text.size()) + 1));
}

TEST(RedactorText, UsesClause)
{
    // File names are cut down to unit names, and units already listed in any case are left out:
    // "a.pas" adds nothing to "uses A, b;". Without a clause a new one goes below the unit header,
    // or to the very top if there is none. A clause without its semicolon gets one, and a clause
    // inside a comment is not taken for the real one.
    struct Case { const char *text; QStringList files; const char *expected; } cases[] = {
        {"unit U;\n", {"/x/A.pas", "/x/B.pas"}, "unit U;\nuses A, B;\n"},
        {"unit U;", {"A.pas"}, "unit U;\nuses A;\n"},
        {"uses A, b;\nbegin end.", {"B.pas", "a.pas"}, "uses A, b;\nbegin end."},
        {"uses A;\nbegin end.", {"C.pas"}, "uses A, C;\nbegin end."},
        {"uses A,\n  B;\nbegin end.", {"C.pas"}, "uses A,\n  B, C;\nbegin end."},
        {"uses A", {"C.pas"}, "uses A, C;"},
        {"{ uses X; }\nbegin end.", {"C.pas"}, "uses C;\n{ uses X; }\nbegin end."},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const TPlainPascalAttributes attrs(text);
        EXPECT_EQ(Applied(text, AddToUsesList(text, &attrs, &kHl, c.files, 80)), QString::fromUtf8(c.expected)) << c.text;
    }
    // a long clause wraps at the right edge and never ends with the wrap
    const QString text = QStringLiteral("uses Alpha;");
    const TPlainPascalAttributes attrs(text);
    // The right edge is 16. "uses Alpha, Beta" is exactly 16 characters long, so Beta still fits.
    // Gamma would end at 23, so the line breaks after the comma and the next one starts with a
    // blank.
    EXPECT_EQ(Applied(text, AddToUsesList(text, &attrs, &kHl, {QStringLiteral("Beta.pas"), QStringLiteral("Gamma.pas")}, 16)),
              QStringLiteral("uses Alpha, Beta,\n Gamma;"));
}

TEST(RedactorText, UnitHeaderFollowsFileName)
{
    // A name that differs only in case, "new" against "New", is kept as the user typed it. A text
    // without a header gets one, placed after a leading comment if there is one. The 'unit X' in a
    // string does not count as a header.
    struct Case { const char *text; const char *file; const char *expected; } cases[] = {
        {"unit Old;\nend.", "/p/New.pas", "unit New;\nend."},
        {"unit {c} new;\nend.", "/p/New.pas", "unit {c} new;\nend."},
        {"begin end.", "/p/Main.pas", "unit Main;\n\nbegin end."},
        {"{ top }\nbegin end.", "/p/Main.pas", "{ top }\nunit Main;\n\n\nbegin end."},
        {"'unit X' begin end.", "/p/M.pas", "unit M;\n\n'unit X' begin end."},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const TPlainPascalAttributes attrs(text);
        EXPECT_EQ(Applied(text, ChecheUnitName(text, &attrs, &kHl, QString::fromUtf8(c.file))), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(RedactorText, BracketsAndBlocks)
{
    const QString text = QStringLiteral("begin\n  if (a[1] = ')') then (b;\n  try x; finally y; end;\nend.");
    const TPlainPascalAttributes attrs(text);
    const int open = int(text.indexOf(QLatin1Char('(')));
    // The search finds the quote that closes the string ')', and the character behind it is the
    // bracket of the if. The bracket inside the string comes earlier, so a matcher that counted it
    // would stop too soon.
    const int close = int(text.indexOf(QLatin1String("') then")) + 1);   // the ")" after the string
    EXPECT_EQ(text[close], QLatin1Char(')'));
    EXPECT_EQ(MatchBracket(text, &attrs, &kHl, open), close);
    EXPECT_EQ(MatchBracket(text, &attrs, &kHl, close), open);
    EXPECT_EQ(MatchBracket(text, &attrs, &kHl, int(text.indexOf(QLatin1String("(b")))), -1);   // unmatched
    EXPECT_EQ(MatchBracket(text, &attrs, &kHl, int(text.indexOf(QLatin1String("')'"))) + 1), -1);   // inside a string
    int endPos = 0, opener = 0;
    // From inside the try part the innermost block is the try itself. The finally does not close
    // it, so its end is the first "end;".
    ASSERT_TRUE(FindCurrentBlock(text, &attrs, &kHl, int(text.indexOf(QLatin1String("x;"))), endPos, opener));
    EXPECT_EQ(opener, text.indexOf(QLatin1String("try")));
    EXPECT_EQ(endPos, text.indexOf(QLatin1String("end;")));
    // Index 2 lies within the word "begin", which already counts as inside that block. The inner
    // try and its "end;" are skipped as a pair, so the block ends at the last "end".
    ASSERT_TRUE(FindCurrentBlock(text, &attrs, &kHl, 2, endPos, opener));
    EXPECT_EQ(opener, 0);
    EXPECT_EQ(endPos, text.lastIndexOf(QLatin1String("end")));
    // The word is taken on both sides of the caret and may hold digits and underscores, but stops
    // at the bracket. Left is the character before the caret; at column 1 there is none, so it is
    // null.
    const TPositionData d = GetCurentPosition(QStringLiteral("  Foo_1(x"), 5, 3);
    EXPECT_EQ(d.Word, QStringLiteral("Foo_1"));
    EXPECT_EQ(d.Left, QLatin1Char('o'));
    EXPECT_TRUE(GetCurentPosition(QStringLiteral("ab"), 1, 1).Left.isNull());
    EXPECT_EQ(TrimTrailingBlanks(QStringLiteral("a  \nb\t\n")), QStringLiteral("a\nb\n"));
}
