#pragma once
// The fixed texts of the exception log.
#include "foundation/core/ProgramVersion.h"
#include "foundation/locale/FixedWords.h"

#include <QString>

namespace qx::errlog {

// Date and time of the header and the entries.
inline QString DateTimeFormat() { return QStringLiteral("dd.MM.yyyy HH:mm:ss"); }
// The program's name with its version, written into the header.
inline QString ProgramNameVersion() { return qx::ProgramNameVersion(); }
// The text kept for an exception that is not a std::exception.
inline QString UnknownExceptionText() { return QStringLiteral("Unknown exception"); }

} // namespace qx::errlog
