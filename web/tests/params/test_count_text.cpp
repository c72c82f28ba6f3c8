/*
 * Feeds literal texts to the parsing helpers and compares what they return, so most of the checks
 * need neither a server nor a cache. Texts go from number rules through figure extraction to the
 * readers that pull a count out of a result page or title. Readers returning bool hand the count
 * back through a reference, and a failed read sets it to 0. The checksum is the exception: its
 * reference values come from a Python script run as a child process.
 */
#include "web/params/CountText.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(CountText, NumberRules)
{
    // v64 is also the value expected after a refusal, where it is 0. ok32 has no value beside it
    // because only the verdict of the 32-bit rule is compared.
    struct Case {
        const char *text;
        bool ok64;
        int64_t v64;
        bool ok32;
    };
    // Leading blanks and a sign pass, a trailing blank does not. A $ marks hex and comes after the
    // sign, so "-$10" is -16, but the 32-bit rule refuses hex even when the value is small.
    // 2147483648 is one past the 32-bit maximum while -2147483648 still fits, and 17 hex digits
    // are one more than 64 bits can hold.
    const Case cases[] = {
        {"123", true, 123, true},
        {"  -42", true, -42, true},
        {"+7", true, 7, true},
        {"$FF", true, 255, false},
        {"-$10", true, -16, false},
        {"2147483648", true, 2147483648LL, false},
        {"-2147483648", true, -2147483648LL, true},
        {"9223372036854775807", true, INT64_MAX, false},
        {"-9223372036854775808", true, INT64_MIN, false},
        {"9223372036854775808", false, 0, false},
        {"12a", false, 0, false},
        {"12 ", false, 0, false},
        {"", false, 0, false},
        {"-", false, 0, false},
        {"$", false, 0, false},
        {"$12345678901234567", false, 0, false},
    };
    for (const Case &c : cases) {
        // No row expects -1, so the rows with 0 prove that a refused text overwrites the old
        // value.
        int64_t v = -1;
        EXPECT_EQ(qx::Int64Rule(c.text, v), c.ok64) << c.text;
        EXPECT_EQ(v, c.v64) << c.text;
        EXPECT_EQ(qx::Int32Rule(c.text, v), c.ok32) << c.text;
    }
}

TEST(CountText, TextFunctions)
{
    // The match ends at the first closing mark after the opening one, so the later "</b>" is not
    // reached.
    EXPECT_EQ(ExtractString("a<b>12</b>c</b>", "<b>", "</b>"), "12");
    EXPECT_EQ(ExtractString("a<b>12", "<b>", "</b>"), "");
    // A closing mark that stands only before the opening one does not count.
    EXPECT_EQ(ExtractString("a</b><b>", "<b>", "</b>"), "");
    EXPECT_EQ(GetNormalSeparation("1.234,5 6&nbsp;7"), "1234567");
    EXPECT_EQ(DeleteAllNoNumber("1&nbsp;234"), "1234");
    // The entity has to go as a whole: dropping only its non-digits would leave 5160000.
    EXPECT_EQ(DeleteAllNoNumber("5&#160;000"), "5000");
    // An ampersand that starts no space entity ends the number, so 34 is not joined to 12.
    EXPECT_EQ(DeleteAllNoNumber("12&34"), "12");
    EXPECT_EQ(DeleteAllNoNumber("   "), "");
    // The figure is what follows the last colon, and a text without a colon comes back whole.
    EXPECT_EQ(GetNumStr("Rank_1:1:4"), "4");
    EXPECT_EQ(GetNumStr("Rank_1:1:"), "");
    EXPECT_EQ(GetNumStr("77"), "77");

    // The unit multiplies the digits before it: 3 with "млн" gives 3 * 1000000, 12 with "тыс"
    // gives 12 * 1000. A unit standing before the digit gives 0.
    EXPECT_EQ(ParseRamblerTextResult(u8("3млн")), 3000000);
    EXPECT_EQ(ParseRamblerTextResult(u8("12тыс")), 12000);
    EXPECT_EQ(ParseRamblerTextResult(u8("тыс5")), 0);
    EXPECT_EQ(ParseRamblerTextResult(u8("нет")), 0);
    EXPECT_EQ(ParseRamblerTextResult(u8("1 234 документов")), 1234);

    EXPECT_EQ(getTitledNumber(u8("Яндекс: нашлось 12 млн ответов")), 12000000);
    EXPECT_EQ(getTitledNumber(u8("нашлось 25 тыс. ответов")), 25000);
    // Digits alone are not enough here, unlike in ParseRamblerTextResult: without the wording
    // around them the title yields 0.
    EXPECT_EQ(getTitledNumber(u8("12345")), 0);
    EXPECT_EQ(getTitledNumber(u8("Яндекс: ничего не найдено")), 0);
    EXPECT_EQ(getTitledNumber(u8("Яндекс: нашлось 99999999999 ответов")), 0); // past 32 bits
}

TEST(CountText, XmlApiRequestAndErrors)
{
    EXPECT_EQ(GenerateXMLAPIYandexLink("me", "k1", "", ""), "https://xmlsearch.yandex.ru/xmlsearch?user=me&key=k1");
    // The region goes out twice, as lr and negated in rstr. An empty page or region leaves its
    // parameters out, as the call above shows.
    EXPECT_EQ(GenerateXMLAPIYandexLink("me", "k1", "2", "213"),
              "https://xmlsearch.yandex.ru/xmlsearch?user=me&key=k1&page=2&lr=213&rstr=-213");
    EXPECT_EQ(GenerateXMLAPIYandexBody("site.ru", "x", "").toUtf8(),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n <request>\r\n  <query>site.ru</query>\r\n"
                         "    <groupings>\r\n\t<groupby attr=\"d\" mode=\"deep\" groups-on-page=\"10\"  docs-in-group=\"1\" />"
                         "\r\n\t</groupings>\r\n </request>"));
    EXPECT_TRUE(GenerateXMLAPIYandexBody("q", "", "3").contains("</query>\r\n<page>3</page>\r\n    <groupings>"));

    for (int code : {1, 2, 18, 19, 20, 31, 32, 33, 34, 37, 42, 43, 44})
        EXPECT_FALSE(XmlApiErrorMessage(code).isEmpty()) << code;
    // Code 15 has no message, and that is why raising it below does nothing even with the flag
    // set.
    EXPECT_TRUE(XmlApiErrorMessage(15).isEmpty());
    EXPECT_NO_THROW(DoRaiseErrorXMLYandexAPI("15", "whatever", true));
    EXPECT_NO_THROW(DoRaiseErrorXMLYandexAPI("42", "bad key", false));
    try {
        // For a code in the table the table's message replaces the text passed in; a code that is
        // no number, as in the last block, keeps that text.
        DoRaiseErrorXMLYandexAPI("42", "bad key", true);
        FAIL() << "no error raised";
    } catch (const EXmlApiError &e) {
        EXPECT_EQ(e.Message(), "Yandex XML Error: " + XmlApiErrorMessage(42));
    }
    try {
        DoRaiseErrorXMLYandexAPI("x", "own text", true);
        FAIL() << "no error raised";
    } catch (const EXmlApiError &e) {
        EXPECT_EQ(e.Message(), "Yandex XML Error: own text");
    }
}

TEST(CountText, ChecksumMatchesLookup2)
{
    // The texts cover empty input, plain ASCII, a query, a non-Latin host and a run long enough to
    // need more than one 12-byte round of lookup2.
    const QStringList texts{"", "a", "info:http://www.example.com/", "info:http://example.org/path?q=1&x=2",
                            u8("info:http://пример.рф/"), QString(40, u'z')};
    QProcess python;
    python.start("python3", QStringList{QX_TEST_DATA_DIR "/lookup2.py"} + texts);
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList expected = QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Checked before the loop because expected is indexed by the position in texts; the script
    // must print one line per argument, the empty one included.
    ASSERT_EQ(expected.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::number(GooglePRCheckSum(texts[i])), expected[i]) << texts[i].toStdString();
}

TEST(CountText, CountReaders)
{
    int64_t n = -1;
    // The flag picks the source: false reads the title, true reads the XML answer.
    EXPECT_EQ(GetYandexCountBack("", u8("Яндекс: нашлось 3 тыс. ответов"), false), 3000);
    EXPECT_EQ(GetYandexCountBack(u8("<response><found-human>Нашлось 12 млн ответов</found-human></response>"), "", true),
              12000000);
    // An error answer gives 0, and the 5 in the title is not used in its place.
    EXPECT_EQ(GetYandexCountBack("<response><error code=\"15\">x</error></response>", "t: 5", true), 0);

    EXPECT_TRUE(GetGoogleCountBack("about 1,234,567 results", "", n));
    EXPECT_EQ(n, 1234567);
    EXPECT_TRUE(GetGoogleCountBack(u8("resultstats> результатов: примерно 5&nbsp;000 <nobr>"), "", n));
    EXPECT_EQ(n, 5000);
    // n still holds 5000 here, so the 0 checked next was written by the failed call.
    EXPECT_FALSE(GetGoogleCountBack("nothing", "", n));
    EXPECT_EQ(n, 0);

    EXPECT_TRUE(GetRamblerCountSites(u8("по запросу найдено 12 тыс сайтов"), "", n));
    EXPECT_EQ(n, 12000);
    EXPECT_EQ(GetYahooCountSites("<span class=\"resultcount\">1,234</strong> results", ""), 1234);
    EXPECT_TRUE(GetMsnCountBack("1-10 of 2&#160;345 </span>", "", n));
    EXPECT_EQ(n, 2345);
    EXPECT_TRUE(GetMailCountSearch("totalSites: 77 ,", "", n));
    EXPECT_EQ(n, 77);
    EXPECT_TRUE(GetAportCountSearchDir("", u8("Найдено 15 сайтов"), n));
    EXPECT_EQ(n, 15);
    EXPECT_FALSE(GetAportCountSearchDir("", "", n));
}
