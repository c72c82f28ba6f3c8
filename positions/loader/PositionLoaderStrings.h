#pragma once
// The position monitor loader's program-wide texts: its status lines and the default columns.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString pm_load_prepare;
extern TProgramString pm_load_sections;
extern TProgramString pm_load_columns;
extern TProgramString pm_load_sites;
extern TProgramString pm_load_proxies;
extern TProgramString pm_load_updates;
extern TProgramString pm_load_done;
extern TProgramString pm_load_defaults;
extern TProgramString pm_load_regions;
extern TProgramString pm_any_region;
extern TProgramString pm_col_query;
extern TProgramString pm_col_query_sub;
extern TProgramString pm_col_yandex_cy;
extern TProgramString pm_col_google_pr;
extern TProgramString pm_col_value_sub;
extern TProgramString pm_col_yandex;
extern TProgramString pm_col_domain_paid;
extern TProgramString pm_col_date_sub;
extern TProgramString pm_bad_id;
// A listed site whose own file is missing or empty: "%s" the site, "%s" the file.
extern TProgramString pm_site_file_missing;
} // namespace qx::str
