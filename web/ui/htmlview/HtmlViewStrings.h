#pragma once
// Program-wide strings of the HTML source window.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString editorpostextstatus; // "%d" line, "%d" column, "%s" distance from the top
}
