// The RFC 3986 reference resolver: the RFC's own examples, a generated table checked against QUrl and
// python3's urllib.parse.urljoin, and the link correction giving the folder rules' results where it
// resolves links with it.
#include "foundation/testsupport/ChildProgram.h"
#include "web/links/LinkHelpers.h"
#include "web/links/UrlResolver.h"

#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(UrlResolver, ExamplesOfTheRfc)
{
    const QString base = QStringLiteral("http://a/b/c/d;p?q");
    const struct {
        const char *ref, *target;
    } cases[] = {
        // Normal examples (section 5.4.1).
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
        {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Abnormal examples (section 5.4.2).
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveUrlReference(base, QString::fromLatin1(c.ref)), QString::fromLatin1(c.target)) << c.ref;
    EXPECT_EQ(RemoveDotSegments(u"/a/b/c/./../../g"), QStringLiteral("/a/g"));
    EXPECT_EQ(RemoveDotSegments(u"mid/content=5/../6"), QStringLiteral("mid/6"));
}

// A small deterministic generator (a linear congruential one), so the table is the same on every run.
struct TPick {
    uint64_t state = 0x2545F4914F6CDD1DULL;
    size_t operator()(size_t n)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return size_t((state >> 33) % n);
    }
};

// Bases and references from the characters and shapes all three resolvers read the same way. Left out
// on purpose, as places where urljoin departs from the RFC: empty segments inside a relative path (it
// drops them), dot segments in a reference with an authority (it keeps them) and "http:g" (it reads a
// relative reference).
std::vector<std::pair<QString, QString>> GeneratedCases(int count)
{
    const char *const schemes[] = {"http", "https"};
    const char *const authorities[] = {"a", "a.b:8080", "u@a.b", "x-y.z"};
    const char *const paths[] = {"", "/", "/b", "/b/", "/b/c", "/b/c/d;p", "/b/c/", "/b.c/d.e/f"};
    const char *const queries[] = {"", "?q", "?q=1&r=/x"};
    const char *const segments[] = {"g", "..", ".", "h.i", "g;x", "..g", ".g"};
    const char *const plainSegments[] = {"g", "h.i", "g;x", "k"};
    TPick pick;
    std::vector<std::pair<QString, QString>> cases;
    while (int(cases.size()) < count) {
        const QString base = QLatin1String(schemes[pick(2)]) + QLatin1String("://") +
                             QLatin1String(authorities[pick(4)]) + QLatin1String(paths[pick(8)]) +
                             QLatin1String(queries[pick(3)]);
        QString ref;
        const size_t shape = pick(10);
        if (shape == 0) {
            ref = QStringLiteral("//g.h");
            for (size_t n = pick(3); n > 0; --n)
                ref += QLatin1Char('/') + QLatin1String(plainSegments[pick(4)]);
        } else {
            if (shape == 1)
                ref = QStringLiteral("/");
            for (size_t n = pick(4); n > 0; --n) {
                if (!ref.isEmpty() && !ref.endsWith(QLatin1Char('/')))
                    ref += QLatin1Char('/');
                ref += QLatin1String(segments[pick(7)]);
            }
            if (!ref.isEmpty() && !ref.endsWith(QLatin1Char('/')) && pick(3) == 0)
                ref += QLatin1Char('/');
        }
        if (pick(4) == 0)
            ref += QStringLiteral("?y");
        if (pick(5) == 0)
            ref += QStringLiteral("#s");
        if (pick(50) == 0)
            ref = QStringLiteral("g:h");
        cases.emplace_back(base, ref);
    }
    return cases;
}

TEST(UrlResolver, GeneratedTableAgreesWithQUrlAndPythonUrljoin)
{
    const auto cases = GeneratedCases(3000);
    QByteArray input;
    for (const auto &[base, ref] : cases)
        input += base.toUtf8() + '\t' + ref.toUtf8() + '\n';
    const qx::test::ChildResult python = qx::test::RunChild(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom urllib.parse import urljoin\nfor line in sys.stdin.read().splitlines():\n"
                        "    base, ref = line.split('\\t')\n    print(urljoin(base, ref))\n")},
        input);
    ASSERT_TRUE(python.Ok()) << python.err.constData();
    const QList<QByteArray> joined = python.out.split('\n');
    ASSERT_GE(joined.size(), qsizetype(cases.size()));

    int checked = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto &[base, ref] = cases[i];
        const QString ours = ResolveUrlReference(base, ref);
        const QString qurl = QUrl(base).resolved(QUrl(ref)).toString(QUrl::FullyEncoded);
        EXPECT_EQ(ours, qurl) << base.toStdString() << " + " << ref.toStdString();
        EXPECT_EQ(ours, QString::fromUtf8(joined[qsizetype(i)])) << base.toStdString() << " + " << ref.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 3000);
}

// Where the link correction resolves a link by the RFC, the result is what the folder rules give.
TEST(UrlResolver, LinkCorrectionGivesTheFolderRulesResults)
{
    const char *const pages[] = {"http://site.ru/a/b.html", "http://site.ru/", "http://site.ru", "http://site.ru/a/b/",
                                 "https://site.ru/a/b/c?x=1/2", "http://site.ru/a/b.html#top", "http://other.ru/x/y"};
    const char *const segments[] = {"g", "h.i", "g;x", "..g", "k%20l", "сайт"};
    TPick pick;
    for (int i = 0; i < 2000; ++i) {
        const QString page = QString::fromUtf8(pages[pick(7)]);
        QString link;
        const bool upwards = pick(2) == 0;
        if (upwards)
            for (size_t n = pick(4) + 1; n > 0; --n)
                link += QStringLiteral("../");
        for (size_t n = pick(3) + 1; n > 0; --n)
            link += QString::fromUtf8(segments[pick(6)]) + QLatin1Char('/');
        if (pick(2) == 0)
            link.chop(1);
        if (pick(4) == 0)
            link += QStringLiteral("?p=1/2");
        if (pick(4) == 0)
            link += QStringLiteral("#f");
        // A link that begins with "." goes by the ".." rules, any other by the folder rule.
        const QString expected =
            link.startsWith(QLatin1Char('.')) ? GetUpedPath(link, page) : CheckBeginInsided(link, page);
        EXPECT_EQ(CorrectLinkToHostAndPort(QStringLiteral("site.ru"), QStringLiteral("http"), page, link, false, true,
                                           DefaultIgnoredPrefixes()),
                  expected)
            << page.toStdString() << " + " << link.toStdString();
    }
}

} // namespace
