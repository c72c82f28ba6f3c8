#pragma once
// The content analysis' texts (language file section [Const_List]).
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/ProgramString.h"

#include <vector>

namespace qx::str {
extern TProgramString ca_good;
extern TProgramString ca_bad;
extern TProgramString ca_toolittle;
extern TProgramString ca_excellent;
extern TProgramString ca_unknown;
extern TProgramString ca_yes;
extern TProgramString ca_no;
extern TProgramString ca_nourl;
extern TProgramString ca_prepare;
extern TProgramString ca_query;
extern TProgramString ca_analyse;
extern TProgramString ca_done;
extern TProgramString ca_queryerror;
extern TProgramString ca_analyseerror;
extern TProgramString ca_stopped;
extern TProgramString ca_size;
extern TProgramString ca_ip;
extern TProgramString ca_speed;
extern TProgramString ca_time;
extern TProgramString ca_titlesummary;
extern TProgramString ca_keysummary;
extern TProgramString ca_keyrelevance;
extern TProgramString ca_h1summary;
extern TProgramString ca_bodycount;
extern TProgramString ca_cleancount;
extern TProgramString ca_stopcount;
extern TProgramStringTable ca_columns;
extern TProgramStringTable ca_bodycolumns;
} // namespace qx::str

namespace qx {
// A program string with Delphi-style placeholders filled; a text the language file broke is shown unfilled.
QString ContentFormat(const QString &pattern, std::vector<FormatArg> args);
} // namespace qx
