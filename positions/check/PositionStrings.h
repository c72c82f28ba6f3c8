#pragma once
// Program-wide texts of the position check and scans (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
// Result-page link of each built-in engine: "{endpoint:NAME}" names the search host's endpoint entry.
extern TProgramString position_link_yandex;
extern TProgramString position_link_google;
extern TProgramString position_link_rambler;
extern TProgramString position_link_yahoo;
extern TProgramString position_link_bing;
extern TProgramString position_link_mail;
extern TProgramString position_link_aport;
extern TProgramString _engine_parse_error_text;
extern TProgramString position_script_not_numeric;
extern TProgramString position_status_query;
extern TProgramString position_status_value;
extern TProgramString position_status_value_page;
extern TProgramString position_status_traffic;
extern TProgramString position_status_done;
extern TProgramString position_unit_failed;
extern TProgramString position_status_updates;
extern TProgramString position_status_analysis;
extern TProgramString position_no_script_host;
} // namespace qx::str
