#pragma once
// The progress lines of the monitor runs (scans and history workers); the English language file
// replaces them.
#include "foundation/locale/ProgramString.h"
#include "shell/progress/ProgressStrings.h"

namespace qx::str {
extern TProgramString fm_progress_done;
extern TProgramString fm_progress_value;
extern TProgramString fm_progress_traffic_used; // "%1" the traffic so far
extern TProgramString fm_progress_analysis;
extern TProgramString fm_progress_updates;
extern TProgramString fm_progress_history_load;
extern TProgramString fm_progress_history_pack;
extern TProgramString fm_progress_history_pick;
extern TProgramString fm_progress_history_tree;
} // namespace qx::str
