#pragma once
// The passive run's progress lines; the English language file replaces them.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString pm_init;
extern TProgramString pm_init_monitor;
extern TProgramString pm_build_list;
extern TProgramString pm_load_columns;
extern TProgramString pm_load_sites;
extern TProgramString pm_load_proxies;
extern TProgramString pm_value;
extern TProgramString pm_done;
extern TProgramString pm_finished;
extern TProgramString pm_wait;
extern TProgramString pm_no_worker;
} // namespace qx::str
