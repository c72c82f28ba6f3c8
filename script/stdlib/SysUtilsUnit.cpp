/*
 * Gives a script engine its SysUtils names: TFileName as a string, unless known already, then four
 * further groups.
 */
#include "SysUtilsParts.h"

namespace pscript {

void RegisterSysUtilsUnit(ScriptEngine &e)
{
    if (!e.isTypeKnown(QStringLiteral("TFileName"))) e.registerType(QStringLiteral("TFileName"), QStringLiteral("string"));
    stdlib::RegisterSysUtilsStrings(e);
    stdlib::RegisterSysUtilsDates(e);
    stdlib::RegisterSysUtilsFiles(e);
    stdlib::RegisterSysUtilsSystem(e);
}

} // namespace pscript
