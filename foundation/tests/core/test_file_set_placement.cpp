// A set of files put in place as one: a process killed at any rename, link, removal or flush of its
// placement leaves a state from which the next look puts back the set placed before whole (or, once the
// new set was whole, keeps that); a placement under way is left alone; a journal that cannot be
// trusted, or a copy of it, touches nothing outside what it can prove.
#include "foundation/core/PlacementTexts.h"
#include "foundation/core/FileSetPlacement.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Files = QMap<QString, QByteArray>;

// The folder's regular files, hidden ones too (a FIFO is not opened: that would wait for a writer).
Files snapshot(const QString &folder)
{
    Files out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (QFile f(fi.absoluteFilePath()); f.open(QIODevice::ReadOnly))
            out[fi.fileName()] = f.readAll();
    }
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

QString self() { return QFileInfo("/proc/self/exe").symLinkTarget(); }

bool canTrace() { return qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok(); }

// A child of this test placing kNew into `folder`, killed by strace as it begins its `n`-th call of
// `calls`; its exit code is -1 when it was killed.
qx::test::ChildResult placeInChildKilledAt(const QString &folder, const QString &calls, int n)
{
    return qx::test::RunChild(
        "env",
        {"QX_FILE_SET_CHILD=" + folder, "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null", "-e",
         "trace=" + calls, "-e", QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(calls).arg(n), self(),
         "--gtest_filter=FileSetPlacementChild.*"},
        {}, 120000, qx::test::ChildErrors::MergeErrors);
}

const QString kJournal = QStringLiteral(".s.placing");

// kOld in `folder` with a placement of kNew killed after its first rename: the journal, the kept
// copies, one name already new and the other staging files (what a killed run left of its lock
// removed: it is no file of the set).
Files killedAfterFirstRename(const QString &folder)
{
    plant(folder, kOld);
    const qx::test::ChildResult run = placeInChildKilledAt(folder, "rename,renameat,renameat2", 2);
    EXPECT_EQ(run.exitCode, -1) << run.out.constData();
    QFile::remove(qx::FileSetPlacement::LockPath(folder, "s"));
    const Files left = snapshot(folder);
    EXPECT_TRUE(left.contains(kJournal)) << visible(left).toStdString();
    return left;
}

QByteArray sha256(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// The journal as an earlier version wrote it: the same entries with absolute paths under `folder`, and
// a bare closing line and bare marks.
QByteArray asEarlierJournal(const QByteArray &journal, const QString &folder)
{
    QByteArray out;
    for (const QByteArray &line : journal.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (line.startsWith("quorvex file set"))
            out += "quorvex file set\n";
        else if (fields.first() == "end" || fields.first() == "kept" || fields.first() == "placed")
            out += fields.first() + '\n';
        else if (fields.size() == 3)
            out += fields[0] + ' ' + QFile::encodeName(folder) + fields[1] + ' ' +
                   (fields[2] == "-" ? QByteArray("-") : QFile::encodeName(folder) + fields[2]) + '\n';
        else if (!line.isEmpty())
            out += line + '\n';
    }
    return out;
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
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/set/";
    int kills = 0;
    for (const QString calls : {"rename,renameat,renameat2", "link,linkat", "unlink,unlinkat", "fdatasync,fsync"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(calls.toStdString() + " #" + std::to_string(n));
            ASSERT_LT(n, 60);
            plant(folder, kOld);
            const qx::test::ChildResult run = placeInChildKilledAt(folder, calls, n);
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

// A folder copied while a placement in it was marked (a backup, a move to a new disk): the copy's
// journal names the copy's files, so recovering the copy puts the copy right and leaves the folder it
// was copied from exactly as the kill left it. An earlier version's journal (absolute paths) is taken
// in its own folder and refused in a copy.
TEST(FileSetPlacement, ACopiedFolderRecoversTheCopyAlone)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir dir;
    const QString original = dir.path() + "/original/", copy = dir.path() + "/copy/";
    const Files left = killedAfterFirstRename(original);
    const QByteArray earlier = asEarlierJournal(left.value(kJournal), original);
    struct Case {
        const char *what;
        QByteArray journal;
        qx::FileSetPlacement::Recovery copied; // what recovering the copy does
    } cases[] = {
        {"this version's journal", left.value(kJournal), qx::FileSetPlacement::Recovery::Undone},
        {"an earlier version's journal", earlier, qx::FileSetPlacement::Recovery::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Files state = left;
        state[kJournal] = c.journal;
        plant(original, state);
        plant(copy, state);
        QString error;
        EXPECT_EQ(qx::FileSetPlacement::Recover(copy, "s", &error), c.copied) << error.toStdString();
        EXPECT_EQ(snapshot(copy), c.copied == qx::FileSetPlacement::Recovery::Undone ? kOld : state)
            << visible(snapshot(copy)).toStdString();
        EXPECT_EQ(snapshot(original), state) << visible(snapshot(original)).toStdString();
        // In its own folder either journal brings the old set back.
        EXPECT_EQ(qx::FileSetPlacement::Recover(original, "s", &error), qx::FileSetPlacement::Recovery::Undone)
            << error.toStdString();
        EXPECT_EQ(snapshot(original), kOld) << visible(snapshot(original)).toStdString();
    }
}

// A journal that cannot be read whole (empty, only its header, cut anywhere but at the end of its list,
// a line changed, added or not its own, a name leading out of the folder, an earlier version's journal
// without its closing line) undoes, clears and drops nothing: every file, kept copy and the journal
// stay, the recovery says Damaged and names the journal, and a new placement of the set is refused.
TEST(FileSetPlacement, ADamagedJournalLeavesEveryFileInPlace)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/set/";
    const Files left = killedAfterFirstRename(folder);
    const QByteArray journal = left.value(kJournal);
    const qsizetype listEnd = journal.indexOf('\n', journal.indexOf("\nend ") + 1) + 1;
    ASSERT_GT(listEnd, 0);
    ASSERT_EQ(journal.mid(listEnd), "kept " + sha256(journal.left(listEnd)) + '\n');
    // The list with `line` in place of its first entry, under a checksum that matches.
    const auto resealed = [&](const QByteArray &line) {
        QList<QByteArray> lines = journal.left(journal.indexOf("\nend ") + 1).split('\n');
        lines[1] = line;
        const QByteArray list = lines.join('\n');
        const QByteArray whole = list + "end " + QByteArray::number(lines.size() - 2) + ' ' + sha256(list) + '\n';
        return whole + "kept " + sha256(whole) + '\n';
    };
    QVector<std::pair<QString, QByteArray>> cases = {
        {"empty", ""},
        {"only its header", "quorvex file set 2\n"},
        {"a line of its list changed", QByteArray(journal).replace("s_5", "s_6")},
        {"a line added to its list", QByteArray(journal).insert(journal.indexOf("\nend ") + 1, "d s_9 -\n")},
        {"a mark that is not its own", journal + "done\n"},
        {"its marks in the wrong order", journal.left(listEnd) + "placed " + sha256(journal.left(listEnd)) + '\n' + journal.mid(listEnd)},
        {"its mark of another journal", journal.left(listEnd) + "kept " + sha256("another") + '\n'},
        {"a bare mark", journal.left(listEnd) + "kept\n"},
        {"a name leading out of its folder", resealed("r ../set2/s_1 -")},
        {"a name in a subfolder", resealed("r sub/s_1 -")},
        {"an earlier version's journal cut short", asEarlierJournal(journal, folder).replace("end\n", "")},
    };
    ASSERT_TRUE(resealed(journal.split('\n')[1]) == journal); // the resealing itself is right
    for (qsizetype cut = 1; cut < journal.size(); ++cut)
        if (cut != listEnd) // cut right after its list: a journal whose kept copies were not all made
            cases.push_back({QStringLiteral("cut after %1 bytes").arg(cut), journal.left(cut)});
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what.toStdString());
        Files state = left;
        state[kJournal] = bytes;
        plant(folder, state);
        QString error;
        EXPECT_EQ(qx::FileSetPlacement::Recover(folder, "s", &error), qx::FileSetPlacement::Recovery::Damaged);
        EXPECT_TRUE(error.contains(qx::FileSetPlacement::JournalPath(folder, "s"))) << error.toStdString();
        EXPECT_TRUE(qx::FileSetPlacement::Marked(folder, "s"));
        EXPECT_EQ(snapshot(folder), state) << visible(snapshot(folder)).toStdString();
        if (what == "empty") {
            EXPECT_FALSE(placeNew(folder, &error));
            EXPECT_TRUE(error.contains(qx::PlacementText("Damaged journal"))) << error.toStdString();
            EXPECT_EQ(snapshot(folder), state) << visible(snapshot(folder)).toStdString();
        }
    }
    // The journal whole: the old set back.
    plant(folder, left);
    EXPECT_EQ(qx::FileSetPlacement::Recover(folder, "s"), qx::FileSetPlacement::Recovery::Undone);
    EXPECT_EQ(snapshot(folder), kOld);
}

// A journal whose marks were lost (a line taken out, a disk that kept only part of the last writes) is
// never taken for a placement that had not begun: a file it moves that is gone while no mark says it
// was moved makes it Damaged, in this version's journal and in earlier ones', and every file and kept
// copy stays. Earlier versions' journals that are whole still bring the old set back.
TEST(FileSetPlacement, AJournalThatLostItsMarksIsDamaged)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/set/";
    const Files left = killedAfterFirstRename(folder);
    const QByteArray journal = left.value(kJournal);
    const QByteArray unmarked = journal.left(journal.indexOf('\n', journal.indexOf("\nend ") + 1) + 1);
    // The version before this one: its header, its list resealed, bare marks.
    const auto second = [](const QByteArray &j) {
        const QByteArray list = "quorvex file set 2" + j.mid(j.indexOf('\n'), j.indexOf("\nend ") + 1 - j.indexOf('\n'));
        const qsizetype entries = list.count('\n') - 1;
        return list + "end " + QByteArray::number(entries) + ' ' + sha256(list) + '\n' +
               (j.contains("\nkept ") ? "kept\n" : "");
    };
    struct Case {
        const char *what;
        QByteArray journal;
        qx::FileSetPlacement::Recovery expected;
    } cases[] = {
        {"this version's, its kept mark lost", unmarked, qx::FileSetPlacement::Recovery::Damaged},
        {"the version before's, its kept mark lost", second(unmarked), qx::FileSetPlacement::Recovery::Damaged},
        {"an earlier version's, its kept mark lost", asEarlierJournal(unmarked, folder), qx::FileSetPlacement::Recovery::Damaged},
        {"the version before's, whole", second(journal), qx::FileSetPlacement::Recovery::Undone},
        {"an earlier version's, whole", asEarlierJournal(journal, folder), qx::FileSetPlacement::Recovery::Undone},
    };
    ASSERT_TRUE(second(journal).endsWith("\nkept\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Files state = left;
        state[kJournal] = c.journal;
        plant(folder, state);
        QString error;
        EXPECT_EQ(qx::FileSetPlacement::Recover(folder, "s", &error), c.expected) << error.toStdString();
        if (c.expected == qx::FileSetPlacement::Recovery::Undone) {
            EXPECT_EQ(snapshot(folder), kOld) << visible(snapshot(folder)).toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains(qx::PlacementText("a file it moves is gone while no mark says it was moved")))
            << error.toStdString();
        EXPECT_EQ(snapshot(folder), state) << visible(snapshot(folder)).toStdString();
        EXPECT_FALSE(placeNew(folder, &error));
        EXPECT_EQ(snapshot(folder), state) << visible(snapshot(folder)).toStdString();
    }
}

// A name of the set that holds no regular file (a link to a file elsewhere, a FIFO, one the new set
// no longer has) stops the placement before any name changes: the node and what it leads to stay.
TEST(FileSetPlacement, OnlyRegularFilesAreReplacedOrRemoved)
{
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.path() + "/";
    const QString outside = elsewhere.filePath("outside.txt");
    const auto fifo = [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto link = [&](const QString &path) { return QFile::link(outside, path); };
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
    } cases[] = {{"s_1", link}, {"s_2", fifo}, {"s_4", fifo}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plant(folder, kOld);
        ASSERT_TRUE(qx::SaveFileAtomic(outside, "elsewhere"));
        QFile::remove(folder + c.name);
        ASSERT_TRUE(c.make(folder + c.name));
        const QFileInfo before(folder + c.name);
        QString error;
        EXPECT_FALSE(placeNew(folder, &error));
        EXPECT_TRUE(error.contains(qx::PlacementText("Not a regular file")) && error.contains(folder + c.name)) << error.toStdString();
        const QFileInfo after(folder + c.name);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_TRUE(after.exists() || after.isSymLink());
        Files expected = kOld;
        expected.remove(c.name);
        EXPECT_EQ(snapshot(folder), expected) << visible(snapshot(folder)).toStdString();
        QByteArray bytes;
        ASSERT_TRUE(qx::ReadWholeFile(outside, bytes));
        EXPECT_EQ(bytes, "elsewhere");
    }
}

// One placement of a set at a time: while one holds the set, a second (here in the same process, as in
// another) is refused as busy, and its end removes nothing of the first's staging; the first places
// its set whole, and once it is gone the set is free again.
TEST(FileSetPlacement, OnePlacementOfASetAtATime)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    plant(folder, kOld);
    auto first = std::make_unique<qx::FileSetPlacement>(folder, "s");
    QString error;
    ASSERT_TRUE(first->Lock(&error)) << error.toStdString();
    const QString staged = first->Stage(folder + "s_1");
    {
        QFile f(staged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first's 1");
    }
    {
        qx::FileSetPlacement second(folder, "s");
        bool busy = false;
        EXPECT_FALSE(second.Lock(&error, &busy));
        EXPECT_TRUE(busy);
        const QString secondStaged = second.Stage(folder + "s_1");
        EXPECT_NE(secondStaged, staged);
        QFile f(secondStaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("second's 1");
        f.close();
        EXPECT_FALSE(second.Place(&error));
        EXPECT_TRUE(error.contains(qx::PlacementText("being placed by another run"))) << error.toStdString();
    }
    EXPECT_EQ(snapshot(folder).value(QFileInfo(staged).fileName()), "first's 1");
    ASSERT_TRUE(first->Place(&error)) << error.toStdString();
    first.reset();
    Files expected = kOld;
    expected["s_1"] = "first's 1";
    EXPECT_EQ(snapshot(folder), expected) << visible(snapshot(folder)).toStdString();
    qx::FileSetPlacement third(folder, "s");
    EXPECT_TRUE(third.Lock(&error)) << error.toStdString();
}
