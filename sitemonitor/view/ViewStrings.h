/*
 * Declares the texts that the monitor's views share, while ViewStrings.cpp holds their definitions
 * and defaults. A new string needs a line in both files, or its first use fails to link. The
 * objects are not const, as their text can be replaced, so read them when the text is shown: a
 * copy taken earlier would keep the old language.
 */
#pragma once
// The monitor window's program-wide strings (the English language file replaces them).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fm_yes;
extern TProgramString fm_no;
// The fm_hidden_ strings are pieces of one notice about hidden columns, so reword them together.
extern TProgramString fm_hidden_line;
extern TProgramString fm_hidden_head;
extern TProgramString fm_hidden_menu;
extern TProgramString fm_hidden_use;
extern TProgramString fm_hidden_list;
extern TProgramString fm_hidden_title;
extern TProgramString fm_hidden_values;
extern TProgramString fm_note_hint;
extern TProgramString fm_updates_hint;
extern TProgramString fm_cmd_no_work;
extern TProgramString fm_cmd_no_sites;
// The singular and plural questions differ in their placeholders and cannot stand in for each
// other.
extern TProgramString fm_cmd_delete_site;
extern TProgramString fm_cmd_delete_sites;
extern TProgramString fm_cmd_pack_ask;
extern TProgramString fm_site_host_only;
extern TProgramString fm_site_exists;
extern TProgramString fm_site_checking;
extern TProgramString fm_site_failed;
extern TProgramString fm_col_script_set;
extern TProgramString fm_col_script_unset;
extern TProgramString fm_col_script_change;
extern TProgramString fm_col_script_put;
extern TProgramString fm_col_title_taken;
extern TProgramString fm_col_type_changed;
extern TProgramString fm_col_caption_change;
extern TProgramString fm_col_delete_ask;
extern TProgramString fm_note_unreadable;
extern TProgramString fm_note_delete_ask;
extern TProgramString fm_section_delete_ask;
extern TProgramString fm_report_no_excel;
} // namespace qx::str
