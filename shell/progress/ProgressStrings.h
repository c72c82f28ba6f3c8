#pragma once
// The lines a progress window of a monitor run starts with, its site line, the steps of the history
// workers both monitors run and the summary of what a run could not measure; the English language file
// replaces them.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fm_progress_wait;
extern TProgramString fm_progress_traffic;
extern TProgramString fm_progress_site;
extern TProgramString fm_progress_done;
extern TProgramString fm_progress_history_load;
extern TProgramString fm_progress_history_pack;
extern TProgramString fm_progress_history_pick;
extern TProgramString fm_progress_history_tree;
extern TProgramString scan_failed_count;
extern TProgramString scan_failed_cause;
extern TProgramString scan_failed_more;
extern TProgramString scan_failed_no_cause;
} // namespace qx::str
