/*
 * Checks the script text helpers: upper-casing, searches forward and backward, the test for a
 * position inside a comment, and the questions put to a syntax highlighter. Text positions count
 * from 1, and a search returns 0 when it finds nothing. The highlighter functions ask an attribute
 * source for the style at a column and row, which a fake editor here answers from a map.
 */
#include "foundation/scripttext/ScriptUtils.h"

#include <gtest/gtest.h>
#include <map>

using namespace script_utils_unit;

TEST(ScriptUtils, UpperCaseFollowsTheCyrillicCodePage)
{
    EXPECT_EQ(UpperCase(QString::fromUtf8("abz АБя ёђѓљњќћџўјґєѕії é ß 1")),
              QString::fromUtf8("ABZ АБЯ ЁЂЃЉЊЌЋЏЎЈҐЄЅІЇ é ß 1"));
    EXPECT_EQ(UpperChar(QChar(0x045D)), QChar(0x045D)); // not in the code page: stays
}

TEST(ScriptUtils, PosLastAndPosText)
{
    // PosLast gives the start of the last match that ends before pos, ignoring case. In xABxab the
    // match at 5 ends at 6, so pos 7 finds it, while pos 6 falls back to the one at 2. PosText
    // searches forward from its third argument.
    struct Case {
        const char *find;
        const char *source;
        int pos;
        int last;
        int text;
    } cases[] = {
        {"ab", "xABxab", 7, 5, 2},
        {"ab", "xABxab", 6, 2, 2},
        {"ab", "xABxab", 3, 0, 2},  // "ab" at 2 ends at 3, not before it
        {"ab", "xABxab", 4, 2, 2},
        {"ab", "xABxab", 99, 5, 2}, // past the end
        {"ab", "xABxab", 1, 0, 2},
        {"", "xab", 4, 0, 0},
        {"ab", "", 4, 0, 0},
        {"abc", "ab", 3, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PosLast(c.find, c.source, c.pos), c.last) << c.find << " in " << c.source << " @" << c.pos;
        EXPECT_EQ(PosText(c.find, c.source, 1), c.text) << c.find << " in " << c.source;
    }
    EXPECT_EQ(PosText("AB", "xxab", 1), 3);
    EXPECT_EQ(PosText("ab", "abxab", 2), 4);
    EXPECT_EQ(PosText("ab", "abxab", 5), 0);
    // A start below 1 is taken as the beginning of the text.
    EXPECT_EQ(PosText("ab", "abxab", -3), 1);
    // Positions count characters, not UTF-8 bytes: four characters stand before the match.
    EXPECT_EQ(PosText(QString::fromUtf8("ПРИВЕТ"), QString::fromUtf8("да, привет"), 1), 5);
}

TEST(ScriptUtils, IsComent)
{
    // Positions just after a closing brace or a line end are outside again: in the fourth case CR
    // and LF are 7 and 8, and y at 9 is plain code.
    struct Case {
        const char *source;
        int position;
        bool inside;
    } cases[] = {
        {"{ x } y", 7, false},
        {"{ x y", 5, true},
        {"a // x y", 8, true},
        {"a // x\r\ny", 9, false},
        {"a // x\ny", 8, false}, // a line feed alone ends the line too
        {"{ a } // b", 10, true},
        {"abc", 3, false},
        {"", 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsComent(c.source, c.position), c.inside) << c.source << " @" << c.position;
}

TEST(ScriptUtils, PosLastOfComent)
{
    // The search starts past the end of the text. The end at 9 lies in the line comment and is
    // passed over, which leaves the one at 1.
    EXPECT_EQ(PosLastOfComent("end", "end; // end", 12), 1);
    EXPECT_EQ(PosLastOfComent("END", "begin end; { end }", 19), 7);
    EXPECT_EQ(PosLastOfComent("end", "{ end } // end", 15), 0);
    EXPECT_EQ(PosLastOfComent("end", "x", 2), 0);
}

namespace {

class FakeEditor : public TScriptAttributeSource {
public:
    std::map<std::pair<int, int>, int> styles;
    // The key is column first, then row. A cell without a style returns false and leaves attribute
    // untouched.
    bool GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const override
    {
        auto it = styles.find({column, row});
        if (it == styles.end())
            return false;
        attribute = it->second;
        return true;
    }
};

} // namespace

TEST(ScriptUtils, HighlighterZones)
{
    using S = TPascalStyleHighlighter;
    FakeEditor editor;
    editor.styles = {{{1, 1}, S::Keyword},     {{2, 1}, S::CommentLine},     {{3, 1}, S::SingleQuotedString},
                     {{4, 1}, S::PreProcessor}, {{5, 1}, S::Identifier}};
    const S hl;
    // Comments, quoted strings and preprocessor text form the zone; passing true as the last
    // argument adds keywords to it. PosIsKeyWord accepts the keyword style alone, and a plain
    // identifier belongs to neither.
    struct Case {
        int column;
        bool zone, zoneWithKeywords, keyword;
    } cases[] = {
        {1, false, true, true}, {2, true, true, false}, {3, true, true, false},
        {4, true, true, false}, {5, false, false, false}, {6, false, false, false}, // 6: no attribute
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsCommentZoneX(&editor, c.column, 1, &hl, false), c.zone) << c.column;
        EXPECT_EQ(IsCommentZoneX(&editor, c.column, 1, &hl, true), c.zoneWithKeywords) << c.column;
        EXPECT_EQ(PosIsKeyWord(&editor, c.column, 1, &hl), c.keyword) << c.column;
    }
    // Columns 2 and 1 would give true with a highlighter, so these results come from the null
    // pointers alone.
    EXPECT_FALSE(IsCommentZoneX(&editor, 2, 1, nullptr, true));
    EXPECT_FALSE(PosIsKeyWord(&editor, 1, 1, nullptr));
    EXPECT_FALSE(PosIsKeyWord(nullptr, 1, 1, &hl));
}
