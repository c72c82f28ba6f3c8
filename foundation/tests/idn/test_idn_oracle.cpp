// The converter against two independent ones: Python's "idna" codec (IDNA 2003, what this converter
// follows) and GNU idn2 (IDNA 2008). The table was written once by foundation/idn/tools/gen_idn_oracle.py.
#include "foundation/idn/DomainConverter.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString unescape(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'\\' && i + 1 < s.size()) {
            const QChar kind = s.at(i + 1);
            const int digits = kind == u'u' ? 4 : kind == u'U' ? 8 : 0;
            if (digits && i + 1 + digits < s.size()) {
                const char32_t cp = char32_t(s.mid(i + 2, digits).toUInt(nullptr, 16));
                out += QString::fromUcs4(&cp, 1);
                // Stops on the last digit; the loop's own ++i then steps past it.
                i += 1 + digits;
                continue;
            }
            // Both backslashes are used up here, so a "u0431" after them stays plain text.
            if (kind == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// One line of the table. python holds the expected result, or starts with "!" where that codec
// refused the name; idn2 only appears in the failure message.
struct OracleRow {
    QString id, op, input, python, idn2;
};

QList<OracleRow> loadRows()
{
    QList<OracleRow> rows;
    QFile f(QStringLiteral(QX_TEST_DATA_DIR "/idn_oracle.tsv"));
    // An empty list stands for a missing file; the test asserts that there are rows, so it cannot
    // pass without its data.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList c = line.split(u'\t');
        // Split first, unescaped after: a tab written as an escape inside a field does not
        // separate columns. value() gives an empty string for a column the line lacks.
        rows.append({c.value(0), c.value(1), unescape(c.value(2)), unescape(c.value(3)), unescape(c.value(4))});
    }
    return rows;
}

// result replaces the codec's answer for one row id, whether that answer was a name or a refusal.
struct Departure {
    const char16_t *result;
    const char *why;
};

// Where this converter gives another result than Python's IDNA 2003 codec, and why.
// A label the converter refuses is copied as it was while the other labels are still converted;
// Python refuses the whole name instead.
const QMap<QString, Departure> kDepartures = {
    {QStringLiteral("e15"), {u"тест_1.xn--p1ai", "STD3 rules: \"_\" is prohibited, the label is copied"}},
    {QStringLiteral("e16"), {u"тест~.xn--p1ai", "STD3 rules: \"~\" is prohibited, the label is copied"}},
    {QStringLiteral("e20"), {u".xn--e1afmkfd..xn--p1ai", "empty labels stay, nothing is inserted (as idn2)"}},
    {QStringLiteral("e21"),
     {u"xn--d1aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.xn--p1ai",
      "no 63-octet limit on labels: the name fails at the resolver instead"}},
    {QStringLiteral("e28"), {u"\u00AD\u200B.com", "a label the mapping empties is copied unchanged"}},
    {QStringLiteral("e41"), {u"pte.com", "mappings of characters newer than Unicode 3.2 (as idn2)"}},
    {QStringLiteral("e42"), {u"a.com", "mappings of characters newer than Unicode 3.2 (as idn2)"}},
    {QStringLiteral("e43"), {u"\u33C7.com", "a mapping to a full stop is refused, not split into labels"}},
    {QStringLiteral("e44"), {u"a\u00A0b.xn--p1ai", "prohibition is tested before mapping: no-break space"}},
    {QStringLiteral("e47"), {u"XN--пример.xn--p1ai", "a label with the prefix is copied, the others converted"}},
    {QStringLiteral("d05"), {u"straße.de", "no round-trip test on decoding: IDNA 2008 names show (as idn2)"}},
};

} // namespace

TEST(IdnOracle, HostsConvertLikeIdna2003ExceptWhereRecorded)
{
    TDomain_converter_obj idn;
    idn.InitializeTableEncoding();
    const QList<OracleRow> rows = loadRows();
    ASSERT_FALSE(rows.isEmpty()) << "missing " QX_TEST_DATA_DIR "/idn_oracle.tsv";
    for (const OracleRow &row : rows) {
        // Any op other than "E" is decoded.
        const QString got = row.op == u"E" ? idn.Encode(row.input) : idn.Decode(row.input);
        // Where Python refuses the name, the converter gives it back unchanged.
        QString expected = row.python.startsWith(u'!') ? row.input : row.python;
        // Comes last so that a recorded departure wins over both cases above: e43 expects its own
        // text even if the codec refused the name.
        if (kDepartures.contains(row.id))
            expected = QString::fromUtf16(kDepartures.value(row.id).result);
        EXPECT_EQ(got.toStdString(), expected.toStdString())
            << row.id.toStdString() << " " << row.input.toStdString() << " (idn2: " << row.idn2.toStdString() << ")";
    }
}
