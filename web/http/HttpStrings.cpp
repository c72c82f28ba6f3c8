/*
 * Defines the Russian messages that THttpClass puts into its Error field. A new status needs a
 * definition here, its declaration in the header and a case in GetErrorCodeStr, which otherwise
 * returns an empty text.
 */
#include "HttpStrings.h"

namespace qx::str {
// The trailing space matters: the cause is appended directly after it.
QX_PROGRAM_STRING(http_query_failed, u"Ошибка HTTP-запроса: ");
// Follows the prefix above when something other than a std::exception was thrown.
QX_PROGRAM_STRING(http_unknown_error, u"неизвестная ошибка");
// GetErrorCodeStr looks for the literal "%s" and puts the refused type there, so a translation has
// to keep it.
QX_PROGRAM_STRING(http_error_17, u"--- Тип документа не соответствует [%s].");
// From here on each text begins with its own status number, as the message is shown without the
// code being added.
QX_PROGRAM_STRING(http_error_400, u"400 Неверный запрос.");
QX_PROGRAM_STRING(http_error_401, u"401 Требуется авторизация.");
QX_PROGRAM_STRING(http_error_402, u"402 Требуется оплата.");
QX_PROGRAM_STRING(http_error_403, u"403 Запрещено.");
QX_PROGRAM_STRING(http_error_404, u"404 Не найден.");
QX_PROGRAM_STRING(http_error_405, u"405 Метод не разрешён.");
QX_PROGRAM_STRING(http_error_406, u"406 Неприемлемо.");
QX_PROGRAM_STRING(http_error_407,
                  u"407 Требуется установление подлинности через прокси-сервер.");
QX_PROGRAM_STRING(http_error_408, u"408 Истекло время ожидания запроса.");
QX_PROGRAM_STRING(http_error_409, u"409 Конфликт.");
QX_PROGRAM_STRING(http_error_410, u"410 Удалён.");
QX_PROGRAM_STRING(http_error_411, u"411 Требуется длина.");
QX_PROGRAM_STRING(http_error_412, u"412 Предусловие неверно.");
QX_PROGRAM_STRING(http_error_413, u"413 Объект запроса слишком большой.");
QX_PROGRAM_STRING(http_error_414, u"414 URI запроса слишком длинный.");
QX_PROGRAM_STRING(http_error_415, u"415 Неподдерживаемый тип данных.");
QX_PROGRAM_STRING(http_error_500, u"500 Внутренняя ошибка сервера.");
QX_PROGRAM_STRING(http_error_501, u"501 Не реализовано.");
QX_PROGRAM_STRING(http_error_502, u"502 Ошибка шлюза.");
QX_PROGRAM_STRING(http_error_503, u"503 Сервис недоступен.");
QX_PROGRAM_STRING(http_error_504, u"504 Истекло время ожидания от шлюза.");
QX_PROGRAM_STRING(http_error_505, u"505 Неподдерживаемая версия HTTP.");
} // namespace qx::str
