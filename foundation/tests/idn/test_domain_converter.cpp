// The converter's behaviour beyond the oracle table: readiness, labels, URLs, error codes, threads.
#include "foundation/idn/DomainConverter.h"
#include "foundation/idn/IdnCodec.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Each test gets its own converter with the tables already built. Without that step Encode and
// Decode hand back their input, so tests that expect an unchanged host would pass for the wrong
// reason.
class Converter : public ::testing::Test {
protected:
    void SetUp() override { idn.InitializeTableEncoding(); }
    TDomain_converter_obj idn;
};

} // namespace

TEST(DomainConverterReady, BeforeTheTablesEveryConversionReturnsItsInput)
{
    TDomain_converter_obj idn;
    EXPECT_FALSE(idn.Ready());
    const QString host = QStringLiteral(u"пример.рф");
    EXPECT_EQ(idn.Encode(host), host);
    EXPECT_EQ(idn.Decode(QStringLiteral("xn--e1afmkfd.xn--p1ai")), QStringLiteral("xn--e1afmkfd.xn--p1ai"));
    EXPECT_EQ(idn.EncodeURL(QStringLiteral(u"пример.рф/путь")), QStringLiteral(u"пример.рф/путь"));
    EXPECT_EQ(idn.DecodeURL(QStringLiteral("http://xn--p1ai/")), QStringLiteral("http://xn--p1ai/"));
    idn.InitializeTableEncoding();
    idn.InitializeTableEncoding(); // a second call does nothing
    EXPECT_TRUE(idn.Ready());
    EXPECT_EQ(idn.Encode(host), QStringLiteral("xn--e1afmkfd.xn--p1ai"));
}

TEST_F(Converter, EncodeConvertsOnlyLabelsAboveZ)
{
    struct Case {
        const char16_t *host, *ascii;
    } cases[] = {
        {u"Example.COM", u"Example.COM"},                          // nothing above "z": as it was
        {u"WWW.Пример.рф", u"WWW.xn--e1afmkfd.xn--p1ai"},
        {u"xn--e1afmkfd.пример", u"xn--e1afmkfd.xn--e1afmkfd"},    // a label with the prefix stays
        {u"\u212A.com", u"k.com"},                                  // Kelvin sign: basic after mapping
        {u"пр\u00ADи\u200Bмер.рф", u"xn--e1afmkfd.xn--p1ai"},      // map_nothing characters vanish
        {u"Пример.рф:8080/путь?q", u"xn--e1afmkfd.xn--p1ai:8080/xn--o1agc1b?q"}, // "/:?@" separate labels
        {u"user@пример.рф", u"user@xn--e1afmkfd.xn--p1ai"},
        {u"a{.рф", u"a{.xn--p1ai"},                                 // "{" is above "z" and prohibited
        {u"한국.kr", u"xn--3e0b707e.kr"},                          // Hangul decomposed and composed
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idn.Encode(QString::fromUtf16(c.host)), QString::fromUtf16(c.ascii))
            << QString::fromUtf16(c.host).toStdString();
        // The code is 0 also when nothing was converted ("Example.COM") or an earlier label was
        // refused ("a{" in "a{.рф"). Decode differs: a plain last label gives errNoPrefix there.
        EXPECT_EQ(idn.ErrorCode(), 0);
    }
}

TEST_F(Converter, EncodeThenDecodeGivesTheLowerCasedHost)
{
    // Encode folds case only in labels it converts, so ASCII labels must be lower case here:
    // "Mail" would come back as "Mail" and not match toLower().
    for (const char16_t *host : {u"ПРИМЕР.рф", u"Ёлка-2.рф", u"mail.Яндекс.рф", u"日本語.jp", u"münchen.de"}) {
        const QString readable = QString::fromUtf16(host);
        EXPECT_EQ(idn.Decode(idn.Encode(readable)), readable.toLower()) << readable.toStdString();
    }
}

TEST_F(Converter, DecodeKeepsWhatIsNoValidPunycodeLabel)
{
    // The prohibited cases by hand: in "xn--a" the digit a is 0, which leaves the start value 128,
    // U+0080. In "xn--1ug" the digits 27, 20 and 6 have weights 1, 35 and 1225: 27 + 700 + 7350 =
    // 8077, and 8077 + 128 = 8205, U+200D.
    struct Case {
        const char16_t *host;
        int32_t error; // of the last label
    } cases[] = {
        {u"example.com", qx::idn::errNoPrefix},
        {u"XN--E1AFMKFD.ru", qx::idn::errNoPrefix},              // the prefix is case-sensitive
        {u"abxn--e1afmkfd", qx::idn::errNoPrefix},               // the prefix later in the label
        {u"xn--", qx::idn::errEmptyAfterPrefix},
        {u"xn--xn--", qx::idn::errEmptyAfterPrefix},
        {u"xn--paypal-", qx::idn::errBadPunycode},               // nothing encoded after the "-"
        {u"xn--e1afmkf!", qx::idn::errBadPunycode},              // not a Punycode digit
        {u"xn--99999999999999999999a", qx::idn::errOverflow},
        {u"xn--zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", qx::idn::errBadPunycode}, // beyond U+10FFFF
        {u"xn--a", qx::idn::errProhibited},                      // decodes to U+0080
        {u"xn--1ug", qx::idn::errProhibited},                    // U+200D, a zero width joiner
        {u"xn--b-\u0444bc", qx::idn::errBadPunycode},            // non-ASCII inside the label
    };
    for (const Case &c : cases) {
        const QString host = QString::fromUtf16(c.host);
        EXPECT_EQ(idn.Decode(host), host) << host.toStdString();
        EXPECT_EQ(idn.ErrorCode(), c.error) << host.toStdString();
    }
    // Other labels are still decoded; the error code is the last label's.
    EXPECT_EQ(idn.Decode(QStringLiteral("  xn--e1afmkfd.xn--.xn--p1ai ")), QStringLiteral(u"пример.xn--.рф"));
    // The middle label failed with errEmptyAfterPrefix, but the last one's success replaced that
    // code, so 0 does not mean that every label was decoded.
    EXPECT_EQ(idn.ErrorCode(), 0);
    EXPECT_EQ(idn.Decode(QStringLiteral("xn--p1ai.ru")), QStringLiteral(u"рф.ru"));
    EXPECT_EQ(idn.ErrorCode(), qx::idn::errNoPrefix);
}

TEST_F(Converter, EncodeUrlRebuildsTheUrl)
{
    // A missing scheme becomes http and a missing host localhost; a lone final "/" is dropped,
    // while a query or fragment without a path gets one. Path and fragment are escaped as UTF-8
    // bytes: "п" is U+043F, so D0 BF. A "%" stays only before two hex digits.
    struct Case {
        const char16_t *url, *encoded;
    } cases[] = {
        {u"пример.рф", u"http://xn--e1afmkfd.xn--p1ai"},
        {u"http://пример.рф/", u"http://xn--e1afmkfd.xn--p1ai"},
        {u"https://пример.рф/?a=б c", u"https://xn--e1afmkfd.xn--p1ai/?a=б c"},  // parameters unchanged
        {u"http://site.ru/путь/a_b~c d", u"http://site.ru/%D0%BF%D1%83%D1%82%D1%8C/a%5Fb%7Ec%20d"},
        {u"http://site.ru/a%20b%2fc", u"http://site.ru/a%20b%2fc"},                // escapes kept
        {u"http://site.ru/100%/%zz/%4", u"http://site.ru/100%25/%25zz/%254"},      // lone "%" escaped
        {u"ftp://user:pw@пример.рф:21/f.txt", u"ftp://user:pw@xn--e1afmkfd.xn--p1ai:21/f.txt"},
        {u"http://user@site.ru", u"http://user@site.ru"},
        {u"http://пример.рф?q=тест.рф", u"http://xn--e1afmkfd.xn--p1ai/?q=тест.рф"}, // the query is no host
        {u"http://site.ru?mail=a@b.рф", u"http://site.ru/?mail=a@b.рф"},           // "@" in the query
        {u"http://[::1]:8080/a b", u"http://[::1]:8080/a%20b"},
        {u"http:///path", u"http://localhost/path"},
        {u"http://пример.рф#якорь", u"http://xn--e1afmkfd.xn--p1ai/#%D1%8F%D0%BA%D0%BE%D1%80%D1%8C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idn.EncodeURL(QString::fromUtf16(c.url)), QString::fromUtf16(c.encoded))
            << QString::fromUtf16(c.url).toStdString();
    EXPECT_EQ(idn.EncodeURL(QString()), QString());
}

TEST_F(Converter, DecodeUrlConvertsTheHostOnly)
{
    EXPECT_EQ(idn.DecodeURL(QStringLiteral("http://u:p@xn--e1afmkfd.xn--p1ai:81/%D0%BF?x=xn--p1ai")),
              QStringLiteral(u"http://u:p@пример.рф:81/%D0%BF?x=xn--p1ai"));
    // As in EncodeURL, the scheme is added and the lone "/" dropped.
    EXPECT_EQ(idn.DecodeURL(QStringLiteral("xn--e1afmkfd.xn--p1ai/")), QStringLiteral(u"http://пример.рф"));
}

TEST(IdnCodec, Utf8ReaderReportsEachKindOfDamage)
{
    using namespace qx::idn;
    // Payload bits by hand: D0 B1 gives 0x10 << 6 | 0x31 = 0x431; E2 82 gives 2 << 6 | 2 = 0x82;
    // in the six-byte form 84 brings 4, and 4 << 24 = 0x4000000. The literal "\xD0" "a" is split
    // because "a" is a hex digit and would join the escape.
    struct Case {
        QByteArray bytes;
        bool ok;
        int32_t error;
        CodePoints cps;
    } cases[] = {
        {QByteArray("a\xD0\xB1"), true, 0, {0x61, 0x431}},
        {QByteArray("\xD0" "a"), false, errUtf8AsciiInSequence, {}},
        {QByteArray("\x80"), false, errUtf8BadLead, {}},
        {QByteArray("\xFF"), false, errUtf8BadLead, {}},
        {QByteArray("\xE0\xC0\x80"), false, errUtf8BadContinuation, {}},
        {QByteArray("\xE2\x82"), true, 0, {0x82}},                     // cut short: the bits read so far
        {QByteArray("\xFC\x84\x80\x80\x80\x80"), true, 0, {0x4000000}}, // six-byte form, 31 bits
    };
    for (const Case &c : cases) {
        CodePoints out;
        int32_t err = 0;
        EXPECT_EQ(utf8_to_ucs4(c.bytes, out, err), c.ok) << c.bytes.toHex().toStdString();
        EXPECT_EQ(err, c.error) << c.bytes.toHex().toStdString();
        EXPECT_EQ(out, c.cps) << c.bytes.toHex().toStdString();
    }
    int32_t err = 0;
    // The writer is stricter than the reader, which accepted this value above, so not all that
    // utf8_to_ucs4 returns can be written back.
    EXPECT_TRUE(ucs4_to_utf8({0x4000000}, err).isEmpty());
    EXPECT_EQ(err, errCodePointTooLarge);
    EXPECT_EQ(ucs4_to_utf8({0x1F600}, err), QByteArray("\xF0\x9F\x98\x80"));
    // err held errCodePointTooLarge before this call, so 0 shows that success resets it.
    EXPECT_EQ(err, 0);
}

TEST(IdnCodec, EncodeLabelRefusals)
{
    using namespace qx::idn;
    std::unique_ptr<const Tables> t(GetInitializeTable());
    // encode reports errNothingToEncode for a plain label, where the converter's Encode reports 0.
    // In the last case the parentheses make 2000 copies of U+0431; braces would make two code
    // points.
    struct Case {
        CodePoints label;
        int32_t error;
    } cases[] = {
        {{'x', 'n', '-', '-', 0x431}, errHasPrefix},
        {{'a', 'b', 'z'}, errNothingToEncode},
        {{0x431, 0x5F}, errProhibited},
        {{0x431, 0xE000}, errProhibited},          // private use range
        {{0x37A}, errProhibited},                  // maps to a space
        {{0x431, 0x200000}, errProhibited},        // beyond Unicode
        {CodePoints(2000, 0x431), errOverflow},    // far beyond any real label
    };
    for (const Case &c : cases) {
        int32_t err = 0;
        EXPECT_TRUE(encode(*t, c.label, err).isEmpty());
        EXPECT_EQ(err, c.error);
    }
}

TEST(IdnCodec, NameprepOrdersCombiningMarksAndComposesHangul)
{
    using namespace qx::idn;
    std::unique_ptr<const Tables> t(GetInitializeTable());
    CodePoints marks{0x61, 0x301, 0x327}; // acute (230) before cedilla (202)
    // Sorts in place by combining class; the base letter has class 0 and stays in front.
    apply_cannonical_ordering(*t, marks);
    EXPECT_EQ(marks, (CodePoints{0x61, 0x327, 0x301}));

    CodePoints jamo;
    // 0xD55C - 0xAC00 = 10588 = 18 * 588 + 0 * 28 + 4, so the parts are 0x1100 + 18, 0x1161 + 0
    // and 0x11A7 + 4.
    hangul_decompose(0xD55C, jamo); // 한
    EXPECT_EQ(jamo, (CodePoints{0x1112, 0x1161, 0x11AB}));
    hangul_compose(jamo);
    EXPECT_EQ(jamo, (CodePoints{0xD55C}));

    EXPECT_EQ(adapt(0, 1, true), 0);
    // The first call divides by 700, giving 455, and adds 455 / 1: 910. That is above 455, so it
    // is divided by 35 to 26 and the result starts at 36: 36 + 36 * 26 / (26 + 38) = 36 + 14 = 50.
    EXPECT_EQ(adapt(455 * 700, 1, true), 50); // crosses the 455 step once
}

TEST_F(Converter, ErrorCodeIsKeptPerThread)
{
    // One thread decodes labels that fail, the other converts labels that succeed; neither sees the
    // other's code, and the shared tables give the same results in every thread.
    std::atomic<int> wrong{0};
    auto failing = [&] {
        for (int i = 0; i < 2000; ++i) {
            idn.Decode(QStringLiteral("example.com"));
            if (idn.ErrorCode() != qx::idn::errNoPrefix)
                ++wrong;
        }
    };
    auto succeeding = [&] {
        for (int i = 0; i < 2000; ++i) {
            // The || keeps the order: Encode runs first, then its code is read in the same thread.
            if (idn.Encode(QStringLiteral(u"пример.рф")) != QStringLiteral("xn--e1afmkfd.xn--p1ai") || idn.ErrorCode() != 0)
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back(failing);
        threads.emplace_back(succeeding);
    }
    // Joined before the count is read and before the vector ends: destroying a thread still
    // joinable terminates the program.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DomainConverterGlobal, OneConverterForTheProcess)
{
    // Equal addresses prove one object; comparing results could not tell two converters apart.
    EXPECT_EQ(&DomainConverter(), &DomainConverter());
}
