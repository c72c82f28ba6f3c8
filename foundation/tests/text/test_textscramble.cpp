/*
 * Checks how a text is protected under a field name and read back. ScrambleFieldName turns a word
 * into the digest that CraptSourceText and DeCraptSourceText take as their name, and both calls
 * need the same name and settings. The lower-level CrapTextU, DeCrapTextU and Decode are tested
 * directly, since their character layout is fixed.
 */
#include "foundation/text/TextScramble.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>

namespace {
const QString kName = ScrambleFieldName(TScrambleSettings().PasswordFieldWord);
}

TEST(TextScramble, FieldNameIsTheUpperCaseMd5Digest)
{
    EXPECT_EQ(S(ScrambleFieldName(QStringLiteral("abc"))), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(TextScramble, ProtectedTextsReadBack)
{
    const char *texts[] = {"p", "secret", "пароль с пробелом", "12345678", "a\tb\r\n", "😀 emoji", "0123456789abcdefXYZ"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromUtf8(t);
        const QString stored = CraptSourceText(kName, text);
        EXPECT_FALSE(stored.isEmpty());
        for (QChar c : stored) // printable ASCII, no zero byte, no blank
            EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F) << int(c.unicode());
        EXPECT_EQ(DeCraptSourceText(kName, stored), text);
        EXPECT_NE(CraptSourceText(kName, text), stored); // random filler and initial vector
    }
    // Empty text is the exception to the loop above: it stays empty both ways instead of gaining
    // filler.
    EXPECT_EQ(S(CraptSourceText(kName, QString())), "");
    EXPECT_EQ(S(DeCraptSourceText(kName, QString())), "");
}

TEST(TextScramble, AnotherNameOrDamagedInputDoesNotGiveTheText)
{
    const QString stored = CraptSourceText(kName, QStringLiteral("secret"));
    const QString other = ScrambleFieldName(QStringLiteral("other"));
    // A wrong name may end in an exception or in some other text; just getting "secret" back fails
    // the test.
    try {
        EXPECT_NE(S(DeCraptSourceText(other, stored)), "secret");
    } catch (const std::runtime_error &) {
    }
    EXPECT_THROW(DeCraptSourceText(kName, QStringLiteral("garbage")), std::runtime_error);
    EXPECT_THROW(DeCraptSourceText(kName, stored.left(stored.size() - 4)), std::runtime_error);
    EXPECT_THROW(DeCraptSourceText(kName, CrapTextU(QStringLiteral("QUJD"), 3, 0x1F)), std::runtime_error);
    EXPECT_THROW(DeCraptSourceText(kName, QString(16, QChar(0x416))), std::runtime_error);
}

TEST(TextScramble, SettingsDecideWhatReadsBack)
{
    TScrambleSettings custom;
    custom.FillerCount = 5;
    custom.XorByte = 0x7F;
    const QString stored = CraptSourceText(kName, QStringLiteral("secret"), custom);
    EXPECT_EQ(S(DeCraptSourceText(kName, stored, custom)), "secret");
    try {
        EXPECT_NE(S(DeCraptSourceText(kName, stored)), "secret");
    } catch (const std::runtime_error &) {
    }
    // With the XOR byte 0 the characters would stay as they are, and with 'A' or '=' that same
    // character would become zero (0x41 ^ 0x41 = 0), so IsValid refuses them, as it does a filler
    // count of 0.
    for (auto [n, k] : {std::pair{0, 0x1F}, std::pair{3, 0}, std::pair{3, int('A')}, std::pair{3, int('=')}}) {
        TScrambleSettings bad;
        bad.FillerCount = n;
        bad.XorByte = uint8_t(k);
        EXPECT_FALSE(bad.IsValid());
        EXPECT_THROW(CraptSourceText(kName, QStringLiteral("x"), bad), std::invalid_argument);
    }
    EXPECT_TRUE(TScrambleSettings().IsValid());
}

TEST(TextScramble, Scrambler)
{
    const QString texts[] = {QStringLiteral("abc"), QStringLiteral("Ab+/="), QString(QChar(0xE9)) + QChar(0xFF),
                             QStringLiteral("ёж")};
    for (const QString &t : texts)
        for (int n : {1, 3, 7}) {
            SCOPED_TRACE(S(t) + " n=" + std::to_string(n));
            const QString s = CrapTextU(t, n, 0x1F);
            EXPECT_EQ(s.size(), t.size() * (n + 1));
            EXPECT_EQ(DeCrapTextU(s, n, 0x1F), t);
            // Each character sits last in a group of n + 1, after its filler. With n = 3 "abc"
            // takes 12 places and its characters stand at 3, 7 and 11, 'a' as 0x61 ^ 0x1F = 0x7E.
            for (qsizetype i = 0; i < t.size(); ++i)
                EXPECT_EQ(s.at((i + 1) * (n + 1) - 1).unicode(), t.at(i).unicode() ^ 0x1F);
        }
    // Three characters are less than one group of four, which gives an empty text and no
    // exception.
    EXPECT_EQ(S(DeCrapTextU(QStringLiteral("abc"), 3, 0x1F)), "");
    EXPECT_EQ(S(CrapTextU(QString(), 3, 0x1F)), "");
    EXPECT_EQ(S(Decode(Decode(QStringLiteral("xyz"), 0x55), 0x55)), "xyz");
    EXPECT_EQ(RandomWord(6).size(), 6);
    for (QChar c : RandomWord(200))
        EXPECT_TRUE(Generat().contains(c));
    EXPECT_FALSE(Generat().contains(QChar(0)));
}
