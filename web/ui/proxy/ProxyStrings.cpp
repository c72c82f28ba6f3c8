#include "ProxyStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(updownlistshortproxy, u"Выбор поочередный сверху вниз при каждом обращении");
QX_PROGRAM_STRING(downuplistshortproxy, u"Выбор поочередный снизу вверх при каждом обращении");
QX_PROGRAM_STRING(randomlistshortproxy, u"Случайный, неповторяющийся выбор прокси сервера");
QX_PROGRAM_STRING(questfordeleteproxylis, u"Вы действительно хотите удалить [%d] прокси серверов?");
QX_PROGRAM_STRING(proxypassnotsaved,
                  u"Прокси сервер [%s] не сохранён: его пароль не удаётся зашифровать для хранения: %s");
QX_PROGRAM_STRING(proxygrouppassnotsaved,
                  u"Не добавлено прокси серверов: [%d], их пароли не удаётся зашифровать для хранения: %s");
QX_PROGRAM_STRING(proxycheckpassunreadable,
                  u"Не проверяются прокси серверы: [%d], их сохранённые пароли не удаётся прочитать: %s");

} // namespace qx::str
