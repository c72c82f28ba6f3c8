#include "FreeTempClass.h"

#include <QDir>
#include <QFile>

TFreeTempClass::TFreeTempClass(const QString &folder) : m_folder(folder)
{
    FreeTempPath();
}

void TFreeTempClass::FreeTempPath()
{
    QDir dir(m_folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
    }
}
