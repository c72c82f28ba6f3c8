#pragma once
// Why a secret could not be protected or read back, in the program's language: the causes SecretBox
// gives (the key file named, the system's own words kept as they are).
#include "foundation/core/ProgramString.h"

namespace qx::str {

extern TProgramString secret_key_cannot_open;   // key file, the system's words
extern TProgramString secret_key_cannot_read;   // key file, the system's words
extern TProgramString secret_key_damaged;       // key file, bytes found, bytes of a key
extern TProgramString secret_key_more_than;     // bytes of a key: "more than %s"
extern TProgramString secret_key_dangling;      // key file, the missing file the link names
extern TProgramString secret_no_random_key;
extern TProgramString secret_folder_not_made;   // folder, the system's words
extern TProgramString secret_key_not_made;      // key file, the system's words
extern TProgramString secret_no_key_file;       // key file
extern TProgramString secret_not_enciphered;
extern TProgramString secret_value_damaged;
extern TProgramString secret_value_other_key;   // key file

} // namespace qx::str
