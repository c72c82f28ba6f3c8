#include "SynFixture.h"
#include "foundation/testsupport/Sanitizers.h"

#include "foundation/text/FuzzyMatch.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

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
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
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
    // A word the dictionary does not hold stays; without the morphology the base's own form goes in.
    root.writeFile("input.txt", "дом\n");
    r = runDriver(root, "", {root.path("input.txt")});
    EXPECT_EQ(r.out, "дом\n");
    r = runDriver(root, "", {"--no-morphology", root.path("input.txt")});
    EXPECT_EQ(r.out, "изба\n");
    EXPECT_TRUE(r.err.contains("uniqueness=100\n"));
    r = runDriver(root, "ела ела");
    EXPECT_EQ(r.out, "ела ела");
    EXPECT_TRUE(r.err.startsWith("processed=2\nreplaced=0\nuniqueness=0\n"));

    ASSERT_EQ(sh("sqlite3 " + q(root.base()) + " 'DROP TABLE wlist; CREATE TABLE WLIST (x)'"), 0);
    r = runDriver(root, "кошка");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.startsWith("Ошибка доступа базы данных!")) << r.err.toStdString();
}

TEST(SynonimizerDriver, RunsWithoutMorphologyDictionariesWhenToldTo)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    DataRoot root; // no morphology dictionaries
    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"кот"}));
    EXPECT_EQ(runDriver(root, "Кошка ела.", {"--seed", "1"}).code, 2);
    const Result r = runDriver(root, "Кошка ела.", {"--no-morphology", "--seed", "1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Кот ела.");
    EXPECT_TRUE(r.err.endsWith("replace\tКошка\tКот\n")) << r.err.toStdString();
}

namespace {

// lt-proc's readings of each word: word -> {"lemma|case,number"} (Apertium's Russian analyser).
QHash<QString, QSet<QString>> ltProcReadings(const QStringList &words)
{
    static const QHash<QString, QString> tags{{"nom", "им"}, {"gen", "рд"}, {"dat", "дт"}, {"acc", "вн"},
                                              {"ins", "тв"}, {"prp", "пр"}, {"sg", "ед"},  {"pl", "мн"}};
    QProcess p;
    p.start("lt-proc", {"/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin"});
    p.write(words.join(' ').toLower().toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    QHash<QString, QSet<QString>> out;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression unit("\\^([^/$]+)/([^$]*)\\$"), tag("<(\\w+)>");
    for (auto m = unit.globalMatch(text); m.hasNext();) {
        const auto u = m.next();
        for (const QString &reading : u.captured(2).split('/')) {
            QString c, n;
            for (auto t = tag.globalMatch(reading); t.hasNext();) {
                const QString name = t.next().captured(1);
                if (name == "sg" || name == "pl")
                    n = tags.value(name);
                else if (tags.contains(name))
                    c = tags.value(name);
            }
            if (!c.isEmpty() && !n.isEmpty())
                out[u.captured(1).toLower()].insert(reading.section('<', 0, 0) + "|" + c + "," + n);
        }
    }
    return out;
}

} // namespace

// The forms put in by the morphology, judged by an independent analyser: every word of four nouns'
// paradigms (both genders' animate and inanimate, a neuter) is replaced by its synonym in a form lt-proc
// reads as the synonym's lemma in a case and number lt-proc also gives the original word.
TEST(SynonimizerDriver, InsertedFormsAgreeWithTheWordsTheyReplaceByLtProc)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    if (QStandardPaths::findExecutable("lt-proc").isEmpty())
        GTEST_SKIP() << "lt-proc is missing (scripts/packages.txt: lttoolbox, apertium-rus-ukr)";
    DataRoot root;
    const QList<QPair<QString, QString>> pairs{
        {"собака", "кошка"}, {"город", "посёлок"}, {"окно", "море"}, {"друг", "товарищ"}};
    QStringList lemmas;
    for (const auto &p : pairs)
        lemmas << p.first << p.second;
    QByteArray table;
    ASSERT_EQ(sh("/usr/bin/python3 " + q(QString(QX_SOURCE_DIR) + "/texttools/tests/morphy/ltproc_paradigms.py") +
                     " --lemmas " + lemmas.join(','),
                 &table),
              0);
    root.writeFile("nouns.tsv", table);
    ASSERT_EQ(sh(QString(QXMORPHFIXTURE) + " " + q(root.path("projects/phpmorphy/dicts")) + " " +
                 q(root.path("nouns.tsv"))),
              0);
    QString rows;
    for (const auto &p : pairs)
        rows += DataRoot::row(p.first, {p.second});
    root.makeBase("ru_sdb.db", rows);

    QStringList words; // every form of the replaced nouns, each once
    for (const QString &line : QString::fromUtf8(table).split('\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split('\t');
        const QString lemma = cells[0].section('#', 0, 0);
        if (std::any_of(pairs.begin(), pairs.end(), [&](const auto &p) { return p.first == lemma; }) &&
            !words.contains(cells[1].toLower()))
            words << cells[1].toLower();
    }
    ASSERT_GE(words.size(), 30);
    const Result r = runDriver(root, words.join(' ').toUtf8(), {"--seed", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    QList<QPair<QString, QString>> replaced; // word, inserted
    for (const QString &line : r.err.split('\n'))
        if (line.startsWith("replace\t"))
            replaced.append({line.section('\t', 1, 1), line.section('\t', 2, 2)});
    ASSERT_EQ(replaced.size(), words.size()) << r.err.toStdString();
    QStringList all;
    for (const auto &p : replaced)
        all << p.first << p.second;
    const auto readings = ltProcReadings(all);
    QHash<QString, QString> synonymOf;
    for (const auto &p : pairs)
        synonymOf.insert(p.first, p.second);
    for (const auto &[word, inserted] : replaced) {
        QSet<QString> wanted; // the synonym's lemma in each case and number the original can stand in
        for (const QString &reading : readings.value(word.toLower()))
            if (synonymOf.contains(reading.section('|', 0, 0)))
                wanted.insert(synonymOf.value(reading.section('|', 0, 0)) + "|" + reading.section('|', 1));
        ASSERT_FALSE(wanted.isEmpty()) << word.toStdString();
        EXPECT_TRUE(readings.value(inserted.toLower()).intersects(wanted))
            << word.toStdString() << " -> " << inserted.toStdString();
    }
}
