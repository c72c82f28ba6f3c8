#pragma once
// Program-wide strings of the proxy checker: its window, the failures of a check (which step failed,
// then the cause) and the reasons its connection names itself.
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString chproxy_servers_count;   // "%d"
extern TProgramString chproxy_working_count;   // "%d"
extern TProgramString chproxy_failed_count;    // "%d"
extern TProgramString chproxy_types_count;     // "%d" x 3
extern TProgramString chproxy_success_status;  // followed by address\port
extern TProgramString chproxy_delete_question; // "%d"
extern TProgramString chproxy_check_again;     // every server of a check run was checked before

// The checker list's own words: the proxy types, a failed check's status and its stand-in cause, and the
// title of the window's notices and questions.
extern TProgramString chproxy_type_http;
extern TProgramString chproxy_type_socks4;
extern TProgramString chproxy_type_socks5;
extern TProgramString chproxy_error_status; // the cause
extern TProgramString chproxy_unknown_error;
extern TProgramString chproxy_info_title;

// A failed check: the step, then the cause ("%s" the connection's or the system's words).
extern TProgramString chproxy_fail_server;    // cause
extern TProgramString chproxy_fail_handshake; // cause
extern TProgramString chproxy_fail_target;    // host:port, cause
extern TProgramString chproxy_fail_answer;    // what was asked for, cause
extern TProgramString chproxy_fail_code;      // what was asked for, the HTTP code
extern TProgramString chproxy_fail_page;      // what was asked for, the text the target's page holds
// The location look-up of a working proxy found nothing.
extern TProgramString chproxy_geo_failed;
// A result file a run could not write: the file, the system's words.
extern TProgramString chproxy_no_result_folder; // result files asked for, no folder named
extern TProgramString chproxy_result_not_written;
// Reasons of the check's own connection.
extern TProgramString chproxy_sock_aborted;
extern TProgramString chproxy_sock_timed_out;
extern TProgramString chproxy_sock_closed;
extern TProgramString chproxy_sock_line_too_long;
extern TProgramString chproxy_sock_header_lines;
extern TProgramString chproxy_sock_not_http;
extern TProgramString chproxy_sock_not_connected;
extern TProgramString chproxy_sock_wait_failed;

} // namespace qx::str
