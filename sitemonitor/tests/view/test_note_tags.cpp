// The note editor's tag routines: wrapping a selection, finding the enclosing pair, unwrapping it.
#include "sitemonitor/view/NoteTags.h"

#include <gtest/gtest.h>

namespace {

// Each case goes through ToggleTags once and checks the new text and where the selection lands.
// Positions count from 0, and the selection keeps covering the same characters. In the link case
// the word starts at 26, behind an opening tag of 22 characters, so a selection at 28 moves to 6
// once the tag is gone.
TEST(NoteTags, TogglingAPairAroundTheSelection)
{
    struct Case {
        const char *name;
        const char *text;
        int start, length;
        const char *open, *close;
        const char *after;
        int afterStart, afterLength;
    };
    const Case cases[] = {
        {"wrap a selected word", "one two three", 4, 3, "<B>", "</B>", "one <B>two</B> three", 7, 3},
        {"cursor inside bold unwraps", "one <B>two</B> three", 8, 0, "<B>", "</B>", "one two three", 5, 0},
        {"selected word inside bold unwraps", "one <B>two</B> three", 7, 3, "<B>", "</B>", "one two three", 4, 3},
        {"after a closed pair wraps again", "<B>a</B> b", 9, 1, "<B>", "</B>", "<B>a</B> <B>b</B>", 12, 1},
        {"an opening marker in another case is not found", "x <i>word</I> y", 6, 0, "<I>", "</I>", "x <i>w<I></I>ord</I> y", 9, 0},
        {"link inside unwraps with its address", "see <A href=\"http://a.ru\">site</A> now", 28, 2, "<A ", "</A>",
         "see site now", 6, 2},
        {"empty text", "", 0, 0, "<U>", "</U>", "<U></U>", 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qx::NoteText out = qx::ToggleTags({c.text, c.start, c.length}, c.open, c.close);
        EXPECT_EQ(out.text, QString::fromUtf8(c.after));
        EXPECT_EQ(out.start, c.afterStart);
        EXPECT_EQ(out.length, c.afterLength);
    }
}

TEST(NoteTags, ScansAndCaseFreePositions)
{
    // IPos counts from 1: a match behind one character gives 2, which leaves 0 to mean no match.
    EXPECT_EQ(qx::IPos("</b>", "a</B>"), 2);
    EXPECT_EQ(qx::IPos("x", "abc"), 0);
    EXPECT_TRUE(qx::ScanBackward("<B>ab", 4, "<B>", "</B>"));
    // A pair that closes before the position does not enclose it.
    EXPECT_FALSE(qx::ScanBackward("<B>a</B>b", 9, "<B>", "</B>"));
    EXPECT_FALSE(qx::ScanBackward("<A href", 7, "<A ", "</A>")); // the opening tag is not complete
    EXPECT_TRUE(qx::ScanForward("ab</B>", 1, "<B>", "</B>"));
    // Going forward, an opening tag met first starts another pair, so the closing tag behind it
    // does not count.
    EXPECT_FALSE(qx::ScanForward("ab<B>c</B>", 1, "<B>", "</B>"));
    EXPECT_FALSE(qx::HasTags("<B>a", 4, "<B>", "</B>"));
}

} // namespace
