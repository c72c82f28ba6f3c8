/*
 * Runs HTML strings through the two link extractors. TLinkExtractorEx yields numbered elements
 * with their source, inner text and positions, while TLinkExtractor resolves links against the
 * page address and sorts them into inside, outside and subdomain lists. An extractor is given its
 * text, run, and then read; a further run replaces the earlier result.
 */
#include "web/extract/LinkExtractor.h"
#include "web/extract/LinkExtractorEx.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkExtractorEx, ElementsNumberedWithPositions)
{
    TLinkExtractorEx x(QStringLiteral("<p><a href=\"/1\">One</a> <a href='/2'>Two</ a > <A href=/3>Up</A> <a href=/4>F<b>our</b></a>"));
    ASSERT_TRUE(x.ProcessExtract());
    // Four links give three elements because the one written with an upper-case A is not matched.
    ASSERT_EQ(x.Count(), 3);
    const TLinkEXElement *e1 = x.GetItem(0), *e2 = x.GetItem(1), *e3 = x.GetItem(2);
    EXPECT_EQ(e1->sIndex, 1);
    EXPECT_EQ(e2->sIndex, 2);
    EXPECT_EQ(e3->sIndex, 3);
    EXPECT_EQ(e1->hRef, QStringLiteral("/1"));
    EXPECT_EQ(e1->Name, QStringLiteral("One"));
    EXPECT_EQ(e2->hRef, QStringLiteral("/2"));
    EXPECT_EQ(e3->Name, QStringLiteral("F<b>our</b>"));
    // Positions count from 1: the p tag takes 1 to 3, so the link starts at 4. Its source is 20
    // characters long, so PosEnd is 24, one past the last.
    EXPECT_EQ(e1->PosStart, 4);
    EXPECT_EQ(e1->PosEnd - e1->PosStart, e1->Source.size());
    EXPECT_EQ(e2->PosEnd - e2->PosStart, e2->Source.size());
    EXPECT_FALSE(x.InProcess.load());
    EXPECT_EQ(x.GetItem(3), nullptr);
}

TEST(LinkExtractorEx, IgnoredBlocksAndUnclosedLinks)
{
    TLinkExtractorEx x(QStringLiteral("<!-- <a href=/c>c</a> --><script><a href=/s>s</a></script><a href=/v>v</a>"));
    ASSERT_TRUE(x.ProcessExtract());
    ASSERT_EQ(x.Count(), 1);
    EXPECT_EQ(x.GetItem(0)->hRef, QStringLiteral("/v"));

    x.IgnoreComment = false;
    ASSERT_TRUE(x.ProcessExtract());
    // The second run gives c and v, not three elements, so the first result was dropped; the
    // script stays hidden.
    EXPECT_EQ(x.Count(), 2);

    // An unclosed link ends where the next link begins, so elements never overlap.
    x.SetText(QStringLiteral("<a href=/1>one <a href=/2>two</a> <a href=/3>three"));
    ASSERT_TRUE(x.ProcessExtract());
    // The third link has neither a closing tag nor a following link, so it gives no element.
    ASSERT_EQ(x.Count(), 2);
    EXPECT_EQ(x.GetItem(0)->Source, QStringLiteral("<a href=/1>one</a>"));
    EXPECT_EQ(x.GetItem(0)->Name, QStringLiteral("one"));
    EXPECT_EQ(x.GetItem(1)->Source, QStringLiteral("<a href=/2>two</a>"));
    // A name that begins with "a" does not end a link.
    x.SetText(QStringLiteral("<a href=/x>see <abbr>W3C</abbr></a>"));
    ASSERT_TRUE(x.ProcessExtract());
    ASSERT_GE(x.Count(), 1);
    EXPECT_EQ(x.GetItem(0)->Name, QStringLiteral("see <abbr>W3C</abbr>"));
}

TEST(LinkExtractorEx, ElementNeedsAnOwnerAndSetItemFreesNothing)
{
    EXPECT_THROW(TLinkEXElement(nullptr, QStringLiteral("<a>x</a>")), std::runtime_error);
    TLinkExtractorEx x(QStringLiteral("<a href=/1>1</a><a href=/2>2</a>"));
    ASSERT_TRUE(x.ProcessExtract());
    TLinkEXElement *first = x.GetItem(0);
    TLinkEXElement *second = x.GetItem(1);
    // Both slots now hold second. The next SetItem puts a new element in slot 1, so no element
    // stays in two slots.
    x.SetItem(0, second);
    EXPECT_EQ(x.GetItem(0), second);
    x.SetItem(1, new TLinkEXElement(&x, QStringLiteral("<a href=/n>n</a>")));
    EXPECT_EQ(first->hRef, QStringLiteral("/1")); // still alive: it is the caller's now
    delete first;
}

TEST(LinkExtractorEx, ManyUnclosedLinksStayLinear)
{
    // Each link ends at the next one, and the single closing tag serves the last. Time is not
    // measured: rescanning to the end for each link would only show as a very slow run.
    TLinkExtractorEx x(QString(QStringLiteral("<a href=/x>t ")).repeated(50000) + QStringLiteral("</a>"));
    ASSERT_TRUE(x.ProcessExtract());
    EXPECT_EQ(x.Count(), 50000);
}

// Returns the inside, outside and subdomain lists in that order, which the indexes 0 to 2 in the
// tests rely on.
std::vector<QStringList> Sort(TLinkExtractor &x, const char *html, const char *url = "http://site.ru/a/b.html")
{
    x.SetData(QString::fromUtf8(html), QString::fromUtf8(url));
    x.Extract();
    return {x.InSideLinks, x.OutSideLinks, x.SubDomainsLinks};
}

TEST(LinkExtractor, SortsLinksOnce)
{
    TLinkExtractor x;
    // The third link differs from the first only in letter case and is dropped as a duplicate,
    // whereas /C.HTML is another path. The www host counts as inside, mailto is skipped, and the
    // link without a scheme takes the page's http.
    const auto lists = Sort(x, R"(<a href="c.html">c</a><a href="/C.HTML">again</a><a href="/a/C.html">same</a>
        <a href="http://www.site.ru/w">w</a><a href="http://other.ru/">o</a><a href="//blog.site.ru/">b</a>
        <a href="mailto:x@site.ru">m</a><a href="/s?a=1&amp;b=2">q</a><abbr>x</abbr>)");
    EXPECT_EQ(lists[0], QStringList({QStringLiteral("http://site.ru/a/c.html"), QStringLiteral("http://site.ru/C.HTML"),
                                     QStringLiteral("http://www.site.ru/w"), QStringLiteral("http://site.ru/s?a=1&b=2")}));
    EXPECT_EQ(lists[1], QStringList({QStringLiteral("http://other.ru/")}));
    EXPECT_EQ(lists[2], QStringList({QStringLiteral("http://blog.site.ru/")}));
}

TEST(LinkExtractor, RobotsNoindexAndHashLinks)
{
    TLinkExtractor x;
    EXPECT_EQ(Sort(x, R"(<meta name="robots" content="noindex"><a href="/x">x</a>)")[0], QStringList());
    EXPECT_EQ(x.RobotsData, 2);
    EXPECT_FALSE(x.Extract());
    x.CheckInMetaRobots = false;
    EXPECT_EQ(Sort(x, R"(<meta name="robots" content="noindex"><a href="/x">x</a>)")[0].size(), 1);

    TLinkExtractor h;
    h.UseReshotka = false;
    // With UseReshotka off the link ending in #top is dropped, yet a#b/c, where a slash follows
    // the hash, stays.
    EXPECT_EQ(Sort(h, R"(<a href="p.html#top">1</a><a href="a#b/c">2</a>)")[0],
              QStringList({QStringLiteral("http://site.ru/a/a#b/c")}));
    h.UseReshotka = true;
    EXPECT_EQ(Sort(h, R"(<a href="p.html#top">1</a>)")[0], QStringList({QStringLiteral("http://site.ru/a/p.html#top")}));
}

TEST(LinkExtractor, PortOfThePageIsKept)
{
    TLinkExtractor x;
    EXPECT_EQ(Sort(x, R"(<a href="/x">x</a>)", "http://127.0.0.1:8080/")[0],
              QStringList({QStringLiteral("http://127.0.0.1:8080/x")}));
}

} // namespace

namespace {

TEST(LinkExtractor, ArticleAndAbbrElementsDoNotSwallowLinks)
{
    // These element names begin with "a" too, so matching by prefix alone would take them for
    // links.
    TLinkExtractor x;
    x.SetData(QStringLiteral("<article><a href=/1>1</a><abbr>W</abbr></article><aside><a href=/2>2</a></aside>"),
              QStringLiteral("http://site.ru/"));
    EXPECT_TRUE(x.Extract());
    EXPECT_EQ(x.InSideLinks, QStringList({QStringLiteral("http://site.ru/1"), QStringLiteral("http://site.ru/2")}));
}

} // namespace
