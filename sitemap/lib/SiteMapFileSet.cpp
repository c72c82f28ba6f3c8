#include "SiteMapFileSet.h"

#include "SiteMapNewWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw SiteMapIoError(SystemErrorText(what, path, error));
}

// The data of a file (written by anyone) on the disk.
void syncFile(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("cannot open"), path, errno);
    const bool ok = ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok)
        fail(QStringLiteral("cannot write"), path, error);
}

// The names in a folder on the disk. A file system that cannot sync a folder (EINVAL) keeps them as
// well as it can anyway.
bool syncFolder(const QString &folder, int *error)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    *error = errno;
    ::close(fd);
    return ok;
}

QString sideName(const QString &finalPath, const char *suffix)
{
    const QFileInfo fi(finalPath);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QLatin1String(suffix);
}

constexpr const char *kStagingSuffix = ".part";
constexpr const char *kKeptSuffix = ".kept";
constexpr const char *kPlacingSuffix = ".placing";

} // namespace

QString SystemErrorText(const QString &what, const QString &path, int error)
{
    char buffer[256];
    const char *reason = ::strerror_r(error, buffer, sizeof buffer);
    // The reason first: a status line that has to cut the text keeps it.
    return QStringLiteral("I/O error: %1, %2 [%3]").arg(QString::fromLocal8Bit(reason), what, path);
}

// Output file ---------------------------------------------------------------------------------------------

SiteMapOutFile::SiteMapOutFile(const QString &path) : m_path(path)
{
    m_fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail(QStringLiteral("cannot create"), path, errno);
}

SiteMapOutFile::~SiteMapOutFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SiteMapOutFile::Write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("cannot write"), m_path, errno);
        }
        data += n;
        size -= n;
    }
}

void SiteMapOutFile::Close(bool sync)
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (sync && ::fdatasync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(QStringLiteral("cannot write"), m_path, error);
    }
    if (::close(fd) != 0 && errno != EINTR)
        fail(QStringLiteral("cannot write"), m_path, errno);
}

void CopyWholeFile(const QString &source, const QString &target)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail(QStringLiteral("cannot open"), source, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    SiteMapOutFile out(target);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("cannot read"), source, errno);
        }
        if (n == 0)
            break;
        out.Write(chunk.constData(), n);
    }
    out.Close();
}

// File set ------------------------------------------------------------------------------------------------

SiteMapFileSet::~SiteMapFileSet() { removeStaging(); }

QString SiteMapFileSet::Stage(const QString &finalPath, bool last)
{
    File f;
    f.finalPath = finalPath;
    f.staging = sideName(finalPath, kStagingSuffix);
    f.last = last;
    m_files.push_back(f);
    return f.staging;
}

void SiteMapFileSet::Place()
{
    if (m_done || m_files.isEmpty())
        return;
    QVector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_files.size(); ++i)
            if (m_files[i].last == (pass == 1))
                order << i;
    QSet<QString> folders;
    for (const File &f : std::as_const(m_files)) {
        syncFile(f.staging);
        folders.insert(QFileInfo(f.finalPath).path());
    }
    auto syncFolders = [&](bool must) {
        for (const QString &folder : std::as_const(folders)) {
            int error = 0;
            if (!syncFolder(folder, &error) && must) {
                putBack();
                fail(QStringLiteral("cannot write"), folder, error);
            }
        }
    };
    // Says, beside the file placed last, that the set is being placed: a process killed before the set
    // is whole leaves it, and RemoveLeftovers then puts the kept files back.
    m_marker = sideName(m_files[order.last()].finalPath, kPlacingSuffix);
    try {
        SiteMapOutFile marker(m_marker);
        marker.Close(true);
    } catch (const SiteMapIoError &) {
        ::unlink(native(m_marker).constData());
        m_marker.clear();
        throw;
    }
    syncFolders(true);
    bool partsSynced = false;
    for (int i : order) {
        File &f = m_files[i];
        if (f.last && !partsSynced) {
            // The parts are on the disk before the index that names them.
            syncFolders(true);
            partsSynced = true;
        }
        // What the name holds now is kept until the whole set is in place: a failure puts it back.
        struct stat st;
        if (::lstat(native(f.finalPath).constData(), &st) == 0) {
            f.kept = sideName(f.finalPath, kKeptSuffix);
            ::unlink(native(f.kept).constData());
            if (::link(native(f.finalPath).constData(), native(f.kept).constData()) != 0) {
                // A file system without hard links: a copy is kept instead.
                try {
                    CopyWholeFile(f.finalPath, f.kept);
                } catch (const SiteMapIoError &) {
                    putBack();
                    throw;
                }
            }
        }
        if (::rename(native(f.staging).constData(), native(f.finalPath).constData()) != 0) {
            const int error = errno;
            putBack();
            fail(QStringLiteral("cannot replace"), f.finalPath, error);
        }
        f.placed = true;
    }
    ::unlink(native(m_marker).constData());
    m_marker.clear();
    syncFolders(false);
    m_done = true;
    for (File &f : m_files) {
        if (!f.kept.isEmpty())
            ::unlink(native(f.kept).constData());
        m_placed << f.finalPath;
    }
}

void SiteMapFileSet::putBack()
{
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        File &f = *it;
        if (f.placed) {
            if (f.kept.isEmpty())
                ::unlink(native(f.finalPath).constData());
            else
                ::rename(native(f.kept).constData(), native(f.finalPath).constData());
            f.placed = false;
        } else if (!f.kept.isEmpty()) {
            ::unlink(native(f.kept).constData());
        }
        f.kept.clear();
    }
    if (!m_marker.isEmpty())
        ::unlink(native(m_marker).constData());
    m_marker.clear();
}

void SiteMapFileSet::removeStaging()
{
    for (const File &f : std::as_const(m_files))
        if (!f.placed)
            ::unlink(native(f.staging).constData());
}

void SiteMapFileSet::RemoveLeftovers(const QString &folder, const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    // Compared as text, not as a name filter: a prefix may hold characters a filter reads as wildcards.
    const QDir dir(folder);
    const QString start = QLatin1Char('.') + prefix;
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(start))
            names << name;
    const QLatin1String kept(kKeptSuffix), placing(kPlacingSuffix);
    // A placement cut short (its mark is still there): every file it replaced gets its old content back,
    // so the set published before is whole again. Without the mark the new set was whole and the kept
    // copies are only left over.
    const bool cutShort = std::any_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.endsWith(placing); });
    for (const QString &name : std::as_const(names)) {
        if (cutShort && name.endsWith(kept)) {
            const QString finalName = name.mid(1, name.size() - 1 - kept.size());
            ::rename(native(dir.filePath(name)).constData(), native(dir.filePath(finalName)).constData());
            // Still there when it is a second link of the file it names (killed before that rename).
            ::unlink(native(dir.filePath(name)).constData());
        } else if (name.endsWith(QLatin1String(kStagingSuffix)) || name.endsWith(kept)) {
            ::unlink(native(dir.filePath(name)).constData());
        }
    }
    // The mark goes last: a process killed while putting back does it again at the next run.
    for (const QString &name : std::as_const(names))
        if (name.endsWith(placing))
            ::unlink(native(dir.filePath(name)).constData());
}

} // namespace qx
