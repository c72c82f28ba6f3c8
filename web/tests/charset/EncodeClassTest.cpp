#include "web/charset/CharsetConversion.h"
#include "web/charset/EncodeClass.h"
#include "foundation/core/TextCodec.h"

#include <gtest/gtest.h>

namespace {

const QString kPrivet = QString::fromUtf8("Привет, мир");

QByteArray Cp1251(const QString &s) { return qx::EncodeCodePage(s, qx::LegacyCodePage::Cp1251); }
// The KOI8-R bytes of kPrivet.
QByteArray Koi8r() { return QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2"); }

QString Page(const QByteArray &bytes) { return TEncodeClass().ConvertCharsetData(bytes); }

TEST(EncodeClass, MetaCharsetDecides)
{
    const QByteArray meta = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";
    EXPECT_TRUE(Page(meta + Cp1251(kPrivet)).endsWith(kPrivet));
    EXPECT_TRUE(Page("<meta content='text/html; charset=KOI8-R' http-equiv=content-type>" + Koi8r()).endsWith(kPrivet));
    EXPECT_TRUE(Page("<meta content=\"text/html;charset = utf-8\">" + kPrivet.toUtf8()).endsWith(kPrivet));
    // The first META tag that names a charset decides.
    EXPECT_TRUE(Page("<meta content=\"text/html\"><meta content=\"charset=koi8-r\"><meta content=\"charset=utf-8\">" +
                     Koi8r())
                    .endsWith(kPrivet));
    // A charset attribute of its own names the charset too.
    EXPECT_TRUE(Page("<meta charset=\"koi8-r\">" + Koi8r()).endsWith(kPrivet));
    // Whatever follows the name in the content is not part of it.
    EXPECT_TRUE(Page("<meta content=\"text/html; charset=windows-1251; x=y\">" + Cp1251(kPrivet)).endsWith(kPrivet));
}

TEST(EncodeClass, HiddenMetaTagsDoNotCount)
{
    const QByteArray body = kPrivet.toUtf8();
    EXPECT_TRUE(Page("<!-- <meta content=\"charset=koi8-r\"> -->" + body).endsWith(kPrivet));
    EXPECT_TRUE(Page("<script>x='<meta content=\"charset=koi8-r\">'</script>" + body).endsWith(kPrivet));
}

TEST(EncodeClass, WithoutCharsetUtf8WhenValidElseWindows1251)
{
    EXPECT_EQ(Page(kPrivet.toUtf8()), kPrivet);
    EXPECT_EQ(Page(Cp1251(kPrivet)), kPrivet);
    EXPECT_EQ(Page("plain ascii"), QStringLiteral("plain ascii"));
    // UTF-8 letters only in the last quarter still read as UTF-8.
    const QByteArray late = QByteArray(100, 'a') + kPrivet.toUtf8();
    EXPECT_TRUE(Page(late).endsWith(kPrivet));
    // A UTF-8 page cut inside its last letter stays UTF-8.
    QByteArray cut = kPrivet.toUtf8().repeated(10);
    cut.chop(1);
    const QString t = Page(cut);
    EXPECT_TRUE(t.startsWith(kPrivet));
    EXPECT_TRUE(t.endsWith(QChar(0xFFFD)));
    EXPECT_EQ(Page(QByteArray()), QString());
}

TEST(EncodeClass, UnknownOrGarbageCharsetsFallBack)
{
    for (const char *name : {"x-unknown-cs", "", "utf-8//IGNORE", "../../etc", "\"",
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        const QByteArray head = QByteArray("<meta content=\"text/html; charset=") + name + "\">";
        EXPECT_TRUE(Page(head + Cp1251(kPrivet)).endsWith(kPrivet)) << name;
        EXPECT_TRUE(Page(head + kPrivet.toUtf8()).endsWith(kPrivet)) << name;
    }
    // A page that says UTF-16 was read as ASCII to find the tag, so it is UTF-8.
    EXPECT_TRUE(Page("<meta content=\"charset=utf-16\">" + kPrivet.toUtf8()).endsWith(kPrivet));
}

TEST(EncodeClass, InvalidBytesInANamedCharsetBecomeReplacementCharacters)
{
    const QString t = Page("<meta content=\"charset=utf-8\">a\xFF" "b");
    EXPECT_TRUE(t.endsWith(QStringLiteral("a\uFFFDb")));
}

TEST(EncodeClass, PagesNamingUtf8ReadAsIconvReadsThem)
{
    // Pages that name UTF-8 are decoded by Qt when their bytes are UTF-8, by iconv otherwise: the text is
    // iconv's either way.
    const QByteArray cases[] = {
        QByteArray(),
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", // Cyrillic
        "\xEF\xBB\xBF" "bom first", // a byte-order mark starts the page
        "\xEF\xBB\xBF\xEF\xBB\xBFtwo marks", // only the first is dropped
        "a\xEF\xBB\xBF" "b", // a mark inside stays
        "\xF0\x9F\x98\x80 four bytes \xEF\xBF\xBF\xEF\xBF\xBE", // outside the BMP; noncharacters
        QByteArray("a\0b", 3), // a NUL byte
        "bad \xFF byte", "cut \xD0", "\xC0\x80 overlong", "\xED\xA0\x80 surrogate", "\xF4\x90\x80\x80 too high",
        "\x80 lone continuation", "\xE0\xA0 short", "\xF8\x88\x80\x80\x80 five bytes",
    };
    for (const char *name : {"utf-8", "UTF8", "Utf-8"}) {
        const QByteArray head = QByteArray("<meta charset=\"") + name + "\">";
        for (const QByteArray &body : cases) {
            QString byIconv;
            ASSERT_TRUE(ConvertFromCharset(head + body, QStringLiteral("utf-8"), byIconv));
            EXPECT_EQ(Page(head + body), byIconv) << name << " " << body.toHex().constData();
            // A mark before the tag is the page's first bytes.
            ASSERT_TRUE(ConvertFromCharset("\xEF\xBB\xBF" + head + body, QStringLiteral("utf-8"), byIconv));
            EXPECT_EQ(Page("\xEF\xBB\xBF" + head + body), byIconv) << name << " " << body.toHex().constData();
        }
    }
}

TEST(EncodeClass, IsUtf8Table)
{
    const QByteArray two = "\xD0\x9F"; // one two-byte letter
    EXPECT_FALSE(TEncodeClass::IsUtf8(two, 0));
    EXPECT_FALSE(TEncodeClass::IsUtf8(two, 2));           // the letter ends at the last byte of the span
    EXPECT_TRUE(TEncodeClass::IsUtf8(two + "x", 3));
    EXPECT_FALSE(TEncodeClass::IsUtf8("ascii only", 10)); // ASCII alone is not UTF-8
    EXPECT_FALSE(TEncodeClass::IsUtf8("a\x9F" "bc", 4));   // continuation byte in lead position
    EXPECT_FALSE(TEncodeClass::IsUtf8("a\xD0z" "bc", 5));  // lead without continuation
    EXPECT_FALSE(TEncodeClass::IsUtf8("\xFF\x80\x80xx", 5));
    EXPECT_TRUE(TEncodeClass::IsUtf8("\xF8\x80\x80\x80\x80xx", 7)); // five-byte forms pass
    EXPECT_TRUE(TEncodeClass::IsUtf8("\xC0\x80xx", 4));             // overlong forms are not refused
    EXPECT_FALSE(TEncodeClass::IsUtf8("ab", 100));
}

TEST(EncodeClass, FromUtf8AndFromString)
{
    EXPECT_EQ(TEncodeClass::FromUtf8(kPrivet.toUtf8()), kPrivet);
    EXPECT_EQ(TEncodeClass::FromUtf8("\xEF\xBB\xBFx"), QStringLiteral("x"));
    EXPECT_EQ(TEncodeClass::FromUtf8("bad \xFF"), QString());
    EXPECT_EQ(TEncodeClass::FromString(1, "AB"), 'A');
    EXPECT_EQ(TEncodeClass::FromString(2, "AB"), 'B');
    EXPECT_EQ(TEncodeClass::FromString(0, "AB"), 0);
    EXPECT_EQ(TEncodeClass::FromString(3, "AB"), 0);
}

TEST(CharsetConversion, Names)
{
    EXPECT_EQ(CanonicalCharset(QStringLiteral(" Windows-1251 ")), QStringLiteral("windows-1251"));
    EXPECT_EQ(CanonicalCharset(QStringLiteral("x-cp1251")), QStringLiteral("cp1251"));
    EXPECT_EQ(CanonicalCharset(QStringLiteral("UTF-16LE")), QStringLiteral("utf-8"));
    EXPECT_EQ(CanonicalCharset(QStringLiteral("no-such-charset")), QString());
    EXPECT_EQ(CanonicalCharset(QStringLiteral("utf-8//TRANSLIT")), QString());
    EXPECT_EQ(CanonicalCharset(QStringLiteral(" UTF-8")), QStringLiteral("utf-8"));
    EXPECT_EQ(CanonicalCharset(QStringLiteral("utf8")), QStringLiteral("utf8"));
    EXPECT_EQ(TEncodeClass::CharsetOfPage("<meta content='text/html; charset= koi8-r'>"), QStringLiteral("koi8-r"));
    EXPECT_EQ(TEncodeClass::CharsetOfPage("<meta content='text/html'>"), QString());
    // The name in any case, as attribute or in the content, anywhere in the page.
    EXPECT_EQ(TEncodeClass::CharsetOfPage("<html><HEAD><META CHARSET=\"UTF-8\"></HEAD>"), QStringLiteral("utf-8"));
    EXPECT_EQ(TEncodeClass::CharsetOfPage("<p>x</p><meta http-equiv=Content-Type content=\"text/html; ChArSeT=Windows-1251\">"),
              QStringLiteral("windows-1251"));
    EXPECT_EQ(TEncodeClass::CharsetOfPage("<meta charse"), QString());
    // The first tag naming one decides wherever the word stands first and whatever is hidden before it.
    const struct {
        const char *page, *charset;
    } pages[] = {
        {"<title>charset</title><meta charset=koi8-r>", "koi8-r"},
        {"<meta content=\"text/html\"><meta name=charset><meta charset=koi8-r>", "koi8-r"},
        {"<!-- <meta charset=koi8-r> --><meta charset=cp1251>", "cp1251"},
        {"<!-- x --><meta charset=koi8-r>", "koi8-r"},
        {"<script>var m = '<meta charset=koi8-r>';</script><meta charset=cp1251>", "cp1251"},
        {"< SCRIPT >'<meta charset=koi8-r>'</script ><meta charset=cp1251>", "cp1251"},
        {"<style><meta charset=koi8-r></style><meta charset=cp1251>", "cp1251"},
        {"<script><meta charset=koi8-r>", "koi8-r"},   // a script never closed hides nothing
        {"<meta content=\"a>b\" charset=koi8-r>", "koi8-r"},
        {"<meta content=\"charset=koi8-r><meta charset=cp1251>", ""},
        {"<!-- <meta charset=koi8-r>", "koi8-r"},      // nor does a comment
    };
    for (const auto &c : pages)
        EXPECT_EQ(TEncodeClass::CharsetOfPage(c.page), QString::fromLatin1(c.charset)) << c.page;
    EXPECT_EQ(TEncodeClass::CharsetOfPage("charset=koi8-r <p>no meta tag</p>"), QString());
}

} // namespace
