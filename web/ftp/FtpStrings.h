#pragma once
// The FTP client's own words in its causes, in the program's language (the server's and the system's
// words stay as they were given).
#include "foundation/core/ProgramString.h"

namespace qx::str {
extern TProgramString ftp_cannot_open_file; // "Cannot open file [%s]: %s"
} // namespace qx::str
