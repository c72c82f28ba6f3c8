/*
 * Defines the proxy menu's texts, each with its built-in Russian wording, under the declared
 * names.
 */
#include "SettingsStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(opt_noproxies, u"У вас нет ни одного прокси сервера");
QX_PROGRAM_STRING(opt_addproxymenu, u"Добавить прокси сервера");
QX_PROGRAM_STRING(opt_proxypassunreadable, u"пароль не удаётся прочитать");

} // namespace qx::str
