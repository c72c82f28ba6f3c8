/*
 * Spells numbers out as Russian words and compares the result with fixed texts: whole counts with
 * a unit, rounded fractions, and the analyser object called directly. Blanks at the end are part
 * of the expected text except in the FloatToText table, whose results are trimmed first. The last
 * test computes its reference on one thread and then repeats the same calls from four.
 */
#include "foundation/text/NumberWords.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>
#include <thread>

TEST(NumberWords, CountOfUnits)
{
    const struct {
        const TRusWord *unit;
        // Without cuMinus the sign is dropped, so -7 gives "семь". cuDigits writes figures but
        // still picks the unit's form: 22 "тысячи" against 5 "тысяч".
        uint32_t flags;
        int64_t value;
        // Words end in a blank after the unit; NoUnit after a non-zero last group leaves two, so
        // 12 ends in two blanks and 1000 in one.
        const char *expected;
    } cases[] = {
        {&rusword::Thousands, 0, 21, "двадцать одна тысяча "},
        {&rusword::Thousands, 0, 3, "три тысячи "},
        {&rusword::Thousands, 0, 11, "одиннадцать тысяч "},
        {&rusword::NoUnit, 0, 12, "двенадцать  "},
        {&rusword::NoUnit, 0, 5001, "пять тысяч один  "},
        {&rusword::NoUnit, 0, 2000000, "два миллиона "},
        {&rusword::NoUnit, 0, 1000000000, "один миллиард "},
        {&rusword::NoUnit, 0, 1000, "одна тысяча "},
        {&rusword::NoUnit, 0, 999999999999, "девятьсот девяносто девять миллиардов девятьсот девяносто девять "
                                            "миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять  "},
        {&rusword::NoUnit, 0, 115, "сто пятнадцать  "},
        {&rusword::NoUnit, 0, 0, ""},
        {&rusword::Millions, cuWriteZero, 0, "ноль миллионов"},
        {&rusword::NoUnit, 0, -7, "семь  "},
        {&rusword::NoUnit, cuMinus, -7, "минус семь  "},
        {&rusword::NoUnit, cuPlus, 7, "плюс семь  "},
        {&rusword::Thousands, cuDigits | cuMinus, -5, "-5 тысяч"},
        {&rusword::Thousands, cuDigits, -5, "5 тысяч"},
        {&rusword::Thousands, cuDigits | cuPlus, 22, "+22 тысячи"},
        {&rusword::Millions, cuDigits, 5000000000011, "5000000000011 миллионов"},
        {&rusword::Thousands, cuDigits | cuWriteZero, 0, "0 тысяч"},
        {&rusword::WholePart, 0, 2, "две целых "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(S(CountOfUnits(*c.unit, c.flags, c.value)), c.expected);
    }
    // In words the limit lies just above the table's 999999999999, though cuDigits takes
    // 5000000000011.
    EXPECT_THROW(CountOfUnits(rusword::NoUnit, 0, 1000000000000), std::out_of_range);
    EXPECT_THROW(CountOfUnits(rusword::NoUnit, 0, INT64_MIN), std::out_of_range);
}

TEST(NumberWords, FloatToText)
{
    const struct {
        double value;
        // An upper limit of places: 0.00004 at 4 rounds to 0, 2.99999 carries up to 3, and
        // trailing zeros of the fraction go. At 0 places a half goes to the even neighbour, 2.5 to
        // 2 and 3.5 to 4.
        int decimals;
        const char *expected;
    } cases[] = {
        {1.5, 4, "одна целая пять десятых"},
        {0.25, 4, "ноль целых двадцать пять сотых"},
        {2.0001, 4, "две целых одна десятитысячная"},
        {-3, 4, "минус три"},
        {0, 4, "ноль"},
        {0.00004, 4, "ноль"},
        {1.5000, 4, "одна целая пять десятых"},
        {2.99999, 4, "три"},
        {-0.5, 1, "минус ноль целых пять десятых"},
        {2.5, 0, "два"},
        {3.5, 0, "четыре"},
        {1.001, 9, "одна целая одна тысячная"},
        {21.21, 2, "двадцать одна целая двадцать одна сотая"},
        {1e13, 4, "10000000000000"},
        {1.0 / 0.0, 4, "INF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(S(FloatToText(c.decimals, c.value).trimmed()), c.expected);
    }
}

TEST(NumberWords, AmountOfUnitsFlags)
{
    EXPECT_EQ(S(AmountOfUnits(rusword::NoUnit, 4, auKeepZeros, 1.5)), "одна целая пять тысяч десятитысячных");
    EXPECT_EQ(S(AmountOfUnits(rusword::Thousands, 1, auPlus, 2.5)), "плюс две целых пять десятых тысячи");
    EXPECT_EQ(S(AmountOfUnits(rusword::Thousands, 2, 0, 5)), "пять тысяч ");
    EXPECT_EQ(S(AmountOfUnits(rusword::NoUnit, 2, 0, 0.5)), "пять десятых ");
    // -0.001 rounds to zero at two places, and that zero gets no minus even with auMinus.
    EXPECT_EQ(S(AmountOfUnits(rusword::Millions, 2, auMinus, -0.001)), "ноль миллионов");
}

TEST(NumberWords, AnalyserSteps)
{
    TNumberAnalyser a;
    EXPECT_EQ(S(a.ConvertToText(rusword::Thousands, 512)), "пятьсот двенадцать тысяч ");
    // The getters read what the last ConvertToText left, so they come before the next conversion.
    // 512 is held as 12 in level 1, 0 in level 2 and 5 in level 3, because twelve is a single
    // word.
    EXPECT_EQ(a.GetLevels(1), 12);
    EXPECT_EQ(a.GetLevels(2), 0);
    EXPECT_EQ(a.GetLevels(3), 5);
    EXPECT_EQ(a.GetGender(), 2);
    EXPECT_EQ(S(a.ConvertToText(rusword::Millions, 0)), "");
    EXPECT_EQ(S(a.GetNumberInWord(1, 1)), "один");
}

TEST(NumberWords, SameResultsFromManyThreadsAtOnce)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i)
        expected.push_back(S(FloatToText(4, i * 1.25 + 1000000)));
    // The threads only count differences; the check waits until they are joined, which also keeps
    // the captured locals alive while they run.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < 200; ++i)
                    if (S(FloatToText(4, i * 1.25 + 1000000)) != expected[size_t(i)])
                        ++mismatches;
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(&NumberAnalyser(), &NumberAnalyser());
}
