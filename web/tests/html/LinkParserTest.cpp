/*
 * Feeds small HTML snippets to THTMLLinkParser and checks the links it collects: address, raw
 * href, text, type and rel flags. Most tests go through Parse, which loads the page with SetData,
 * runs GetAllTags and copies the items out; ParseOnSite does the same with a new parser whose Host
 * is site.ru. Options such as Host, RobotsTxtLines and the link filter are set before parsing
 * because they decide which links are kept and how they are resolved. The last test checks
 * StripTags by itself, the static function that turns markup into plain text.
 */
#include "web/html/HtmlLinkParser.h"

#include <gtest/gtest.h>

namespace {

// A copy of one parser item, so results outlive the parser. With a host set, type is 1 for the
// same site, 2 for another site and 3 for a subdomain; without a host it is 0. In rel, nofollow is
// 1 and noindex is 2, so both give 3.
struct Link {
    QString url;
    QString href;
    QString text;
    int type;
    int rel;
};

std::vector<Link> Parse(THTMLLinkParser &p, const char *html, const char *page = "http://site.ru/a/b.html")
{
    p.SetData(QString::fromUtf8(html), QString::fromUtf8(page), -1);
    p.GetAllTags();
    std::vector<Link> out;
    // The list keeps the position for Next itself, so this walk must not be mixed with another one
    // over the same Items.
    for (auto *i = p.Items.First(); i; i = p.Items.Next())
        out.push_back({i->URL, i->Href, i->Text, i->LinkType, i->RelFlags});
    return out;
}

std::vector<Link> ParseOnSite(const char *html, const char *page = "http://site.ru/a/b.html")
{
    THTMLLinkParser p;
    p.Host = QStringLiteral("site.ru");
    return Parse(p, html, page);
}

TEST(LinkParser, ItemsWithAbsoluteUrlsTypesAndTexts)
{
    const auto links = ParseOnSite(R"(
        <a href="c.html">C <b>bold</b></a>
        <A HREF='http://other.com/'>Out</A>
        <a href="//blog.site.ru/x" rel="nofollow">Sub</a>
        <a href="mailto:me@site.ru">mail</a>
        <a name="anchor">no href</a>
        <a href="/s?a=1&amp;b=2" rel="NoIndex nofollow">Tom &amp; <i>Jerry</i></a>
        <a href=" /x
y ">broken</a>)");
    // Seven anchors give five links: the mailto address and the anchor without an href are
    // dropped.
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0].url, QStringLiteral("http://site.ru/a/c.html"));
    EXPECT_EQ(links[0].text, QStringLiteral("C bold"));
    EXPECT_EQ(links[0].type, 1);
    EXPECT_EQ(links[1].url, QStringLiteral("http://other.com/"));
    EXPECT_EQ(links[1].type, 2);
    EXPECT_EQ(links[2].url, QStringLiteral("http://blog.site.ru/x"));
    EXPECT_EQ(links[2].type, 3);
    EXPECT_EQ(links[2].rel, 1);
    EXPECT_EQ(links[3].url, QStringLiteral("http://site.ru/s?a=1&b=2"));
    // Href keeps the entity as written in the page, while the URL above has it decoded.
    EXPECT_EQ(links[3].href, QStringLiteral("/s?a=1&amp;b=2"));
    EXPECT_EQ(links[3].text, QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(links[3].rel, 3);
    // Spaces around the href and the line break inside it are removed before it is resolved, so
    // the two lines join into /xy.
    EXPECT_EQ(links[4].href, QStringLiteral("/xy"));
    EXPECT_EQ(links[4].url, QStringLiteral("http://site.ru/xy"));
}

TEST(LinkParser, WithoutHostItemsKeepTheRawHref)
{
    THTMLLinkParser p;
    const auto links = Parse(p, R"(<a href="c.html?a&amp;b">x</a>)");
    ASSERT_EQ(links.size(), 1u);
    // With no Host the href is neither resolved against the page nor decoded.
    EXPECT_EQ(links[0].url, QStringLiteral("c.html?a&amp;b"));
    EXPECT_EQ(links[0].type, 0);
}

TEST(LinkParser, RobotsMetaTag)
{
    EXPECT_TRUE(ParseOnSite(R"(<meta name="robots" content="noindex"><a href="/x">x</a>)").empty());
    // A robots nofollow keeps the links in the list; noindex is what empties it.
    EXPECT_EQ(ParseOnSite(R"(<meta name="robots" content="nofollow"><a href="/x">x</a>)").size(), 1u);
    // Inside a comment the tag does not count.
    EXPECT_EQ(ParseOnSite(R"(<!--<meta name="robots" content="noindex">--><a href="/x">x</a>)").size(), 1u);
    THTMLLinkParser p;
    p.Host = QStringLiteral("site.ru");
    p.ObeyRobots = false;
    EXPECT_EQ(Parse(p, R"(<meta name="robots" content="noindex"><a href="/x">x</a>)").size(), 1u);
    // The tag is still read and recorded when it is not obeyed.
    EXPECT_EQ(p.RobotsData, 2);
}

TEST(LinkParser, RobotsTxtTestsOnlyLinksOfTheSite)
{
    THTMLLinkParser p;
    p.Host = QStringLiteral("site.ru");
    p.RobotsTxtLines = {QStringLiteral("user-agent: *"), QStringLiteral("disallow: /private")};
    const auto links = Parse(p, R"(<a href="/private/a">1</a><a href="/open">2</a><a href="http://o.ru/private">3</a>)");
    // The rule drops /private/a, but the same path on o.ru stays, since these lines speak for
    // site.ru alone.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, QStringLiteral("http://site.ru/open"));
    EXPECT_EQ(links[1].url, QStringLiteral("http://o.ru/private"));
}

TEST(LinkParser, FilterAndOptions)
{
    THTMLLinkParser p;
    p.Host = QStringLiteral("site.ru");
    p.OnLinkFilter = [](const QString &, int type) { return type == 1; };
    p.DropHashLinks = true;
    p.StripAnchorTags = false;
    const auto links = Parse(p, R"(<a href="/x"><b>B</b></a><a href="/p#top">h</a><a href="http://o.ru/">o</a>)");
    // One of three links is left: /p#top goes because of its hash, and the link to o.ru has type
    // 2, which the filter turns down.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].text, QStringLiteral("<b>B</b>"));
}

TEST(LinkParser, NoindexBlocksAndSimpleMode)
{
    THTMLLinkParser p;
    p.Host = QStringLiteral("site.ru");
    p.Scanner.EraseNoindexBlocks = true;
    EXPECT_EQ(Parse(p, "<noindex><a href=/n>n</a></noindex><a href=/y>y</a>").size(), 1u);

    THTMLLinkParser s;
    s.SetData(QStringLiteral("<a href=/1>one</a><a href=/2>"), QStringLiteral("http://site.ru/"), -1);
    // In this mode the second anchor counts although it is not closed, and the texts are left
    // empty.
    s.ExtractAllTags(true);
    ASSERT_EQ(s.Items.GetCount(), 2);
    EXPECT_TRUE(s.Items.GetItem(0)->Text.isEmpty());
    EXPECT_EQ(s.Items.GetItem(1)->Index, 1);
    // An index past the end gives a null pointer, so callers can test for it.
    EXPECT_EQ(s.Items.GetItem(2), nullptr);
}

// href and rel are read in one pass over the tag: the first attribute of each name counts, wherever
// the other one stands, and a rel that is not ASCII is upper-cased by the Unicode rules ("ı" is "I").
TEST(LinkParser, HrefAndRelOfOneTag)
{
    // A value containing "all" clears both flags, even inside another word: "noindex nofollow
    // install" gives 0 because of "install". Attribute names must match whole, so data-rel does
    // not count, and href= inside a quoted title is not taken for the link.
    const struct {
        const char *html;
        const char *url;
        int rel;
    } cases[] = {
        {R"(<a rel="nofollow" href="/x">x</a>)", "http://site.ru/x", 1},
        {R"(<a href=/a href=/b rel=noindex rel=nofollow>x</a>)", "http://site.ru/a", 2},
        {R"(<a rel='NoFollow All' title="href=/t" href='/y'>y</a>)", "http://site.ru/y", 0},
        {"<a rel=\"no\xc4\xb1ndex\" href=/z>z</a>", "http://site.ru/z", 2},
        {"<a href=/k rel=\"\xe2\x84\xaa\">k</a>", "http://site.ru/k", 0},
        {R"(<a data-rel="nofollow" href="/d">d</a>)", "http://site.ru/d", 0},
        // The words anywhere in the value, in any case, inside other words too.
        {R"(<a rel="external noFOLLOW" href=/e>e</a>)", "http://site.ru/e", 1},
        {R"(<a rel="nofollo xNOINDEXx" href=/n>n</a>)", "http://site.ru/n", 2},
        {R"(<a rel="noindex nofollow install" href=/i>i</a>)", "http://site.ru/i", 0},
        {R"(<a rel="al l" href=/l>l</a>)", "http://site.ru/l", 0},
    };
    for (const auto &c : cases) {
        const auto links = ParseOnSite(c.html);
        ASSERT_EQ(links.size(), 1u) << c.html;
        EXPECT_EQ(links[0].url, QString::fromUtf8(c.url)) << c.html;
        EXPECT_EQ(links[0].rel, c.rel) << c.html;
    }
}

TEST(LinkParser, PageOnAPortKeepsIt)
{
    // Host is set without a port, so the port in both addresses can come only from the page's own
    // URL.
    const auto links = ParseOnSite(R"(<a href="/x">x</a><a href="y">y</a>)", "http://site.ru:8080/a/");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, QStringLiteral("http://site.ru:8080/x"));
    EXPECT_EQ(links[1].url, QStringLiteral("http://site.ru:8080/a/y"));
}

TEST(StripTags, Table)
{
    EXPECT_EQ(THTMLLinkParser::StripTags(QStringLiteral("<b>Tom &amp; Jerry</b>")), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(THTMLLinkParser::StripTags(QStringLiteral("a\r\n b  \t c")), QStringLiteral("a b c"));
    // Entities are decoded after the tags are removed; the other way round, the decoded <x> would
    // be stripped as a tag.
    EXPECT_EQ(THTMLLinkParser::StripTags(QStringLiteral("&lt;x&gt; &quot;q&quot; &apos;a&apos;&nbsp;z")),
              QStringLiteral("<x> \"q\" 'a' z"));
    // A tag ends at the first >, even inside quotes, and leaves a space. The rest of the attribute
    // then stays as text, with its stray > dropped.
    EXPECT_EQ(THTMLLinkParser::StripTags(QStringLiteral("x<img src='a>b'>y")), QStringLiteral("x b'y"));
    EXPECT_EQ(THTMLLinkParser::StripTags(QString()), QString());
    EXPECT_EQ(THTMLLinkParser::StripTags(QStringLiteral("<unterminated")), QString());
}

} // namespace
