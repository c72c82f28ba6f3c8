#pragma once
// The complex analysis' program-wide strings: default section names, loader and scan texts.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fc_sec_site_info;
extern TProgramString fc_sec_site_figures;
extern TProgramString fc_sec_catalogues;
extern TProgramString fc_sec_indexing;
extern TProgramString fc_sec_backlinks;
extern TProgramString fc_load_items;
extern TProgramString fc_import_old;
extern TProgramString fc_scan_done;
extern TProgramString fc_scan_start;
extern TProgramString fc_scan_availability;
extern TProgramString fc_scan_site_error;
extern TProgramString fc_scan_no_answer;
extern TProgramString fc_scan_duplicate;
extern TProgramString fc_scan_stopped;
extern TProgramString fc_scan_waiting;
extern TProgramString fc_scan_running_item;
extern TProgramString fc_scan_finished;
extern TProgramString fc_scan_item_error;
extern TProgramString fc_scan_forced;
extern TProgramString fc_scan_no_inputs;
} // namespace qx::str
