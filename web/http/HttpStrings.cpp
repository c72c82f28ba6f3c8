#include "HttpStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(http_error_17, u"--- Тип документа не соответствует [%s].");
QX_PROGRAM_STRING(http_error_400, u"400 Испорченный Запрос, Bad Request.");
QX_PROGRAM_STRING(http_error_401, u"401 Несанкционированно, Unauthorized.");
QX_PROGRAM_STRING(http_error_402, u"402 Требуется оплата, Payment Required.");
QX_PROGRAM_STRING(http_error_403, u"403 Запрещено, Forbidden.");
QX_PROGRAM_STRING(http_error_404, u"404 Не найден, Not Found.");
QX_PROGRAM_STRING(http_error_405, u"405 Метод не дозволен, Method Not Allowed.");
QX_PROGRAM_STRING(http_error_406, u"406 Не приемлем, Not Acceptable.");
QX_PROGRAM_STRING(http_error_407,
                  u"407 Требуется установление подлинности через прокси-сервер, Proxy Authentication Required.");
QX_PROGRAM_STRING(http_error_408, u"408 Истекло время ожидания запроса, Request Timeout.");
QX_PROGRAM_STRING(http_error_409, u"409 Конфликт, Conflict.");
QX_PROGRAM_STRING(http_error_410, u"410 Удален, Gone.");
QX_PROGRAM_STRING(http_error_411, u"411 Требуется длина, Length Required.");
QX_PROGRAM_STRING(http_error_412, u"412 Предусловие неверно, Precondition Failed.");
QX_PROGRAM_STRING(http_error_413, u"413 Объект запроса слишком большой, Request Entity Too Large.");
QX_PROGRAM_STRING(http_error_414, u"414 URI запроса слишком длинный, Request-URI Too Long.");
QX_PROGRAM_STRING(http_error_415, u"415 Неподдерживаемый медиа тип, Unsupported Media Type.");
QX_PROGRAM_STRING(http_error_500, u"500 Внутренняя ошибка сервера, Internal Server Error.");
QX_PROGRAM_STRING(http_error_501, u"501 Не реализовано, Not Implemented.");
QX_PROGRAM_STRING(http_error_502, u"502 Ошибка шлюза, Bad Gateway.");
QX_PROGRAM_STRING(http_error_503, u"503 Сервис недоступен, Service Unavailable.");
QX_PROGRAM_STRING(http_error_504, u"504 Истекло время ожидания от шлюза, Gateway Timeout.");
QX_PROGRAM_STRING(http_error_505, u"505 Не поддерживаемая версия HTTP, HTTP Version Not Supported.");
} // namespace qx::str
