#pragma once
// The progress lines of the site monitor's scans (the lines both monitors' workers show are the
// shell's); the English language file replaces them.
#include "foundation/locale/ProgramString.h"
#include "shell/progress/ProgressStrings.h"

namespace qx::str {
extern TProgramString fm_progress_value;
extern TProgramString fm_progress_traffic_used; // "%1" the traffic so far
extern TProgramString fm_progress_analysis;
extern TProgramString fm_progress_updates;
} // namespace qx::str
