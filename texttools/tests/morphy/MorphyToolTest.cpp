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

namespace {

// What a whole language needs of the writer: words of more homonyms than an annotation holds, the
// grammemes a transform carries named by group, and prediction that follows the paradigm most words of
// an ending share.
TEST(MorphyWriter, WholeLanguageOptions)
{
    QString table;
    for (int i = 0; i < 14; ++i) // ТО: fourteen lemmas, one form each
        table += QStringLiteral("L%1\tТО\tЧАСТ\tx%1\n").arg(i);
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(qx::WriteMorphyFixture(dir.path(), table, {}, &error));
    EXPECT_TRUE(error.contains("do not fit")) << error.toStdString();

    // One lemma of the -Й/-Я paradigm first, then three of the -/-Ю one, all ending in ЕЙ.
    table += "АБВЕЙ\tАБВЕЙ\tС\tим\nАБВЕЙ\tАБВЕЯ\tС\tрд\n";
    for (const char *stem : {"ГДЕЙ", "ЖЗЕЙ", "КЛЕЙ"})
        table += QStringLiteral("%1\t%1\tС\tим\n%1\t%1Ю\tС\tрд\n").arg(QString::fromUtf8(stem));
    qx::MorphyFixtureOptions options;
    options.keepWhatFits = true;
    options.gramListGroups = {{"им", "рд"}, {"x1"}};
    qx::MorphyFixtureStats stats;
    ASSERT_TRUE(qx::WriteMorphyFixture(dir.path(), table, options, &error, &stats)) << error.toStdString();
    EXPECT_EQ(stats.lemmas, 18);
    EXPECT_GT(stats.droppedRecords, 0);
    auto morphy = Open(dir.path(), QStringLiteral("rus"), true, {{"USE_PREDICT_BY_SUFFIX", 0}});
    std::unique_ptr<TValList> records(morphy->GetGramInfo(QStringLiteral("ТО")));
    EXPECT_EQ(records->GetCount() + stats.droppedRecords, 14);
    EXPECT_EQ(ReadText(dir.path() + "/gram_list.ru_ru.bin"),
              QStringLiteral("(gram_list=a:(0=d:(0=им)d:(1=рд))a:(1=d:(0=x1)))"));
    EXPECT_EQ(Joined(morphy->GetAllForms(QStringLiteral("ПРОСЕЙ"))), QStringLiteral("ПРОСЕЙ|ПРОСЕЙЮ"));
}

} // namespace
