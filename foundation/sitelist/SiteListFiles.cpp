#include "SiteListFiles.h"

#include "foundation/core/AtomicFile.h"

namespace qx {

bool IsListItemId(const QString &id)
{
    if (id.size() != 32)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool SaveScriptFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    if (SaveFileAtomic(path, bytes, &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return false;
}

} // namespace qx
