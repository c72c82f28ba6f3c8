#include "AtomicFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(strerror(err)); }

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// The folder of `path` ("." for a bare name).
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool setError(QString *error, int err)
{
    if (error)
        *error = systemText(err);
    return false;
}

// mkdir -p: 0, or the errno of the step that failed.
int makeFolders(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (::mkdir(path.left(i).constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    if (::stat(path.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// 0, or the errno of the failed flush.
int syncFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int err = rc != 0 ? errno : 0;
    ::close(fd);
    // Some file systems cannot flush a folder; their renames are as safe as they get there.
    return err == EINVAL ? 0 : err;
}

// A save's new file is "<target>.qxsave<n>" for the first n below kSlots that no other save of that target
// holds, so that what a killed save left is found without listing the folder: the writer holds a lock
// on its file (flock, released by the system when the process dies) from its making to its rename, and
// a slot file that nobody holds is a leftover. Beyond kSlots saves of one target at once a new file
// gets a random name instead, one no later save takes for a leftover.
constexpr int kSlots = 8;

QString slotPath(const QString &target, int slot)
{
    return target + QStringLiteral(".qxsave") + QString::number(slot);
}

QString randomPath(const QString &target)
{
    return target + QStringLiteral(".qxsave-") +
           QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16);
}

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What a save puts its data into, after the links on the way.
struct SaveTarget {
    enum Kind {
        Missing, // nothing there yet: a new file is made at `path`
        File,    // a regular file at `path` (a link to it followed), replaced by a new one
        InPlace, // a character device or a FIFO: written as it is, never replaced
        Refused, // `error` says why
    } kind = Missing;
    QString path;
    int error = 0;
    struct stat st {};
};

SaveTarget resolveTarget(const QString &path)
{
    SaveTarget t;
    t.path = path;
    const QByteArray name = native(path);
    if (::stat(name.constData(), &t.st) == 0) {
        if (S_ISDIR(t.st.st_mode)) {
            t.kind = SaveTarget::Refused;
            t.error = EISDIR;
        } else if (S_ISREG(t.st.st_mode)) {
            t.kind = SaveTarget::File;
            struct stat link {};
            if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
                // The file the link names is replaced; the link stays.
                if (char *real = ::realpath(name.constData(), nullptr)) {
                    t.path = QFile::decodeName(real);
                    std::free(real);
                } else {
                    t.kind = SaveTarget::Refused;
                    t.error = errno;
                }
            }
        } else if (S_ISCHR(t.st.st_mode) || S_ISFIFO(t.st.st_mode)) {
            // A device or a pipe (/dev/stdout, /dev/null) takes the data; renaming over it would put a
            // plain file in its place.
            t.kind = SaveTarget::InPlace;
        } else {
            t.kind = SaveTarget::Refused;
            t.error = S_ISSOCK(t.st.st_mode) ? ENXIO : EOPNOTSUPP;
        }
        return t;
    }
    if (errno != ENOENT)
        return t; // making the file says why
    // A link to nothing yet: the file it names is made there, and the link stays.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(native(t.path).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return t;
        QByteArray next(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(native(t.path).constData(), next.data(), size_t(next.size()));
        if (n < 0 || n >= next.size()) {
            t.kind = SaveTarget::Refused;
            t.error = n < 0 ? errno : ENAMETOOLONG;
            return t;
        }
        next.truncate(n);
        const QString target = QFile::decodeName(next);
        t.path = target.startsWith(QLatin1Char('/')) ? target : folderOf(t.path) + QLatin1Char('/') + target;
    }
    t.kind = SaveTarget::Refused;
    t.error = ELOOP;
    return t;
}

std::atomic<int> g_pipeStallMs{10000};

// The device or FIFO at `path` opened for writing: at once (a FIFO nobody reads is ENXIO, not a wait).
// A device then blocks like any file; a FIFO stays non-blocking, so that a reader that stops reading
// cannot hold the save for ever (see writeToPipe). The descriptor, or -1 with errno.
int openInPlace(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    if (S_ISFIFO(st.st_mode))
        return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Removes the slot file at `path` when it is a leftover: a plain file whose lock nobody holds. A file
// someone holds, or one the lock cannot tell about (a file system without locks), stays.
void removeAbandoned(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(path.constData());
    ::close(fd); // and with it the lock
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path, FileAccess access) : m_path(path), m_access(access) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Cancel();
}

bool AtomicFileWriter::fail(int err)
{
    if (m_errno == 0) {
        m_errno = err != 0 ? err : EIO;
        m_error = systemText(m_errno);
    }
    return false;
}

void AtomicFileWriter::dropTemp()
{
    // Removed while still held, so that no other save ever finds it unheld.
    if (!m_temp.isEmpty()) {
        ::unlink(native(m_temp).constData());
        m_temp.clear();
    }
    releaseTemp();
}

void AtomicFileWriter::releaseTemp()
{
    m_inPlace = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool AtomicFileWriter::createTemp(const QString &candidate, mode_t mode, int &err)
{
    const QByteArray name = native(candidate);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        err = errno;
        return false;
    }
    // The lock lives on a second descriptor of the file, so that Commit can close the first (and hear
    // of a late write error) before the rename while the file is still held.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) {
        err = errno;
        ::unlink(name.constData());
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            // Another save is just removing it as a leftover: it was made and found unheld in between.
            ::close(lockFd);
            ::close(fd);
            err = EEXIST;
            return false;
        }
        // A file system without locks: the file is written unheld. No save takes it for a leftover
        // (removeAbandoned needs the lock too), so slot files there are never cleared.
    } else if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(lockFd);
        ::close(fd);
        err = EEXIST; // removed as a leftover before the lock was taken
        return false;
    }
    m_fd = fd;
    m_lockFd = lockFd;
    m_temp = candidate;
    return true;
}

void AtomicFileWriter::Cancel()
{
    dropTemp();
}

bool AtomicFileWriter::Open()
{
    dropTemp();
    m_errno = 0;
    m_error.clear();
    if (m_path.isEmpty())
        return fail(ENOENT);
    const SaveTarget target = resolveTarget(m_path);
    if (target.kind == SaveTarget::Refused)
        return fail(target.error);
    m_target = target.path;
    if (target.kind == SaveTarget::InPlace) {
        m_fd = openInPlace(m_path);
        if (m_fd < 0)
            return fail(errno);
        m_inPlace = true;
        return true;
    }
    const bool existed = target.kind == SaveTarget::File;
    // The folders of a link's target are the link's owner's to make.
    if (!existed && m_target == m_path)
        if (const int err = makeFolders(native(folderOf(m_target))))
            return fail(err);
    const mode_t mode = m_access == FileAccess::OwnerOnly ? 0600 : 0666;
    // What killed saves of this target left goes first; then the first free slot.
    for (int slot = 0; slot < kSlots; ++slot)
        removeAbandoned(native(slotPath(m_target, slot)));
    int err = 0;
    for (int attempt = 0; m_fd < 0 && attempt < kSlots + 100; ++attempt) {
        const QString candidate = attempt < kSlots ? slotPath(m_target, attempt) : randomPath(m_target);
        if (!createTemp(candidate, mode, err) && err != EEXIST && err != EINTR)
            return fail(err);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (m_access == FileAccess::OwnerOnly) {
        if (::fchmod(m_fd, 0600) != 0) {
            const int err = errno;
            dropTemp();
            return fail(err);
        }
    } else if (existed && ::fchmod(m_fd, target.st.st_mode & 07777) != 0) {
        const int err = errno;
        dropTemp();
        return fail(err);
    }
    return true;
}

namespace {

// A write to a pipe whose reader has gone is EPIPE, never the SIGPIPE that would end the program: the
// signal is held back on this thread while writing, and the one the write raised is taken off again.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        m_held = ::pthread_sigmask(SIG_BLOCK, &pipe, &m_old) == 0;
    }
    ~PipeSignalHeld()
    {
        if (!m_held)
            return;
        if (m_raised && !m_wasPending) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const struct timespec now {};
            while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;
    void Raised() { m_raised = true; }

private:
    sigset_t m_old{};
    bool m_held = false;
    bool m_wasPending = false;
    bool m_raised = false;
};

} // namespace

void SetPipeStallLimit(int milliseconds)
{
    g_pipeStallMs.store(milliseconds > 0 ? milliseconds : 1);
}

bool AtomicFileWriter::put(QByteArrayView data, qint64 offset)
{
    if (m_fd < 0)
        return fail(m_errno != 0 ? m_errno : EBADF);
    std::optional<PipeSignalHeld> pipeSignal;
    if (m_inPlace)
        pipeSignal.emplace();
    qsizetype done = 0;
    while (done < data.size()) {
        const size_t left = size_t(data.size() - done);
        const ssize_t n = offset < 0 ? ::write(m_fd, data.data() + done, left)
                                     : ::pwrite(m_fd, data.data() + done, left, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE && pipeSignal)
            pipeSignal->Raised();
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && m_inPlace) {
            // A FIFO whose reader is slow: waited for, but only so long without a byte taken.
            struct pollfd p {m_fd, POLLOUT, 0};
            int ready;
            do
                ready = ::poll(&p, 1, g_pipeStallMs.load());
            while (ready < 0 && errno == EINTR);
            if (ready > 0)
                continue;
            const int err = ready == 0 ? ETIMEDOUT : errno;
            dropTemp();
            return fail(err);
        }
        if (n <= 0) {
            // A write that takes nothing without an error: the disk is full.
            const int err = n == 0 ? ENOSPC : errno;
            dropTemp();
            return fail(err);
        }
        done += n;
    }
    return true;
}

bool AtomicFileWriter::Write(QByteArrayView data)
{
    return put(data, -1);
}

bool AtomicFileWriter::WriteAt(qint64 offset, QByteArrayView data)
{
    return offset >= 0 ? put(data, offset) : fail(EINVAL);
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return fail(m_errno != 0 ? m_errno : EBADF);
    if (m_inPlace) {
        // Written as it went; a device or a pipe has nothing to flush or rename.
        const int fd = m_fd;
        m_fd = -1;
        m_inPlace = false;
        if (m_onlyNew) {
            ::close(fd);
            return fail(EEXIST);
        }
        if (::close(fd) != 0 && errno != EINTR)
            return fail(errno);
        return true;
    }
    int rc;
    do
        rc = ::fdatasync(m_fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        dropTemp();
        return fail(err);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        dropTemp();
        return fail(err);
    }
    if (const int err = place()) {
        dropTemp();
        return fail(err);
    }
    m_temp.clear();
    releaseTemp();
    if (const int err = syncFolder(native(folderOf(m_target))))
        return fail(err);
    return true;
}

int AtomicFileWriter::place()
{
    const QByteArray from = native(m_temp), to = native(m_target);
    if (!m_onlyNew)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name made only when none is there.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

bool AtomicFileWriter::CommitNew()
{
    m_onlyNew = true;
    const bool placed = Commit();
    m_onlyNew = false;
    return placed;
}

bool SaveFileAtomic(const QString &path, QByteArrayView data, QString *error, FileAccess access)
{
    AtomicFileWriter out(path, access);
    if (out.Open() && out.Write(data) && out.Commit())
        return true;
    if (error)
        *error = out.ErrorString();
    return false;
}

bool SaveTextAtomic(const QString &path, const QString &text, QString *error)
{
    return SaveFileAtomic(path, text.toUtf8(), error);
}

bool CopyFileAtomic(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    AtomicFileWriter out(to);
    if (!out.Open()) {
        if (error)
            *error = out.ErrorString();
        return false;
    }
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(1 << 20);
        if (in.error() != QFile::NoError) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (!out.Write(block)) {
            if (error)
                *error = out.ErrorString();
            return false;
        }
    }
    if (!out.Commit()) {
        if (error)
            *error = out.ErrorString();
        return false;
    }
    return true;
}

bool PlaceFileAtomic(const QString &written, const QString &target, QString *error)
{
    const QByteArray from = native(written);
    const SaveTarget to = resolveTarget(target);
    if (to.kind == SaveTarget::Refused) {
        ::unlink(from.constData());
        return setError(error, to.error);
    }
    if (to.kind == SaveTarget::InPlace) {
        // A device or a pipe gets the file's bytes; it stays what it is.
        QString why;
        const bool copied = CopyFileAtomic(written, target, &why);
        ::unlink(from.constData());
        if (!copied && error)
            *error = why;
        return copied;
    }
    int err = 0;
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        int rc;
        do
            rc = ::fsync(fd);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            err = errno;
        ::close(fd);
    }
    if (err == 0 && ::rename(from.constData(), native(to.path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(from.constData());
        return setError(error, err);
    }
    if (const int folderErr = syncFolder(native(folderOf(to.path))))
        return setError(error, folderErr);
    return true;
}

SaveTargetKind ResolveSaveTarget(const QString &path, QString *resolved, int *err)
{
    const SaveTarget t = resolveTarget(QFileInfo(path).absoluteFilePath());
    if (resolved)
        *resolved = t.path;
    if (err)
        *err = t.error;
    switch (t.kind) {
    case SaveTarget::Missing: return SaveTargetKind::Missing;
    case SaveTarget::File: return SaveTargetKind::File;
    case SaveTarget::InPlace: return SaveTargetKind::InPlace;
    case SaveTarget::Refused: break;
    }
    return SaveTargetKind::Refused;
}

void RemoveAbandonedSaves(const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    for (int slot = 0; slot < kSlots; ++slot)
        removeAbandoned(native(slotPath(target, slot)));
}

bool MakeFolders(const QString &folder, QString *error)
{
    const int err = makeFolders(native(folder));
    return err == 0 || setError(error, err);
}

bool SyncFolder(const QString &folder, QString *error)
{
    const int err = syncFolder(native(folder));
    return err == 0 || setError(error, err);
}

bool ReadWholeFile(const QString &path, QByteArray &out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    out = file.readAll();
    if (file.error() != QFile::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ReadTextFile(const QString &path, QString &out, QString *error)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    out = DecodeText(bytes);
    return true;
}

namespace {

std::mutex g_failedSavesLock;
std::vector<FailedSave> g_failedSaves;

} // namespace

void NoteFailedSave(const QString &path, const QString &why)
{
    std::lock_guard lock(g_failedSavesLock);
    for (const FailedSave &noted : g_failedSaves)
        if (noted.path == path)
            return;
    g_failedSaves.push_back({path, why});
}

std::vector<FailedSave> TakeFailedSaveNotes()
{
    std::lock_guard lock(g_failedSavesLock);
    return std::exchange(g_failedSaves, {});
}

bool SaveFileOrNote(const QString &path, QByteArrayView data)
{
    QString why;
    if (SaveFileAtomic(path, data, &why))
        return true;
    NoteFailedSave(path, why);
    return false;
}

} // namespace qx
