/*
 * Gives a script run its own current folder, falling back to the process's folder when none is
 * set, and resolves relative names against it.
 */
#include "RunFolder.h"
#include "Runtime_p.h"
#include <QDir>
#include <QFileInfo>

namespace pscript {

QString RunCurrentDir()
{
    if (currentRunObjects && !currentRunObjects->currentDir.isEmpty()) return currentRunObjects->currentDir;
    return QDir::currentPath();
}

bool SetRunCurrentDir(const QString &dir)
{
    if (!currentRunObjects || dir.isEmpty()) return false;
    // A relative dir is taken from the run's present folder, so successive changes build on each
    // other.
    const QFileInfo fi(RunFilePath(dir));
    if (!fi.isDir()) return false;
    currentRunObjects->currentDir = QDir::cleanPath(fi.absoluteFilePath());
    return true;
}

QString RunFilePath(const QString &name)
{
    if (name.isEmpty()) return name;
    QString p = name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(p)) return p;
    return QDir(RunCurrentDir()).filePath(p);
}

} // namespace pscript
