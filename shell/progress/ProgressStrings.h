#pragma once
// The lines a progress window of a monitor run starts with, and its site line; the English language
// file replaces them.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fm_progress_wait;
extern TProgramString fm_progress_traffic;
extern TProgramString fm_progress_site;
} // namespace qx::str
