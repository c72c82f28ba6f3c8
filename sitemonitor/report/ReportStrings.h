#pragma once
// The history export's status line; the English language file replaces it.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString rep_prepare;
} // namespace qx::str
