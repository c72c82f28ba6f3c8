#pragma once
// Program-wide strings of the program's own update: the check, the download run and its windows.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString upd_preparing;
extern TProgramString upd_checking;
extern TProgramString upd_not_needed;
extern TProgramString upd_listing;
extern TProgramString upd_no_files;
extern TProgramString upd_no_folder;
extern TProgramString upd_loading_file;
extern TProgramString upd_file_loaded;
extern TProgramString upd_file_failed;
extern TProgramString upd_stopped;
extern TProgramString upd_complete;
extern TProgramString upd_speed;
extern TProgramString upd_loaded;
extern TProgramString upd_current_file;
extern TProgramString upd_no_file;
extern TProgramString upd_ask_abort;
extern TProgramString upd_unavailable;
extern TProgramString upd_no_index;
extern TProgramString upd_no_signature;
extern TProgramString upd_bad_signature;
extern TProgramString upd_bad_entry;
extern TProgramString upd_bad_name;
extern TProgramString upd_bad_path;
extern TProgramString upd_bad_size;
extern TProgramString upd_bad_date;
extern TProgramString upd_bad_sha;
extern TProgramString upd_bad_serial;
extern TProgramString upd_older_index;
extern TProgramString upd_not_verified;
extern TProgramString upd_not_saved;
extern TProgramString upd_not_all;
extern TProgramString upd_updater_failed;
extern TProgramString upd_index_not_saved;
// What a start says after it finished a placement the updater left cut short.
extern TProgramString upd_cut_completed;
extern TProgramString upd_cut_undone;
extern TProgramString upd_cut_failed;
} // namespace qx::str
