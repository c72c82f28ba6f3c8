#pragma once
// The causes a fetch names itself (beside libcurl's own words, which stay as libcurl gives them), in
// the program's language.
#include "foundation/core/ProgramString.h"

namespace qx::str {

extern TProgramString fetch_stopped;
extern TProgramString fetch_type_refused;    // the answer's MIME type
extern TProgramString fetch_too_large;       // the limit (fetch_size_mb or fetch_size_bytes)
extern TProgramString fetch_size_mb;         // whole megabytes
extern TProgramString fetch_size_bytes;      // bytes
extern TProgramString fetch_transfer_failed; // libcurl's words
extern TProgramString fetch_transfer_cut;
extern TProgramString fetch_no_answer;
extern TProgramString fetch_redirect_loop;   // the address met again
extern TProgramString fetch_too_many_redirects; // the most redirects followed
extern TProgramString fetch_http_status;     // the status code

} // namespace qx::str
