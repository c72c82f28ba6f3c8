#pragma once
// Program-wide strings of the proxy list window.
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString updownlistshortproxy;   // mode 0
extern TProgramString downuplistshortproxy;   // mode 1
extern TProgramString randomlistshortproxy;   // mode 2
extern TProgramString questfordeleteproxylis; // "%d"

} // namespace qx::str
