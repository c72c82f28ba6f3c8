#pragma once
// The passive run's progress lines; the English language file replaces them.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString pv_init;
extern TProgramString pv_init_monitor;
extern TProgramString pv_build_list;
extern TProgramString pv_load_columns;
extern TProgramString pv_load_sites;
extern TProgramString pv_load_proxies;
extern TProgramString pv_value;
extern TProgramString pv_done;
extern TProgramString pv_finished;
extern TProgramString pv_wait;
extern TProgramString pv_no_worker;
} // namespace qx::str
