#include "SynFixture.h"

#include "foundation/text/FuzzyMatch.h"

#include <QProcessEnvironment>

using namespace synfix;

namespace {

struct Result {
    int code = -1;
    QString out, err;
};

Result runDriver(const DataRoot &root, const QByteArray &input, const QStringList &args = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", root.path(""));
    p.setProcessEnvironment(env);
    p.start(QXSYNONYMIZE, args);
    p.write(input);
    p.closeWriteChannel();
    Result r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(SynonimizerDriver, RewritesWithCountsAndFailsWithoutBase)
{
    DataRoot root;
    // The morphology of the driver: dictionaries written from the hand-made fixture table.
    ASSERT_EQ(sh(QString(QXMORPHFIXTURE) + " " + q(root.path("projects/phpmorphy/dicts")) + " " +
                 q(QString(QX_SOURCE_DIR) + "/texttools/tests/morphy/data/ru_hand.tsv")), 0);
    Result r = runDriver(root, "Кошка ела.");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("ru_sdb.db")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(root.base()));

    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"кот"}) + DataRoot::row("дом", {"изба"}) +
                                   DataRoot::row("кот", {"пёс"}));
    r = runDriver(root, "Кошка ела.", {"--seed", "1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Кот ела.");
    const int uniq = 100 - TSynonimizer::GetPosX(200, 100 + IndistinctMatching(4, "Кот", "КОШКА"));
    EXPECT_EQ(r.err, QString("processed=2\nreplaced=1\nuniqueness=%1\nreplace\tКошка\tКот\n").arg(uniq));

    r = runDriver(root, "КОШКИ");
    EXPECT_EQ(r.out, "Кота"); // the first form of КОТ agreeing with КОШКИ (genitive singular first)
    root.writeFile("input.txt", "дом\n");
    r = runDriver(root, "", {root.path("input.txt")});
    EXPECT_EQ(r.out, "изба\n");
    EXPECT_TRUE(r.err.contains("uniqueness=100\n"));
    r = runDriver(root, "ела ела");
    EXPECT_EQ(r.out, "ела ела");
    EXPECT_TRUE(r.err.startsWith("processed=2\nreplaced=0\nuniqueness=0\n"));

    ASSERT_EQ(sh("sqlite3 " + q(root.base()) + " 'DROP TABLE wlist; CREATE TABLE WLIST (x)'"), 0);
    r = runDriver(root, "дом");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.startsWith("Ошибка доступа базы данных!")) << r.err.toStdString();
}
