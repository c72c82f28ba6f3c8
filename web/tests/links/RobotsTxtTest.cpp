/*
 * Checks the verdict of CheckLokedLinkInRobotsTXTFile, which tells whether a list of robots.txt
 * lines closes a URL. Closed() puts the path behind one fixed host and passes a set running flag,
 * so a test names just the lines, the path and, where it matters, the lower-casing option or the
 * agent. A parameterized table covers single rules with no user-agent line, and the separate tests
 * cover letter case, the query, the choice of group and the running flag.
 */
#include "foundation/testsupport/CaseName.h"
#include "web/links/RobotsTxt.h"

#include <gtest/gtest.h>

namespace {

// Has to be true here: a cleared flag makes the checker answer false even under "disallow: /", and
// the tests that expect an open link would then prove nothing.
const std::atomic<bool> kRunning{true};

bool Closed(const QStringList &lines, const char *path, bool lower = false, const QString &agent = RobotsAgentToken())
{
    return CheckLokedLinkInRobotsTXTFile(lines, QStringLiteral("http://site.ru") + QString::fromUtf8(path), kRunning,
                                         lower, agent);
}

struct LineCase {
    const char *line;
    const char *path;
    bool closed;
};

// A short printable name for a case (letters and digits only), so test names stay readable.
using qx::test::CaseName;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; without it a case is printed as raw bytes.
void PrintTo(const LineCase &c, std::ostream *os) { *os << CaseName(c.line, c.path); }

class RobotsLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(RobotsLineTable, OneRuleLine)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(Closed({QString::fromUtf8(c.line)}, c.path), c.closed) << c.line << " vs " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RobotsLineTable,
    ::testing::Values(LineCase{"disallow: /private", "/private/x", true},
                      LineCase{"disallow: /private", "/privateer", true},
                      LineCase{"disallow: /private", "/public", false},
                      LineCase{"disallow: /*.pdf$", "/doc/a.pdf", true},
                      LineCase{"disallow: /*.pdf$", "/doc/a.pdf?x", false},
                      LineCase{"disallow: /*b=1", "/a?b=1", true}, LineCase{"disallow: /*?", "/a?b=1", false},
                      LineCase{"disallow: /*sort=*", "/list?sort=asc", true},
                      LineCase{"disallow: *", "/x", false}, LineCase{"disallow: /", "/anything", true},
                      LineCase{"allow:", "/x", true}, LineCase{"allow: /x", "/x", false},
                      LineCase{"disallow:", "/x", false}, LineCase{"disallow: /exact$", "/exact", true},
                      LineCase{"disallow: /exact/$", "/exact", true}, LineCase{"disallow: /exact$", "/exactly", false},
                      LineCase{"Disallow: /x", "/x", false}, LineCase{"disallow: /x # comment", "/x", true},
                      LineCase{"# disallow: /x", "/x", false}, LineCase{"disallow: / x", "/x", true},
                      LineCase{"sitemap: http://site.ru/s.xml", "/s.xml", false},
                      LineCase{"disallow: /Upper", "/upper", false}));

TEST(Robots, LowerCaseLinesOption)
{
    EXPECT_TRUE(Closed({QStringLiteral("Disallow: /X")}, "/x", true));
    // Either capital is enough to stop the match: the keyword is compared as written, and /X
    // cannot equal a path that was lower-cased.
    EXPECT_FALSE(Closed({QStringLiteral("Disallow: /X")}, "/x", false));
    // The URL itself is always lower-cased.
    EXPECT_TRUE(Closed({QStringLiteral("disallow: /x")}, "/X/Y"));
}

TEST(Robots, QueryIsPartOfTheTestedText)
{
    EXPECT_TRUE(Closed({QStringLiteral("disallow: /s?q=")}, "/s?q=1"));
    EXPECT_FALSE(Closed({QStringLiteral("disallow: /s?q=")}, "/s"));
    EXPECT_TRUE(Closed({QStringLiteral("disallow: /a$")}, "/a#frag")); // the fragment is not tested
}

TEST(Robots, OnlyTheGroupOfTheProgramOrStarApplies)
{
    // The sitemap line does not end the star group, so /also-all still belongs to it. The
    // program's own agent has no group here and falls back to the star.
    const QStringList lines = {
        QStringLiteral("user-agent: yandex"),   QStringLiteral("disallow: /only-yandex"),
        QStringLiteral(""),                     QStringLiteral("user-agent: *"),
        QStringLiteral("disallow: /for-all"),   QStringLiteral("sitemap: http://site.ru/s.xml"),
        QStringLiteral("disallow: /also-all"),  QStringLiteral("user-agent: googlebot"),
        QStringLiteral("user-agent: bingbot"),  QStringLiteral("disallow: /bots"),
    };
    EXPECT_FALSE(Closed(lines, "/only-yandex"));
    EXPECT_TRUE(Closed(lines, "/for-all"));
    EXPECT_TRUE(Closed(lines, "/also-all"));
    EXPECT_FALSE(Closed(lines, "/bots"));
    EXPECT_TRUE(Closed(lines, "/only-yandex", false, QStringLiteral("Yandex")));
    // An agent with its own group takes nothing from the star group.
    EXPECT_FALSE(Closed(lines, "/for-all", false, QStringLiteral("yandex")));
    EXPECT_TRUE(Closed(lines, "/bots", false, QStringLiteral("bingbot")));
}

TEST(Robots, OwnGroupsAreMergedAndReplaceStar)
{
    const QStringList lines = {
        QStringLiteral("User-Agent: *"),           QStringLiteral("disallow: /"),
        QStringLiteral("user-agent: Quorvex/2.0"), QStringLiteral("disallow: /a"),
        QStringLiteral("user-agent: other"),       QStringLiteral("disallow: /b"),
        QStringLiteral("user-agent: quorvex"),     QStringLiteral("disallow: /c"),
    };
    // Both groups of the program's agent count, though one of them names a version, so /a and /c
    // are closed while /d stays open despite the bare "/" at the top.
    EXPECT_TRUE(Closed(lines, "/a"));
    EXPECT_TRUE(Closed(lines, "/c"));
    EXPECT_FALSE(Closed(lines, "/b"));
    EXPECT_FALSE(Closed(lines, "/d"));
}

TEST(Robots, RulesBeforeAnyGroupAndFilesWithoutGroups)
{
    // As soon as a user-agent line exists, a rule above it belongs to no group and is dropped;
    // with no such line at all, as in the next check, the rules apply.
    EXPECT_FALSE(Closed({QStringLiteral("disallow: /x"), QStringLiteral("user-agent: *"), QStringLiteral("disallow: /y")},
                        "/x"));
    EXPECT_TRUE(Closed({QStringLiteral("disallow: /x"), QStringLiteral("disallow: /y")}, "/y"));
    EXPECT_FALSE(Closed({}, "/y"));
    EXPECT_FALSE(Closed({QStringLiteral("user-agent: yandex"), QStringLiteral("disallow: /")}, "/y"));
}

TEST(Robots, ClearedRunningFlagAnswersFalse)
{
    const std::atomic<bool> stopped{false};
    EXPECT_FALSE(CheckLokedLinkInRobotsTXTFile({QStringLiteral("disallow: /")}, QStringLiteral("http://h/x"), stopped, false));
}

} // namespace
