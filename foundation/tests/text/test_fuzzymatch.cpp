/*
 * Checks a similarity percentage against fixed pairs, long texts and random pairs. Matching
 * counts, for one length, the pieces of the first text and how many of them occur in the second.
 * IndistinctMatching must equal those counts summed over both directions and all lengths up to the
 * limit, as a whole percentage.
 */
#include "foundation/text/FuzzyMatch.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FuzzyMatch, Percentages)
{
    const struct {
        int max;
        const char *input;
        const char *standard;
        int expected;
    } cases[] = {
        {4, "слово", "слово", 100},
        {5, "слово", "слово", 100},
        {40, "слово", "слово", 100},
        {3, "кот", "КОТ", 100},
        {2, "Ёж", "ёж", 100},
        {4, "abc", "xyz", 0},
        {2, "abcd", "abxd", 57},
        {1, "abcd", "abxd", 75},
        {0, "abc", "abc", 0},
        {-1, "abc", "abc", 0},
        {4, "", "abc", 0},
        {4, "abc", "", 0},
        {2, "a", "a", 100},
        {3, "aaa", "a", 57}, // length 1: 3/3 + 1/1; length 2: 0/2; length 3: 0/1 -> 4/7
    };
    // For "abcd" and "abxd" with limit 2, length 1 gives 3/4 each way and length 2 gives 1/3 each
    // way: 8/14, cut down to 57.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.input) + " / " + c.standard + " / " + std::to_string(c.max));
        EXPECT_EQ(IndistinctMatching(c.max, QString::fromUtf8(c.input), QString::fromUtf8(c.standard)), c.expected);
    }
}

TEST(FuzzyMatch, MatchingCountsOneLength)
{
    const TMatchCounts one = Matching(QStringLiteral("abcd"), QStringLiteral("abxd"), 2);
    EXPECT_EQ(one.Tried, 3u);
    EXPECT_EQ(one.Found, 1u);
    const TMatchCounts tooShort = Matching(QStringLiteral("ab"), QStringLiteral("abc"), 3);
    EXPECT_EQ(tooShort.Tried, 0u);
    EXPECT_EQ(tooShort.Found, 0u);
    // The pieces are abc, bca, cab and abc; the repeated abc counts twice, and case is ignored.
    const TMatchCounts longer = Matching(QStringLiteral("abcabc"), QStringLiteral("xxABCx"), 3);
    EXPECT_EQ(longer.Tried, 4u);
    EXPECT_EQ(longer.Found, 2u);
}

TEST(FuzzyMatch, LongTextsWithTheirFullLengthStayInRange)
{
    QString a, b; // b: a rotated, with one foreign letter
    for (int i = 0; i < 2000; ++i) {
        a += QChar(u'а' + (i * 7) % 32);
    }
    b = a.mid(1000) + QStringLiteral("x") + a.left(1000);
    // This tries 2,001,000 pieces of a and 2,003,000 of b; those containing the foreign x keep the
    // result below 100.
    const int r = IndistinctMatching(2000, a, b);
    EXPECT_GT(r, 0);
    EXPECT_LT(r, 100);
    EXPECT_EQ(IndistinctMatching(2000, a, a), 100);
}

// Both directions come from one pass: the result must equal the share counted one direction and one
// length at a time, for texts that share pieces, differ in case and run past Cyrillic's basic letters.
TEST(FuzzyMatch, OnePassAgreesWithEachDirectionCountedApart)
{
    const QString alphabet = QStringLiteral("абвгдАБВГДёЁabcABC-ѢѣλΛ");
    // A fixed seed makes every run test the same 300 pairs, so a failure can be repeated.
    uint32_t seed = 12345;
    // Takes the upper bits, because the low bits of such a generator repeat after short cycles.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 300; ++round) {
        QString a, b;
        const int na = 1 + int(next() % 12), nb = 1 + int(next() % 12);
        for (int i = 0; i < na; ++i)
            a += alphabet[qsizetype(next() % uint32_t(alphabet.size()))];
        for (int i = 0; i < nb; ++i)
            b += alphabet[qsizetype(next() % uint32_t(alphabet.size()))];
        const int maxLength = 1 + int(next() % 6);
        uint64_t tried = 0, found = 0;
        // Runs up to the longer text: past the shorter one's length, only the longer adds tried
        // pieces, and they all miss.
        for (int n = 1; n <= std::min(maxLength, int(std::max(a.size(), b.size()))); ++n) {
            const TMatchCounts ab = Matching(a, b, n), ba = Matching(b, a, n);
            tried += ab.Tried + ba.Tried;
            found += ab.Found + ba.Found;
        }
        const int expected = tried == 0 ? 0 : int((long double)found / (long double)tried * 100.0L);
        ASSERT_EQ(IndistinctMatching(maxLength, a, b), expected) << a.toStdString() << " / " << b.toStdString();
    }
}
