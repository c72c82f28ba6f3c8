/*
 * Compares the qx upper, lower and fold mappings with the answers of QString and QChar, first for
 * each 16-bit unit and then for chosen texts. The last test compares data pointers instead of
 * characters.
 */
#include "foundation/core/CaseMapping.h"

#include <gtest/gtest.h>

// Every character of the basic plane, alone and inside a text, against Qt's own tables.
TEST(CaseMapping, EveryCharacterMapsAsQtDoes)
{
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t c = char16_t(u);
        const QString one(QChar{c});
        const QString inText = QStringLiteral("Ab") + one + QStringLiteral("яЁ");
        ASSERT_EQ(qx::ToUpper(one), one.toUpper()) << std::hex << uint32_t(u);
        ASSERT_EQ(qx::ToLower(one), one.toLower()) << std::hex << uint32_t(u);
        ASSERT_EQ(qx::ToUpper(inText), inText.toUpper()) << std::hex << uint32_t(u);
        ASSERT_EQ(qx::ToLower(inText), inText.toLower()) << std::hex << uint32_t(u);
        ASSERT_EQ(qx::FoldCase(c), QChar(c).toCaseFolded().unicode()) << std::hex << uint32_t(u);
    }
}

TEST(CaseMapping, TextsOfSeveralKinds)
{
    // Some of these change length: "Straße" has 6 characters and its upper case "STRASSE" has 7.
    const char *cases[] = {"", "abc", "ABC", "Ёлка и ЁЖ", "ѐѝ Ѐ Џ ђ", "Straße", "İstanbul", "ǅ", "mixed ДА and 𝒜 é",
                           "ﬁ ligature", "12 345 !?"};
    for (const char *text : cases) {
        const QString s = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(qx::ToUpper(s), s.toUpper());
        EXPECT_EQ(qx::ToLower(s), s.toLower());
    }
}

TEST(CaseMapping, AnUnchangedTextIsSharedNotCopied)
{
    // The append moves the text from the literal's static data into an allocated buffer.
    const QString upper = QStringLiteral("СЛОВО WORD").append(QChar(u'!'));
    EXPECT_EQ(qx::ToUpper(upper).constData(), upper.constData());
    const QString lower = QStringLiteral("слово word").append(QChar(u'!'));
    EXPECT_EQ(qx::ToLower(lower).constData(), lower.constData());
}
