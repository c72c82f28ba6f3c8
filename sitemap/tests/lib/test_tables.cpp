#include "sitemap/lib/sitemap_lib.h"

#include <gtest/gtest.h>

TEST(SitemapTables, ChangeFrequencyConversions)
{
    EXPECT_EQ(GetIndexChangeFreq("Weekly"), 3); // case-sensitive, unknown falls back to daily
    EXPECT_EQ(GetIndexChangeFreq("weekly"), 4);
    EXPECT_EQ(GetIndexChangeFreq(""), 0);
    EXPECT_EQ(GetChangeFreqByIndex(0), "");
    EXPECT_EQ(GetChangeFreqByIndex(8), "");
    EXPECT_EQ(GetChangeFreqByIndex(7), "never");
    EXPECT_EQ(GetChangeFreqByIndex2(0), QString::fromUtf8("Нет"));
    EXPECT_EQ(GetChangeFreqByIndex2(-1), "");
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(GetIndexChangeFreq(GetChangeFreqByIndex(i)), i);
}

TEST(SitemapTables, PriorityAndMethodConversions)
{
    struct Case { const char *text; int index; } cases[] = {
        {"0.50", 5}, {"1", 5}, {" 0.5", 5}, {"", 0}, {"0.1", 1}, {"1.0", 10}, {"0.9", 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetIndexPriority(c.text), c.index) << c.text;
    EXPECT_EQ(GetPriorityByIndex(10), "1.0");
    EXPECT_EQ(GetPriorityByIndex(11), "");
    EXPECT_EQ(GetPriorityByIndex2(11), QString::fromUtf8("Нет"));
    EXPECT_EQ(GetMethodByIndex(0), "GET");
    EXPECT_EQ(GetMethodByIndex(2), "GET");
    EXPECT_EQ(GetMethodByIndex(1), "POST");
}
