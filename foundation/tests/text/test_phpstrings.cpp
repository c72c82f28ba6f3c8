/*
 * Checks PHP-like string functions against fixed results: splitting and joining, reversing,
 * repeating, substring copying and random ranges. Functions that return a list hand it to the
 * caller, and joined() flattens and frees it in one step. The random test can only check bounds,
 * so it draws many times from each range.
 */
#include "foundation/text/PhpStrings.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
std::string joined(TValList *list)
{
    // Keeps a refused call apart from a list that flattens to an empty text.
    if (!list)
        return "<null>";
    std::unique_ptr<TValList> owned(list);
    return S(Flatten(list));
}
} // namespace

TEST(PhpStrings, Explode)
{
    const struct {
        const char *delimiter;
        const char *text;
        // The largest number of pieces, the last one taking the rest; 0 and -1 set no limit.
        // Pieces are trimmed before the rest is put together again, so "a , b,c" with limit 1
        // gives "a,b,c". An empty piece at the end is dropped, one in the middle stays.
        int limit;
        const char *expected;
    } cases[] = {
        {",", "a, b ,c", 0, "0=a;1=b;2=c"},
        {",", "a,b,", 0, "0=a;1=b"},
        {",", "a,,b", 0, "0=a;1=;2=b"},
        {",", "a,b,c", 2, "0=a;1=b,c"},
        {",", "a,b,c,d", 3, "0=a;1=b;2=c,d"},
        {",", "a,b", 5, "0=a;1=b"},
        {",", "abc", 1, "0=abc"},
        {",", "a , b,c", 1, "0=a,b,c"},
        {",", "", 0, "0="},
        {",", "a,b", -1, "0=a;1=b"},
        {"::", "x::y", 0, "0=x;1=y"},
        {"", "abc", 0, "<null>"},
        {".", "пример.рф", 0, "0=пример;1=рф"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(joined(explode(QString::fromUtf8(c.delimiter), QString::fromUtf8(c.text), c.limit)),
                  c.expected);
    }
}

TEST(PhpStrings, ImplodeJoinsAndCanFreeTheList)
{
    auto *list = explode(QStringLiteral(","), QStringLiteral("a,b,c"));
    // This call leaves the list alive for the next one, which frees it; the pointer must not be
    // used after that.
    EXPECT_EQ(S(implode(QStringLiteral("."), list)), "a.b.c");
    EXPECT_EQ(S(implode(QStringLiteral("-"), list, true)), "a-b-c"); // freed: ASan would see a leak otherwise
    EXPECT_EQ(S(implode(QStringLiteral("-"), nullptr)), "");
}

TEST(PhpStrings, StrSplit)
{
    EXPECT_EQ(joined(str_split(QStringLiteral("abcde"), 2)), "0=ab;1=cd;2=e");
    EXPECT_EQ(joined(str_split(QStringLiteral("ab"), 5)), "0=ab");
    EXPECT_EQ(joined(str_split(QStringLiteral("абв"), 1)), "0=а;1=б;2=в");
    EXPECT_EQ(joined(str_split(QString(), 1)), "<null>");
    EXPECT_EQ(joined(str_split(QStringLiteral("ab"), 0)), "<null>");
}

TEST(PhpStrings, SmallTextFunctions)
{
    EXPECT_EQ(S(strrev(QStringLiteral(" ab"))), "ba ");
    EXPECT_EQ(S(strrev(QStringLiteral("   "))), "");
    // The emoji is two UTF-16 units, which must keep their order while the characters around them
    // are reversed.
    EXPECT_EQ(S(strrev(QStringLiteral("аб😀"))), "😀ба");
    EXPECT_EQ(S(ucfirst(QStringLiteral("ёжик"))), "Ёжик");
    EXPECT_EQ(S(ucfirst(QStringLiteral("abc"))), "Abc");
    EXPECT_EQ(S(ucfirst(QString())), "");
    EXPECT_EQ(S(str_repeat(QStringLiteral("ab"), 3)), "ababab");
    EXPECT_EQ(S(str_repeat(QStringLiteral("ab"), 0)), "");
    EXPECT_EQ(S(str_repeat(QStringLiteral("ab"), -2)), "");
    // 6 * 2000000000 is 12000000000 characters, more than a 32-bit size can hold, so the length
    // has to be checked before anything is built.
    EXPECT_THROW(str_repeat(QStringLiteral("abcdef"), 2000000000), std::length_error);
    EXPECT_TRUE(StrIsIntteger(QStringLiteral(" -12")));
    EXPECT_FALSE(StrIsIntteger(QStringLiteral("99999999999")));
    EXPECT_FALSE(StrIsIntteger(QStringLiteral("1.0")));
}

TEST(PhpStrings, Copy)
{
    const struct {
        // A negative start counts from the end, -2 being "e". Length 0 copies to the end and a
        // negative length leaves that many characters off: start 2 with -1 gives "cde". With
        // oneBased, a start of 0 acts like 1.
        int start;
        bool oneBased;
        int length;
        const char *expected;
    } cases[] = {
        {1, false, 2, "bc"}, {1, true, 2, "ab"},  {0, true, 2, "ab"},   {-2, false, 0, "ef"},
        {-2, false, 1, "e"}, {-99, false, 2, "ab"}, {0, false, -2, "abcd"}, {0, false, -7, ""},
        {0, false, 0, "abcdef"}, {5, false, 9, "f"}, {6, false, 1, ""}, {99, true, 1, ""},
        {2, false, -1, "cde"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.oneBased) + "," + std::to_string(c.length));
        EXPECT_EQ(S(string_lib::Copy(QStringLiteral("abcdef"), c.start, c.oneBased, c.length)), c.expected);
    }
    EXPECT_EQ(S(string_lib::Copy(QString(), 0, false, 3)), "");
}

TEST(PhpStrings, RandomRangeNeverReturnsTheLargerBound)
{
    // The bounds may come in either order, and the larger one is excluded.
    for (auto [a, b] : {std::pair{3, 7}, std::pair{7, 3}, std::pair{-2, 1}}) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (int i = 0; i < 500; ++i) {
            const int r = RandomRange(a, b);
            EXPECT_GE(r, lo);
            EXPECT_LT(r, hi);
        }
    }
    EXPECT_EQ(RandomRange(5, 5), 5);
    // The width here is 2^32 - 1, which does not fit a signed 32-bit integer.
    const int wide = RandomRange(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}
