#pragma once
// The keyword generator's texts (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString kg_loading;
extern TProgramString kg_notext;
extern TProgramString kg_noscript;
extern TProgramString kg_busy;
extern TProgramString kg_prepare;
extern TProgramString kg_scriptset;
extern TProgramString kg_scriptunset;
extern TProgramString kg_setscript;
extern TProgramString kg_changescript;
extern TProgramString kg_opentitle;
extern TProgramString kg_openfilter;
} // namespace qx::str
