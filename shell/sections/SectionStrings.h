#pragma once
// The section model's program-wide strings (keys in [Const_List] of the language file).
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString sections_allsites;     // "Все сайты": the special section
extern TProgramString sections_existsrename; // "Секция [%s] уже существует! ..."

} // namespace qx::str
