#pragma once
// Why a parameter fetch gave no value, as the monitors' error lists and run summaries name it; the
// English language file replaces them.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString param_failed_no_site;
extern TProgramString param_failed_no_ip;
extern TProgramString param_failed_captcha;
extern TProgramString param_failed_no_value;
} // namespace qx::str
