// Runs cases.pas through the engine and compares every "<name>|<result>" line with the line Free Pascal
// wrote for it in cases.out (see make_expected.sh; deliberate differences are listed in README.md).
#include "script/tests/engine/EngineTestUtil.h"
#include <gtest/gtest.h>

namespace {

QString caseDir() { return QStringLiteral(QX_SOURCE_DIR "/script/tests/format"); }

// Splits on the first bar, so a result may hold bars itself: "a|b|c" is stored as a -> "b|c". A
// name that occurs twice keeps its last line, because insert replaces the earlier entry.
QMap<QString, QString> parseCases(const QString &text)
{
    QMap<QString, QString> m;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int bar = line.indexOf(QLatin1Char('|'));
        // Needs at least one character before the bar, so lines without a bar or with an empty
        // name are dropped.
        if (bar > 0) m.insert(line.left(bar), line.mid(bar + 1));
    }
    return m;
}

TEST(FormatCases, EveryCaseMatchesFreePascal)
{
    const QDir dir(caseDir());
    const ScriptRun r = RunScript(ReadFileText(dir.filePath(QStringLiteral("cases.pas"))));
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString() << " at " << r.messages.value(0).row << ":"
                            << r.messages.value(0).col;
    ASSERT_TRUE(r.ran) << r.error.text.toStdString() << " at " << r.error.row << ":" << r.error.col;
    const QMap<QString, QString> want = parseCases(ReadFileText(dir.filePath(QStringLiteral("cases.out"))));
    const QMap<QString, QString> got = parseCases(r.output);
    // Without this, an empty expected file would let the loop below pass with nothing compared.
    ASSERT_FALSE(want.isEmpty());
    for (auto it = want.begin(); it != want.end(); ++it) {
        EXPECT_TRUE(got.contains(it.key())) << "no output for " << it.key().toStdString();
        EXPECT_EQ(got.value(it.key()).toStdString(), it.value().toStdString()) << "case " << it.key().toStdString();
    }
    // The loop walks the expected names, so a case the script prints but cases.out lacks shows up
    // only in this count.
    EXPECT_EQ(got.size(), want.size());
}

} // namespace
