#pragma once
// The parameter cache's and the error list's program-wide strings.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString yandex_cy_name;
extern TProgramString yandex_rang_name;
extern TProgramString yandex_dir_name;
extern TProgramString yandex_back_name;
extern TProgramString yandex_index_name;
extern TProgramString yandex_blogs_name;
extern TProgramString google_pr_name;
extern TProgramString google_back_name;
extern TProgramString google_index_name;
extern TProgramString dmoz_dir_name;
extern TProgramString yahoo_back_name;
extern TProgramString yahoo_index_name;
extern TProgramString ramber_index_name;
extern TProgramString ramber_back_name;
extern TProgramString ramber_top100_name;
extern TProgramString mail_dir_name;
extern TProgramString aport_dir_name;
extern TProgramString msn_index_name;
extern TProgramString msn_back_name;
extern TProgramString altavista_index_name;
extern TProgramString altavista_back_name;
extern TProgramString sites_count_ip_name;
extern TProgramString alexa_rang_name;
extern TProgramString whois_domain_name;
extern TProgramString whois_site_ip_name;
extern TProgramString geo_pos_server_name;
extern TProgramString cash_fatal_path; // the cache folder missing at the start
} // namespace qx::str
