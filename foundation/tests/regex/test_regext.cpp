// The wrapper's behaviour beyond the oracle table: failures, the run-away guard, the engine that
// callers step through, and pattern translation.
#include "foundation/regex/PatternTranslator.h"
#include "foundation/regex/RegExtClass.h"
#include "foundation/core/StringLists.h"

#include <gtest/gtest.h>

TEST(RegExtFailures, PatternThatDoesNotCompileRaisesAndLeavesResultsReset)
{
    TRegExtClass rx;
    TMatchList groups{QStringLiteral("old"), QStringLiteral("older")};
    EXPECT_THROW(rx.preg_match_all(QStringLiteral("a(b"), QStringLiteral("ab"), groups, 0), ERegExpr);
    EXPECT_EQ(groups, TMatchList{QString()});

    QString match = QStringLiteral("old");
    EXPECT_THROW(rx.preg_match(QStringLiteral("[z-a]"), QStringLiteral("a"), match), ERegExpr);
    EXPECT_TRUE(match.isEmpty());

    QStringList pieces{QStringLiteral("old")};
    EXPECT_THROW(rx.Split(QStringLiteral("(("), QStringLiteral("a"), pieces), ERegExpr);
    EXPECT_TRUE(pieces.isEmpty());

    try {
        rx.preg_match(QStringLiteral("abc)"), QStringLiteral("abc"), match);
        FAIL() << "no exception";
    } catch (const ERegExpr &e) {
        EXPECT_EQ(e.ErrorPos, 4); // the ")" of the user's pattern, not of what PCRE2 was given
        EXPECT_FALSE(e.Message.isEmpty());
    }
    // The object stays usable after a failure.
    EXPECT_TRUE(rx.preg_match(QStringLiteral("b+"), QStringLiteral("abbc"), match));
    EXPECT_EQ(match, QStringLiteral("bb"));
}

TEST(RegExtFailures, RunawayPatternFailsWithAnErrorInsteadOfHanging)
{
    // Nested repetition over a text that almost matches: exponential backtracking without a limit.
    const QString text = QString(5000, u'a') + u'!';
    TRegExtClass rx;
    QString match = QStringLiteral("old");
    EXPECT_FALSE(rx.preg_match(QStringLiteral("^(a+)+$"), text, match));
    EXPECT_TRUE(match.isEmpty());
    EXPECT_FALSE(rx.LastError().isEmpty());

    EXPECT_FALSE(rx.preg_match(QStringLiteral("^(\\w+\\s?)*$"), QString(3000, u'x') + u'!', match));
    EXPECT_FALSE(rx.LastError().isEmpty());

    // A plain miss is not an error, and the error of an earlier run does not linger.
    EXPECT_FALSE(rx.preg_match(QStringLiteral("z"), QStringLiteral("abc"), match));
    EXPECT_TRUE(rx.LastError().isEmpty());

    // A text that is not valid UTF-16 (a lone surrogate) is refused the same way.
    const QString broken = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
    EXPECT_FALSE(rx.preg_match(QStringLiteral("c"), broken, match));
    EXPECT_FALSE(rx.LastError().isEmpty());

    // Replace keeps the text when the guard stops the search.
    EXPECT_EQ(rx.Replace(text, QStringLiteral("-"), QStringLiteral("(a|aa)+$")), text);
}

TEST(RegExtSplit, StringListIsClearedAndFilled)
{
    TRegExtClass rx;
    TObjStringList list;
    list.Add(QStringLiteral("earlier"));
    rx.Split(QStringLiteral("[,;]"), QStringLiteral("a,b;;c"), list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(0), QStringLiteral("a"));
    EXPECT_EQ(list.GetItem(2), QString());
    EXPECT_EQ(list.GetItem(3), QStringLiteral("c"));
}

TEST(RegExprEngine, StepsThroughMatchesWithPositionsAndSubstitution)
{
    TRegExtClass rx;
    TRegExpr &re = rx.RegExpr();
    re.SetExpression(QStringLiteral("(\\w+)=(\\d+)?"));
    ASSERT_TRUE(re.Exec(QStringLiteral("a=1, bb=, ccc=333")));
    EXPECT_EQ(re.MatchPos(0), 1);
    EXPECT_EQ(re.MatchLen(0), 3);
    EXPECT_EQ(re.Substitute(QStringLiteral("$2:$1 ${1}\\$1 [$&] $9")), QStringLiteral("1:a a$1 [a=1] "));
    ASSERT_TRUE(re.ExecNext());
    EXPECT_EQ(re.Match(1), QStringLiteral("bb"));
    EXPECT_EQ(re.MatchPos(2), -1); // the group took no part
    EXPECT_EQ(re.SubExprMatchCount(), 1);
    EXPECT_EQ(re.GroupCount(), 2);
    ASSERT_TRUE(re.ExecNext());
    EXPECT_EQ(re.MatchPos(2), 15);
    EXPECT_EQ(re.SubExprMatchCount(), 2);
    EXPECT_FALSE(re.ExecNext());
    EXPECT_EQ(re.SubExprMatchCount(), -1);
    EXPECT_TRUE(re.Match(0).isEmpty());

    // Empty matches move on by one character, also past a surrogate pair.
    re.SetExpression(QStringLiteral("x*"));
    ASSERT_TRUE(re.Exec(QString::fromUcs4(U"a\U0001F600b")));
    int found = 1;
    while (re.ExecNext())
        ++found;
    EXPECT_EQ(found, 4);

    ASSERT_TRUE(re.ExecPos(2));
    EXPECT_EQ(re.MatchPos(0), 2);
}

TEST(RegExprEngine, ModifiersCanBeChanged)
{
    TRegExpr re;
    re.SetExpression(QStringLiteral("^b.$"));
    EXPECT_FALSE(re.Exec(QStringLiteral("a\nbc\nd")));
    re.SetModifierM(true);
    EXPECT_TRUE(re.Exec(QStringLiteral("a\nbc\nd")));
    re.SetModifierM(false);

    re.SetExpression(QStringLiteral("<.+>"));
    re.SetModifierG(false);
    ASSERT_TRUE(re.Exec(QStringLiteral("<a><b>")));
    EXPECT_EQ(re.Match(0), QStringLiteral("<a>"));
    re.SetModifierG(true);

    re.SetExpression(QStringLiteral("a.b"));
    re.SetModifierS(false);
    EXPECT_FALSE(re.Exec(QStringLiteral("a\nb")));
    re.SetModifierI(true);
    re.SetModifierS(true);
    EXPECT_TRUE(re.Exec(QStringLiteral("A\nB")));
}

TEST(RegExprTranslation, EngineSyntaxBecomesTheSamePcreMeaning)
{
    using qx::regex::TranslatePattern;
    const qx::regex::TranslateOptions defaults;
    struct Case {
        const char16_t *pattern;
        const char16_t *pcre;
    } cases[] = {
        {u"a$", u"a\\z"},
        {u"[$]\\$", u"[$]\\$"},                       // "$" in a class and escaped stays
        {u"(?m)a$", u"(?m)a$"},                       // the pattern asked for lines
        {u"[а-я]", u"[а-яё]"},
        {u"[^А-Я0-9]", u"[^А-Я0-9Ё]"},
        {u"[а-Я]", u"[а-яА-ЯёЁ]"},
        {u"[а-ё]", u"[а-ё]"},                         // already takes ё
        {u"[\\x{430}-\\x{44F}]", u"[\\x{430}-\\x{44F}ё]"},
        {u"(?g-i)a+", u"(?-Ui)a+"},                   // greediness is PCRE2's (?U), inverted
        {u"(?-g)a+", u"(?U)a+"},
        {u"(?r)a", u"a"},
        {u"(?ir:a)", u"(?i:a)"},
        {u"\\d\\D[\\d\\s]", u"[0-9][^0-9][0-9 \\t\\n\\r\\f]"},
        {u"\\\\d", u"\\\\d"},                          // an escaped backslash before "d"
        {u"[]a]", u"[]a]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranslatePattern(QString::fromUtf16(c.pattern), defaults), QString::fromUtf16(c.pcre))
            << QString::fromUtf16(c.pattern).toStdString();

    qx::regex::TranslateOptions plain;
    plain.russianRanges = false;
    EXPECT_EQ(TranslatePattern(QStringLiteral(u"[а-я]"), plain), QStringLiteral(u"[а-я]"));
}
