// The one whole-file save: a full disk, a failed open, a link, a target that is no regular file and the
// rights of the file it makes.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QByteArray readBack(const QString &path)
{
    QByteArray bytes;
    EXPECT_TRUE(qx::ReadWholeFile(path, bytes));
    return bytes;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

// A save the disk cuts short, small or large, at once or a piece at a time: the old file as it was, no
// file beside it, and the system's cause.
TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const QByteArray old = "old contents\r\n";
    ASSERT_TRUE(qx::SaveFileAtomic(path, old));
    for (const int size : {100, 8000, 20000, 200000}) {
        QString error = QStringLiteral("unset");
        {
            qx::test::ScopedFileSizeLimit full(50);
            EXPECT_FALSE(qx::SaveFileAtomic(path, QByteArray(size, 'x'), &error)) << size;
        }
        EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG))) << size;
        EXPECT_EQ(readBack(path), old) << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"}) << size;
    }
    {
        qx::test::ScopedFileSizeLimit full(4096);
        qx::AtomicFileWriter out(path);
        ASSERT_TRUE(out.Open());
        EXPECT_TRUE(QFileInfo::exists(out.TempPath()));
        EXPECT_TRUE(out.Write(QByteArray(3000, 'a')));
        EXPECT_FALSE(out.Write(QByteArray(3000, 'b')));
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(out.Error(), EFBIG);
    }
    EXPECT_EQ(readBack(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});

    // A writer given up before its commit leaves nothing.
    {
        qx::AtomicFileWriter out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("half"));
    }
    EXPECT_EQ(readBack(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});

    // Pieces put in place whole.
    qx::AtomicFileWriter out(path);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("new "));
    ASSERT_TRUE(out.Write("contents"));
    ASSERT_TRUE(out.Commit()) << qPrintable(out.ErrorString());
    EXPECT_EQ(readBack(path), "new contents");
}

TEST(AtomicFile, FoldersLinksAndRights)
{
    QTemporaryDir dir;
    QString error;
    // Missing folders are made; a folder in the way is named.
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("a/b/c.txt"), "c", &error)) << qPrintable(error);
    EXPECT_EQ(readBack(dir.filePath("a/b/c.txt")), "c");
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("file"), "f"));
    EXPECT_FALSE(qx::SaveFileAtomic(dir.filePath("file/x.txt"), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(ENOTDIR)));
    EXPECT_FALSE(qx::SaveFileAtomic(dir.filePath("a"), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EISDIR)));

    // The rights of the file replaced stay; OwnerOnly makes 0600 whatever was there.
    const QString shared = dir.filePath("shared.txt");
    ASSERT_TRUE(qx::SaveFileAtomic(shared, "1"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    ASSERT_TRUE(qx::SaveFileAtomic(shared, "2"));
    EXPECT_EQ(modeOf(shared), 0640u);
    ASSERT_TRUE(qx::SaveFileAtomic(shared, "3", nullptr, qx::FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(shared), 0600u);
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("key"), "k", nullptr, qx::FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(dir.filePath("key")), 0600u);

    // A link stays a link; the file it names gets the new contents.
    ASSERT_TRUE(QFile::link(shared, dir.filePath("link.txt")));
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("link.txt"), "through the link"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(readBack(shared), "through the link");

    // A copy is a save.
    ASSERT_TRUE(qx::CopyFileAtomic(shared, dir.filePath("copy/of.txt"), &error)) << qPrintable(error);
    EXPECT_EQ(readBack(dir.filePath("copy/of.txt")), "through the link");
    EXPECT_FALSE(qx::CopyFileAtomic(dir.filePath("none"), dir.filePath("copy/of.txt"), &error));
    EXPECT_EQ(readBack(dir.filePath("copy/of.txt")), "through the link");
    {
        qx::test::ScopedFileSizeLimit full(4);
        EXPECT_FALSE(qx::CopyFileAtomic(shared, dir.filePath("copy/of.txt"), &error));
    }
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(readBack(dir.filePath("copy/of.txt")), "through the link");
}

// The first start's copy of the shipped tree onto a disk that fills up: the files that did not fit are
// not there at all (never cut), the next start copies them, and the error names the cause.
TEST(AtomicFile, AFirstStartCopyOnAFullDiskLeavesNoCutFile)
{
    QTemporaryDir shipped, home;
    ASSERT_TRUE(qx::SaveFileAtomic(shipped.filePath("list/small.ini"), "s"));
    ASSERT_TRUE(qx::SaveFileAtomic(shipped.filePath("list/large.bin"), QByteArray(5000, 'L')));
    QString error;
    {
        qx::test::ScopedFileSizeLimit full(1000);
        EXPECT_FALSE(qx::CopyTreeNoOverwrite(shipped.path(), home.filePath("projects"), &error));
    }
    EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << qPrintable(error);
    EXPECT_EQ(readBack(home.filePath("projects/list/small.ini")), "s");
    EXPECT_EQ(QDir(home.filePath("projects/list")).entryList(QDir::Files | QDir::Hidden), QStringList{"small.ini"});
    ASSERT_TRUE(qx::CopyTreeNoOverwrite(shipped.path(), home.filePath("projects"), &error)) << qPrintable(error);
    EXPECT_EQ(readBack(home.filePath("projects/list/large.bin")), QByteArray(5000, 'L'));
}

namespace {

// A save killed half-way: the process dies with its new file written in part and never put in place.
[[noreturn]] void killedSave(const QString &path)
{
    qx::AtomicFileWriter out(path);
    if (out.Open() && out.Write("half of a new"))
        ::kill(::getpid(), SIGKILL);
    std::_Exit(1);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// What a killed save leaves beside its target goes at the next save of that target; a save still
// writing, another target's leftover and every other file whose name only looks alike stay.
TEST(AtomicFile, TheNextSaveRemovesWhatAKilledSaveOfItsTargetLeft)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the killed saves are forked child processes
    QTemporaryDir dir;
    const QString path = dir.filePath("list.ini");
    ASSERT_TRUE(qx::SaveFileAtomic(path, "old"));
    const QStringList alike{"list.ini.bak", "list.ini.gz", "list.ini.1", "list.ini.abc12", "list.ini~", ".list.ini.swp"};
    for (const QString &name : alike)
        ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath(name), name.toUtf8()));
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("other.ini"), "other"));
    const QStringList before = filesIn(dir.path());

    // Killed twice: the second save already removes what the first left.
    for (int killed = 0; killed < 2; ++killed)
        ASSERT_EXIT(killedSave(path), ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EXIT(killedSave(dir.filePath("other.ini")), ::testing::KilledBySignal(SIGKILL), "");
    QStringList left = filesIn(dir.path());
    for (const QString &name : before)
        left.removeOne(name);
    ASSERT_EQ(left.size(), 2) << qPrintable(left.join(", "));
    const QStringList otherLeft = left.filter(QRegularExpression("^other\\.ini\\."));
    ASSERT_EQ(otherLeft.size(), 1);
    EXPECT_EQ(readBack(path), "old");

    // A save of the same target still writing: its file is no leftover.
    qx::AtomicFileWriter writing(path);
    ASSERT_TRUE(writing.Open());
    ASSERT_TRUE(writing.Write("second"));

    ASSERT_TRUE(qx::SaveFileAtomic(path, "first"));
    EXPECT_EQ(readBack(path), "first");
    QStringList expected = before;
    expected << otherLeft << QFileInfo(writing.TempPath()).fileName();
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);
    for (const QString &name : alike)
        EXPECT_EQ(readBack(dir.filePath(name)), name.toUtf8());

    ASSERT_TRUE(writing.Commit()) << qPrintable(writing.ErrorString());
    EXPECT_EQ(readBack(path), "second");
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("other.ini"), "other 2"));
    EXPECT_EQ(filesIn(dir.path()), before);
}

// A file made only when none is there: the first one stays, whoever comes second.
TEST(AtomicFile, CommitNewNeverReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/key");
    qx::AtomicFileWriter first(path, qx::FileAccess::OwnerOnly), second(path, qx::FileAccess::OwnerOnly);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    ASSERT_TRUE(first.Write("first"));
    ASSERT_TRUE(second.Write("second"));
    ASSERT_TRUE(first.CommitNew()) << qPrintable(first.ErrorString());
    EXPECT_FALSE(second.CommitNew());
    EXPECT_EQ(second.Error(), EEXIST);
    EXPECT_EQ(readBack(path), "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(filesIn(dir.filePath("sub")), QStringList{"key"});
}

namespace {

// The kind of what is at `path` itself (a link not followed): S_IFREG, S_IFIFO, S_IFLNK...; 0 for nothing.
mode_t kindOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A Unix socket bound at `path`; its descriptor, or -1.
int bindSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Only a regular file is ever replaced. A pipe or a character device is written in place and stays
// what it is (a copy of /dev/full says the disk is full instead of becoming a plain file); one that
// cannot take the bytes, a socket, and a link to any of them are refused with the system's cause and
// left as they are; a link to a regular file or to nothing yet gets its target written, and stays.
TEST(AtomicFile, WhatIsNoRegularFileIsWrittenInPlaceOrRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo"), lonely = dir.filePath("fifo-nobody-reads");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(lonely).constData(), 0600), 0);
    // The reading end is open before the save, so the pipe has a reader.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int socket = bindSocket(dir.filePath("socket"));
    ASSERT_GE(socket, 0);
    // Copies of /dev/null and /dev/full where the test may make devices; else the device that is only a
    // name (0:0), which anyone may make and nobody can open.
    const QString null = dir.filePath("null"), full = dir.filePath("full");
    const bool devices = ::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                         ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const QString nameOnly = dir.filePath("device-0-0");
    const bool nameOnlyMade = ::mknod(QFile::encodeName(nameOnly).constData(), S_IFCHR | 0666, 0) == 0;
    ASSERT_TRUE(devices || nameOnlyMade) << strerror(errno);
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("regular"), "old"));
    for (const auto &[link, to] : {std::pair{"to-fifo", "fifo"}, {"to-full", "full"}, {"to-regular", "regular"},
                                   {"to-nothing", "made-through-link"}, {"to-socket", "socket"}})
        ASSERT_TRUE(QFile::link(dir.filePath(to), dir.filePath(link)));

    struct Case {
        const char *path;
        int error;        // 0: the save goes
        mode_t kind;      // what stays at the path
        const char *file; // a regular file that holds the bytes afterwards
    };
    std::vector<Case> cases = {
        {"fifo", 0, S_IFIFO, nullptr},
        {"to-fifo", 0, S_IFLNK, nullptr},
        {"fifo-nobody-reads", ENXIO, S_IFIFO, nullptr},
        {"socket", ENXIO, S_IFSOCK, nullptr},
        {"to-socket", ENXIO, S_IFLNK, nullptr},
        {"to-regular", 0, S_IFLNK, "regular"},
        {"to-nothing", 0, S_IFLNK, "made-through-link"},
    };
    if (devices) {
        cases.push_back({"null", 0, S_IFCHR, nullptr});
        cases.push_back({"full", ENOSPC, S_IFCHR, nullptr});
        cases.push_back({"to-full", ENOSPC, S_IFLNK, nullptr});
    }
    if (nameOnlyMade)
        cases.push_back({"device-0-0", ENXIO, S_IFCHR, nullptr});
    const QByteArray bytes = "saved bytes\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = dir.filePath(c.path);
        const QStringList before = filesIn(dir.path());
        QString error;
        EXPECT_EQ(qx::SaveFileAtomic(path, bytes, &error), c.error == 0) << qPrintable(error);
        if (c.error != 0)
            EXPECT_EQ(error, QString::fromLocal8Bit(strerror(c.error)));
        EXPECT_EQ(kindOf(path), c.kind);
        if (c.file)
            EXPECT_EQ(readBack(dir.filePath(c.file)), bytes);
        QStringList after = filesIn(dir.path());
        after.removeOne(QStringLiteral("made-through-link"));
        QStringList expected = before;
        expected.removeOne(QStringLiteral("made-through-link"));
        EXPECT_EQ(after, expected); // nothing left beside it
    }
    // Both saves through the pipe arrived there, whole.
    QByteArray piped(64, '\0');
    EXPECT_EQ(::read(reader, piped.data(), size_t(piped.size())), 2 * bytes.size());
    piped.truncate(2 * bytes.size());
    EXPECT_EQ(piped, bytes + bytes);
    // A file a library wrote goes into a pipe the same way, and is gone after.
    ASSERT_TRUE(qx::SaveFileAtomic(dir.filePath("written"), "a workbook"));
    QString error;
    EXPECT_TRUE(qx::PlaceFileAtomic(dir.filePath("written"), fifo, &error)) << qPrintable(error);
    EXPECT_EQ(kindOf(fifo), mode_t(S_IFIFO));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("written")));
    piped.fill('\0', 64);
    EXPECT_EQ(::read(reader, piped.data(), size_t(piped.size())), 10);
    EXPECT_EQ(piped.left(10), "a workbook");
    ::close(reader);
    ::close(socket);
}

// A save into a FIFO whose reader goes away or stops reading is a failed save with its cause, and the
// program goes on: SIGPIPE keeps its default action here, the one that would end it.
TEST(AtomicFile, AFifoWhoseReaderClosesOrStallsFailsTheSave)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto oldAction = std::signal(SIGPIPE, SIG_DFL);
    const QByteArray block(1 << 20, 'x'); // more than a pipe holds
    struct Case {
        const char *what;
        bool readerCloses;
        int error;
    };
    for (const Case &c : {Case{"reader closes", true, EPIPE}, Case{"reader never reads", false, ETIMEDOUT}}) {
        SCOPED_TRACE(c.what);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        qx::SetPipeStallLimit(200);
        qx::AtomicFileWriter out(fifo);
        ASSERT_TRUE(out.Open()) << qPrintable(out.ErrorString());
        if (c.readerCloses)
            ::close(reader);
        EXPECT_FALSE(out.Write(block) && out.Commit());
        EXPECT_EQ(out.Error(), c.error);
        EXPECT_EQ(out.ErrorString(), QString::fromLocal8Bit(strerror(c.error)));
        if (!c.readerCloses)
            ::close(reader);
        sigset_t pending;
        sigemptyset(&pending);
        ASSERT_EQ(::sigpending(&pending), 0);
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0); // nothing left to strike later
        EXPECT_EQ(kindOf(fifo), mode_t(S_IFIFO));
    }
    qx::SetPipeStallLimit(10000);
    std::signal(SIGPIPE, oldAction);
}
