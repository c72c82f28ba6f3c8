#include "MorphologySet.h"

#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"

namespace qx {

QString MorphologySetName(const QString &langId) { return QStringLiteral("morphology.") + langId; }

bool RecoverMorphologySet(const QString &folder, const QString &langId, QString *why)
{
    QString cause;
    const FileSetPlacement::Recovery r = FileSetPlacement::Recover(folder, MorphologySetName(langId), &cause);
    if (FileSetPlacement::IsWhole(r))
        return true;
    if (why)
        *why = SetNotWholeText(folder, MorphologySetName(langId), r, cause);
    return false;
}

} // namespace qx
