#pragma once
// The sitemap service's program-wide texts (replaced from the language file at start-up).
#include "foundation/locale/ProgramString.h"

#include <QString>
#include <initializer_list>

namespace qx::str {
extern TProgramString no_string;
extern TProgramString ch_freg1;
extern TProgramString ch_freg2;
extern TProgramString ch_freg3;
extern TProgramString ch_freg4;
extern TProgramString ch_freg5;
extern TProgramString ch_freg6;
extern TProgramString ch_freg7;

// The site row's summary.
extern TProgramString sm_html_scanned;
extern TProgramString sm_html_broken;
extern TProgramString sm_html_page;
extern TProgramString sm_html_page_active;
extern TProgramString sm_html_last_start;
extern TProgramString sm_html_never_started;

// Crawl status lines and error texts.
extern TProgramString sm_status_idle;
extern TProgramString sm_scan_init;
extern TProgramString sm_scan_stopping;
extern TProgramString sm_scan_run;
extern TProgramString sm_scan_error;
extern TProgramString sm_scan_db;
extern TProgramString sm_scan_pending;
extern TProgramString sm_scan_pending_row;
extern TProgramString sm_scan_robots_wait;
extern TProgramString sm_scan_write_pending;
extern TProgramString sm_scan_critical;
extern TProgramString sm_scan_start_failed; // "Стартовая страница [%s] не загружена: %s"
extern TProgramString sm_scan_site_busy;    // another crawl of the site [%s] runs

// Generation status lines and error texts.
extern TProgramString sm_gen_prepare;
extern TProgramString sm_gen_run;
extern TProgramString sm_gen_copy;
extern TProgramString sm_gen_copy_file;
extern TProgramString sm_gen_finish;
extern TProgramString sm_gen_error;
extern TProgramString sm_gen_too_big;
extern TProgramString sm_gen_critical;
extern TProgramString sm_gen_dir_not_found;
extern TProgramString sm_gen_gz_error;
extern TProgramString sm_gen_zip_error;
extern TProgramString sm_gen_wait_prepare;
extern TProgramString sm_gen_wait_run;
extern TProgramString sm_gen_wait_archive;
extern TProgramString sm_gen_stopped;
extern TProgramString sm_gen_stopped_status;
extern TProgramString sm_gen_no_pages;         // "Нет страниц для карты сайта [%s]: ..."
extern TProgramString sm_set_not_whole;        // "Файлы карты сайта в [%s] размещены не до конца: %s"
extern TProgramString sm_site_address_unusable;    // "The site address [%s] cannot name a file"
extern TProgramString sm_site_address_unusable_at; // "%s [%s]: the site address \"%s\" cannot name a file"
extern TProgramString sm_site_address_missing;     // "%s [%s]": the list file and the id of an entry without an address
extern TProgramString sm_site_file_missing;        // "%s" the site, "%s" its file, missing or empty
extern TProgramString sm_io_error;             // "I/O error: %s" (a cause the program names)
extern TProgramString sm_io_file_error;        // the system's reason, what failed, the file
extern TProgramString sm_io_no_temp_folder;    // no folder of the run's own in [%s]
extern TProgramString sm_ftp_login_unprotected; // the FTP login not saved: the cause
extern TProgramString sm_gen_busy;             // another generation holds the set in [%s]
extern TProgramString sm_set_not_whole_status; // the same in a site's status line
extern TProgramString sm_chain_halted;

// FTP upload status lines and error texts.
extern TProgramString sm_ftp_list;
extern TProgramString sm_ftp_list_file;
extern TProgramString sm_ftp_no_files;
extern TProgramString sm_ftp_set_not_whole; // "Файлы карты сайта в [%s] ещё размещаются ..., загрузка не выполнена: %s"
extern TProgramString sm_ftp_connect;
extern TProgramString sm_ftp_disconnect;
extern TProgramString sm_ftp_all_done;
extern TProgramString sm_ftp_upload_prepare;
extern TProgramString sm_ftp_upload_file;
extern TProgramString sm_ftp_prepare;
extern TProgramString sm_ftp_error;
extern TProgramString sm_ftp_login_unreadable;
extern TProgramString sm_ftp_critical;
extern TProgramString sm_html_ftp;
extern TProgramString sm_html_ftp_sent;

// The link-database editor and its dialogs.
extern TProgramString sm_dbe_load_init;
extern TProgramString sm_dbe_load_pages;
extern TProgramString sm_dbe_load_outside;
extern TProgramString sm_dbe_load_images;
extern TProgramString sm_dbe_load_done;
extern TProgramString sm_dbe_delete_ask;
extern TProgramString sm_dbe_db_error;
extern TProgramString sm_dbe_added;
extern TProgramString sm_dbe_modify_caption;
extern TProgramString sm_dbe_find_done;
extern TProgramString sm_dbe_find_count;
extern TProgramString sm_dbe_find_caption;
extern TProgramString sm_dbe_yes;
extern TProgramString sm_dbe_no;
extern TProgramString sm_dbe_redirect; // the address redirects to [%s]
extern TProgramString sm_dbe_balloon_title;
extern TProgramString sm_dbe_balloon_text;
extern TProgramString sm_dbe_reset_sort;
extern TProgramString sm_dbe_links_example;
} // namespace qx::str

namespace qx {
// A program string with Delphi-style placeholders filled ("%d", "%s"); a text the language file broke
// is shown unfilled rather than failing.
QString SmFormat(const QString &text, std::initializer_list<QString> args);
// The local time as the site list's info lines and files show it: "dd.MM.yyyy hh:mm:ss".
QString SmNowText();
} // namespace qx
