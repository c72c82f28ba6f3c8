#pragma once
// Program-wide strings of the proxy checker window.
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString chproxy_servers_count;   // "%d"
extern TProgramString chproxy_working_count;   // "%d"
extern TProgramString chproxy_failed_count;    // "%d"
extern TProgramString chproxy_types_count;     // "%d" x 3
extern TProgramString chproxy_success_status;  // followed by address\port
extern TProgramString chproxy_delete_question; // "%d"
extern TProgramString chproxy_check_again;     // every server of a check run was checked before

} // namespace qx::str
