/*
 * Checks text helpers for Russian: transliteration, durations, cutting off the first sentence,
 * numbers turned into words, and shuffling of words. Most tests are tables of input and exact
 * output. The shuffle has no fixed result, so its test compares what any order must keep: the set
 * of words and the count of signs.
 */
#include "foundation/text/SynonymText.h"
#include "TextTestUtil.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

TEST(SynonymText, Translit)
{
    EXPECT_EQ(S(Translit(QStringLiteral("Щука Ёж"))), "Shchuka Yozh");
    EXPECT_EQ(S(Translit(QStringLiteral("объявление, Ъ 42 abc"))), "ob'yavlenie, ' 42 abc");
    // A letter that becomes several gets only its first one in upper case, so "ХЛЕБ" gives
    // "KhLEB".
    EXPECT_EQ(S(Translit(QStringLiteral("Чайка ХЛЕБ эхо"))), "Chayka KhLEB ekho");
}

TEST(SynonymText, SecondToString)
{
    const struct {
        // Seconds that are zero are left out once there are minutes or hours, but zero minutes
        // stay between hours and seconds: 3605 is "1 Час, 0 Мин, 5.000 сек". Hours are not turned
        // into days: 90061.25 is 25 * 3600 + 61.25.
        long double seconds;
        const char *expected;
    } cases[] = {
        {5.5L, "5.500 сек"},
        {59, "59.000 сек"},
        {0, "0.000 сек"},
        {60, "1 Мин"},
        {90, "1 Мин, 30.000 сек"},
        {3600, "1 Час"},
        {3605, "1 Час, 0 Мин, 5.000 сек"},
        {3725, "1 Час, 2 Мин, 5.000 сек"},
        {7320, "2 Час, 2 Мин"},
        {90061.25L, "25 Час, 1 Мин, 1.250 сек"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(S(SecondToString(c.seconds)), c.expected);
    }
}

TEST(SynonymText, FirstSentence)
{
    const struct {
        const char *text;
        int length;
        bool ok;
        const char *sentence;
        // Counts the leading blanks too: two blanks and the nine characters of "Hi there!" make
        // 11. Text of line ends alone fails but still reports 2, so a caller can move past it.
        int consumed;
    } cases[] = {
        {"  Hi there! Next.", 100, true, "Hi there!", 11},
        {"\r\n", 100, false, "", 2},
        {"What?! Yes...", 100, true, "What?!", 6},
        {"Wait... ok", 100, true, "Wait...", 7},
        {"No end", 100, true, "No end", 6},
        {"Long sentence.", 4, true, "Long", 4},
        {"abc", 0, false, "", 0},
        {"", 5, false, "", 0},
        {"Привет! Как?", 100, true, "Привет!", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with old content to show that a failed call clears it.
        QString sentence = QStringLiteral("old");
        int32_t length = -1, consumed = -1;
        EXPECT_EQ(GetPredlogenieFromText(QString::fromUtf8(c.text), c.length, sentence, length, consumed), c.ok);
        EXPECT_EQ(S(sentence), c.sentence);
        EXPECT_EQ(length, sentence.size());
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(SynonymText, NumbersBecomeWords)
{
    const struct {
        const char *text;
        // The minus is spelled out only where it belongs to the number: "-3" at the start becomes
        // "минус три", while in "a-1" it stays a sign.
        const char *expected;
    } cases[] = {
        {"x 5 y", "x пять y"},
        {"без чисел, (коммент)", "без чисел, (коммент)"},
        {"1.5 кг", "одна целая пять десятых кг"},
        {"-3 и 21", "минус три и двадцать один"},
        {"a-1", "a-один"},
        {"12000 руб.", "двенадцать тысяч руб."},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(ReplaceNumberToTextNumbers(QString::fromUtf8(c.text))), c.expected);
    }
    // The text behind a NUL must still be converted and the NUL kept, although the token reader
    // takes a NUL as the end.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral(" 2");
    EXPECT_EQ(ReplaceNumberToTextNumbers(withNul), QStringLiteral("a") + QChar(0) + QStringLiteral(" два"));
}

TEST(SynonymText, MixerKeepsEveryWordAndSign)
{
    const QString text = QStringLiteral("один два, три четыре пять шесть семь!");
    const QString mixed = MixerText(text);
    // Sorting the words removes the order, which is the one thing the shuffle may change.
    auto parts = [](const QString &s) {
        QStringList words = s.split(QRegularExpression(QStringLiteral("[ ,!]+")), Qt::SkipEmptyParts);
        std::sort(words.begin(), words.end());
        return words;
    };
    EXPECT_EQ(parts(mixed), parts(text));
    EXPECT_EQ(mixed.count(QLatin1Char(',')), 1);
    EXPECT_EQ(mixed.count(QLatin1Char('!')), 1);
    EXPECT_EQ(S(MixerText(QString())), "");
    EXPECT_EQ(S(MixerText(QStringLiteral("ab"))), "ab");
    // After a token longer than one character comes one blank; after a one-character token none.
    const QString two = MixerText(QStringLiteral("ab ,"));
    EXPECT_TRUE(two == QStringLiteral("ab ,") || two == QStringLiteral(",ab")) << S(two);
}
