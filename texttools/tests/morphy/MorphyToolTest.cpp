// The console tools: qxmorphfixture writes the hand dictionary, qxmorph answers from it.
#include "MorphyTestSupport.h"

#include "foundation/testsupport/ChildProgram.h"

using namespace morphytest;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result RunTool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    const qx::test::ChildResult r = qx::test::RunChild(program, args, input, 120000);
    return {r.exitCode, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

TEST(MorphyTools, FixtureToolAndDriver)
{
    QTemporaryDir dir;
    for (const QStringList &mode : {QStringList(), QStringList{QStringLiteral("--tree")}}) {
        const QString out = dir.path() + (mode.isEmpty() ? "/sparse" : "/tree");
        ASSERT_EQ(RunTool(QStringLiteral(QXMORPHFIXTURE_PATH), mode + QStringList{out, QStringLiteral(QX_TEST_DATA_DIR "/ru_hand.tsv")}).exitCode, 0);
        for (const QStringList &memory : {QStringList(), QStringList{QStringLiteral("--memory")}}) {
            EXPECT_EQ(RunTool(QStringLiteral(QXMORPH_PATH), memory + QStringList{out, "rus", "base", "СТАЛИ"}).out,
                      QStringLiteral("СТАЛИ\tСТАЛЬ|СТАТЬ\n"));
            EXPECT_EQ(RunTool(QStringLiteral(QXMORPH_PATH), memory + QStringList{out, "rus", "transform", "КОТ", "КОШКИ"}).out,
                      QStringLiteral("КОТ КОШКИ\tКОТА|КОТЫ\n"));
        }
    }
    const QString sparse = dir.path() + "/sparse";
    // One query a line from stdin, upper-cased first, printed as given.
    EXPECT_EQ(RunTool(QStringLiteral(QXMORPH_PATH), {sparse, "rus", "forms", "-"}, "кот\nЩЩЩ\n").out,
              QStringLiteral("кот\tКОТ|КОТА|КОТУ|КОТОМ|КОТЕ|КОТЫ|КОТОВ|КОТАМ|КОТАМИ|КОТАХ\nЩЩЩ\t\n"));
    EXPECT_EQ(RunTool(QStringLiteral(QXMORPH_PATH), {sparse, "rus", "gram", "КОШКИ"}).out,
              QStringLiteral("КОШКИ\tС:ед,жр,од,рд|С:жр,им,мн,од\n"));
    EXPECT_EQ(RunTool(QStringLiteral(QXMORPH_PATH), {"--ignore-predict", sparse, "rus", "base", "МЕГАКОШКАМ"}).out,
              QStringLiteral("МЕГАКОШКАМ\t\n"));
    const Result failed = RunTool(QStringLiteral(QXMORPH_PATH), {dir.path() + "/none", "rus", "base", "КОТ"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("File not found!"))) << failed.err.toStdString();
}

} // namespace
