/*
 * Finds the data folder from the environment and fills it with the shipped files it lacks.
 * PrepareDataRoot makes the root, probes it with a real write, then copies the tree. The errno of
 * a failed probe goes into one atomic that DataRootWriteError and TempFolder read, so
 * PrepareDataRoot has to run before their answers reflect the disk. DataRoot caches nothing: each
 * call reads the environment again.
 */
#include "DataFolder.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qx {

namespace {

// 0 means the last probe succeeded or none has run yet.
std::atomic<int> g_dataRootWriteError{0};

} // namespace

QString DataRoot()
{
    QString root = qEnvironmentVariable("QUORVEX_HOME");
    if (root.isEmpty()) {
        const QString classic = QDir::homePath() + QStringLiteral("/.local/share/quorvex");
        // XDG_DATA_HOME counts only when absolute (the base directory rules).
        const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
        root = QDir::isAbsolutePath(xdg) ? xdg + QStringLiteral("/quorvex") : classic;
        // The folder of an earlier start stays the data folder until there is one under XDG_DATA_HOME.
        if (root != classic && !QFileInfo(root).isDir() && QFileInfo(classic).isDir())
            root = classic;
    }
    // cleanPath drops a trailing slash except for "/" itself, hence the test: "/a/../b/" becomes
    // "/b" and then "/b/", while "/" stays as it is. DataPath relies on the slash, as it only
    // concatenates.
    root = QDir::cleanPath(root);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString DataPath(const QString &relative)
{
    return DataRoot() + relative;
}

QString ShippedProjectsDir()
{
    // applicationDirPath needs an application object, so a caller without one looks from the
    // current folder.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    const QStringList candidates = {exeDir + QStringLiteral("/projects"),
                                    exeDir + QStringLiteral("/../share/quorvex/projects")};
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return QDir::cleanPath(c);
    return {};
}

// A failure does not stop the walk: the remaining files are still copied, and `error` ends up
// naming the last copy that failed.
bool CopyTreeNoOverwrite(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    if (!source.exists()) {
        if (error)
            *error = QStringLiteral("No such folder: %1").arg(from);
        return false;
    }
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (info.isDir()) {
            // mkpath stands first so that && cannot skip it once `ok` is false.
            ok = QDir().mkpath(target) && ok;
        } else if (!QFileInfo::exists(target)) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            QString why;
            if (!CopyFileAtomic(path, target, &why)) {
                ok = false;
                if (error)
                    *error = QStringLiteral("Cannot copy %1 to %2: %3").arg(path, target, why);
            } else {
                // Shipped files may be read-only in the install tree; the user's copies are theirs.
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
            }
        }
    }
    return ok;
}

int FolderWriteError(const QString &folder)
{
    // The process id keeps two programs probing the same folder from removing each other's file.
    const QByteArray probe =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-check.%1").arg(::getpid())));
    ::unlink(probe.constData()); // a probe a killed start of the same number left
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // A page's worth: a disk with no free block refuses it even where an empty file still fits.
    const QByteArray block(4096, '\0');
    ssize_t n;
    do
        n = ::write(fd, block.constData(), size_t(block.size()));
    while (n < 0 && errno == EINTR);
    // A short write, say 1000 of 4096 bytes, sets no errno and is counted as a full disk. The
    // value is taken before close and unlink, which may change errno.
    const int err = n < 0 ? errno : n < block.size() ? ENOSPC : 0;
    ::close(fd);
    ::unlink(probe.constData());
    return err;
}

int DataRootWriteError()
{
    return g_dataRootWriteError.load();
}

QString TempFolder()
{
    if (g_dataRootWriteError.load() == 0)
        return DataPath(QStringLiteral("projects/freeTemp/"));
    // The user id in the name keeps users who share the system's temporary folder apart.
    const QString folder = QDir::tempPath() + QStringLiteral("/quorvex-%1/freeTemp/").arg(::getuid());
    QDir().mkpath(folder);
    return folder;
}

bool PrepareDataRoot(QString *error)
{
    const QString root = DataRoot();
    // Cleared first, so a repeated call does not keep the error of an earlier one.
    g_dataRootWriteError.store(0);
    if (!QDir().mkpath(root)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(root);
        return false;
    }
    if (const int err = FolderWriteError(root)) {
        g_dataRootWriteError.store(err);
        return true;
    }
    const QString shipped = ShippedProjectsDir();
    // With no shipped tree, an empty projects folder is enough for a start.
    if (shipped.isEmpty())
        return QDir().mkpath(root + QStringLiteral("projects"));
    if (CopyTreeNoOverwrite(shipped, root + QStringLiteral("projects"), error))
        return true;
    // The disk filled up while copying: the same start as on a full disk.
    if (const int err = FolderWriteError(root)) {
        g_dataRootWriteError.store(err);
        return true;
    }
    // The root still takes writes here, so the copy failed for another reason and the caller is
    // told.
    return false;
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A NUL would end the name early once it reaches a system call as a C string.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // Refuses two dots anywhere, so "a..b" fails while ".a" and "a.b" pass.
    return !name.contains(QLatin1String(".."));
}

} // namespace qx
