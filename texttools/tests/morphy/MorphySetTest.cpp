// A reader of the dictionaries never opens half of a set: a placement that a killed build or download
// left is undone (or finished) before the files are opened, and a set that stays half placed is not
// read at all; the reader says why, naming the folder.
#include "MorphyTestSupport.h"

#include "texttools/morphy/MorphologySet.h"
#include "texttools/morphy/MorphyStrings.h"

#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

using namespace morphytest;

namespace {

const char *const kSetFiles[] = {"common_aut", "morph_data", "predict_aut", "gramtab_txt_", "gram_list"};

// The set written in `folder`/.new/ placed over the one in `folder`, as a build places it.
bool PlaceStagedSet(const QString &folder, QString *error)
{
    qx::FileSetPlacement set(folder, qx::MorphologySetName(QStringLiteral("ru_ru")));
    for (const char *base : kSetFiles) {
        const QString name = QLatin1String(base) + QStringLiteral(".ru_ru.bin");
        set.Add(folder + QStringLiteral("/.new/") + name, folder + u'/' + name);
    }
    return set.Place(error);
}

// Every regular file under `folder` by its path there, the bytes of each.
QMap<QString, QByteArray> FilesUnder(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &sub : {QString(), QStringLiteral("/.new")})
        for (const QFileInfo &fi : QDir(folder + sub).entryInfoList(QDir::Files | QDir::Hidden))
            if (QFile f(fi.absoluteFilePath()); f.open(QIODevice::ReadOnly))
                out[sub + u'/' + fi.fileName()] = f.readAll();
    return out;
}

void Restore(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(folder + it.key()).path());
        QFile f(folder + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(it.value()), it.value().size());
    }
}

qx::test::ChildResult Ask(const QString &folder, const QString &word)
{
    return qx::test::RunChild(QStringLiteral(QXMORPH_PATH), {folder, "rus", "base", word}, {}, 120000);
}

} // namespace

// The part of MorphySet.AReaderNeverOpensHalfASet that runs as the child strace kills.
TEST(MorphySetChild, PlacesTheStagedSet)
{
    const QByteArray folder = qgetenv("QX_MORPHY_SET_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "the child's part of MorphySet.AReaderNeverOpensHalfASet";
    QString error;
    ASSERT_TRUE(PlaceStagedSet(QString::fromLocal8Bit(folder), &error)) << error.toStdString();
}

// A build placing a new set is killed at each of its renames; the reader that comes next (qxmorph, as
// the synonymizer's engine) answers from the set placed before, whole. A journal that cannot be read
// whole stops the reader with a message naming the folder, and leaves every file as it is.
TEST(MorphySet, AReaderNeverOpensHalfASet)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir dir;
    const QString folder = dir.path();
    QString error;
    ASSERT_TRUE(qx::WriteMorphyFixture(folder, HandTable(), {}, &error)) << error.toStdString();
    // The new set knows СТАЛИ only as a form of СТАЛЬ, and other words come first in it: its
    // automaton points elsewhere into its own flexion models.
    QString table;
    for (const char *stem : {"БРОД", "ГРОМ", "ДРОЗД", "ЖУК", "ЗВОН", "КЛЁН", "ЛУГ", "МОСТ"})
        table += QStringLiteral("%1\t%1\tС\tим,ед\tмр\n%1\t%1ОМ\tС\tтв,ед\tмр\n").arg(QString::fromUtf8(stem));
    for (const QString &line : HandTable().split(u'\n'))
        if (!line.startsWith(QStringLiteral("СТАТЬ\t")))
            table += line + u'\n';
    ASSERT_TRUE(qx::WriteMorphyFixture(folder + "/.new", table, {}, &error)) << error.toStdString();
    ASSERT_EQ(Ask(folder + "/.new", "СТАЛИ").out, "СТАЛИ\tСТАЛЬ\n");
    const QMap<QString, QByteArray> before = FilesUnder(folder);
    const QByteArray answer = "СТАЛИ\tСТАЛЬ|СТАТЬ\n";
    ASSERT_EQ(Ask(folder, "СТАЛИ").out, answer);

    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    const QStringList renames{"rename", "renameat", "renameat2"};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        Restore(folder, before);
        const qx::test::ChildResult killed = qx::test::RunChild(
            "env",
            {"QX_MORPHY_SET_CHILD=" + folder, "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null", "-e",
             "trace=" + renames.join(','), "-e", QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(renames.join(',')).arg(n),
             self, "--gtest_filter=MorphySetChild.*"},
            {}, 120000, qx::test::ChildErrors::MergeErrors);
        ASSERT_EQ(killed.exitCode, -1) << killed.out.constData();
        ASSERT_TRUE(qx::FileSetPlacement::Marked(folder, qx::MorphologySetName("ru_ru")));
        const qx::test::ChildResult read = Ask(folder, "СТАЛИ");
        EXPECT_EQ(read.exitCode, 0) << read.err.constData();
        EXPECT_EQ(read.out, answer) << read.err.constData();
        EXPECT_FALSE(qx::FileSetPlacement::Marked(folder, qx::MorphologySetName("ru_ru")));
        for (const char *base : kSetFiles) {
            const QString name = "/" + QLatin1String(base) + ".ru_ru.bin";
            EXPECT_EQ(FilesUnder(folder).value(name), before.value(name)) << name.toStdString();
        }
    }

    // Its journal cut before its closing line: nothing is read, and nothing moves.
    Restore(folder, before);
    const QString journal = qx::FileSetPlacement::JournalPath(folder, qx::MorphologySetName("ru_ru"));
    QFile cut(journal);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("quorvex file set 2\nr common_aut.ru_ru.bin .new/common_aut.ru_ru.bin\n");
    cut.close();
    const QMap<QString, QByteArray> damaged = FilesUnder(folder);
    const qx::test::ChildResult refused = Ask(folder, "СТАЛИ");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(refused.err).trimmed(),
              qx::ProgramText(qx::str::morphy_set_not_whole,
                              {folder + "/", qx::ProgramText(qx::str::set_journal_damaged, {journal})}));
    EXPECT_EQ(FilesUnder(folder), damaged);
    try {
        Open(folder, QStringLiteral("rus"), false);
        ADD_FAILURE() << "the engine opened a set whose journal is damaged";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(refused.err).trimmed());
    }
}
