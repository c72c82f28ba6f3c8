#pragma once
// Texts of the morphology engine (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
// The dictionary set is not whole ("%s" the folder, then the cause).
extern TProgramString morphy_set_not_whole;
} // namespace qx::str

