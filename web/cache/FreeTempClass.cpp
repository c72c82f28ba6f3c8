#include "FreeTempClass.h"

#include "foundation/core/DataFolder.h"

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
    // What the program ships in the folder stays, so that no start has to copy it again.
    const QString shipped = qx::ShippedProjectsDir();
    const QDir shippedTemp(shipped + QStringLiteral("/freeTemp"));
    for (const QString &name : names) {
        if (!shipped.isEmpty() && shippedTemp.exists(name))
            continue;
        const QString path = dir.filePath(name);
        QFile::remove(path);
    }
}
