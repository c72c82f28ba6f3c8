#include "foundation/ui/treeheader/SubColumnLayout.h"

#include <gtest/gtest.h>

namespace {

// Every character 7 px wide (8 in bold), 14 px high (16 in bold).
QSize fixedMeasure(const QString &text, TFontStyles style)
{
    const bool bold = style & fsBold;
    return QSize(int(text.size()) * (bold ? 8 : 7), bold ? 16 : 14);
}

struct Fixture {
    TVirtualSubColumnItems items{nullptr};

    Fixture(std::initializer_list<const char *> words, const char *separator = " | ")
    {
        items.SplitSubElements().SetText(QString::fromLatin1(separator));
        for (const char *w : words)
            items.Items().Add()->SetText(QString::fromLatin1(w));
    }
    TSubColumnHeaderLayout layout(const QString &caption, int width, int left = 0, int gap = 0)
    {
        return LayoutSubColumnHeader(items, caption, QRect(left, 0, width, 20), gap, fixedMeasure);
    }
};

} // namespace

TEST(SubColumnLayout, UpperTextPlacement)
{
    struct Case {
        TColumnSplitPosition pos;
        int left, width;
        const char *caption;
        int x;
        const char *shown;
    } cases[] = {
        {_kLeft, 0, 100, "abc", 5, "abc"},
        {_kRight, 0, 100, "abc", 100 - 5 - 21, "abc"},
        {_kCenter, 0, 100, "abc", 50 - 10, "abc"},   // round(21 / 2) = 10 (half to even)
        {_kCenter, 10, 101, "ab", 10 + 50 - 7, "ab"}, // round(101 / 2) = 50
        {_kCenter, 0, 100, "", 50, ""},
        // Wider than the column less both margins (90 px): fitted to 90 px, then the last three give way.
        {_kCenter, 0, 100, "0123456789abcdef", 5, "0123456789..."},
        {_kRight, 0, 100, "0123456789abcdef", 5, "0123456789..."},
        {_kCenter, 0, 12, "abcdef", 5, "..."}, // no room at all: only the dots
    };
    for (const auto &c : cases) {
        Fixture f({});
        f.items.SetColumnPosition(c.pos);
        const auto l = f.layout(QString::fromLatin1(c.caption), c.width, c.left);
        EXPECT_EQ(l.Upper.Rect.left(), c.x) << c.caption << " pos " << c.pos;
        EXPECT_EQ(l.Upper.Rect.top(), 5);
        EXPECT_EQ(l.Upper.Text, QString::fromLatin1(c.shown)) << c.caption;
        EXPECT_EQ(f.items.Text(), QString::fromLatin1(c.caption)); // taken from the column caption
    }
}

TEST(SubColumnLayout, OwnTextWhenNotTakenFromCaption)
{
    Fixture f({});
    f.items.SetGetTextFromColumnText(false);
    f.items.SetText("own");
    EXPECT_EQ(f.layout("caption", 100).Upper.Text, "own");
}

TEST(SubColumnLayout, BreakLineAndLowerLineWhenEverythingFits)
{
    Fixture f({"Ya", "Go"});
    f.items.GeneralStyle().SetStyle(fsBold);
    f.items.SetBreakLineWidth(2);
    const auto l = f.layout("Cap", 100, 10);
    // y2 = 5 + 16 + 5; the break line spans the cell less the margins.
    EXPECT_EQ(l.BreakLine, QLine(15, 26, 10 + 100 - 5, 26));
    EXPECT_EQ(l.LowerTop, 26 + 2 + 5);
    EXPECT_EQ(l.LowerWidth, 14 + 21 + 14);
    ASSERT_EQ(l.Elements.size(), 2);
    ASSERT_EQ(l.Separators.size(), 1);
    const int x0 = 10 + 50 - 24; // centred: round(100 / 2) + L - round(49 / 2)
    EXPECT_EQ(l.Elements[0].Rect, QRect(x0, 33, 14, 14));
    EXPECT_EQ(l.Separators[0].Rect, QRect(x0 + 14, 33, 21, 14));
    EXPECT_EQ(l.Elements[1].Rect.left(), x0 + 35);
    EXPECT_EQ(l.Elements[1].Text, "Go");
    EXPECT_EQ(l.NeededHeight, 33 + 14 + 5);
    // The measured sizes stay with the elements and the separator.
    EXPECT_EQ(f.items.Items().GetItem(1)->Info.Width, 14);
    EXPECT_EQ(f.items.Items().GetItem(1)->Info.DisplayText, "Go");
    EXPECT_EQ(f.items.SplitSubElements().Width, 21);
}

TEST(SubColumnLayout, BreakLineLeavesRoomForTheSortGlyph)
{
    Fixture f({});
    EXPECT_EQ(f.layout("x", 100, 0, 16).BreakLine.x2(), 100 - 5 - 16);
}

TEST(SubColumnLayout, TooWideLowerLineCutsOnlyWhatDoesNotFitItsShare)
{
    // 70 px column: a = 60, separators 2 * 7 = 14, share = round(46 / 3) = 15 px.
    Fixture f({"ab", "abcdef", "wxyz"}, "/");
    const auto l = f.layout("c", 70);
    ASSERT_EQ(l.Elements.size(), 3);
    EXPECT_EQ(l.Elements[0].Text, "ab");     // fits its share whole
    EXPECT_EQ(l.Elements[1].Text, "...");    // fitted "abc" loses three characters
    EXPECT_EQ(l.Elements[2].Text, "...");    // fitted "wxy"
    EXPECT_EQ(l.Elements[0].Rect.left(), 5); // the line is as wide as the cell allows
    EXPECT_EQ(l.Elements[1].Rect.left(), 5 + 14 + 7);

    Fixture g({"abcdefghij", "k"}, "");
    const auto m = g.layout("c", 50); // a = 40, share 20: "abc" then cut
    EXPECT_EQ(m.Elements[0].Text, "...");
    EXPECT_EQ(m.Elements[1].Text, "k");
    Fixture h({"abcdefghijklmnop", "k"}, "");
    EXPECT_EQ(h.layout("c", 100).Elements[0].Text, "abcd..."); // share 45: fitted to 7 characters
}

TEST(SubColumnLayout, ClearedSeparatorKeepsItsLastSize)
{
    Fixture f({"a", "b"}, " | ");
    f.layout("c", 200);
    f.items.SplitSubElements().SetText(QString());
    const auto l = f.layout("c", 200);
    ASSERT_EQ(l.Separators.size(), 1);
    EXPECT_EQ(l.Separators[0].Rect.width(), 21);
    EXPECT_EQ(l.Elements[1].Rect.left() - l.Elements[0].Rect.right() - 1, 21);
}

TEST(SubColumnLayout, BorderLineX)
{
    struct Case {
        TColumnSplitPosition pos;
        int left, right, margin, pen, x;
    } cases[] = {
        {_kLeft, 10, 110, 5, 1, 10},
        {_kRight, 10, 110, 5, 3, 107},
        {_kCenter, 10, 110, 5, 1, 110 - 45},
        {_kCenter, 10, 111, 5, 1, 111 - 46}, // round(45.5) = 46
        {_kCenter, 10, 17, 5, 1, 15},        // narrower than both margins: left edge plus the margin
        {_kCenter, 10, 20, 5, 1, 20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubColumnBorderX(c.pos, c.left, c.right, c.margin, c.pen), c.x)
            << c.pos << " " << c.left << ".." << c.right;
}

TEST(SubColumnLayout, HeaderBorderLine)
{
    Fixture f({});
    EXPECT_FALSE(f.layout("c", 100).HasBorderLine);
    f.items.SetColumnBorderLine(true);
    f.items.SetColumnBorderPos(_kRight);
    f.items.SetColumnBorderLineSize(2);
    const auto l = f.layout("c", 100, 30);
    EXPECT_TRUE(l.HasBorderLine);
    EXPECT_EQ(l.BorderLine, QLine(128, 0, 128, 22));
}

TEST(SubColumnLayout, FitText)
{
    EXPECT_EQ(FitTextToWidth("abcdef", 14, 0, fixedMeasure), "ab");
    EXPECT_EQ(FitTextToWidth("abcdef", 15, 0, fixedMeasure), "abc"); // may pass by one character
    EXPECT_EQ(FitTextToWidth("abcdef", 0, 0, fixedMeasure), "");
    EXPECT_EQ(CutWithDots("ab"), "...");
    EXPECT_EQ(CutWithDots("abcde"), "ab...");
}
