/*
 * Writes files through plain POSIX descriptors and turns a failed system call into an exception
 * that carries the text for its errno. A SiteMapOutFile owns its descriptor until Close(), and -1
 * marks it as closed, after which writes do nothing. CopyWholeFile() feeds a source through such
 * an object chunk by chunk.
 */
#include "SiteMapOutFile.h"

#include "SiteMapNewWriter.h"
#include "SitemapStrings.h"

#include "foundation/core/PlacementTexts.h"

#include <QFile>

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

} // namespace

QString SystemErrorText(const QString &what, const QString &path, int error)
{
    char buffer[256];
    // This form of strerror_r returns the text, which need not lie in the buffer, so the returned
    // pointer is what counts.
    const char *reason = ::strerror_r(error, buffer, sizeof buffer);
    // The reason first: a status line that has to cut the text keeps it.
    return SmFormat(str::sm_io_file_error, {QString::fromLocal8Bit(reason), PlacementText(what), path});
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
    // One call may take fewer bytes than asked: if 60 of 100 are written, the loop goes on with
    // the other 40.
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
    // Given up before anything can throw, so the destructor cannot close a number that may by then
    // belong to another file.
    m_fd = -1;
    if (sync && ::fdatasync(fd) != 0) {
        // Kept because close() may overwrite errno.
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
    // Closed explicitly so that an error reported only on closing throws; the destructor would
    // ignore it.
    out.Close();
}

} // namespace qx
