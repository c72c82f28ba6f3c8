#include "HeldWorkFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

HeldWorkFolder::HeldWorkFolder(const QString &parent, const QString &prefix)
{
    // A cleaner removes a folder while it holds it: one made and found held, or found gone once held,
    // is that cleaner's, and another name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(QDir(parent).filePath(prefix)) + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        // Without locks (a file system that has none) the folder is used unheld; no cleaner takes it.
        if (locked == 0 && (::fstat(fd, &st) != 0 || st.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = QFile::decodeName(name);
        return;
    }
    m_error = QString::fromLocal8Bit(std::strerror(EEXIST));
}

HeldWorkFolder::~HeldWorkFolder()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no cleaner ever finds it unheld half-removed.
    QDir(m_path).removeRecursively();
    ::close(m_fd);
}

void HeldWorkFolder::RemoveAbandoned(const QString &parent, const QString &prefix)
{
    const QDir dir(parent);
    const QStringList names =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd); // and with it the lock
    }
}

} // namespace qx
