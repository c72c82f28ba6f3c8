/*
 * Checks how TExpParser cuts script text into tokens: their kinds, texts, positions and the line
 * named in an error. The constructor already reads the first token, so a test looks at Token() or
 * TokenString() before its first NextToken(), which moves on and returns the new kind. FloatType()
 * and CommentOpener() describe the current token only. Punctuation and stray characters have their
 * own character code as kind, hence the comparisons with int(':') and the like.
 */
#include "foundation/scripttext/ExpParser.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Tok {
    int kind;
    QString text;
};

// Collects tokens up to toEOF, which is not stored itself. The guard stops after 10000 tokens, so
// a parser that no longer advances fails the caller's size check instead of hanging the run.
std::vector<Tok> tokens(const QString &source)
{
    std::vector<Tok> out;
    TExpParser p(source);
    for (int guard = 0; p.Token() != toEOF && guard < 10000; ++guard) {
        out.push_back({p.Token(), p.TokenString()});
        p.NextToken();
    }
    return out;
}

} // namespace

TEST(ExpParser, AssignmentWithQuotedStringAndCode)
{
    const auto t = tokens(QStringLiteral("x := 'it''s'#33;"));
    // The sign := comes as two tokens, ':' and '=', which makes five with x, the string and the
    // semicolon. An ASSERT, because the indexing below needs all five.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].kind, toSymbol);
    EXPECT_EQ(t[0].text, "x");
    EXPECT_EQ(t[1].kind, int(':'));
    EXPECT_EQ(t[2].kind, int('='));
    EXPECT_EQ(t[3].kind, toString);
    // A doubled quote stands for one quote, and #33 is '!' joined to the quoted part without a
    // break.
    EXPECT_EQ(t[3].text, "it's!");
    EXPECT_EQ(t[4].kind, int(';'));
}

TEST(ExpParser, StringKinds)
{
    // One code above 127 turns the whole literal into toWString: #127 is still toString, #128 is
    // not. A # without digits reads as code 0.
    struct Case {
        const char16_t *source;
        int kind;
        QString value;
    } cases[] = {
        {u"#1080'abc'", toWString, QString(QChar(0x0438)) + "abc"},
        {u"#65#66", toString, "AB"},
        {u"'ab'#13#10'cd'", toString, "ab\r\ncd"},
        {u"''''", toString, "'"},
        {u"''", toString, ""},
        {u"'привет'", toString, QString::fromUtf8("привет")}, // non-ASCII text without codes stays ANSI kind
        {u"#127", toString, QString(QChar(127))},
        {u"#128", toWString, QString(QChar(128))},
        {u"#", toString, QString(QChar(0))},
        {u"#99999999999999999999", toWString, QString(QChar(0xFFFD))}, // out of range, no overflow
    };
    for (const auto &c : cases) {
        TExpParser p(QString::fromUtf16(c.source));
        EXPECT_EQ(p.Token(), c.kind) << QString::fromUtf16(c.source).toStdString();
        EXPECT_EQ(p.TokenString(), c.value) << QString::fromUtf16(c.source).toStdString();
        if (c.kind == toWString)
            EXPECT_EQ(p.TokenWideString(), c.value);
        // The end must follow at once: quoted parts and codes that touch form a single token.
        EXPECT_EQ(p.NextToken(), toEOF);
    }
}

TEST(ExpParser, UnclosedStringEndsAtItsLine)
{
    TExpParser p(QStringLiteral("s := 'abc\nnext"));
    // These two calls pass ':' and '=', so the third one returns the string.
    p.NextToken();
    p.NextToken();
    EXPECT_EQ(p.NextToken(), toString);
    EXPECT_EQ(p.TokenString(), "abc");
    EXPECT_EQ(p.NextToken(), toSymbol);
    EXPECT_EQ(p.TokenString(), "next");
    EXPECT_EQ(p.SourceLine(), 2);

    TExpParser q(QStringLiteral("'abc"));
    EXPECT_EQ(q.Token(), toString);
    EXPECT_EQ(q.TokenString(), "abc");
    EXPECT_EQ(q.NextToken(), toEOF);
}

TEST(ExpParser, Numbers)
{
    // The token text stays as written, with its $, sign, exponent and suffix. A suffix alone is
    // enough to make 2d a float, and a lone minus counts as an integer. QChar() means no suffix.
    struct Case {
        const char *source;
        int kind;
        QChar suffix;
    } cases[] = {
        {"12", toInteger, QChar()},   {"$1F", toInteger, QChar()}, {"-3", toInteger, QChar()},
        {"1.5", toFloat, QChar()},    {"1E3", toFloat, QChar()},   {"2d", toFloat, u'd'},
        {"1.5S", toFloat, u'S'},      {"-", toInteger, QChar()},   {"3e-2", toFloat, QChar()},
    };
    for (const auto &c : cases) {
        TExpParser p(QString::fromLatin1(c.source));
        EXPECT_EQ(p.Token(), c.kind) << c.source;
        EXPECT_EQ(p.TokenString(), QString::fromLatin1(c.source)) << c.source;
        EXPECT_EQ(p.FloatType(), c.suffix) << c.source;
        EXPECT_EQ(p.NextToken(), toEOF) << c.source;
    }
}

TEST(ExpParser, SuffixIsClearedForTheNextNumber)
{
    TExpParser p(QStringLiteral("2d 3"));
    EXPECT_EQ(p.FloatType(), QChar(u'd'));
    EXPECT_EQ(p.NextToken(), toInteger);
    EXPECT_EQ(p.FloatType(), QChar());
}

TEST(ExpParser, CommentOpenerMarksParenStar)
{
    // The parser does not skip a (* comment: it only marks the '(' and then returns the content as
    // ordinary tokens, so skipping is left to the caller. The second '(' is followed by a blank
    // and gets no mark.
    TExpParser p(QStringLiteral("(* x *) ( x"));
    EXPECT_EQ(p.Token(), int('('));
    EXPECT_EQ(p.CommentOpener(), QChar(u'*'));
    EXPECT_EQ(p.NextToken(), int('*'));
    EXPECT_EQ(p.CommentOpener(), QChar());
    p.NextToken(); // x
    p.NextToken(); // *
    p.NextToken(); // )
    EXPECT_EQ(p.NextToken(), int('('));
    EXPECT_EQ(p.CommentOpener(), QChar());
}

TEST(ExpParser, SymbolsPositionsAndOtherCharacters)
{
    TExpParser p(QStringLiteral("  Begin _a1 ё"));
    EXPECT_EQ(p.Token(), toSymbol);
    // The comparison ignores case but needs the whole name, so the prefix Beg does not match.
    EXPECT_TRUE(p.TokenSymbolIs("BEGIN"));
    EXPECT_FALSE(p.TokenSymbolIs("Beg"));
    EXPECT_EQ(p.SourcePos(), 2);
    EXPECT_EQ(p.NextToken(), toSymbol);
    EXPECT_EQ(p.TokenString(), "_a1");
    // Positions count from 0: Begin fills 2 to 6, the blank is 7, and _a1 starts at 8.
    EXPECT_EQ(p.SourcePos(), 8);
    // A letter outside A-Z is a one-character token of its own code.
    EXPECT_EQ(p.NextToken(), int(0x0451));
    EXPECT_FALSE(p.TokenSymbolIs("ё"));
    EXPECT_EQ(p.NextToken(), toEOF);
}

TEST(ExpParser, StartsAtTheGivenOffset)
{
    TExpParser p(QStringLiteral("skip me; take"), 9);
    EXPECT_EQ(p.TokenString(), "take");
    // The position is counted from the start of the whole text, not from the offset given to the
    // constructor.
    EXPECT_EQ(p.SourcePos(), 9);
}

TEST(ExpParser, ErrorNamesTheLine)
{
    // CR LF counts as one line end and the empty line counts too: a is on 1, b on 2, c on 4.
    // Counting CR and LF apart would give 5.
    TExpParser p(QStringLiteral("a\r\nb\n\n  c"));
    p.NextToken();
    p.NextToken();
    ASSERT_EQ(p.TokenString(), "c");
    try {
        p.Error("Unexpected token");
        // Reached only if Error() returns instead of throwing.
        FAIL();
    } catch (const EParserError &e) {
        EXPECT_EQ(e.Message(), "Unexpected token on line 4");
    }
}

TEST(ExpParser, LongLineIsNotAnError)
{
    const QString big(200000, QChar(u'x'));
    const QString source = "s := '" + big + "';\nnext";
    const auto t = tokens(source);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[3].kind, toString);
    EXPECT_EQ(t[3].text, big);
    EXPECT_EQ(t[5].text, "next");
}

TEST(ExpParser, EmbeddedNulIsABlank)
{
    // If the zero character ended the text, only a would come back; if it were a token, there
    // would be three.
    const QString source = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const auto t = tokens(source);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].text, "b");
}
