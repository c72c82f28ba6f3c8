/*
 * Defines the Russian message for a file that cannot be opened; its two slots take the file and
 * the cause.
 */
#include "FtpStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(ftp_cannot_open_file, u"Не удаётся открыть файл [%s]: %s");
} // namespace qx::str
