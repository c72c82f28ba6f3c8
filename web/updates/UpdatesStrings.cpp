/*
 * Defines the captions TEngineUpdatesList shows in its status line and the error it gives without
 * a server address.
 */
#include "UpdatesStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(updates_name_string, u"Апдейты");
QX_PROGRAM_STRING(updates_cytext, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(updates_ydtext, u"Яндекс каталог");
QX_PROGRAM_STRING(updates_ystext, u"Яндекс поиск");
QX_PROGRAM_STRING(updates_no_server, u"Не задан адрес сервера обновлений (UpdateServer)");
} // namespace qx::str
