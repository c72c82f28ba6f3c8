/*
 * Checks a tokenizer for formula-like text, its number tests and its search for balanced brackets.
 * Next reads one raw token, blanks and comments included, from the position set before it;
 * NextToken skips those and also picks up a whole bracketed block. Init must come first, as it
 * reads the first token. Positions of tokens are one-based, while Init takes the number of
 * characters to skip. The final test compares the bracket search with a count made over the tokens
 * of generated texts.
 */
#include "foundation/text/ScalckParser.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Every token from the start, blanks and comments included, as "kind:text".
std::vector<std::string> tokens(const QString &text)
{
    std::vector<std::string> out;
    TScalckParser p(text);
    p.Init(0);
    // The guard ends the loop should the parser stop advancing before tkEnd.
    for (int guard = 0; p.Kind() != tkEnd && guard < 1000; ++guard) {
        out.push_back(std::to_string(p.Kind()) + ":" + S(p.TokenText()));
        // Position is one-based, so this is the token's last character; Next moves one further
        // before it reads. For "ab" at 1 that is 1 + 2 - 1 = 2, and reading goes on at 3.
        p.setTokenpos(p.Position() + p.Length() - 1);
        p.Next();
    }
    return out;
}

using V = std::vector<std::string>;

struct TokenCase {
    const char *text;
    // Kinds are written as plain numbers, so renumbering the token constants breaks these cases.
    V expected;
};

} // namespace

TEST(ScalckParser, TokenSequences)
{
    // A minus joins the number at the start or after an operator, as in "3*-1", but stands alone
    // after a name, a bracket or "1 ". Only a capital E makes an exponent: "2e-3" falls into four
    // tokens. A whole number outside 32 bits becomes a float, and "1.5.2" or "5." is read as a
    // word. In "(*)" one star both opens and closes the comment. Latin and Cyrillic letters do not
    // share a word.
    const TokenCase cases[] = {
        {"a-1", {"3:a", "10:-", "1:1"}},
        {"-1", {"1:-1"}},
        {"3*-1", {"1:3", "11:*", "1:-1"}},
        {"2E-3", {"2:2E-3"}},
        {"2e-3", {"1:2", "3:e", "10:-", "1:3"}},
        {"1.5.2", {"3:1.5.2"}},
        {"5000000000", {"2:5000000000"}},
        {"2147483647", {"1:2147483647"}},
        {"-2147483648", {"1:-2147483648"}},
        {"1 -2", {"1:1", "22: ", "10:-", "1:2"}},
        {"x.5", {"3:x", "20:.", "1:5"}},
        {"5.", {"3:5."}},
        {"(* c ) *)x", {"4:(* c ) *)", "3:x"}},
        {"(*)x", {"4:(*)", "3:x"}},
        {"(* open", {"4:(* open"}},
        {"{c}x{open", {"4:{c}", "3:x", "4:{open"}},
        {"//c\r\nx", {"4://c\r\n", "3:x"}},
        {"//c\n\nx", {"4://c\n\n", "3:x"}},
        {"//c", {"4://c"}},
        {"a/b", {"3:a", "12:/", "3:b"}},
        {"<=,<>,<,>=,=>,=,>", {"17:<=", "19:,", "18:<>", "19:,", "16:<", "19:,", "15:>=", "19:,", "21:=>", "19:,",
                               "13:=", "19:,", "14:>"}},
        {"()[]+,", {"5:(", "6:)", "7:[", "8:]", "9:+", "19:,"}},
        {"_a1 \t\r\nb", {"3:_a1", "22: \t\r\n", "3:b"}},
        {"привет_1 ёлка", {"3:привет_1", "22: ", "3:ёлка"}},
        {"abcЖ", {"3:abc", "3:Ж"}},
        {"Жabc", {"3:Ж", "3:abc"}},
        {"@:", {"23:@", "23::"}},
        {"- 1", {"3:-", "22: ", "1:1"}},
        {"(-1", {"5:(", "10:-", "1:1"}},
        {"\t-1", {"22:\t", "10:-", "1:1"}},
        {" -1", {"22: ", "1:-1"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokens(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ScalckParser, NulReadsAsEnd)
{
    // The NUL is added as a QChar because a C string from the table would end there. Reading stops
    // at it although "b" follows.
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(tokens(text), V{"3:a"});
}

TEST(ScalckParser, NumberValues)
{
    TScalckParser p(QStringLiteral("-42"));
    p.Init(0);
    EXPECT_EQ(p.Kind(), tkInteger);
    EXPECT_EQ(p.IntValue(), -42);
    TScalckParser f(QStringLiteral("2E-3"));
    f.Init(0);
    EXPECT_EQ(f.Kind(), tkFloat);
    // 0.002 has no exact binary form, so a tolerance is needed; 5e9 is exact and compared
    // directly.
    EXPECT_NEAR(double(f.FloatValue()), 0.002, 1e-15);
    TScalckParser big(QStringLiteral("5000000000"));
    big.Init(0);
    EXPECT_EQ(big.Kind(), tkFloat);
    EXPECT_EQ(double(big.FloatValue()), 5e9);
}

TEST(ScalckParser, NumberTests)
{
    const struct {
        // The whole text must be a number: blanks may lead but not follow. "00000000001" is worth
        // 1, yet its eleven digits are refused as an integer. Here a small "e" does make an
        // exponent, unlike in the token reader.
        const char *text;
        bool integer;
        bool isFloat;
    } cases[] = {
        {"12", true, true},        {"  -7", true, true},       {"+0", true, true},
        {"-", false, false},       {"+", false, false},        {"", false, false},
        {"2147483647", true, true}, {"2147483648", false, true}, {"-2147483648", true, true},
        {"00000000001", false, true}, {"1.5", false, true},    {"1.", false, false},
        {".5", false, false},      {"1e5", false, true},       {"1E-5", false, true},
        {"1e", false, false},      {"1 ", false, false},       {"1a", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TScalckParser::IsInteger(QString::fromLatin1(c.text)), c.integer);
        EXPECT_EQ(TScalckParser::IsFloat(QString::fromLatin1(c.text)), c.isFloat);
    }
}

TEST(ScalckParser, NextTokenReadsBalancedBlocksAndSkipsComments)
{
    TScalckParser p(QStringLiteral("x (a(b)c)d {c} (*e*) //f\n [g[h]] (o{)}p) (open"));
    p.Init(0);
    EXPECT_EQ(S(p.TokenText()), "x");
    p.NextToken();
    EXPECT_EQ(p.Kind(), tkRoundOpen);
    EXPECT_EQ(S(p.BlockText()), "(a(b)c)");
    EXPECT_EQ(p.BlockLength(), 7);
    // The block starts at 3 and is 7 long, so 3 + 7 - 1 = 9. With Length 1, the next read starts
    // right behind it, at "d".
    EXPECT_EQ(p.Position(), 9); // the block's last character
    EXPECT_EQ(p.Length(), 1);
    p.NextToken();
    EXPECT_EQ(S(p.TokenText()), "d");
    // One call passes over all three kinds of comment and the blanks between them.
    p.NextToken();
    EXPECT_EQ(p.Kind(), tkSquareOpen);
    EXPECT_EQ(S(p.BlockText()), "[g[h]]");
    p.NextToken();
    EXPECT_EQ(S(p.BlockText()), "(o{)}p)"); // the ")" inside the comment does not count
    p.NextToken();
    EXPECT_EQ(p.Kind(), tkRoundOpen);
    EXPECT_EQ(p.BlockLength(), 0); // no balanced block: a plain bracket
    p.NextToken();
    EXPECT_EQ(S(p.TokenText()), "open");
    p.NextToken();
    EXPECT_EQ(p.Kind(), tkEnd);
    p.NextToken();
    EXPECT_EQ(p.Kind(), tkEnd);
}

TEST(ScalckParser, PositionsAreOneBased)
{
    TScalckParser p(QStringLiteral("ab cd"));
    p.Init(0);
    EXPECT_EQ(p.Position(), 1);
    EXPECT_EQ(p.Length(), 2);
    p.NextToken();
    EXPECT_EQ(p.Position(), 4);
    EXPECT_EQ(S(p.GetToken(4, 2)), "cd");
    // Skips two characters, so reading starts at the blank, which is position 3.
    p.Init(2); // starts at character 3
    EXPECT_EQ(p.Kind(), tkBlanks);
    EXPECT_EQ(p.Position(), 3);
}

TEST(ScalckParser, ReadingBeforeTheStartRaises)
{
    TScalckParser p(QStringLiteral("abc"));
    p.Init(0);
    // Next moves on by one before it reads, so the message names -4. The check has to come before
    // the text is indexed.
    p.setTokenpos(-5);
    try {
        p.Next();
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Pos: -4, Length: 3");
    }
}

TEST(ScalckParser, BlockSearch)
{
    QString block;
    int32_t length = -1;
    // The start is one-based and must be on an opening bracket. Only the bracket's own kind is
    // counted, so the "[" inside does not matter; an unclosed block, another character or a start
    // past the end gives false.
    EXPECT_TRUE(TScalckParser::GetSecondRound(QStringLiteral("x(a[)b]"), 2, block, length));
    EXPECT_EQ(S(block), "(a[)");
    EXPECT_FALSE(TScalckParser::GetSecondRound(QStringLiteral("x(a"), 2, block, length));
    EXPECT_FALSE(TScalckParser::GetSecondRound(QStringLiteral("x(a)"), 1, block, length));
    EXPECT_FALSE(TScalckParser::GetSecondRound(QStringLiteral("(a)"), 99, block, length));
    EXPECT_TRUE(TScalckParser::GetSecondBlock(QStringLiteral("[(]"), 1, block, length));
    EXPECT_EQ(length, 3);
}

// The block search steps over comments by characters; it must agree with counting the brackets among
// the tokens that Next reads, for any text.
TEST(ScalckParser, BlockSearchAgreesWithTheTokens)
{
    const QString alphabet = QStringLiteral("((())){}*/\n a-1");
    // A fixed seed makes every run build the same texts, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        QString text = QStringLiteral("(");
        const int size = int(seed % 24);
        for (int k = 0; k < size; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits, as the low bits of such a generator repeat after a short
            // period.
            text += alphabet.at(qsizetype((seed >> 16) % uint32_t(alphabet.size())));
        }
        // Needed for size 0: the inner loop then makes no step, and without this one the seed
        // would never change again.
        seed = seed * 1103515245u + 12345u;
        int expected = 0, depth = 0;
        TScalckParser p(text);
        p.Init(0);
        // Also stops when the first token is not a bracket, as when "(" and "*" open a comment;
        // expected then stays 0.
        while (p.Kind() != tkEnd && !(depth == 0 && p.Kind() != tkRoundOpen)) {
            depth += p.Kind() == tkRoundOpen ? 1 : p.Kind() == tkRoundClose ? -1 : 0;
            if (depth == 0) {
                // The block starts at 1, so the position of its closing bracket is also its
                // length.
                expected = p.Position();
                break;
            }
            p.setTokenpos(p.Position() + p.Length() - 1);
            p.Next();
        }
        QString block;
        int32_t length = 0;
        SCOPED_TRACE(S(text));
        EXPECT_EQ(TScalckParser::GetSecondRound(text, 1, block, length), expected > 0);
        EXPECT_EQ(length, expected);
    }
}
