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
namespace qx::str {
// The complex-analysis window and its parameter dialog.
extern TProgramString fc_details_none;
extern TProgramString fc_details_hint;
extern TProgramString fc_details_section;
extern TProgramString fc_details_name;
extern TProgramString fc_details_value;
extern TProgramString fc_win_no_url;
extern TProgramString fc_win_prepare;
extern TProgramString fc_win_load_proxy;
extern TProgramString fc_win_load_done;
extern TProgramString fc_win_multiline;
extern TProgramString fc_value_failed;       // a value that could not be had, in its row
extern TProgramString fc_value_not_received; // its cause when the fetch named none
extern TProgramString fc_win_undefined;
extern TProgramString fc_win_delete_params;
extern TProgramString fc_win_only_sites;
extern TProgramString fc_win_delete_sites;
extern TProgramString fc_win_delete_log;
extern TProgramString fc_win_clear_log;
extern TProgramString fc_dlg_new;
extern TProgramString fc_dlg_edit;
extern TProgramString fc_dlg_script_set;
extern TProgramString fc_dlg_script_unset;
extern TProgramString fc_dlg_set_script;
extern TProgramString fc_dlg_change_script;
extern TProgramString fc_dlg_name_exists;
} // namespace qx::str
