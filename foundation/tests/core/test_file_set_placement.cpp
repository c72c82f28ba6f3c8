// A set of files put in place as one: a process killed at any rename, link, removal or flush of its
// placement leaves a state from which the next look puts back the set placed before whole (or, once the
// new set was whole, keeps that); a placement under way is left alone.
#include "foundation/core/FileSetPlacement.h"

#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

// The folder's files, hidden ones too.
Files snapshot(const QString &folder)
{
    Files out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (QFile f(fi.absoluteFilePath()); f.open(QIODevice::ReadOnly))
            out[fi.fileName()] = f.readAll();
    return out;
}

void plant(const QString &folder, const Files &files)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(folder + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(it.value()), it.value().size());
    }
}

// The set placed before: an index naming four parts, and another file beside them.
const Files kOld = {{"s_index", "old: s_1 s_2 s_3 s_4"}, {"s_1", "old 1"}, {"s_2", "old 2"},
                    {"s_3", "old 3"},                     {"s_4", "old 4"}, {"notes.txt", "not of the set"}};
// The new one: three parts (one of them new), the fourth part gone.
const Files kNew = {{"s_index", "new: s_1 s_2 s_5"}, {"s_1", "new 1"}, {"s_2", "new 2"},
                    {"s_5", "new 5"},                {"notes.txt", "not of the set"}};

// Places kNew over what the folder holds, as a program would.
bool placeNew(const QString &folder, QString *error)
{
    qx::FileSetPlacement set(folder, "s");
    for (const char *name : {"s_1", "s_2", "s_5", "s_index"}) {
        QFile f(set.Stage(folder + name, QByteArray(name) == "s_index"));
        if (!f.open(QIODevice::WriteOnly) || f.write(kNew.value(name)) != kNew.value(name).size())
            return false;
    }
    set.Remove(folder + "s_3");
    set.Remove(folder + "s_4");
    return set.Place(error);
}

// Every name the index lists is a whole file, old or new.
void expectIndexNamesWholeFiles(const Files &seen)
{
    const QByteArray index = seen.value("s_index");
    ASSERT_TRUE(index == kOld.value("s_index") || index == kNew.value("s_index")) << index.constData();
    for (const QByteArray &name : index.mid(index.indexOf(':') + 2).split(' ')) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(seen.contains(n) && (seen.value(n) == kOld.value(n) || seen.value(n) == kNew.value(n)))
            << n.toStdString() << " named by the index is missing or cut";
    }
}

QString visible(const Files &files)
{
    QStringList names;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        names << it.key();
    return names.join(' ');
}

} // namespace

// The part of the test that runs as the child strace kills: it places the new set into the folder
// that the parent names.
TEST(FileSetPlacementChild, PlacesTheNewSet)
{
    const QByteArray folder = qgetenv("QX_FILE_SET_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "the child's part of FileSetPlacement.AKillAtAnyStepLeavesOneWholeSet";
    QString error;
    ASSERT_TRUE(placeNew(QString::fromLocal8Bit(folder), &error)) << error.toStdString();
}

// strace kills a child placing the set as it begins its n-th call of each kind that changes names or
// makes them durable. Whatever it left, the index names only whole files; the next look (Recover)
// brings back the old set byte for byte, or keeps the new one when it was whole, and leaves nothing
// beside it; a placement after that gives the new set.
TEST(FileSetPlacement, AKillAtAnyStepLeavesOneWholeSet)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/set/";
    int kills = 0;
    for (const QString calls : {"rename,renameat,renameat2", "link,linkat", "unlink,unlinkat", "fdatasync,fsync"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(calls.toStdString() + " #" + std::to_string(n));
            ASSERT_LT(n, 60);
            plant(folder, kOld);
            const qx::test::ChildResult run = qx::test::RunChild(
                "env",
                {"QX_FILE_SET_CHILD=" + folder, "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o",
                 "/dev/null", "-e", "trace=" + calls, "-e", QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(calls).arg(n),
                 self, "--gtest_filter=FileSetPlacementChild.*"},
                {}, 120000, qx::test::ChildErrors::MergeErrors);
            if (run.exitCode != -1) {
                // The n-th call never came: the placement ran whole.
                ASSERT_EQ(run.exitCode, 0) << run.out.constData();
                EXPECT_EQ(snapshot(folder), kNew) << visible(snapshot(folder)).toStdString();
                break;
            }
            ++kills;
            expectIndexNamesWholeFiles(snapshot(folder));
            QString error;
            const auto recovered = qx::FileSetPlacement::Recover(folder, "s", &error);
            EXPECT_NE(recovered, qx::FileSetPlacement::Recovery::Failed) << error.toStdString();
            EXPECT_NE(recovered, qx::FileSetPlacement::Recovery::Busy);
            EXPECT_FALSE(qx::FileSetPlacement::Marked(folder, "s"));
            // Staging files written before the placement was marked are the next writer's to clear.
            qx::FileSetPlacement::RemoveStale(folder, "s", "s_");
            const Files seen = snapshot(folder);
            if (recovered == qx::FileSetPlacement::Recovery::Finished)
                EXPECT_EQ(seen, kNew) << visible(seen).toStdString();
            else if (recovered == qx::FileSetPlacement::Recovery::Undone)
                EXPECT_EQ(seen, kOld) << visible(seen).toStdString();
            else // killed before the placement was marked, or after it was over
                EXPECT_TRUE(seen == kOld || seen == kNew) << visible(seen).toStdString();
            ASSERT_TRUE(placeNew(folder, &error)) << error.toStdString();
            EXPECT_EQ(snapshot(folder), kNew) << visible(snapshot(folder)).toStdString();
        }
    }
    // Four renames, the kept links, the removals and the flushes: every step was cut at least once.
    EXPECT_GT(kills, 15);
}

// A placement under way holds its journal locked: a look meanwhile leaves it alone and says so, and a
// second placement of the set is refused with the cause.
TEST(FileSetPlacement, APlacementUnderWayIsLeftAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    plant(folder, kOld);
    const QString journal = qx::FileSetPlacement::JournalPath(folder, "s");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quorvex file set\nr " + QFile::encodeName(folder + "s_1") + " -\nend\nkept\n");
    }
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(qx::FileSetPlacement::Marked(folder, "s"));
    EXPECT_EQ(qx::FileSetPlacement::Recover(folder, "s"), qx::FileSetPlacement::Recovery::Busy);
    QString error;
    EXPECT_FALSE(placeNew(folder, &error));
    EXPECT_TRUE(error.contains(journal)) << error.toStdString();
    ::close(fd);
    Files expected = kOld;
    expected[QFileInfo(journal).fileName()] = snapshot(folder).value(QFileInfo(journal).fileName());
    EXPECT_EQ(snapshot(folder), expected) << visible(snapshot(folder)).toStdString();
    // Its process gone (the lock with it): the next look clears the mark, and the placement goes.
    EXPECT_EQ(qx::FileSetPlacement::Recover(folder, "s"), qx::FileSetPlacement::Recovery::Undone);
    EXPECT_EQ(snapshot(folder), kOld);
    ASSERT_TRUE(placeNew(folder, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(folder), kNew);
}

// What a killed writer left is cleared for its own set only: another set's staging files in the same
// folder (it may be placing them) and the published files stay, whatever the prefix holds.
TEST(FileSetPlacement, StaleFilesAreClearedForTheirOwnSetOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const Files own = {{".a*b.test_sitemap1.xml.part", "x"}, {".a*b.test_sitemap-index.xml.kept", "x"}};
    const Files kept = {{"a*b.test_sitemap1.xml", "x"}, {".axxb.test_sitemap1.xml.part", "x"},
                        {".a[b].test_sitemap.xml.kept", "x"}, {".a*b.test_notes.txt", "x"}};
    Files all = own;
    all.insert(kept);
    plant(folder, all);
    qx::FileSetPlacement::RemoveStale(folder, "a*b.test_sitemap", "a*b.test_");
    EXPECT_EQ(snapshot(folder), kept);
}
