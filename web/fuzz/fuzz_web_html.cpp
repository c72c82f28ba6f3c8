// The page parsers on arbitrary pages: tag search in both modes, attributes, link items, the META
// reader, robots.txt lines and link correction. The comment/script/style removal is checked against
// the regular expressions it stands for.
#include "web/html/HtmlLinkParser.h"
#include "web/links/LinkHelpers.h"
#include "web/html/MetaTagReader.h"
#include "web/links/RobotsTxt.h"
#include "web/html/SpecialElements.h"

#include <QRegularExpression>
#include <cstdlib>

namespace {

// The slow model that EraseSpecial is compared with. Each lazy pattern ends at the first closing
// mark, and an opening without one stays in the text: "a<!--b-->c" gives "ac", while "a<!--b" is
// unchanged.
QString ByRegex(QString t)
{
    const auto opt = QRegularExpression::DotMatchesEverythingOption;
    // Static, so the patterns are built once and not for every input.
    static const QRegularExpression comment(QStringLiteral("<!--(.*?)-->"), opt);
    static const QRegularExpression script(
        QStringLiteral("(<[\\s]*[s|S][c|C][r|R][i|I][p|P][t|T])(.*?)(<[\\s]*/[\\s]*[s|S][c|C][r|R][i|I][p|P][t|T][\\s]*>)"), opt);
    static const QRegularExpression style(
        QStringLiteral("(<[\\s]*[s|S][t|T][y|Y][l|L][e|E])(.*?)(<[\\s]*/[\\s]*[s|S][t|T][y|Y][l|L][e|E][\\s]*>)"), opt);
    // The order counts, since each removal works on what the one before left:
    // "<scr<!--x-->ipt>a</script>" becomes a script element once the comment is gone, and then
    // goes too.
    t.remove(comment);
    t.remove(script);
    t.remove(style);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // For an opening without a closing mark a lazy pattern scans to the end of the page, so many
    // of them cost quadratic time; larger inputs skip the comparison.
    if (size < 4096) {
        const QString erased = EraseSpecial(page, false);
        const QString expected = ByRegex(page);
        if (erased != expected)
            abort();
    }

    for (const char *tag : {"a", "div", "title", "meta"}) {
        THTMLTagParser p;
        p.SetData(page, QString::fromLatin1(tag));
        for (int n = 0; n < 1000 && p.GetTag(); ++n) {
            p.GetParamValue(QString());
            p.GetParamValue(QStringLiteral("href"));
        }
        p.SetData(page, QString::fromLatin1(tag), int32_t(size / 2));
        for (int n = 0; n < 1000 && p.GetSympleTag(); ++n)
            p.GetParamValue(QStringLiteral("content"));
    }

    THTMLLinkParser links;
    links.Host = QStringLiteral("site.ru");
    links.Scanner.EraseNoindexBlocks = size % 2;
    // The page's own start serves as robots.txt, lower-cased because the parser expects these
    // lines so.
    links.RobotsTxtLines = page.left(512).toLower().split(QLatin1Char('\n'));
    // With -1 the parser takes the length for the robots META search from the scanner after the
    // first tag step.
    links.SetData(page, QStringLiteral("http://site.ru:8080/a/b.html"), -1);
    links.GetAllTags();
    // First and Next share one cursor in the list, so the body must not walk the same list again.
    for (auto *i = links.Items.First(); i; i = links.Items.Next())
        GetLinkTypeOfState(QStringLiteral("www.site.ru"), i->URL, false);

    const std::atomic<bool> running{true};
    TMetaRobots robots = 0;
    // Inputs shorter than 3 bytes make the length negative: an empty one gives -3.
    GetRobotsDataFromText(page, robots, running, int32_t(size) - 3);
    QString value;
    GetMetaTagValue(page, value, running, {QStringLiteral("REL")}, {QStringLiteral("ICON")}, {QStringLiteral("HREF")}, -1,
                    QStringLiteral("LINK"));
    THTMLLinkParser::StripTags(page);

    // Link correction on the lines of the input: host, page URL, link.
    const QStringList parts = page.left(2048).split(QLatin1Char('\n'));
    // value() gives an empty string for a line that is not there, so an input of one line tests an
    // empty page URL and link.
    const QString host = parts.value(0), pageUrl = parts.value(1), link = parts.value(2);
    // The two calls differ in protocol and in both switches, and the second takes its ignored
    // prefixes from the input's fourth line.
    CorrectLinkToHostAndPort(host, QStringLiteral("http"), pageUrl, link, true, true, DefaultIgnoredPrefixes());
    CorrectLinkToHostAndPort(host, QStringLiteral("https"), pageUrl, link, false, false, parts.value(3));
    GetUpedPath(link, pageUrl);
    CheckLokedLinkInRobotsTXTFile(parts, link, running, true);
    return 0;
}
