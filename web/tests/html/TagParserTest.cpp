#include "foundation/testsupport/CaseName.h"
#include "web/html/HtmlTagParser.h"

#include <gtest/gtest.h>

namespace {

QStringList Elements(const char *html, const char *tag, bool simple = false)
{
    THTMLTagParser p;
    p.SetData(QString::fromUtf8(html), QString::fromUtf8(tag));
    QStringList out;
    while (simple ? p.GetSympleTag() : p.GetTag())
        out << p.ElementText;
    return out;
}

TEST(TagParser, FirstTitleAndItsInnerText)
{
    THTMLTagParser p;
    p.SetData(QStringLiteral("<head><TITLE>One <b>x</b></title><title>Two</title>"), QStringLiteral("title"));
    ASSERT_TRUE(p.GetTag());
    EXPECT_EQ(p.TagText, QStringLiteral("<TITLE>"));
    EXPECT_EQ(p.GetParamValue(QString()), QStringLiteral("One <b>x</b>"));
    EXPECT_EQ(p.ElementText, QStringLiteral("<TITLE>One <b>x</b></title>"));
    EXPECT_EQ(p.ElementLength, p.ElementText.size());
    ASSERT_TRUE(p.GetTag());
    EXPECT_EQ(p.GetParamValue(QString()), QStringLiteral("Two"));
    EXPECT_FALSE(p.GetTag());
}

TEST(TagParser, ElementsTable)
{
    // Nested elements of the same name are matched by depth.
    EXPECT_EQ(Elements("<div a><div>in</div>x</div><div>2</div>", "div"),
              QStringList({QStringLiteral("<div a><div>in</div>x</div>"), QStringLiteral("<div>2</div>")}));
    // A closing tag written with blanks and attributes still closes.
    EXPECT_EQ(Elements("<p>a< / p x='>'>b", "p"), QStringList({QStringLiteral("<p>a</p>")}));
    // A link without its closing tag ends at the next link, which the next search finds.
    EXPECT_EQ(Elements("<a href=1>one<a href=2>two</a>", "a"),
              QStringList({QStringLiteral("<a href=1>one</a>"), QStringLiteral("<a href=2>two</a>")}));
    // Names that only begin like the tag are other tags.
    EXPECT_EQ(Elements("<abbr>x</abbr><a>y</abbr></a>", "a"), QStringList({QStringLiteral("<a>y</abbr></a>")}));
    // ">" inside a quoted value does not end the tag.
    EXPECT_EQ(Elements(R"(<a title="a>b" href=x>t</a>)", "a"), QStringList({QStringLiteral(R"(<a title="a>b" href=x>t</a>)")}));
    // A line break between the name and the first attribute.
    EXPECT_EQ(Elements("<\r\na\r\nhref=x>t</a>", "a"), QStringList({QStringLiteral("<\r\na\r\nhref=x>t</a>")}));
    // Comments, scripts and styles hide their tags.
    EXPECT_EQ(Elements("<!--<a>c</a>--><script><a>s</a></script><style><a></a></style><a>v</a>", "a"),
              QStringList({QStringLiteral("<a>v</a>")}));
    // Unclosed element: nothing.
    EXPECT_TRUE(Elements("<div><div>x</div>", "div").isEmpty());
    EXPECT_TRUE(Elements("<a href=\"unterminated>x</a>", "a").isEmpty());
    EXPECT_TRUE(Elements("", "a").isEmpty());
    EXPECT_TRUE(Elements("<", "a").isEmpty());
    EXPECT_TRUE(Elements("<a", "a").isEmpty());
    // Simple mode gives the opening tags.
    EXPECT_EQ(Elements("<meta a=1><p><META b='>'>", "meta", true),
              QStringList({QStringLiteral("<meta a=1>"), QStringLiteral("<META b='>'>")}));
}

TEST(TagParser, NoindexBlocksOnRequest)
{
    THTMLTagParser p;
    p.Scanner.EraseNoindexBlocks = true;
    p.SetData(QStringLiteral("<noindex><a>n</a></noindex><a>y</a>"), QStringLiteral("a"));
    ASSERT_TRUE(p.GetTag());
    EXPECT_EQ(p.GetParamValue(QString()), QStringLiteral("y"));
}

struct AttrCase {
    const char *tag;
    const char *name;
    const char *value;
};

// A short printable name for a case (letters and digits only), so test names stay readable.
using qx::test::CaseName;

void PrintTo(const AttrCase &c, std::ostream *os) { *os << CaseName(c.tag, c.name); }

class AttributeTable : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttributeTable, Value)
{
    THTMLTagParser p;
    p.SetData(QString::fromUtf8(GetParam().tag), QStringLiteral("a"));
    ASSERT_TRUE(p.GetSympleTag());
    EXPECT_EQ(p.GetParamValue(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().value))
        << GetParam().tag;
}

INSTANTIATE_TEST_SUITE_P(
    Tags, AttributeTable,
    ::testing::Values(AttrCase{R"(<a href="/x">)", "href", "/x"}, AttrCase{R"(<a HREF='/x'>)", " Href ", "/x"},
                      AttrCase{"<a href=/x>", "href", "/x"}, AttrCase{"<a href=/x title=t>", "title", "t"},
                      AttrCase{"<a href = \"/x y\" >", "href", "/x y"},
                      AttrCase{"<a href=\"/x\r\ny\">", "href", "/x\r\ny"},
                      // A valueless attribute ends at the blank.
                      AttrCase{"<a download href=/x>", "href", "/x"},
                      AttrCase{"<a nofollow\r\nhref='/x'>", "href", "/x"},
                      AttrCase{"<a\thref=/x>", "href", "/x"},
                      AttrCase{"<a href=/x\nclass=y>", "href", "/x"},
                      AttrCase{"<a href=/x/>", "href", "/x/"}, AttrCase{"<a href>", "href", ""},
                      AttrCase{"<a title=t>", "href", ""}, AttrCase{"<a data-href=/y href=/x>", "href", "/x"}));

TEST(TagParser, StopEndsTheSearch)
{
    THTMLTagParser p;
    p.SetData(QStringLiteral("<a>1</a><a>2</a>"), QStringLiteral("a"));
    ASSERT_TRUE(p.GetTag());
    EXPECT_FALSE(p.Running.load());
    p.Stop();
    EXPECT_FALSE(p.Scanner.Running.load());
}

TEST(TagParser, DeepNestingAndLongInputStayLinear)
{
    QString page;
    for (int i = 0; i < 20000; ++i)
        page += QStringLiteral("<div class='c'>");
    page += QStringLiteral("x");
    for (int i = 0; i < 20000; ++i)
        page += QStringLiteral("</div>");
    THTMLTagParser p;
    p.SetData(page, QStringLiteral("div"));
    ASSERT_TRUE(p.GetTag());
    EXPECT_EQ(p.ElementLength, page.size());
    EXPECT_FALSE(p.GetTag());

    // Thousands of unterminated comments and quotes.
    QString bad = QStringLiteral("<a href='x>") + QString(QStringLiteral("<!-- <script ' \" <a ")).repeated(20000);
    p.SetData(bad, QStringLiteral("a"));
    while (p.GetTag()) {
    }
    SUCCEED();
}

} // namespace
