// Runs every corpus program and compares its output with the output Free Pascal produced for it, and
// the programs of the Pascal Script dialect's own routines (dialect/) with their committed output.
#include "EngineTestUtil.h"
#include <gtest/gtest.h>

namespace {

// QX_SOURCE_DIR has to be a string literal set by the build, because it is joined with the path at
// compile time. The tests read the corpus straight from the source tree.
QString corpusDir() { return QStringLiteral(QX_SOURCE_DIR "/script/tests/engine/corpus"); }
QString dialectDir() { return QStringLiteral(QX_SOURCE_DIR "/script/tests/engine/dialect"); }

// Runs name.pas from the folder and compares its output line by line with name.out. It is void
// because the ASSERT macros return from it, which here also ends the test, as each test consists
// of this one call.
void runAndCompare(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QMap<QString, QString> files;
    // Every unit and include file of the folder is offered to the program, so it can use any of
    // its neighbours by file name.
    for (const QString &f : dir.entryList({QStringLiteral("*.pas"), QStringLiteral("*.inc")}, QDir::Files))
        files.insert(f, ReadFileText(dir.filePath(f)));
    const ScriptRun r = RunScript(ReadFileText(dir.filePath(name + QStringLiteral(".pas"))), files);
    // value(0) gives an empty message when there is none, so building the failure text is valid
    // even then.
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString() << " at " << r.messages.value(0).row << ":"
                            << r.messages.value(0).col;
    ASSERT_TRUE(r.ran) << r.error.text.toStdString() << " at " << r.error.row << ":" << r.error.col;
    const QString expected = ReadFileText(dir.filePath(name + QStringLiteral(".out")));
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = r.output.split(QLatin1Char('\n'));
    // The loop runs to the longer of the two lists, so missing and surplus lines are noticed too.
    // Past the end, value(n) gives an empty string, so a difference in trailing line breaks alone
    // does not fail. The first differing line ends the comparison.
    for (int n = 0; n < qMax(want.size(), got.size()); ++n)
        ASSERT_EQ(got.value(n).toStdString(), want.value(n).toStdString()) << "line " << n + 1 << " of " << name.toStdString();
}

class EngineCorpus : public ::testing::TestWithParam<std::string> {};
TEST_P(EngineCorpus, MatchesExpectedOutput) { runAndCompare(corpusDir(), QString::fromStdString(GetParam())); }

// A class of its own keeps the dialect programs in a separate suite, so both folders can use the
// same numbers in their file names.
class DialectCorpus : public ::testing::TestWithParam<std::string> {};
TEST_P(DialectCorpus, MatchesExpectedOutput) { runAndCompare(dialectDir(), QString::fromStdString(GetParam())); }

// The .out files decide what is run: a .pas file without one, such as a unit used by other
// programs, is not started by itself. Cutting four characters removes ".out". The list is sorted
// by name and read when the tests are registered, so a new pair of files needs no change here.
std::vector<std::string> programsIn(const QString &folder)
{
    std::vector<std::string> names;
    const QDir dir(folder);
    for (const QString &f : dir.entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(4).toStdString());
    return names;
}

// The test name is "p" and the first two characters of the file name, so "07_sets" would become
// "p07". Those two characters must therefore differ between all programs of a folder, since test
// names in a suite have to be unique.
INSTANTIATE_TEST_SUITE_P(Programs, EngineCorpus, ::testing::ValuesIn(programsIn(corpusDir())),
                         [](const auto &info) { return "p" + info.param.substr(0, 2); });
INSTANTIATE_TEST_SUITE_P(Programs, DialectCorpus, ::testing::ValuesIn(programsIn(dialectDir())),
                         [](const auto &info) { return "p" + info.param.substr(0, 2); });

} // namespace
