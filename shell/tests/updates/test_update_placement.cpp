// The updater's placement never leaves two releases mixed: killed at any step it leaves a journal that
// the next start (or the next updater) completes or undoes, and says which; a step that fails undoes
// what was placed and says why.
#include "foundation/core/AtomicFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "shell/updates/UpdateIndex.h"
#include "shell/updates/UpdateInstaller.h"
#include "shell/updates/UpdateTrust.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

struct ReleaseFile {
    const char *path;    // under the data root
    QByteArray oldBytes; // empty: the new release adds the file
    QByteArray newBytes;
};

const std::vector<ReleaseFile> &Release()
{
    static const std::vector<ReleaseFile> files = {
        {"a.txt", "old a", "new a"},
        {"projects/list/b.ini", "[old]\r\nb=1\r\n", "[new]\r\nb=2\r\n"},
        {"projects/list/added/d.dat", QByteArray(), "d only in the new release"},
        {"e.bin", QByteArray(12000, 'o'), QByteArray(20000, 'n')},
    };
    return files;
}

// The old release in place and the new one staged with its download index, as a verified download
// leaves them.
void Plant(const QString &root)
{
    const QString dl = qx::DownloadFolder(root);
    TMemIniFile index;
    index.WriteString("index", "serial", "7");
    int n = 0;
    for (const ReleaseFile &f : Release()) {
        if (!f.oldBytes.isEmpty())
            ASSERT_TRUE(qx::SaveFileAtomic(root + f.path, f.oldBytes));
        const QString name = QStringLiteral("f%1_").arg(++n) + QFileInfo(QString::fromLatin1(f.path)).fileName();
        ASSERT_TRUE(qx::SaveFileAtomic(dl + name, f.newBytes));
        index.WriteString(name, "tofile", root + f.path);
        index.WriteString(name, "size", QString::number(f.newBytes.size()));
        index.WriteString(name, "sha256", qx::Sha256Hex(f.newBytes));
        index.WriteString(name, "filedate", "06.05.2024 10:20:30");
    }
    ASSERT_TRUE(qx::SaveFileAtomic(qx::DownloadIndexPath(root), index.ToBytes()));
}

// "old", "new", or what is mixed.
QString WhichRelease(const QString &root)
{
    int olds = 0, news = 0;
    QStringList mixed;
    for (const ReleaseFile &f : Release()) {
        QByteArray now;
        const bool there = qx::ReadWholeFile(root + f.path, now);
        if (there && now == f.newBytes)
            ++news;
        else if ((!there && f.oldBytes.isEmpty()) || (there && now == f.oldBytes))
            ++olds;
        else
            mixed << QString::fromLatin1(f.path);
    }
    if (mixed.isEmpty() && news == int(Release().size()))
        return "new";
    if (mixed.isEmpty() && olds == int(Release().size()))
        return "old";
    return QStringLiteral("mixed: %1 old, %2 new, damaged: %3").arg(olds).arg(news).arg(mixed.join(", "));
}

// Files a placement leaves behind: any file that is neither a file of the release, nor the download,
// nor the serial of the release installed.
QStringList Leftovers(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        bool known = path.startsWith("projects/update/donwload/") || path == "projects/update/installed.ini";
        for (const ReleaseFile &f : Release())
            known = known || path == QString::fromLatin1(f.path);
        if (!known)
            out << path;
    }
    return out;
}

QStringList DownloadLeft(const QString &root)
{
    return QDir(qx::DownloadFolder(root)).entryList(QDir::Files | QDir::Hidden);
}

// Runs the updater's placement in a child process that a kill ends at its `step`-th step; the child's
// exit code (0 placed, 1 failed), or -1 when the kill came.
int ApplyKilledAt(const QString &root, int step)
{
    return qx::test::RunWithFileSizeLimit(RLIM_INFINITY, [&] {
        int steps = 0;
        qx::SetUpdateStepHook([&](qx::UpdateStep, const QString &) {
            if (++steps == step)
                std::raise(SIGKILL);
            return 0;
        });
        QStringList log;
        return qx::ApplyStagedUpdate(root, &log) ? 0 : 1;
    });
}

} // namespace

TEST(UpdatePlacement, AKillAtAnyStepLeavesOneReleaseOnceTheNextStartRecovers)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the placement is killed in a forked child
    int killed = 0, completed = 0, undone = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        ASSERT_LT(step, 200);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        Plant(root);
        const int code = ApplyKilledAt(root, step);
        if (code == 0) {
            // No step left to kill: the whole placement ran.
            EXPECT_EQ(WhichRelease(root), "new");
            break;
        }
        ASSERT_EQ(code, -1);
        ++killed;
        // The next start finishes what the kill cut short, and says how.
        QStringList log;
        const qx::UpdateRecovery recovered = qx::RecoverInterruptedUpdate(root, &log);
        const QString which = WhichRelease(root);
        switch (recovered) {
        case qx::UpdateRecovery::Completed:
            ++completed;
            EXPECT_EQ(which, "new");
            EXPECT_EQ(log, QStringList{"an update cut short was completed: the new release is in place"});
            EXPECT_EQ(qx::InstalledSerial(root), 7);
            break;
        case qx::UpdateRecovery::Undone:
            ++undone;
            EXPECT_EQ(which, "old");
            EXPECT_EQ(log, QStringList{"an update cut short was undone: the release before is in place"});
            break;
        case qx::UpdateRecovery::Nothing:
            // Killed before its journal (nothing placed) or after it was removed (all placed).
            EXPECT_TRUE(which == "old" || which == "new") << qPrintable(which);
            EXPECT_TRUE(log.isEmpty());
            break;
        case qx::UpdateRecovery::Failed:
            ADD_FAILURE() << qPrintable(log.join('\n'));
            break;
        }
        EXPECT_EQ(Leftovers(root), QStringList()) << qPrintable(which);
        // A run of the updater afterwards puts the new release in place and clears the download.
        log.clear();
        EXPECT_TRUE(qx::ApplyStagedUpdate(root, &log) || DownloadLeft(root).isEmpty()) << qPrintable(log.join('\n'));
        EXPECT_EQ(WhichRelease(root), "new");
        EXPECT_EQ(DownloadLeft(root), QStringList());
        EXPECT_EQ(Leftovers(root), QStringList());
    }
    // Kills came in every phase: before the journal, while writing, while renaming, while cleaning up.
    EXPECT_GT(killed, 10);
    EXPECT_GT(completed, 0);
    EXPECT_GT(undone, 0);
}

// The updater itself, started again after a kill, finishes the placement first and says so.
TEST(UpdatePlacement, TheUpdaterFinishesACutPlacementBeforeAnythingElse)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the updater is a child process
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    Plant(root);
    // The third rename over a target: two files of the new release in place, three of the old.
    int places = 0;
    const int code = qx::test::RunWithFileSizeLimit(RLIM_INFINITY, [&] {
        qx::SetUpdateStepHook([&](qx::UpdateStep step, const QString &) {
            if (step == qx::UpdateStep::Place && ++places == 3)
                std::raise(SIGKILL);
            return 0;
        });
        QStringList log;
        return qx::ApplyStagedUpdate(root, &log) ? 0 : 1;
    });
    ASSERT_EQ(code, -1);
    EXPECT_TRUE(WhichRelease(root).startsWith("mixed: 2 old, 2 new")) << qPrintable(WhichRelease(root));
    EXPECT_TRUE(QFileInfo::exists(qx::UpdateJournalPath(root)));
    // Started as the program starts it: in the data root, with no arguments.
    const qx::test::ChildResult r =
        qx::test::RunChild(QStringLiteral("/bin/sh"), {"-c", "cd \"$1\" && exec \"$2\"", "sh", root, QX_FENNUP}, {},
                           120000, qx::test::ChildErrors::MergeErrors);
    EXPECT_EQ(r.exitCode, 0) << r.out.constData();
    EXPECT_TRUE(r.out.startsWith("an update cut short was completed: the new release is in place\n")) << r.out.constData();
    EXPECT_EQ(WhichRelease(root), "new");
    EXPECT_EQ(Leftovers(root), QStringList());
    EXPECT_EQ(DownloadLeft(root), QStringList());
}

// A rename refused half way (as `chattr +i` on a target would): the files placed before it get their
// old contents back, the new ones go, the log names the file and the cause, and the staged download
// stays for a later run.
TEST(UpdatePlacement, ARefusedRenameUndoesThePlacementAndSaysWhy)
{
    for (const int refused : {1, 3, 4}) {
        SCOPED_TRACE(refused);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        Plant(root);
        int places = 0;
        QString refusedTarget;
        qx::SetUpdateStepHook([&](qx::UpdateStep step, const QString &path) {
            if (step != qx::UpdateStep::Place || ++places != refused)
                return 0;
            refusedTarget = path;
            return EPERM;
        });
        QStringList log;
        EXPECT_FALSE(qx::ApplyStagedUpdate(root, &log));
        qx::SetUpdateStepHook({});
        EXPECT_EQ(WhichRelease(root), "old") << qPrintable(log.join('\n'));
        const QString text = log.join('\n');
        EXPECT_TRUE(text.contains("not placed: f" + QString::number(refused) + "_")) << qPrintable(text);
        EXPECT_TRUE(text.contains(": " + QString::fromLocal8Bit(strerror(EPERM)))) << qPrintable(text);
        EXPECT_TRUE(log.last() == "undone: the release before is in place") << qPrintable(text);
        EXPECT_EQ(refusedTarget, root + Release()[size_t(refused - 1)].path);
        EXPECT_EQ(Leftovers(root), QStringList());
        EXPECT_EQ(DownloadLeft(root).size(), Release().size() + 1);
        EXPECT_EQ(qx::InstalledSerial(root), -1);

        log.clear();
        EXPECT_TRUE(qx::ApplyStagedUpdate(root, &log)) << qPrintable(log.join('\n'));
        EXPECT_EQ(WhichRelease(root), "new");
        EXPECT_EQ(DownloadLeft(root), QStringList());
    }
}

// A full disk while the new files are written beside their targets: nothing replaced, the cause said.
TEST(UpdatePlacement, AFullDiskWhileWritingLeavesTheOldRelease)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the full disk is a forked child's
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    Plant(root);
    const int code = qx::test::RunWithFileSizeLimit(16000, [&] {
        QStringList log;
        if (qx::ApplyStagedUpdate(root, &log))
            return 2;
        return log.join('\n').contains("e.bin: " + QString::fromLocal8Bit(strerror(EFBIG))) ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(WhichRelease(root), "old");
    EXPECT_EQ(Leftovers(root), QStringList());
}

// The updater as the program starts it, killed by strace at each rename it makes (its saves' own renames
// included, so also inside a save): the next start leaves every file of one release and nothing of the
// placement beside them, and the updater started again puts the new release in place.
TEST(UpdatePlacement, TheUpdaterKilledAtEachRenameLeavesOneRelease)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // strace and the updater are child processes
    if (!qx::test::RunChild("strace", {"-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    const QString rename = "rename,renameat,renameat2";
    int killed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 100);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        Plant(root);
        const qx::test::ChildResult run = qx::test::RunChild(
            "/bin/sh",
            // LeakSanitizer cannot run under a tracer: the leak check is off in the traced updater.
            {"-c",
             "cd \"$1\" && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" exec strace -f -qq -o /dev/null "
             "-e trace=$3 -e inject=$3:signal=SIGKILL:when=$4 \"$2\"",
             "sh", root, QX_FENNUP, rename, QString::number(n)},
            {}, 120000, qx::test::ChildErrors::MergeErrors);
        if (run.exitCode != -1) {
            // Not killed: the n-th rename never came.
            EXPECT_EQ(run.exitCode, 0) << run.out.constData();
            EXPECT_EQ(WhichRelease(root), "new");
            EXPECT_EQ(Leftovers(root), QStringList());
            break;
        }
        ++killed;
        QStringList log;
        const qx::UpdateRecovery recovered = qx::RecoverInterruptedUpdate(root, &log);
        EXPECT_NE(recovered, qx::UpdateRecovery::Failed) << qPrintable(log.join('\n'));
        const QString which = WhichRelease(root);
        EXPECT_TRUE(which == "old" || which == "new") << qPrintable(which);
        EXPECT_EQ(Leftovers(root), QStringList()) << qPrintable(which);
        const qx::test::ChildResult again =
            qx::test::RunChild("/bin/sh", {"-c", "cd \"$1\" && exec \"$2\"", "sh", root, QX_FENNUP}, {}, 120000,
                               qx::test::ChildErrors::MergeErrors);
        EXPECT_TRUE(again.exitCode == 0 || DownloadLeft(root).isEmpty()) << again.out.constData();
        EXPECT_EQ(WhichRelease(root), "new");
        EXPECT_EQ(DownloadLeft(root), QStringList());
        EXPECT_EQ(Leftovers(root), QStringList());
    }
    EXPECT_GT(killed, 8);
}
