// Result-page links, page suffixes and the extraction rules of the built-in engines.
#include "foundation/testsupport/Sanitizers.h"
#include "positions/check/DefEngineExtractor.h"
#include "positions/check/EngineLinks.h"
#include "positions/model/PositionSites.h"
#include "positions/tests/check/LxmlRules.h"

#include <QFile>
#include <QProcess>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The hrefs python3-lxml finds in `page` with the rule's XPath.
std::vector<std::string> lxmlLinks(const QString &page, int code, bool xml)
{
    // A pair of code and markup kind without a rule gives an empty list before Python is started.
    // Every case in the table below expects at least one link, so the caller then sees a mismatch.
    const qx::test::Rule *rule = qx::test::FindRule(code, xml);
    if (!rule)
        return {};
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/page.html"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.toUtf8());
    // Closing flushes QFile's buffer, so the child process reads the whole page. Handing the page
    // over as a file also spares escaping its quotes inside the script.
    f.close();
    QProcess p;
    // The first placeholder picks lxml's XML parser or its HTML one. The second is pasted in as
    // Python code, so the rule text must be an expression a for loop can run over, not a bare
    // XPath. Both are filled by one arg call, so a percent sign inside the rule is not taken for a
    // placeholder.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nfrom lxml import etree, html\ndata = open(sys.argv[1], 'rb').read()\n"
                            "doc = etree.fromstring(data) if %1 else html.fromstring(data)\n"
                            "for h in %2:\n    print(h)\n")
                 .arg(xml ? QStringLiteral("True") : QStringLiteral("False"), QString::fromUtf8(rule->xpath)),
             f.fileName()});
    // These checks do not leave the function: after a timeout or a Python error it still returns
    // what was printed, and the script's stderr goes into the test message.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<std::string> links;
    // One printed line is one link, so a link holding a line break would come back as two. The
    // rule has to clean such text itself, as for yh1.example/a/b, whose source has a line break in
    // the middle.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        links.push_back(line.toStdString());
    return links;
}

TEST(EngineLinks, LinksAndSuffixesPerEngine)
{
    struct Case {
        int code;
        const char *path;
        const char *page2;
        const char *page3;
    };
    // Q and R stand for query and region, which shows where each engine takes them. The suffixes
    // count in three ways. For page 3, engines 2 and 8 send the zero-based page, 2; engines 3 and
    // 7 send the number of results to skip, 20; engines 4, 5 and 6 send the number of the first
    // result, 21.
    const Case cases[] = {
        {2, "/yandsearch?text=Q&rstr=-R", "&p=1", "&p=2"},
        {3, "/search?hl=ru&q=Q&cr=R", "&start=10", "&start=20"},
        {4, "/srch?query=Q", "&start=11", "&start=21"},
        {5, "/search?ei=utf-8&vc=R&p=Q", "&b=11", "&b=21"},
        {6, "/search?q=Q+loc:R&filt=all", "&first=11", "&first=21"},
        {7, "/search?q=Q&ge=R", "&sf=10", "&sf=20"},
        {8, "/search?That=std&r=Q&rg=R", "&p=1", "&p=2"},
    };
    for (const Case &c : cases) {
        const QString link = qx::PositionEngineLink(c.code, QStringLiteral("Q"), QStringLiteral("R"));
        EXPECT_TRUE(link.startsWith(QStringLiteral("http://"))) << c.code;
        EXPECT_TRUE(link.endsWith(QString::fromLatin1(c.path))) << link.toStdString();
        // Page 1 adds nothing, so the engine link alone fetches it and later pages are the same
        // link with a suffix.
        EXPECT_EQ(qx::PositionPageSuffix(c.code, 1), QString());
        EXPECT_EQ(qx::PositionPageSuffix(c.code, 2), QString::fromLatin1(c.page2));
        EXPECT_EQ(qx::PositionPageSuffix(c.code, 3), QString::fromLatin1(c.page3));
    }
    // Codes on both sides of the range 2 to 8 give empty strings, so a caller can test for an
    // unknown engine without an exception.
    for (int code : {0, 1, 9, 200}) {
        EXPECT_EQ(qx::PositionEngineLink(code, QStringLiteral("Q"), QString()), QString());
        EXPECT_EQ(qx::PositionPageSuffix(code, 2), QString());
    }
    EXPECT_EQ(qx::PositionEngineCaption(9), QStringLiteral("Не определено"));
    EXPECT_EQ(qx::PositionEngineCaption(3), QStringLiteral("Google"));
    // With an empty region the parameter stays in the link, minus sign included.
    EXPECT_TRUE(qx::PositionEngineLink(2, QStringLiteral("q"), QString()).endsWith(QStringLiteral("&rstr=-")));
}

TEST(EngineLinks, QueryIsPercentEncodedOutsideUnreserved)
{
    // The folder is declared before the list, so it is still there when the list is destroyed.
    QTemporaryDir dir;
    TPositionURLListElements sites(dir.path(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), false);
    // Expected forms as urllib.parse.quote(s.lower(), safe="") gives them.
    const std::pair<const char *, const char *> cases[] = {
        {"Купить Слона", "%D0%BA%D1%83%D0%BF%D0%B8%D1%82%D1%8C%20%D1%81%D0%BB%D0%BE%D0%BD%D0%B0"},
        {"a&b#c+d=e?f;g", "a%26b%23c%2Bd%3De%3Ff%3Bg"},
        {"A-Z_.~/", "a-z_.~%2F"},
    };
    // The text is lowered before it is encoded: the capital that opens the first case comes out as
    // %D0%BA, the small letter, where the capital would be %D0%9A. A space becomes %20 and a plus
    // %2B, so the two stay distinct.
    for (const auto &[text, want] : cases) {
        TPositionQueryElement *q = site->AddNewQuery(QString::fromUtf8(text));
        EXPECT_EQ(q->GetEncodeQueryName(), QString::fromLatin1(want)) << text;
    }
    site->Modified = false;
}

struct RuleCase {
    int code;
    bool xml;
    const char *page;
    std::vector<const char *> hrefs;
};

TEST(EngineExtractor, EachRuleFindsItsLinksInPageOrder)
{
    // Most pages carry near misses the rule must pass over: a heading outside the res block, an
    // n_title_4 link, a result without an abstr block, a first entries block. Engine 5 takes text
    // instead of an href and joins its pieces, dropping the line break and space.
    const RuleCase cases[] = {
        {3,
         false,
         "<div id=other><h3 class=r><a href='http://no.example/'>x</a></h3></div>"
         "<div class=\"med\" id=\"res\"><h3 class=\"r\"><a href=\"http://one.example/a\">One</a></h3><p>t</p>"
         "<h3 class=\"r\"><abbr>x</abbr><a class=l href=\"http://two.example/\">Two</a></h3><h3 class=s><a "
         "href=\"http://skip.example/\">s</a></h3></div>",
         {"http://one.example/a", "http://two.example/"}},
        {2,
         false,
         "<ol><li class=\"b-serp-item i-bem\"><h2><a href=\"http://y1.example/\">1</a></h2></li>"
         "<li class=\"cr7\"><a href=\"http://y2.example/\">2</a></li><li class=\"ad\"><a href=\"http://ad/\">x</a></li></ol>",
         {"http://y1.example/", "http://y2.example/"}},
        {2,
         true,
         "<yandexsearch><response><found priority=\"all\">5</found><results><grouping><group><doc><url>http://x1.example/p"
         "</url></doc></group><group><doc><url> http://x2.example/ </url></doc></group></grouping></results></response>"
         "</yandexsearch>",
         {"http://x1.example/p", "http://x2.example/"}},
        {6,
         false,
         "<ul class=\"sb_results\" id=\"wg0\"><li><div class=\"sb_tlst\"><h3><a href=\"http://b1.example/\">b</a></h3></div>"
         "</li><li><div class=\"sb_tlst\"><a href=\"http://b2.example/\">c</a></div></li></ul>",
         {"http://b1.example/", "http://b2.example/"}},
        {7,
         false,
         "<ul><li class=\"num\"><a href=\"http://m1.example/\">m</a></li><li class=\"other\"><a href=\"http://no/\">n</a>"
         "</li><li class=\"num\"><a href=\"http://m2.example/\">m</a></li></ul>",
         {"http://m1.example/", "http://m2.example/"}},
        {4,
         false,
         "<a class=\"title n_title_1\" href=\"http://r1.example/\">1</a><a class=\"title n_title_2\" "
         "href=\"http://r2.example/\">2</a><a class=\"title n_title_4\" href=\"http://r4.example/\">4</a>",
         {"http://r1.example/", "http://r2.example/"}},
        {5,
         false,
         "<div class=\"res\"><div class=\"abstr\">About one</div><span class=\"url\"><b>yh1.example</b>/a\r\n /b</span>"
         "</div><div class=\"res\"><span class=\"url\">noabstr.example</span></div>"
         "<div class=\"res\"><div class=\"abstr\">Two</div><span class=\"url\">yh2.example/</span></div>",
         {"yh1.example/a/b", "yh2.example/"}},
        {8,
         false,
         "<div class=\"entries\"><span class=\"title\"><a href=\"http://first-block/\">f</a></span></div>"
         "<div class=\"entries\"><span class=\"title\"><a href=\"http://a1.example/\">a</a></span><span "
         "class=\"title\"><a href=\"http://a2.example/\">b</a></span></div>",
         {"http://a1.example/", "http://a2.example/"}},
    };
    // One extractor serves all the cases, so each call has to replace the links of the one before.
    TdefEngineExtractor ex;
    for (const RuleCase &c : cases) {
        ex.SetText(QString::fromUtf8(c.page));
        ASSERT_TRUE(ex.ExtractByEngine(c.code, c.xml));
        std::vector<std::string> got;
        for (int32_t i = 0; i < ex.Count(); ++i)
            got.push_back(ex.Item(i)->hRef.toStdString());
        std::vector<std::string> want(c.hrefs.begin(), c.hrefs.end());
        // Whole lists are compared, so a wrong order or a repeated link fails as well as a missing
        // one.
        EXPECT_EQ(got, want) << "engine " << c.code << (c.xml ? " xml" : "");
        if (!qx::test::kThreadSanitizer) // no child processes there
            EXPECT_EQ(lxmlLinks(QString::fromUtf8(c.page), c.code, c.xml), want) << "lxml, engine " << c.code;
        // Without the container the rule gives nothing and does not raise.
        ex.SetText(QStringLiteral("<html><body><a href=\"http://lonely/\">x</a></body></html>"));
        ASSERT_TRUE(ex.ExtractByEngine(c.code, c.xml));
        EXPECT_EQ(ex.Count(), 0) << c.code;
    }
    // False means there is no rule for the code. A known engine whose page has no links returns
    // true with a count of 0.
    EXPECT_FALSE(ex.ExtractByEngine(1, false));
}

} // namespace
