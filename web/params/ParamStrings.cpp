#include "ParamStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(param_failed_no_site, u"не задан адрес сайта");
QX_PROGRAM_STRING(param_failed_no_ip, u"не удалось узнать IP-адрес сайта");
QX_PROGRAM_STRING(param_failed_captcha, u"поисковик запросил captcha, ответа не получено");
QX_PROGRAM_STRING(param_failed_no_value, u"в ответе сервиса нет значения");
} // namespace qx::str
