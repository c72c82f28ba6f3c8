#pragma once
// The mass check's program-wide strings: default column titles, loader and run texts.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString mc_col_url;
extern TProgramString mc_col_yandex_cy;
extern TProgramString mc_load_columns;
extern TProgramString mc_load_defaults;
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
extern TProgramString mc_hidden_head;
extern TProgramString mc_hidden_line;
} // namespace qx::str
