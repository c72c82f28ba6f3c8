/*
 * Builds both texts from QX_PROGRAM_VERSION, which must expand to a string literal.
 */
#include "ProgramVersion.h"

namespace qx {

QString ProgramVersion()
{
    return QStringLiteral(QX_PROGRAM_VERSION);
}

QString ProgramNameVersion()
{
    return QStringLiteral("Quorvex v") + ProgramVersion();
}

} // namespace qx
