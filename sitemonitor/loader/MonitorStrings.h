#pragma once
// The site monitor's program-wide strings: the default column titles and the loader's texts.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fm_col_url;
extern TProgramString fm_col_yandex_cy;
extern TProgramString fm_col_google_pr;
extern TProgramString fm_col_yandex_catalog;
extern TProgramString fm_col_dmoz;
extern TProgramString fm_col_yandex_index;
extern TProgramString fm_col_google_index;
extern TProgramString fm_col_yandex_links;
extern TProgramString fm_col_google_links;
extern TProgramString fm_col_domain_paid;
// The sub-captions of the default columns: a number and its change, a date and the days left.
extern TProgramString fm_col_value_caption;
extern TProgramString fm_col_deviation_caption;
extern TProgramString fm_col_date_caption;
extern TProgramString fm_col_days_left_caption;
extern TProgramString fm_load_prepare;
extern TProgramString fm_load_sections;
extern TProgramString fm_load_columns;
extern TProgramString fm_load_sites;
extern TProgramString fm_load_proxies;
extern TProgramString fm_load_updates;
extern TProgramString fm_load_done;
extern TProgramString fm_load_defaults;
extern TProgramString fm_forced_stop;
extern TProgramString fm_bad_id;
// A listed site whose own file is missing or empty: "%s" the site, "%s" the file.
extern TProgramString fm_site_file_missing;
} // namespace qx::str
