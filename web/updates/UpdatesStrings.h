#pragma once
// Program-wide strings of the engine update line.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString updates_name_string;
extern TProgramString updates_cytext;
extern TProgramString updates_ydtext;
extern TProgramString updates_ystext;
extern TProgramString updates_no_server;
} // namespace qx::str
