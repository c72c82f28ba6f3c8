#pragma once
// The sitemap service's program-wide texts (replaced from the language file at start-up).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString no_string;
extern TProgramString ch_freg1;
extern TProgramString ch_freg2;
extern TProgramString ch_freg3;
extern TProgramString ch_freg4;
extern TProgramString ch_freg5;
extern TProgramString ch_freg6;
extern TProgramString ch_freg7;
} // namespace qx::str
