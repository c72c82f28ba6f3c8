/*
 * Defines the Russian messages shown for error codes of the Yandex XML search API. The number that
 * ends each name is the code itself, and XmlApiErrorMessage pairs the two in its switch, so a new
 * message needs a declaration in the header and a case there as well. DoRaiseErrorXMLYandexAPI
 * puts "Yandex XML Error: " before the text and throws it, so each message has to read well after
 * that prefix.
 */
#include "CountStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(error_xml_respons_yandex_1, u"Синтаксическая ошибка — ошибка в языке запросов");
QX_PROGRAM_STRING(error_xml_respons_yandex_2, u"Задан пустой поисковый запрос — элемент query не содержит данных");
QX_PROGRAM_STRING(error_xml_respons_yandex_18,
                  u"Ошибка в XML-запросе — проверьте валидность отправляемого XML и корректность параметров");
QX_PROGRAM_STRING(error_xml_respons_yandex_19,
                  u"Заданы несовместимые параметры запроса — проверьте корректность группировочных атрибутов");
// The text for code 20 alone, not a fallback: a code without a case in the switch gets an empty
// message instead.
QX_PROGRAM_STRING(error_xml_respons_yandex_20,
                  u"Неизвестная ошибка — при повторяемости ошибки обратитесь к разработчикам с описанием проблемы");
// The two literals are joined without a separator, so the blank that ends the first piece keeps
// "запросы" and "отправляются" apart.
QX_PROGRAM_STRING(error_xml_respons_yandex_31, u"Пользователь не зарегистрирован на сервисе — проверьте, что запросы "
                                               u"отправляются от лица правильного пользователя");
QX_PROGRAM_STRING(error_xml_respons_yandex_32,
                  u"Лимит запросов исчерпан — увеличьте лимит запросов, став партнёром Рекламной Сети Яндекса");
QX_PROGRAM_STRING(error_xml_respons_yandex_33, u"Запрос пришёл с IP-адреса, не входящего в список разрешённых — "
                                               u"настройте правильный IP-адрес");
QX_PROGRAM_STRING(error_xml_respons_yandex_34, u"Пользователь не зарегистрирован в Яндекс.Паспорте — проверьте, что "
                                               u"запросы отправляются от лица правильного пользователя");
QX_PROGRAM_STRING(error_xml_respons_yandex_37, u"Неверное значение параметра запроса — проверьте полноту и "
                                               u"корректность отправляемых вами параметров запроса");
QX_PROGRAM_STRING(error_xml_respons_yandex_42, u"Ключ неверен — проверьте, что вы используете правильный адрес для "
                                               u"совершения запросов, выданный вам на странице настроек");
QX_PROGRAM_STRING(error_xml_respons_yandex_43, u"Версия ключа неверна — скопируйте со страницы настроек новый адрес "
                                               u"для совершения запросов и используйте его");
QX_PROGRAM_STRING(error_xml_respons_yandex_44, u"Данный адрес для совершения запросов больше не поддерживается — "
                                               u"используйте адрес, выданный вам на странице настроек");
} // namespace qx::str
