#pragma once
// Captcha handling's program-wide strings.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString _captcha_caption_id;
extern TProgramString _captcha_error_text_yandex;
extern TProgramString _captcha_notice_text;
extern TProgramString _global_errors_1;
extern TProgramString _global_errors_2;
extern TProgramString _global_errors_3;
} // namespace qx::str
