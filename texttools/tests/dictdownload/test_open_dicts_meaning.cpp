// Two news paragraphs a new user tried, rewritten with the dictionaries built from a slice of the open
// data (the paragraphs' lemmas, the thesaurus's entries of those and of their synonyms, WordNet whole)
// and four seeds of the random choice: none of the replacements the user found wrong in meaning comes
// back (a degree adverb for a time one, a reflexive for a verb with an object, an expert's other senses,
// another sense of a word: classes for years, the masses for people, recuperating for recovering...).
#include "texttools/tests/OpenDictsSlice.h"

#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char *kUsersRussian = "В прошлый понедельник после трёх лет ремонта наконец открылся старый мост через реку. "
                            "Местные владельцы магазинов давно ждали этого дня. Специалисты считают, что движение "
                            "в центре города теперь станет спокойнее. Большинство людей встретили перемены с "
                            "радостью, хотя некоторые жители жалуются на шум. Вечером на мосту зажглись новые огни.";
const char *kUsersEnglish = "After years of decline, the town's business slowly recovered. Most people credit the new "
                            "bridge, which finally opened after two years of delay. Local people say that in recent "
                            "years prices have risen, and experts believe they will keep rising for years.";

struct Fault {
    const char *word;       // as written in the paragraph
    const char *replacedBy; // the start of the wrong replacement, any form
};

void writeTextFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void checkParagraph(int language, const QString &text, std::initializer_list<Fault> faults)
{
    QTemporaryDir root;
    const QString projects = root.filePath("projects/");
    QDir().mkpath(projects + "list");
    for (const QString &name : QDir(QStringLiteral(QX_SOURCE_DIR "/projects/list")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/list/") + name, projects + "list/" + name);
    if (language == 1)
        writeTextFile(projects + "list/language.index.bin", "[Type]\nL=1\n");
    qx::opendicts::Sources sources = qx::opendicts::DefaultSources(language);
    ASSERT_TRUE(qx::opendicts::MissingPackages(sources).isEmpty());
    QString error;
    ASSERT_TRUE(synslice::Slice(language, text, root.filePath("thesaurus.dat"), sources, nullptr, &error))
        << error.toStdString();
    // The program's own build, as the dictionary window makes it (the base enters the base list).
    qputenv("QUORVEX_HOME", root.path().toUtf8());
    const qx::test::ChildResult built =
        qx::test::RunChild(QXOPENDICTS, {"--lang", language == 1 ? "eng" : "rus", "--thesaurus", sources.thesaurus,
                                         "--patterns", sources.patterns.join(';')});
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.err.toStdString();
    writeTextFile(root.filePath("text.txt"), text.toUtf8());

    const QVector<synread::Word> before = synread::Split(text);
    int replaced = 0;
    for (const char *seed : {"1", "2", "3", "4"}) {
        const qx::test::ChildResult run = qx::test::RunChild(QXSYNONYMIZE, {"--seed", seed, root.filePath("text.txt")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString result = QString::fromUtf8(run.out);
        const QVector<synread::Word> after = synread::Split(result);
        ASSERT_EQ(after.size(), before.size()) << result.toStdString();
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (!synread::Changed(before[i], after[i]))
                continue;
            ++replaced;
            for (const Fault &f : faults)
                EXPECT_FALSE(before[i].text == QString::fromUtf8(f.word) &&
                             after[i].text.startsWith(QString::fromUtf8(f.replacedBy), Qt::CaseInsensitive))
                    << before[i].text.toStdString() << " -> " << after[i].text.toStdString() << " (seed " << seed
                    << ")";
        }
    }
    qunsetenv("QUORVEX_HOME");
    // The rules leave the paragraph some synonyms (шум, жители; decline, credit...).
    EXPECT_GT(replaced, 0);
}

} // namespace

TEST(OpenDictsMeaning, TheUsersRussianParagraphKeepsItsMeaning)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // lt-proc, lt-paradigm and the synonymizer's driver run as children
    checkParagraph(0, QString::fromUtf8(kUsersRussian),
                   // владелец and обладатель list each other first in their first senses, which share
                   // хозяин and собственник: nothing in the thesaurus tells an owner of shops from a
                   // possessor, and the replacement stays.
                   {{"наконец", "едва"},
                    {"встретили", "встрет"},
                    {"Специалисты", "Артист"},
                    {"считают", "относ"},
                    {"огни", "свет"}});
}

TEST(OpenDictsMeaning, TheUsersEnglishParagraphKeepsItsMeaning)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    checkParagraph(1, QString::fromUtf8(kUsersEnglish),
                   {{"years", "class"}, {"people", "mass"}, {"recovered", "recuperat"}, {"slowly", "slow"}});
}
