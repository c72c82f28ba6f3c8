// TRegExtClass against the table of expected results written by Free Pascal's TRegExpr
// (foundation/regex/tools/regexpr_oracle.pas), the engine family the program used on Windows.
#include "foundation/regex/RegExtClass.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Works in one pass from left to right, so an escaped backslash followed by "n" becomes a
// backslash and an "n", not a line break. Unknown escapes keep their backslash, which lets a
// pattern such as \d stand in the table as it is.
QString unescape(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash at the very end has no partner and is copied like any other character.
        if (s.at(i) == u'\\' && i + 1 < s.size()) {
            const QChar n = s.at(++i);
            if (n == u'n')
                out += u'\n';
            else if (n == u'r')
                out += u'\r';
            else if (n == u't')
                out += u'\t';
            else if (n == u'\\')
                out += u'\\';
            else
                out += u'\\', out += n;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

// The letter in op picks the wrapper call. The meaning of arg follows from it: a number for "A",
// the replacement text for "R", and unused for "M" and "S".
struct OracleCase {
    QString id, op, pattern, subject, arg;
    QStringList expected; // "1"/"0" then the result texts, or "ERR"
};

QList<OracleCase> loadCases()
{
    QList<OracleCase> cases;
    QFile f(QStringLiteral(QX_TEST_DATA_DIR "/regexpr_expected.tsv"));
    // An unreadable table gives an empty list, which the test itself reports as a failure.
    if (!f.open(QIODevice::ReadOnly))
        return cases;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'\t');
        OracleCase c;
        // value() gives an empty string for a column that is not there, so short rows load without
        // an out-of-range access.
        c.id = fields.value(0);
        c.op = fields.value(1);
        c.pattern = unescape(fields.value(2));
        c.subject = unescape(fields.value(3));
        c.arg = unescape(fields.value(4));
        for (qsizetype i = 5; i < fields.size(); ++i)
            c.expected.append(i == 5 ? fields.at(i) : unescape(fields.at(i)));
        cases.append(c);
    }
    return cases;
}

// Where this wrapper departs from Free Pascal's build of the engine, with the reason.
// The Windows engine's Russian ranges а-я and А-Я include ё and Ё (its RusRangeLo/Hi strings hold
// them); Free Pascal's build only knows the "а-Я" special case.
const QMap<QString, QStringList> kDepartures = {
    {QStringLiteral("m21"), {QStringLiteral("1"), QStringLiteral(u"ёлка")}},
    {QStringLiteral("m22"), {QStringLiteral("1"), QStringLiteral(u"ЁЖ")}},
    {QStringLiteral("m23"), {QStringLiteral("1"), QStringLiteral(u"Ёжик")}},
};

// Builds a list of the same shape as the expected columns. The results are seeded with "stale" so
// that a call which fails to clear its output shows up as a mismatch.
QStringList runCase(const OracleCase &c)
{
    TRegExtClass rx;
    QStringList got;
    try {
        if (c.op == u"M") {
            QString m = QStringLiteral("stale");
            const bool ok = rx.preg_match(c.pattern, c.subject, m);
            got << (ok ? QStringLiteral("1") : QStringLiteral("0")) << m;
        } else if (c.op == u"A") {
            TMatchList m{QStringLiteral("stale")};
            const bool ok = rx.preg_match_all(c.pattern, c.subject, m, c.arg.toInt());
            got << (ok ? QStringLiteral("1") : QStringLiteral("0")) << m;
        } else if (c.op == u"R") {
            // Replace returns only the text, so the leading "1" is fixed to fit the table's shape.
            got << QStringLiteral("1") << rx.Replace(c.subject, c.arg, c.pattern);
        } else if (c.op == u"S") {
            QStringList pieces{QStringLiteral("stale")};
            rx.Split(c.pattern, c.subject, pieces);
            got << QStringLiteral("1") << pieces;
        }
    } catch (const ERegExpr &) {
        // Assigning a new list also drops a "1" that may have been added before the call threw.
        got = QStringList{QStringLiteral("ERR")};
    }
    return got;
}

} // namespace

TEST(RegExtOracle, TableMatchesTheEngineFamily)
{
    const QList<OracleCase> cases = loadCases();
    // With no cases the loop below would check nothing and the test would pass.
    ASSERT_FALSE(cases.isEmpty()) << "missing " QX_TEST_DATA_DIR "/regexpr_expected.tsv";
    for (const OracleCase &c : cases) {
        // A departure listed under the case's id takes the place of the whole expected row; other
        // cases use the table as loaded.
        const QStringList expected = kDepartures.value(c.id, c.expected);
        EXPECT_EQ(runCase(c), expected) << c.id.toStdString() << " " << c.op.toStdString() << " /"
                                        << c.pattern.toStdString() << "/ on \"" << c.subject.toStdString()
                                        << "\"";
    }
}
