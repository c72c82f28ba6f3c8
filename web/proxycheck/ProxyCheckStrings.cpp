#include "ProxyCheckStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(chproxy_servers_count, u"Серверов %d");
QX_PROGRAM_STRING(chproxy_working_count, u"Рабочих серверов: %d");
QX_PROGRAM_STRING(chproxy_failed_count, u"Не рабочих серверов: %d");
QX_PROGRAM_STRING(chproxy_types_count, u"Http: %d, SOCKS4: %d, SOCKS5: %d");
QX_PROGRAM_STRING(chproxy_success_status, u"Успешно! Хост, порт отправителя:");
QX_PROGRAM_STRING(chproxy_delete_question, u"Вы действительно хотите удалить [%d] серверов?");
QX_PROGRAM_STRING(chproxy_check_again, u"Эти сервера уже проверены!\r\n\r\nСбросить результаты их проверки и "
                                       u"проверить их снова?");

} // namespace qx::str
