// Search and replace over a text: plain and regular-expression searches, scopes, directions, whole
// words, the replace-all text, the text at the caret and the histories.
#include "texttools/synonymizer/SynPickList.h"
#include "texttools/synonymizer/SynSearch.h"

#include <gtest/gtest.h>

using namespace qx::synonymizer;

TEST(SynSearchFind, PlainAndRegexTable)
{
    const QString text = "Дом и дом, домик. DOM dom-2\nвторой дом";
    struct Case {
        const char *pattern;
        bool backwards, caseSensitive, wholeWords, regex;
        qsizetype from, scopeStart, scopeEnd;
        qsizetype start, length; // -1: not found
    } cases[] = {
        {"дом", false, false, false, false, 0, 0, -1, 0, 3},
        {"дом", false, true, false, false, 0, 0, -1, 6, 3},
        {"дом", false, false, false, false, 1, 0, -1, 6, 3},
        {"дом", false, false, true, false, 7, 0, -1, 35, 3},      // "домик" is no whole word
        {"дом", true, false, false, false, 34, 0, -1, 11, 3},     // backwards from before the last one
        {"дом", true, false, true, false, 34, 0, -1, 6, 3},
        {"dom", false, false, false, false, 0, 0, -1, 18, 3},
        {"dom", false, true, true, false, 0, 0, -1, -1, 0},       // "-" is a word character
        {"дом", false, false, false, false, 0, 2, 9, 6, 3},       // within a scope
        {"дом", false, false, false, false, 0, 2, 8, -1, 0},      // a match crossing the scope's end
        {"д[о]м\\w*", false, false, false, true, 1, 0, -1, 6, 3},
        {"д[о]м\\w+", false, false, false, true, 1, 0, -1, 11, 5},
        {"^втор", false, false, false, true, 0, 0, -1, 28, 4},    // "^" at every line
        {"д.м", true, false, true, true, 34, 0, -1, 6, 3},
        {"x*", false, false, false, true, 0, 0, -1, -1, 0},       // empty matches are no hits
        {"нет", false, false, false, false, 0, 0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        SynSearchOptions o;
        o.backwards = c.backwards;
        o.caseSensitive = c.caseSensitive;
        o.wholeWords = c.wholeWords;
        o.regex = c.regex;
        SynTextSearch search(QString::fromUtf8(c.pattern), o);
        ASSERT_EQ(search.Error(), QString()) << c.pattern;
        const SynSearchHit hit = search.Find(text, c.from, c.scopeStart, c.scopeEnd < 0 ? text.size() : c.scopeEnd);
        EXPECT_EQ(hit.start, c.start) << c.pattern << " from " << c.from;
        if (c.start >= 0)
            EXPECT_EQ(hit.length, c.length) << c.pattern;
    }
}

TEST(SynSearchFind, InvalidAndRunawayPatterns)
{
    SynSearchOptions o;
    o.regex = true;
    SynTextSearch invalid("(abc", o);
    EXPECT_FALSE(invalid.Error().isEmpty());
    EXPECT_FALSE(invalid.Find("abc", 0, 0, 3).Found());

    // Backtracks without end: stops at the match limit and finds nothing.
    const QString text = QString(5000, u'a') + "!";
    SynTextSearch runaway("^(a+)+$", o);
    EXPECT_FALSE(runaway.Find(text, 0, 0, text.size()).Found());
    EXPECT_TRUE(runaway.LimitHit());
    QStringList replacements;
    EXPECT_TRUE(runaway.FindAll(text, 0, text.size(), "x", &replacements).isEmpty());
    EXPECT_TRUE(replacements.isEmpty());
}

TEST(SynSearchReplace, AllMatchesWithSubstitution)
{
    SynSearchOptions plain;
    SynTextSearch words("кот", plain);
    const QString text = "Кот и кот: котик";
    QStringList with;
    const QVector<SynSearchHit> hits = words.FindAll(text, 1, text.size(), "пёс", &with);
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(ReplaceHits(text, hits, with), "Кот и пёс: пёсик");

    SynSearchOptions regex;
    regex.regex = true;
    SynTextSearch groups("(\\w+)=(\\w+)", regex);
    const QString pairs = "a=b, cc=dd";
    with.clear();
    const QVector<SynSearchHit> swapped = groups.FindAll(pairs, 0, pairs.size(), "$2=$1", &with);
    EXPECT_EQ(ReplaceHits(pairs, swapped, with), "b=a, dd=cc");
}

TEST(SynSearchState, TextAtCaretAndHistories)
{
    const QString text = "первая строка\nвторая строка";
    // A selection within one line is the search text.
    EXPECT_EQ(SearchTextAtCaret(text, 0, 6, 6), "первая");
    // A selection over two lines: the word at the caret.
    EXPECT_EQ(SearchTextAtCaret(text, 7, 17, 17), "вторая");
    EXPECT_EQ(SearchTextAtCaret(text, 3, 3, 3), "первая");
    EXPECT_EQ(SearchTextAtCaret("  ", 1, 1, 1), "");

    QStringList history = {"b", "a"};
    AddToSearchHistory(history, "a");
    AddToSearchHistory(history, "");
    EXPECT_EQ(history, QStringList({"a", "b"}));
    EXPECT_EQ(SearchHistoryFromText(SearchHistoryToText(history)), history);
    EXPECT_EQ(SearchHistoryFromText("x\r\ny\r\n"), QStringList({"x", "y"}));
}

TEST(SynSearchPickList, FilterTable)
{
    const QStringList names = {"Москва", "москва и область", "Мос", "Минск", " мо"};
    struct Case {
        QString filter;
        QVector<bool> visible;
        int chosen;
    } cases[] = {
        {"", {true, true, true, true, true}, 0},
        {"  МОС ", {true, true, true, false, false}, 2}, // "Мос" is as long as the filter
        {"москва", {true, true, false, false, false}, 0},
        {"м", {true, true, true, true, false}, 0},
        {"мо", {true, true, true, false, false}, 0},   // " мо" trimmed is "м"
        {"я", {false, false, false, false, false}, -1},
    };
    for (const Case &c : cases) {
        const PickFilter f = FilterPickList(names, c.filter);
        EXPECT_EQ(f.visible, c.visible) << c.filter.toStdString();
        EXPECT_EQ(f.chosen, c.chosen) << c.filter.toStdString();
    }
}
