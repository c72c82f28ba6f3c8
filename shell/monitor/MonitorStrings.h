#pragma once
// The status line of both monitors' history export; the English language file replaces it.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString rep_prepare;
} // namespace qx::str
