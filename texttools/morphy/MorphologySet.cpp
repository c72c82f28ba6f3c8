/*
 * Names a language's dictionary set and lets RecoverFileSet finish or undo its interrupted
 * placement under that name.
 */
#include "MorphologySet.h"

#include "foundation/locale/CommonStrings.h"

namespace qx {

QString MorphologySetName(const QString &langId) { return QStringLiteral("morphology.") + langId; }

bool RecoverMorphologySet(const QString &folder, const QString &langId, QString *why)
{
    return RecoverFileSet(folder, MorphologySetName(langId), why);
}

} // namespace qx
