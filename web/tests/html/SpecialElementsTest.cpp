/*
 * Compares the removal of comments, scripts, styles and noindex blocks, and the search for tag
 * openings, with simple reference models. Fixed and random pages go through both EraseSpecial()
 * and ByRegex() and must come out equal, and a character-by-character loop does the same for
 * IndexOfTagOpening(). The last two tests drive THTMLTextParser directly; their calls depend on
 * order, because the scanning steps move one shared position.
 */
#include "web/html/HtmlTextParser.h"
#include "web/html/SpecialElements.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

// The removals as the regular expressions they stand for.
QString ByRegex(QString t, bool noindex)
{
    // Lets "." match line breaks too, so a script or comment spanning several lines is removed
    // whole.
    const auto opt = QRegularExpression::DotMatchesEverythingOption;
    // Comments go first, and the order shows in the result: in "<!-- <style> -->visible</style>"
    // the opening vanishes with the comment, so "visible</style>" stays.
    t.remove(QRegularExpression(QStringLiteral("<!--(.*?)-->"), opt));
    // Inside brackets "|" is a plain character, so "<|cript>" counts as a script opening. No ">"
    // is asked for after the name either, so "<scripts>x</script>y" becomes "y".
    t.remove(QRegularExpression(
        QStringLiteral("(<[\\s]*[s|S][c|C][r|R][i|I][p|P][t|T])(.*?)(<[\\s]*/[\\s]*[s|S][c|C][r|R][i|I][p|P][t|T][\\s]*>)"),
        opt));
    t.remove(QRegularExpression(
        QStringLiteral("(<[\\s]*[s|S][t|T][y|Y][l|L][e|E])(.*?)(<[\\s]*/[\\s]*[s|S][t|T][y|Y][l|L][e|E][\\s]*>)"), opt));
    // Unlike script and style, this opening needs its ">" straight after the name and blanks, so
    // "<noindex attr>" is kept.
    if (noindex)
        t.remove(QRegularExpression(QStringLiteral("(<[\\s]*[n|N][o|O][i|I][n|N][d|D][e|E][x|X][\\s]*>)(.*?)(<[\\s]*/[\\s]*"
                                                   "[n|N][o|O][i|I][n|N][d|D][e|E][x|X][\\s]*>)"),
                                    opt));
    return t;
}

TEST(SpecialElements, SameAsTheRegularExpressions)
{
    const char *pages[] = {
        "a<!-- x -->b<!--y-->c",
        "a<!-->b-->c",
        "a<!-- unterminated <script>x</script> b",
        "<script src=x></script>keep<SCRIPT>\nvar a='</scr'+'ipt>';\n</ScRiPt >tail",
        "< script>1</ script>2< / script\t>3</script>",
        "<scripts>x</script>y",
        "<style>p{}</style><p>t</p><STYLE type=x>q</style\n>",
        "<!-- <style> -->visible</style>",
        "<noindex>hidden</noindex>shown< NOINDEX >h2</ noindex >",
        "<noindex attr>x</noindex>",
        "<|cript>odd</|cript>rest",
        "<script>never closed",
        "<style>a</style><style>b",
        "",
        "<<<<!--<!---->->-->",
    };
    for (const char *p : pages) {
        const QString page = QString::fromUtf8(p);
        EXPECT_EQ(EraseSpecial(page, false), ByRegex(page, false)) << p;
        EXPECT_EQ(EraseSpecial(page, true), ByRegex(page, true)) << p;
    }
}

TEST(SpecialElements, RandomPagesSameAsTheRegularExpressions)
{
    // Pages pieced together from openings, closings and near misses, long enough that every piece comes
    // at every offset of the blockwise searches.
    const char *pieces[] = {"<script>", "</script>", "< SCRIPT type=x>", "</ScRiPt\t>", "<\nscript>", "<style>",
                            "</style >", "<STYLE>", "<!--", "-->", "<|cript>", "<noindex>", "</ noindex>", "<s",
                            "<\ts", "<sc", "<p>", "<a href=x>", "text ", "\n", "<", ">", "<<", "ы"};
    // The fixed seed yields the same pages on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 1000; ++round) {
        QString page;
        const int count = int(rng() % 40);
        for (int i = 0; i < count; ++i)
            page += QString::fromUtf8(pieces[rng() % std::size(pieces)]);
        ASSERT_EQ(EraseSpecial(page, false), ByRegex(page, false)) << qPrintable(page);
        ASSERT_EQ(EraseSpecial(page, true), ByRegex(page, true)) << qPrintable(page);
    }
}

TEST(SpecialElements, TagOpeningsFoundAsOneCharacterAtATime)
{
    auto naive = [](QStringView t, qsizetype from, char lower, TOpeningBlanks blanks) -> qsizetype {
        // A "<" as the last character is no opening, since nothing follows it to decide.
        for (qsizetype i = from; i + 1 < t.size(); ++i) {
            const char16_t c = t[i + 1].unicode();
            // Regex mode takes "|" and codes 9 to 13 as well as the space; Markup mode takes only
            // space, CR and LF. A "<" before a tab is therefore an opening in the first mode only.
            const bool blank = blanks == TOpeningBlanks::Regex ? (c == '|' || c == ' ' || (c >= 9 && c <= 13))
                                                               : (c == ' ' || c == '\r' || c == '\n');
            if (t[i] == QLatin1Char('<') && (c == char16_t(lower) || c == char16_t(lower - 32) || blank))
                return i;
        }
        return -1;
    };
    // "<" is repeated to make openings frequent, and the non-ASCII characters must not pass for
    // blanks or letters.
    const QString alphabet = QString::fromUtf8("<<<aAsSx|  \t\r\n\v\f>ыl\u2028");
    std::mt19937 rng(11);
    for (int round = 0; round < 4000; ++round) {
        QString t;
        const int len = int(rng() % 40);
        for (int i = 0; i < len; ++i)
            t += alphabet.at(int(rng() % alphabet.size()));
        for (const char lower : {'a', 's'})
            for (const TOpeningBlanks blanks : {TOpeningBlanks::Regex, TOpeningBlanks::Markup})
                for (qsizetype from = 0; from <= t.size(); ++from)
                    ASSERT_EQ(IndexOfTagOpening(t, from, lower, blanks), naive(t, from, lower, blanks))
                        << qPrintable(t) << " from " << from << " " << lower;
    }
}

TEST(SpecialElements, ScannerErasesOnceAndMovesTheEnd)
{
    THTMLTextParser p;
    p.SetData(QStringLiteral("a<!--x-->b"));
    EXPECT_EQ(p.EndPos, 10);
    p.EraseSpecialElements();
    EXPECT_EQ(p.Text, QStringLiteral("ab"));
    EXPECT_EQ(p.EndPos, 2);
    EXPECT_TRUE(p.SpecialErased);
    // Text replaced by hand after the first erasure stays as it is, because SpecialErased is
    // already set.
    p.Text = QStringLiteral("<!--y-->");
    p.EraseSpecialElements();
    EXPECT_EQ(p.Text, QStringLiteral("<!--y-->"));
}

TEST(TextParser, ScanningSteps)
{
    THTMLTextParser p;
    p.SetData(QStringLiteral("ab\r\n cd=\"x\ny\" e"), 100);
    // The limit of 100 is cut to the 15 characters present. Positions count from 1, so "cd" starts
    // at 6.
    EXPECT_EQ(p.EndPos, 15);
    EXPECT_EQ(p.Position, 1);
    EXPECT_EQ(p.Token(), QLatin1Char('a'));
    EXPECT_TRUE(p.Next());
    EXPECT_TRUE(p.Next()); // past CR LF
    EXPECT_EQ(p.Token(), QLatin1Char(' '));
    EXPECT_TRUE(p.FreeSpace());
    EXPECT_EQ(p.StringToken(TCharSet::Of(" ="), TCharSet::NameChars(), true), QStringLiteral("CD"));
    EXPECT_EQ(p.Token(), QLatin1Char('='));
    p.Next();
    EXPECT_EQ(p.ReadParamValue(), QStringLiteral("x\ny"));
    EXPECT_EQ(p.ReadParamValue(), QStringLiteral("e"));
    EXPECT_TRUE(p.Eof());
    EXPECT_EQ(p.Token(), QChar());
    // A start before the text still finds the match, even with the scanner at its end; 0 means not
    // found, as no position has that number.
    EXPECT_EQ(p.FindString(QStringLiteral("cd"), -5), 6);
    EXPECT_EQ(p.FindString(QStringLiteral("zz"), 1), 0);
    p.Stop();
    // Position 1 lies inside the text, so the Eof() below can only come from Stop().
    p.Position = 1;
    EXPECT_TRUE(p.Eof());
}

} // namespace
