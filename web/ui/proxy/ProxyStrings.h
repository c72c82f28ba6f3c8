#pragma once
// Program-wide strings of the proxy list window.
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString updownlistshortproxy;   // mode 0
extern TProgramString downuplistshortproxy;   // mode 1
extern TProgramString randomlistshortproxy;   // mode 2
extern TProgramString questfordeleteproxylis; // "%d"
// A proxy not added or not changed because its password cannot be protected for storing: the proxy
// ("host:port") and the cause; for a group, how many were left out and the first cause.
extern TProgramString proxypassnotsaved;
extern TProgramString proxygrouppassnotsaved;
// Proxies not handed to the checker: how many, and why the first one's stored password cannot be read.
extern TProgramString proxycheckpassunreadable;

} // namespace qx::str
