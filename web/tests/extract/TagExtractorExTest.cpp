#include "web/extract/TagExtractorEx.h"

#include <gtest/gtest.h>

namespace {

QStringList Sources(const QString &html, const char *tag)
{
    TTagExtractorEx x;
    x.SetText(html, QString::fromUtf8(tag));
    QStringList out;
    while (x.GetTag())
        out << x.TagSource;
    return out;
}

TEST(TagExtractorEx, NamePrefixFindsAbbrAndAreaToo)
{
    TTagExtractorEx x;
    x.SetText(QStringLiteral("<area shape=rect></a><abbr title=t>A</a>"), QStringLiteral("a"));
    QStringList hrefs, opens;
    while (x.GetTag()) {
        hrefs << x.GetParamValue(QStringLiteral("href"));
        opens << x.OpenTag;
    }
    EXPECT_EQ(opens, QStringList({QStringLiteral("<area shape=rect>"), QStringLiteral("<abbr title=t>")}));
    EXPECT_EQ(hrefs, QStringList({QString(), QString()}));

    // "</abbr>" does not close an "a" element, so an abbr element runs on to the end of the text.
    x.SetText(QStringLiteral("<abbr>A</abbr><a href='/x'>L</a>"), QStringLiteral("a"));
    ASSERT_TRUE(x.GetTag());
    EXPECT_EQ(x.TagSource, QStringLiteral("<abbr>A</abbr><a href='/x'>L</a></a>"));
    EXPECT_FALSE(x.GetTag());
}

TEST(TagExtractorEx, ElementsAndClosings)
{
    // Nested elements of the name are matched by depth; closing tags with blanks are normalised.
    EXPECT_EQ(Sources(QStringLiteral("<div><div>in</div>out< / div ><div>2</div>"), "div"),
              QStringList({QStringLiteral("<div><div>in</div>out</div>"), QStringLiteral("<div>2</div>")}));
    // Without its closing tag an element runs to the end, and the search ends there.
    EXPECT_EQ(Sources(QStringLiteral("<p>a<p>b"), "p"), QStringList({QStringLiteral("<p>a<p>b</p>")}));
    // Comments, scripts and styles in lower case are removed first.
    EXPECT_EQ(Sources(QStringLiteral("<!--<b>c</b>--><script><b>s</b></script><b>v</b>"), "b"),
              QStringList({QStringLiteral("<b>v</b>")}));
    // "<" before ">" starts over at that "<"; an opening tag that ends the text gives nothing.
    EXPECT_EQ(Sources(QStringLiteral("<b <b>x</b>"), "b"), QStringList({QStringLiteral("<b>x</b>")}));
    EXPECT_TRUE(Sources(QStringLiteral("<b>"), "b").isEmpty());
    EXPECT_TRUE(Sources(QString(), "b").isEmpty());
}

TEST(TagExtractorEx, AttributeValuesAndInnerText)
{
    TTagExtractorEx x;
    x.SetText(QStringLiteral("<a class=\"c\" href='/q' data-x=un title=t>In <b>side</b></a>"), QStringLiteral("a"));
    ASSERT_TRUE(x.GetTag());
    EXPECT_EQ(x.GetParamValue(QStringLiteral("href")), QStringLiteral("/q"));
    EXPECT_EQ(x.GetParamValue(QStringLiteral(" class ")), QStringLiteral("c"));
    EXPECT_EQ(x.GetParamValue(QStringLiteral("data-x")), QStringLiteral("un"));
    EXPECT_EQ(x.GetParamValue(QStringLiteral("HREF")), QString());
    EXPECT_EQ(x.GetParamValue(QString()), QStringLiteral("In <b>side</b>"));
    // A pattern that does not compile answers empty.
    EXPECT_EQ(x.GetParamValue(QStringLiteral("(")), QString());

    x.SetText(QStringLiteral("<a href=/u>x</a>"), QStringLiteral("a"));
    ASSERT_TRUE(x.GetTag());
    EXPECT_EQ(x.GetParamValue(QStringLiteral("href")), QStringLiteral("/u"));
}

TEST(TagExtractorEx, FindTagLooseAndStrict)
{
    const QString html = QStringLiteral(
        "<div class='result item'>1</div><div class='results'>2</div><div class='result'>3</div><div class=x>4</div>");
    TTagExtractorEx x;
    x.SetText(html, QStringLiteral("div"));
    QStringList loose;
    while (x.FindTag({QStringLiteral("class")}, {QStringLiteral("result")}, false))
        loose << x.GetParamValue(QString());
    EXPECT_EQ(loose, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    x.SetText(html, QStringLiteral("div"));
    QStringList strict;
    while (x.FindTag({QStringLiteral("class")}, {QStringLiteral("result")}, true))
        strict << x.GetParamValue(QString());
    EXPECT_EQ(strict, QStringList({QStringLiteral("3")}));

    // A rejected element lets the elements inside it be tested.
    x.SetText(QStringLiteral("<div id=o><div id=i>in</div></div>"), QStringLiteral("div"));
    ASSERT_TRUE(x.FindTag({QStringLiteral("id")}, {QStringLiteral("i")}, true));
    EXPECT_EQ(x.TagSource, QStringLiteral("<div id=i>in</div>"));
    // Arrays of unequal length make it a plain GetTag.
    x.SetText(QStringLiteral("<div id=o>1</div>"), QStringLiteral("div"));
    EXPECT_TRUE(x.FindTag({QStringLiteral("id")}, {}, true));
}

TEST(TagExtractorEx, ClosingPositionsAndStop)
{
    TTagExtractorEx x;
    x.SetText(QStringLiteral("<i><i></i></i>"), QStringLiteral("i"));
    EXPECT_EQ(x.GetClosedTagElement(1), 10);
    EXPECT_EQ(x.GetClosedTagElement(4), 6);
    EXPECT_EQ(x.GetClosedTagElement(0), 0);
    EXPECT_EQ(x.GetClosedTagElement(2), 10); // not right after an opening: counted from there
    x.Stop();
    EXPECT_EQ(x.GetClosedTagElement(1), 0);
    EXPECT_FALSE(x.FindTag({QStringLiteral("a")}, {QStringLiteral("b")}, true));
    x.SetText(QStringLiteral("<i>a</i>"), QStringLiteral("i"));
    EXPECT_TRUE(x.GetTag()); // SetText arms it again
}

TEST(TagExtractorEx, DeepNestingWithFindTagStaysLinear)
{
    QString html;
    for (int i = 0; i < 30000; ++i)
        html += QStringLiteral("<div class=n>");
    html += QStringLiteral("<div class=hit>x</div>");
    for (int i = 0; i < 30000; ++i)
        html += QStringLiteral("</div>");
    TTagExtractorEx x;
    x.SetText(html, QStringLiteral("div"));
    ASSERT_TRUE(x.FindTag({QStringLiteral("class")}, {QStringLiteral("hit")}, true));
    EXPECT_EQ(x.TagSource, QStringLiteral("<div class=hit>x</div>"));
}

} // namespace
