/*
 * Small file-system and launch helpers that report failure through their return value: zero, an
 * invalid date or false.
 */
#include "FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qx {

int64_t GetFileSizeInt64(const QString &path)
{
    QFile f(path);
    // A folder or an unreadable file gives 0, the same answer as an empty file.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

QDateTime GetFileDateTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QDateTime();
    return info.lastModified();
}

bool MakeDir(const QString &path)
{
    QString p = path;
    while (p.endsWith(u'/') && p.size() > 1)
        p.chop(1);
    if (p.isEmpty() || p == u"/")
        return false;
    // The added slash lets the loop reach the last folder too: "a/b" becomes "a/b/" and yields
    // "a", then "a/b". Folders made before a failure remain.
    p += u'/';
    for (qsizetype at = p.indexOf(u'/', 1); at >= 0; at = p.indexOf(u'/', at + 1)) {
        const QString part = p.left(at);
        if (QFileInfo(part).isDir())
            continue;
        if (!QDir().mkdir(part))
            return false;
    }
    return true;
}

bool OpenProgram(const QString &item, const QStringList &parameters)
{
    if (item.isEmpty())
        return false;
    const QFileInfo info(item);
    // A file without execute permission falls through to xdg-open, where the parameters are not
    // passed on.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), parameters);
    // Files, folders and addresses go to the desktop's handler, the item as its one argument.
    QStringList args;
    args << item;
    return QProcess::startDetached(QStringLiteral("xdg-open"), args);
}

} // namespace qx
