#include "MonitorFiles.h"

#include "foundation/core/DataFolder.h"

#include <QDir>
#include <QLockFile>

namespace qx {

QString MonitorFolder()
{
    return DataPath(QStringLiteral("projects/full_c_analiz/"));
}

MonitorFolderLock::~MonitorFolderLock() = default;

std::unique_ptr<MonitorFolderLock> MonitorFolderLock::Acquire(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the monitor folder %1").arg(folder);
        return nullptr;
    }
    std::unique_ptr<MonitorFolderLock> held(new MonitorFolderLock);
    held->m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("monitor.lock")));
    held->m_lock->setStaleLockTime(0);
    if (!held->m_lock->tryLock(0)) {
        if (error)
            *error = QStringLiteral("The site monitor folder %1 is in use by another running copy of the program.")
                         .arg(folder);
        return nullptr;
    }
    return held;
}

} // namespace qx
