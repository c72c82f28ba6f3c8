/*
 * Defines the wording the proxy checker shows: counters, questions, proxy type names, and the
 * sentences and causes a failed check is put together from. Each entry ties a name declared in the
 * header to its built-in text.
 */
#include "ProxyCheckStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(chproxy_servers_count, u"Серверов %d");
QX_PROGRAM_STRING(chproxy_working_count, u"Рабочих серверов: %d");
QX_PROGRAM_STRING(chproxy_failed_count, u"Не рабочих серверов: %d");
// Filled in the order HTTP, SOCKS4, SOCKS5 by StatusTexts, so a new wording has to keep three
// whole numbers in that order.
QX_PROGRAM_STRING(chproxy_types_count, u"Http: %d, SOCKS4: %d, SOCKS5: %d");
QX_PROGRAM_STRING(chproxy_success_status, u"Успешно! Хост, порт отправителя:");
QX_PROGRAM_STRING(chproxy_delete_question, u"Вы действительно хотите удалить [%d] серверов?");
QX_PROGRAM_STRING(chproxy_check_again, u"Эти сервера уже проверены!\r\n\r\nСбросить результаты их проверки и "
                                       u"проверить их снова?");

QX_PROGRAM_STRING(chproxy_type_http, u"HTTP прокси");
QX_PROGRAM_STRING(chproxy_type_socks4, u"SOCKS4 прокси");
QX_PROGRAM_STRING(chproxy_type_socks5, u"SOCKS5 прокси");
QX_PROGRAM_STRING(chproxy_error_status, u"Ошибка: %s");
QX_PROGRAM_STRING(chproxy_unknown_error, u"Неизвестная ошибка");
QX_PROGRAM_STRING(chproxy_info_title, u"Информация");

QX_PROGRAM_STRING(chproxy_fail_server, u"Нет соединения с прокси сервером: %s");
QX_PROGRAM_STRING(chproxy_fail_handshake, u"Ошибка обмена SOCKS с прокси сервером: %s");
// The checker passes host:port first and the cause second; the sentence has to read correctly with
// the values in that order.
QX_PROGRAM_STRING(chproxy_fail_target, u"Прокси сервер не соединился с %s: %s");
QX_PROGRAM_STRING(chproxy_fail_answer, u"Прокси сервер не дал ответа HTTP на запрос %s: %s");
QX_PROGRAM_STRING(chproxy_fail_code, u"Прокси сервер ответил на запрос %s кодом HTTP %s");
QX_PROGRAM_STRING(chproxy_fail_page, u"Прокси сервер вернул на запрос %s чужую страницу: на ней нет «%s»");
QX_PROGRAM_STRING(chproxy_geo_failed, u"Не удалось определить расположение");
QX_PROGRAM_STRING(chproxy_no_result_folder, u"Выберите каталог для файлов проверенных серверов");
QX_PROGRAM_STRING(chproxy_result_not_written, u"Результат проверки не записан в файл %s: %s");
// These reasons become the last part of the failure sentences above, after a colon, so they are
// short phrases without a closing full stop.
QX_PROGRAM_STRING(chproxy_sock_aborted, u"Соединение прервано");
QX_PROGRAM_STRING(chproxy_sock_timed_out, u"Время ожидания истекло");
QX_PROGRAM_STRING(chproxy_sock_closed, u"Сервер закрыл соединение");
QX_PROGRAM_STRING(chproxy_sock_line_too_long, u"Слишком длинная строка ответа");
// Set by the checker itself when it gives up counting lines; the socket has no error of its own in
// that case.
QX_PROGRAM_STRING(chproxy_sock_header_lines, u"Слишком много строк заголовка");
QX_PROGRAM_STRING(chproxy_sock_not_http, u"Ответ не по протоколу HTTP");
QX_PROGRAM_STRING(chproxy_sock_not_connected, u"Нет соединения");
QX_PROGRAM_STRING(chproxy_sock_wait_failed, u"Ошибка ожидания сокета");

} // namespace qx::str
