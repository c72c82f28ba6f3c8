#include "DataFolder.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qx {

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
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    const QStringList candidates = {exeDir + QStringLiteral("/projects"),
                                    exeDir + QStringLiteral("/../share/quorvex/projects")};
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return QDir::cleanPath(c);
    return {};
}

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

bool PrepareDataRoot(QString *error)
{
    const QString root = DataRoot();
    if (!QDir().mkpath(root)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(root);
        return false;
    }
    const QString shipped = ShippedProjectsDir();
    if (shipped.isEmpty())
        return QDir().mkpath(root + QStringLiteral("projects"));
    return CopyTreeNoOverwrite(shipped, root + QStringLiteral("projects"), error);
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return !name.contains(QLatin1String(".."));
}

} // namespace qx
