/*
 * Runs the inline search helpers and Qt's own functions on the same random texts and requires
 * equal answers. A second test follows the data pointer of a string through AssignJoined, to see
 * when its buffer is kept.
 */
#include "foundation/core/CharSearch.h"

#include <gtest/gtest.h>

#include <random>

// The inline searches give what Qt's do, at every start and across the eight-character blocks.
TEST(CharSearch, SameAsQtAtEveryOffset)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    const QString alphabet = QString::fromUtf8("ab:/?#@<ыё\u2028");
    for (int round = 0; round < 2000; ++round) {
        QString t;
        // Lengths run from 0 to 29, so a text may be empty, shorter than one block, or three
        // blocks and five more characters.
        const int len = int(rng() % 30);
        for (int i = 0; i < len; ++i)
            t += alphabet.at(int(rng() % alphabet.size()));
        for (const QChar c : {QChar(u':'), QChar(u'ы'), QChar(u'<'), QChar(u'z')}) {
            // Qt counts a negative start from the end, while IndexOfChar is expected to search
            // from 0, hence the clamp on Qt's side.
            for (qsizetype from = -1; from <= t.size() + 1; ++from)
                ASSERT_EQ(IndexOfChar(t, c, from), QStringView(t).indexOf(c, std::max<qsizetype>(from, 0)))
                    << qPrintable(t) << " from " << from;
            ASSERT_EQ(ContainsChar(t, c), t.contains(c));
        }
        for (const char *prefix : {"a", "ab:", "ab://"})
            ASSERT_EQ(StartsWithAscii(t, QLatin1String(prefix)), t.startsWith(QLatin1String(prefix))) << qPrintable(t);
    }
}

TEST(CharSearch, JoinedPartsReuseTheBuffer)
{
    QString out(40, u'x'); // a buffer of its own
    const QChar *buffer = out.constData();
    AssignJoined(out, {u"<a>", QStringView(), u"x", u"</a>"});
    EXPECT_EQ(out, QStringLiteral("<a>x</a>"));
    EXPECT_EQ(out.constData(), buffer);
    // A buffer shared with another string is left to it.
    const QString other = out;
    AssignJoined(out, {u"new"});
    EXPECT_EQ(out, QStringLiteral("new"));
    EXPECT_EQ(other, QStringLiteral("<a>x</a>"));
    EXPECT_EQ(Joined({u"http://h", u"/p"}), QStringLiteral("http://h/p"));
    EXPECT_TRUE(Joined({}).isEmpty());
}
