#pragma once
// Program-wide texts of the competitor search (language file section [Const_List]).
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString fc_load_prepare;
extern TProgramString fc_load_incoming;
extern TProgramString fc_load_engines;
extern TProgramString fc_load_proxies;
extern TProgramString fc_load_done;
extern TProgramString fc_init_engine;
extern TProgramString fc_run_prepare;
extern TProgramString fc_run_stopped;
extern TProgramString fc_run_done;
extern TProgramString fc_run_error;
extern TProgramString fc_engine_failed;
extern TProgramString fc_proxy_pass_unreadable;
extern TProgramString fc_proxy_pass_unprotected; // an engine not stored: its proxy ("host:port") and the cause
extern TProgramString fc_url_status;
extern TProgramString fc_untrusted_question;
extern TProgramString fc_engq_not_valid;
extern TProgramString fc_engq_bad_data;
extern TProgramString fc_engq_count;
} // namespace qx::str
