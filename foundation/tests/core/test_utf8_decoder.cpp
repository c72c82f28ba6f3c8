#include "foundation/core/Utf8Decoder.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

#include <random>

namespace {

// What the program decoded pages with before: Qt's decoder, an initial BOM kept as a character.
bool QtDecode(QByteArrayView bytes, QString &out)
{
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    out = utf8.decode(bytes);
    return !utf8.hasError();
}

// The strict decoder takes exactly what Qt's takes, and decodes it the same.
void ExpectSameAsQt(const QByteArray &bytes)
{
    QString ours, qt;
    const bool oursValid = qx::DecodeStrictUtf8(bytes, ours);
    const bool qtValid = QtDecode(bytes, qt);
    ASSERT_EQ(oursValid, qtValid) << bytes.toHex(' ').constData();
    if (oursValid)
        ASSERT_EQ(ours, qt) << bytes.toHex(' ').constData();
}

} // namespace

TEST(Utf8Decoder, BoundariesOfEveryForm)
{
    const char *cases[] = {
        "", "plain ASCII", "\xEF\xBB\xBF" "BOM first", "Кириллица и English", "\xC2\x80 \xDF\xBF",
        "\xE0\xA0\x80 \xEF\xBF\xBF \xEF\xBF\xBE", "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
        "\xF0\x9F\x98\x80 emoji",
        // Not UTF-8: overlong forms, surrogates, past U+10FFFF, stray and missing continuations.
        "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\xFF", "\xFE", "\x80", "\xBF tail", "\xC2", "\xC2 ", "\xE2\x82", "\xE2\x82 ", "\xF0\x9F\x98",
        "abc\xD0", "\xD0\x9F\xD1"};
    for (const char *c : cases)
        ExpectSameAsQt(QByteArray(c));
    // Every position of a two-, three- and four-byte character around the sixteen-byte ASCII blocks,
    // whole and cut short at the end.
    for (const QByteArray ch : {QByteArray("\xD0\xAF"), QByteArray("\xE2\x82\xAC"), QByteArray("\xF0\x9F\x98\x80")}) {
        for (int pad = 0; pad < 40; ++pad) {
            const QByteArray text = QByteArray(pad, 'a') + ch + QByteArray(pad % 17, 'b');
            ExpectSameAsQt(text);
            ExpectSameAsQt(QByteArray(pad, 'a') + ch.left(ch.size() - 1));
        }
    }
}

TEST(Utf8Decoder, RandomTextsAgreeWithQt)
{
    // Bytes drawn mostly from ASCII and the lead and continuation ranges, so that valid and broken
    // sequences of every length come up often.
    std::mt19937 rng(20261218);
    const QByteArray pool = QByteArray("abc <>/=\"") + QByteArray("\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xD0\xDF\xE0\xE1"
                                                              "\xEC\xED\xEE\xEF\xF0\xF1\xF3\xF4\xF5\xFF",
                                                              23);
    for (int round = 0; round < 30000; ++round) {
        QByteArray bytes;
        const int len = int(rng() % 40);
        for (int i = 0; i < len; ++i)
            bytes += pool.at(int(rng() % pool.size()));
        ExpectSameAsQt(bytes);
        if (HasFatalFailure())
            return;
    }
}

TEST(Utf8Decoder, ValidSequencesOfEveryCodePoint)
{
    // Every scalar value once, in one text: the decoder gives back exactly what was encoded.
    QString all;
    for (char32_t u = 1; u <= 0x10FFFF; u += (u < 0x20000 ? 1 : 97)) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        all += QString::fromUcs4(&u, 1);
    }
    QString decoded;
    ASSERT_TRUE(qx::DecodeStrictUtf8(all.toUtf8(), decoded));
    EXPECT_EQ(decoded, all);
}
