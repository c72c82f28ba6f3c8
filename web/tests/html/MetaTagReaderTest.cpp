/*
 * Checks how robots directives and favicon links are read out of page text. Robots() and Favicon()
 * each wrap one reader call with fixed arguments, so a test only pairs markup with its expected
 * result. The robots cases run from a table through a parameterized suite, while separate tests
 * cover the scan length and a running flag that is already cleared. Both helpers pass the same
 * constant flag, which stays true throughout.
 */
#include "foundation/testsupport/CaseName.h"
#include "web/html/MetaTagReader.h"

#include <gtest/gtest.h>

namespace {

const std::atomic<bool> kRunning{true};

TMetaRobots Robots(const char *html, int32_t length = -1)
{
    // No case expects this value, so a reader that left its output untouched would fail even where
    // 0 is the right answer.
    TMetaRobots r = 0xFF;
    GetRobotsDataFromText(QString::fromUtf8(html), r, kRunning, length);
    return r;
}

// The values are bits: 1 | 2 = 3, so a page with both directives must set both.
constexpr TMetaRobots kNoFollow = 1, kNoIndex = 2, kBoth = 3;

struct RobotsCase {
    const char *html;
    TMetaRobots flags;
};

// A short printable name for a case (letters and digits only), so test names stay readable.
using qx::test::CaseName;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RobotsCase.
void PrintTo(const RobotsCase &c, std::ostream *os) { *os << CaseName(c.html); }

class RobotsMetaTable : public ::testing::TestWithParam<RobotsCase> {};

TEST_P(RobotsMetaTable, Flags)
{
    EXPECT_EQ(Robots(GetParam().html), GetParam().flags) << GetParam().html;
}

// The expectations fix some less obvious rules. "all" cancels a noindex beside it, "none" sets no
// flag, the first robots tag wins over a later one, and a tag inside a comment still counts.
INSTANTIATE_TEST_SUITE_P(
    Pages, RobotsMetaTable,
    ::testing::Values(
        RobotsCase{R"(<meta name="robots" content="noindex, nofollow">)", kBoth},
        RobotsCase{R"(<META CONTENT='NoIndex,NoFollow' NAME='Robots'>)", kBoth},
        RobotsCase{R"(<meta name=robots content=noindex>)", kNoIndex},
        RobotsCase{R"(<meta name=robots content=nofollow/>)", kNoFollow},
        RobotsCase{R"(<meta name="robots" content="all">)", 0},
        RobotsCase{R"(<meta name="robots" content="noindex,all">)", 0},
        RobotsCase{R"(<meta name="robots" content="none">)", 0},
        RobotsCase{R"(<meta name="googlebot" content="noindex"><meta name="robots" content="nofollow">)", kNoFollow},
        RobotsCase{R"(<meta http-equiv="x" content="noindex"><meta name="robots" content="nofollow">)", kNoFollow},
        RobotsCase{R"(<meta name="robots" content="nofollow"><meta name="robots" content="noindex">)", kNoFollow},
        RobotsCase{R"(<!-- <meta name="robots" content="noindex"> -->)", kNoIndex},
        RobotsCase{"<\r\n meta\r\n name=\"robots\" content=\"noindex\">", kNoIndex},
        RobotsCase{"<meta name=\"robots\"\tcontent=\"noindex\">", 0},
        // Attributes the reader does not ask about are passed over, valued or not.
        RobotsCase{R"(<meta name="robots" lang="ru" content="noindex">)", kNoIndex},
        RobotsCase{R"(<meta data-x name="robots" content="noindex">)", kNoIndex},
        RobotsCase{R"(<meta lang='en' content="noindex" name=robots>)", kNoIndex},
        RobotsCase{R"(<meta name="robots" content="noindex)", kNoIndex},
        RobotsCase{R"(<meta name="robots)", 0}, RobotsCase{"", 0}, RobotsCase{"<", 0}, RobotsCase{"<meta", 0}));

TEST(MetaTagReader, LengthLimitsTheScan)
{
    const char *html = R"(<p>x</p><meta name="robots" content="noindex">)";
    // Five characters reach only "<p>x<", before the meta tag. A length past the end scans the
    // whole text, and 0 scans nothing, unlike the helper's default of -1.
    EXPECT_EQ(Robots(html, 5), 0);
    EXPECT_EQ(Robots(html, 100000), kNoIndex);
    EXPECT_EQ(Robots(html, 0), 0);
}

TEST(MetaTagReader, ClearedRunningFlag)
{
    const std::atomic<bool> stopped{false};
    // Starts non-empty to show that a stopped search also clears the old value; r below starts at
    // 3 for the same reason.
    QString value = QStringLiteral("old");
    EXPECT_FALSE(GetMetaTagValue(QStringLiteral(R"(<meta name="robots" content="noindex">)"), value, stopped,
                                 {QStringLiteral("NAME")}, {QStringLiteral("ROBOTS")}, {QStringLiteral("CONTENT")}, -1,
                                 QString()));
    EXPECT_TRUE(value.isEmpty());
    TMetaRobots r = 3;
    GetRobotsDataFromText(QStringLiteral(R"(<meta name="robots" content="noindex">)"), r, stopped, -1);
    EXPECT_EQ(r, 0);
}

QString Favicon(const char *html)
{
    QString value;
    GetMetaTagValue(QString::fromUtf8(html), value, kRunning, {QStringLiteral("REL")},
                    {QStringLiteral("ICON"), QStringLiteral("SHORTCUT ICON")}, {QStringLiteral("HREF")}, -1,
                    QStringLiteral("LINK"));
    return value;
}

TEST(MetaTagReader, FaviconLinks)
{
    EXPECT_EQ(Favicon(R"(<link rel="shortcut icon" href="/f.ico">)"), QStringLiteral("/f.ico"));
    EXPECT_EQ(Favicon(R"(<link href='/F.ico' rel='Shortcut Icon'>)"), QStringLiteral("/F.ico"));
    EXPECT_EQ(Favicon(R"(<link rel="icon" type="image/png" href="/i.png">)"), QStringLiteral("/i.png"));
    // An unquoted value ends at the blank, so the first rel is just "shortcut", which is not in
    // the wanted list, and the second link supplies the result.
    EXPECT_EQ(Favicon(R"(<link rel=shortcut icon href=/x.ico><link rel=icon href=/y.ico>)"), QStringLiteral("/y.ico"));
    EXPECT_EQ(Favicon(R"(<link rel="stylesheet" href="/s.css"><link rel="icon" href="/i.ico">)"),
              QStringLiteral("/i.ico"));
    EXPECT_EQ(Favicon(R"(<link rel="icon" href="/a b.ico">)"), QStringLiteral("/a b.ico"));
    EXPECT_EQ(Favicon(R"(<link rel="icon" href=/a.ico sizes="16x16">)"), QStringLiteral("/a.ico"));
    // The whole rel value has to match; merely containing "icon" is not enough.
    EXPECT_EQ(Favicon(R"(<link rel="apple-touch-icon" href="/t.png">)"), QString());
}

} // namespace
