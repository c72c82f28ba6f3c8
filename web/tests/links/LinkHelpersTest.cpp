#include "foundation/testsupport/CaseName.h"
#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"

#include <gtest/gtest.h>

namespace {

const QString H = QStringLiteral("site.ru");
const QString Page = QStringLiteral("http://site.ru/a/b.html");

QString Correct(const QString &link, const QString &page = Page, bool dropHash = false, bool www = false,
                const QString &host = H)
{
    return CorrectLinkToHostAndPort(host, QStringLiteral("http"), page, link, dropHash, www, DefaultIgnoredPrefixes());
}

struct LinkCase {
    const char *link;
    const char *expected;
};

// A short printable name for a case (letters and digits only), so test names stay readable.
using qx::test::CaseName;

void PrintTo(const LinkCase &c, std::ostream *os) { *os << CaseName(c.link); }

class CorrectLinkTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CorrectLinkTable, ResolvesAgainstPageOnSite)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(Correct(QString::fromUtf8(c.link)), QString::fromUtf8(c.expected)) << c.link;
}

INSTANTIATE_TEST_SUITE_P(
    Links, CorrectLinkTable,
    ::testing::Values(LinkCase{"c.html", "http://site.ru/a/c.html"}, LinkCase{"/c", "http://site.ru/c"},
                      LinkCase{"/", "http://site.ru"}, LinkCase{"../c", "http://site.ru/c"},
                      LinkCase{"./c", "http://site.ru/a/c"}, LinkCase{"././c", "http://site.ru/a/c"},
                      LinkCase{"#top", "http://site.ru/a/b.html#top"},
                      LinkCase{"//cdn.site.ru/x", "http://cdn.site.ru/x"},
                      LinkCase{"  http://other.com/p  ", "http://other.com/p"},
                      LinkCase{"HTTPS://Other.com/P", "HTTPS://Other.com/P"},
                      LinkCase{"mailto:me@site.ru", ""}, LinkCase{"javascript:void(0)", ""},
                      LinkCase{"JavaScript:go()", ""}, LinkCase{"ftp://", ""}, LinkCase{"http://", ""},
                      LinkCase{"ftp://files.site.ru/a", "ftp://files.site.ru/a"},
                      LinkCase{".hidden", "http://site.ru/a/.hidden"},
                      LinkCase{".hidden/x", "http://site.ru/a/.hidden/x"},
                      LinkCase{"?page=2", "http://site.ru/a/b.html?page=2"},
                      LinkCase{"", ""}, LinkCase{"   ", ""}));

TEST(CorrectLink, RelativeToFolderPages)
{
    const QString folder = QStringLiteral("http://site.ru/a/b/");
    EXPECT_EQ(Correct(QStringLiteral("../x/y/"), folder), QStringLiteral("http://site.ru/a/x/y/"));
    EXPECT_EQ(Correct(QStringLiteral("../x/y//"), folder), QStringLiteral("http://site.ru/a/x/y/"));
    EXPECT_EQ(Correct(QStringLiteral("../"), folder), QStringLiteral("http://site.ru/a"));
    EXPECT_EQ(Correct(QStringLiteral("../../../../x"), folder), QStringLiteral("http://site.ru/x"));
    EXPECT_EQ(Correct(QStringLiteral("../../q"), folder), QStringLiteral("http://site.ru/q"));
    EXPECT_EQ(Correct(QStringLiteral(".././z"), folder), QStringLiteral("http://site.ru/a/z"));
    EXPECT_EQ(Correct(QStringLiteral("c.html"), folder), QStringLiteral("http://site.ru/a/b/c.html"));
    // Pages at the root.
    const QString root = QStringLiteral("http://site.ru/");
    EXPECT_EQ(Correct(QStringLiteral("c.html"), root), QStringLiteral("http://site.ru/c.html"));
    EXPECT_EQ(Correct(QStringLiteral("../../c/d"), root), QStringLiteral("http://site.ru/c/d"));
    EXPECT_EQ(Correct(QStringLiteral("c.html"), QStringLiteral("http://site.ru")), QStringLiteral("http://site.ru/c.html"));
}

TEST(CorrectLink, KeepsThePagesPortAndScheme)
{
    const QString page = QStringLiteral("http://site.ru:8080/a/b.html");
    EXPECT_EQ(Correct(QStringLiteral("/x"), page), QStringLiteral("http://site.ru:8080/x"));
    EXPECT_EQ(Correct(QStringLiteral("c"), page), QStringLiteral("http://site.ru:8080/a/c"));
    EXPECT_EQ(Correct(QStringLiteral("../c"), page), QStringLiteral("http://site.ru:8080/c"));
    EXPECT_EQ(Correct(QStringLiteral("/"), page), QStringLiteral("http://site.ru:8080"));
    EXPECT_EQ(Correct(QStringLiteral("b"), QStringLiteral("http://h:8080/a"), false, false, QStringLiteral("h")),
              QStringLiteral("http://h:8080/b"));
    // An https page keeps https, and its default port is not written.
    EXPECT_EQ(Correct(QStringLiteral("/x"), QStringLiteral("https://site.ru:443/a")), QStringLiteral("https://site.ru/x"));
    EXPECT_EQ(Correct(QStringLiteral("//cdn.ru/x"), QStringLiteral("https://site.ru/a")), QStringLiteral("https://cdn.ru/x"));
    // A page on another host lends neither.
    EXPECT_EQ(Correct(QStringLiteral("/x"), QStringLiteral("https://other.ru:81/a")), QStringLiteral("http://site.ru/x"));
}

TEST(CorrectLink, HashLinksDroppedOnRequest)
{
    EXPECT_EQ(Correct(QStringLiteral("page.html#top"), Page, true), QString());
    EXPECT_EQ(Correct(QStringLiteral("a#b/c"), Page, true), QStringLiteral("http://site.ru/a/a#b/c"));
    EXPECT_EQ(Correct(QStringLiteral("#top"), Page, true), QString());
    EXPECT_EQ(Correct(QStringLiteral("page.html#top"), Page, false), QStringLiteral("http://site.ru/a/page.html#top"));
}

TEST(CorrectLink, WwwEquivalence)
{
    EXPECT_EQ(Correct(QStringLiteral("www.site.ru/x"), Page, false, true), QStringLiteral("http://www.site.ru/x"));
    EXPECT_EQ(Correct(QStringLiteral("site.ru/x"), QStringLiteral("http://www.site.ru/a/b.html"), false, true,
                      QStringLiteral("www.site.ru")),
              QStringLiteral("http://www.site.ru/x"));
    // A file whose name merely begins with the host stays a relative link.
    EXPECT_EQ(Correct(QStringLiteral("site.ru.html"), Page, false, true), QStringLiteral("http://site.ru/a/site.ru.html"));
    // Without the option the host-like text is a relative link.
    EXPECT_EQ(Correct(QStringLiteral("www.site.ru/x"), Page, false, false), QStringLiteral("http://site.ru/a/www.site.ru/x"));
}

TEST(CorrectLink, IgnoredPrefixesAreWholeLinesComparedWithTheLowerCasedLink)
{
    const QString prefixes = QStringLiteral("  skype: \r\n\r\nTEL:\r\nvery-long-prefix-longer-than-link:");
    auto c = [&](const char *link) {
        return CorrectLinkToHostAndPort(H, QStringLiteral("http"), Page, QString::fromUtf8(link), false, false, prefixes);
    };
    EXPECT_EQ(c("skype:me"), QString());
    EXPECT_EQ(c("Skype:me"), QString());
    EXPECT_EQ(c("tel:123"), QStringLiteral("http://site.ru/a/tel:123")); // an upper-case prefix never matches
    EXPECT_EQ(c("very"), QStringLiteral("http://site.ru/a/very"));
}

TEST(LinkType, Table)
{
    const QString blog = QStringLiteral("http://blog.site.ru/x");
    const QString www = QStringLiteral("http://www.site.ru/x");
    EXPECT_EQ(GetLinkTypeOfState(H, blog, true), 3);
    EXPECT_EQ(GetLinkTypeOfState(H, www, true), 1);
    EXPECT_EQ(GetLinkTypeOfState(H, www, false), 3);
    EXPECT_EQ(GetLinkTypeOfState(H, QStringLiteral("http://other.ru/"), true), 2);
    EXPECT_EQ(GetLinkTypeOfState(H, QStringLiteral("http://notsite.ru/"), true), 2);
    EXPECT_EQ(GetLinkTypeOfState(H, QString(), true), 0);
    EXPECT_EQ(GetLinkTypeOfState(QStringLiteral("SITE.ru"), QStringLiteral("HTTP://Site.RU:8080/x"), true), 1);
    EXPECT_EQ(GetLinkTypeOfState(QStringLiteral("www.site.ru"), QStringLiteral("http://site.ru/"), true), 1);
}

TEST(MimeType, Table)
{
    EXPECT_EQ(GetFileTypeByMimeType(QStringLiteral("  IMAGE/PNG ")), QStringLiteral(".png"));
    EXPECT_EQ(GetFileTypeByMimeType(QStringLiteral("image/jpeg")), QStringLiteral(".jpeg"));
    EXPECT_EQ(GetFileTypeByMimeType(QStringLiteral("image/tiff")), QStringLiteral(".tif"));
    EXPECT_EQ(GetFileTypeByMimeType(QStringLiteral("image/image/bitmap")), QStringLiteral(".bmp"));
    EXPECT_EQ(GetFileTypeByMimeType(QStringLiteral("image/bmp")), QString());
    EXPECT_EQ(GetFileTypeByMimeType(QString()), QString());
}

TEST(ParseUrl, SplitsLikeTheLinkHelpersExpect)
{
    TUrlParts p = ParseURL(QStringLiteral("https://user:pw@Host.ru:8443/a/b?x=1&y=2#f"));
    EXPECT_EQ(p.Protocol, QStringLiteral("https"));
    EXPECT_EQ(p.User, QStringLiteral("user"));
    EXPECT_EQ(p.Password, QStringLiteral("pw"));
    EXPECT_EQ(p.Host, QStringLiteral("Host.ru"));
    EXPECT_EQ(p.Port, QStringLiteral("8443"));
    EXPECT_EQ(p.Path, QStringLiteral("/a/b"));
    EXPECT_EQ(p.Query, QStringLiteral("x=1&y=2#f"));
    EXPECT_EQ(p.NonDefaultPortSuffix(), QStringLiteral(":8443"));

    p = ParseURL(QStringLiteral("site.ru"));
    EXPECT_EQ(p.Protocol, QStringLiteral("http"));
    EXPECT_EQ(p.Host, QStringLiteral("site.ru"));
    EXPECT_EQ(p.Path, QStringLiteral("/"));
    EXPECT_EQ(p.Port, QStringLiteral("80"));
    EXPECT_FALSE(p.PortGiven);

    p = ParseURL(QStringLiteral("http://h?q=1"));
    EXPECT_EQ(p.Host, QStringLiteral("h"));
    EXPECT_EQ(p.Path, QStringLiteral("/"));
    EXPECT_EQ(p.Query, QStringLiteral("q=1"));

    EXPECT_EQ(ParseURL(QString()).Host, QStringLiteral("localhost"));
    EXPECT_EQ(ParseURL(QStringLiteral("http://[::1]:81/x")).Host, QStringLiteral("::1"));
    EXPECT_EQ(ParseURL(QStringLiteral("http://[::1]:81/x")).Port, QStringLiteral("81"));
    EXPECT_EQ(ParseURL(QStringLiteral("ftp://h:21/")).NonDefaultPortSuffix(), QString());
}

TEST(ParseUrl, FetchCutsAtTheFirstDelimiter)
{
    QString s = QStringLiteral(" a / b /c ");
    EXPECT_EQ(Fetch(s, QStringLiteral("/")), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("b /c"));
    EXPECT_EQ(Fetch(s, QStringLiteral("/")), QStringLiteral("b"));
    EXPECT_EQ(Fetch(s, QStringLiteral("/")), QStringLiteral("c"));
    EXPECT_TRUE(s.isEmpty());
}

// What the list dialogs take as a page address: the examples they show as hints must never pass for one.
TEST(ParseUrl, WebAddressesAreHostsWithAnOptionalWebSchemeAndPort)
{
    const std::pair<const char *, bool> cases[] = {
        {"http://www.example.com", true},
        {"http://www.example.com/page.html", true},
        {"  HTTPS://Example.COM:8443/a b?q=1 ", true},
        {"example.com", true},
        {"http://a", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://[::1]:81/x", true},
        {"http://xn--d1acufc.xn--p1ai/", true},
        {"http://\xd0\xb4\xd0\xbe\xd0\xbc\xd0\xb5\xd0\xbd.\xd1\x80\xd1\x84/", true},
        {"http://my_host.example.com.", true},
        {"not a url", false},
        {"host:port", false},
        {"host:port:username:password", false},
        {"", false},
        {"   ", false},
        {"http://", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"http://a..b/", false},
        {"http://.example.com/", false},
        {"http://user:pass@example.com/", false},
        {"http://example.com:0/", false},
        {"http://example.com:65536/", false},
        {"<a href=\"http://my.ru/\">my</a>", false},
        {"http://[zz]/", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsWebAddress(QString::fromUtf8(text)), expected) << text;
}

TEST(Href, AmpersandReferencesDecoded)
{
    EXPECT_EQ(DecodeHrefAmpersands(QStringLiteral("/s?a=1&amp;b=2&AMP;c=3&#38;d&#x26;e")),
              QStringLiteral("/s?a=1&b=2&c=3&d&e"));
    EXPECT_EQ(DecodeHrefAmpersands(QStringLiteral("/s?a&b&amp")), QStringLiteral("/s?a&b&amp"));
    EXPECT_EQ(DecodeHrefAmpersands(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
}

} // namespace

#include "foundation/idn/DomainConverter.h"

namespace {

TEST(LinkType, InternationalHostsCompareInTheirAsciiForm)
{
    DomainConverter().InitializeTableEncoding();
    const QString ascii = QStringLiteral("xn--80aswg.xn--p1ai");
    const QString readable = QString::fromUtf8("сайт.рф");
    EXPECT_EQ(GetLinkTypeOfState(ascii, QString::fromUtf8("http://сайт.рф/x"), true), 1);
    EXPECT_EQ(GetLinkTypeOfState(readable, QStringLiteral("http://www.xn--80aswg.xn--p1ai/"), true), 1);
    EXPECT_EQ(GetLinkTypeOfState(readable, QString::fromUtf8("http://блог.САЙТ.рф/"), true), 3);
    EXPECT_EQ(GetLinkTypeOfState(readable, QString::fromUtf8("http://другой.рф/"), true), 2);
}

} // namespace
