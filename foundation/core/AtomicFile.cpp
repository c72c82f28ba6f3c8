#include "AtomicFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(native(m_temp).constData());
        m_temp.clear();
    }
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
    m_target = m_path;
    // A link is followed, so that the link itself stays (as QSaveFile did).
    const QFileInfo info(m_path);
    if (info.isSymLink() && info.exists())
        m_target = info.canonicalFilePath();
    struct stat old {};
    const bool existed = ::stat(native(m_target).constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (!existed)
        if (const int err = makeFolders(native(folderOf(m_target))))
            return fail(err);
    const mode_t mode = m_access == FileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = m_target + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36);
        const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return fail(errno);
        }
        m_fd = fd;
        m_temp = candidate;
        break;
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (m_access == FileAccess::OwnerOnly) {
        if (::fchmod(m_fd, 0600) != 0) {
            const int err = errno;
            dropTemp();
            return fail(err);
        }
    } else if (existed && ::fchmod(m_fd, old.st_mode & 07777) != 0) {
        const int err = errno;
        dropTemp();
        return fail(err);
    }
    return true;
}

bool AtomicFileWriter::put(QByteArrayView data, qint64 offset)
{
    if (m_fd < 0)
        return fail(m_errno != 0 ? m_errno : EBADF);
    qsizetype done = 0;
    while (done < data.size()) {
        const size_t left = size_t(data.size() - done);
        const ssize_t n = offset < 0 ? ::write(m_fd, data.data() + done, left)
                                     : ::pwrite(m_fd, data.data() + done, left, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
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
    if (::rename(native(m_temp).constData(), native(m_target).constData()) != 0) {
        const int err = errno;
        dropTemp();
        return fail(err);
    }
    m_temp.clear();
    if (const int err = syncFolder(native(folderOf(m_target))))
        return fail(err);
    return true;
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
    if (err == 0 && ::rename(from.constData(), native(target).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(from.constData());
        return setError(error, err);
    }
    if (const int folderErr = syncFolder(native(folderOf(target))))
        return setError(error, folderErr);
    return true;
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

} // namespace qx
