/*
 * Gives the mass check's code one shared object for each text, defined in MassCheckStrings.cpp. A
 * name declared here without a definition there compiles, and fails only at linking once something
 * uses it.
 */
#pragma once
// The mass check's program-wide strings: default column titles, loader and run texts.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString mc_col_url;
extern TProgramString mc_col_yandex_cy;
extern TProgramString mc_load_columns;
extern TProgramString mc_load_defaults;
// Covers both a run without rows and a run without columns.
extern TProgramString mc_empty_run;
extern TProgramString mc_url_query;
extern TProgramString mc_analysis;
extern TProgramString mc_load_prepare;
extern TProgramString mc_load_proxy;
extern TProgramString mc_load_updates;
extern TProgramString mc_load_done;
extern TProgramString mc_yes;
extern TProgramString mc_no;
extern TProgramString mc_hidden_title;
// The opening of the hidden-columns hint; mc_hidden_line is the pattern for one entry below it.
extern TProgramString mc_hidden_head;
extern TProgramString mc_hidden_line;
extern TProgramString mc_updates_hint;
extern TProgramString mc_reset_sort;
extern TProgramString mc_open_title;
extern TProgramString mc_open_filter;
extern TProgramString mc_save_title;
extern TProgramString mc_overwrite;
extern TProgramString mc_delete_rows;
extern TProgramString mc_delete_all;
extern TProgramString mc_delete_column;
extern TProgramString mc_new_column;
extern TProgramString mc_edit_column;
extern TProgramString mc_column_exists;
extern TProgramString mc_kind_changed;
} // namespace qx::str
