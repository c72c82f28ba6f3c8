/*
 * Names the monitor's data folder and claims it for one process. Acquire makes the folder, then
 * tries its lock file once without waiting; the object it returns holds the lock until it is
 * destroyed. Each failure gives null, with a reason if the caller passed a place for it.
 */
#include "MonitorFiles.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"

#include <QDir>
#include <QLockFile>

#include <cstring>

namespace qx {

namespace str {
QX_PROGRAM_STRING(fm_folder_in_use, u"Папка монитора сайтов %s используется другой запущенной копией программы.");
QX_PROGRAM_STRING(fm_folder_unwritable, u"В папку монитора сайтов %s нельзя записать: %s");
} // namespace str

namespace {

QString unwritable(const QString &folder, const QString &why)
{
    return Format(str::fm_folder_unwritable, {FormatArg::fromStr(folder), FormatArg::fromStr(why)});
}

} // namespace

QString MonitorFolder()
{
    return DataPath(QStringLiteral("projects/full_c_analiz/"));
}

// Defined here, where QLockFile is a complete type; destroying m_lock releases the lock.
MonitorFolderLock::~MonitorFolderLock() = default;

std::unique_ptr<MonitorFolderLock> MonitorFolderLock::Acquire(const QString &folder, QString *error)
{
    QString why;
    if (!MakeFolders(folder, &why)) {
        if (error)
            *error = unwritable(folder, why);
        return nullptr;
    }
    std::unique_ptr<MonitorFolderLock> held(new MonitorFolderLock);
    held->m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("monitor.lock")));
    // Zero turns off expiry by age: QLockFile's default would let a second copy take over a lock
    // held longer than 30 seconds.
    held->m_lock->setStaleLockTime(0);
    // Zero wait: a held lock is answered at once.
    if (!held->m_lock->tryLock(0)) {
        if (!error)
            return nullptr;
        if (held->m_lock->error() == QLockFile::LockFailedError) {
            *error = Format(str::fm_folder_in_use, {FormatArg::fromStr(folder)});
            return nullptr;
        }
        // The lock file could not be made or written: the folder's own trouble, in the system's words.
        const int err = FolderWriteError(folder);
        *error = unwritable(folder, err != 0 ? QString::fromLocal8Bit(std::strerror(err))
                                             : QStringLiteral("QLockFile error %1").arg(int(held->m_lock->error())));
        return nullptr;
    }
    return held;
}

} // namespace qx
