#include "PositionStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(position_link_yandex, u"{endpoint:yandex.search}/yandsearch?text=[query_text]&rstr=-[region]");
QX_PROGRAM_STRING(position_link_google, u"{endpoint:google.search}/search?hl=ru&q=[query_text]&cr=[region]");
QX_PROGRAM_STRING(position_link_rambler, u"{endpoint:rambler.search}/srch?query=[query_text]");
QX_PROGRAM_STRING(position_link_yahoo, u"{endpoint:yahoo.search}/search?ei=utf-8&vc=[region]&p=[query_text]");
QX_PROGRAM_STRING(position_link_bing, u"{endpoint:bing.search}/search?q=[query_text]+loc:[region]&filt=all");
QX_PROGRAM_STRING(position_link_mail, u"{endpoint:mail.search}/search?q=[query_text]&ge=[region]");
QX_PROGRAM_STRING(position_link_aport, u"{endpoint:aport.search}/search?That=std&r=[query_text]&rg=[region]");
QX_PROGRAM_STRING(_engine_parse_error_text,
                  u"[%s] - Ошибка парсинга результатов выдачи, нулевые результаты при не нулевом объеме. [%s]");
QX_PROGRAM_STRING(position_script_not_numeric,
                  u"Скрипт должен передать числовые данные согласно типу, указанному в параметрах значения.. В данный "
                  u"момент скрипт передает не числовые данные..");
QX_PROGRAM_STRING(position_status_query, u"Текущий запрос: %s [<B>%d</B> из <B>%d</B>]");
QX_PROGRAM_STRING(position_status_value, u"Текущее значение [<B>%s</B>]");
QX_PROGRAM_STRING(position_status_value_page, u"Текущее значение [<B>%s</B>], [Страница <B>%d</B>]");
QX_PROGRAM_STRING(position_status_traffic, u"<P align=\"right\">Израсходовано трафика: <B>%s</B></P>");
QX_PROGRAM_STRING(position_status_done, u"Выполнено");
QX_PROGRAM_STRING(position_unit_failed, u"Мониторинг позиций: [%s] [%s] [%s] %s");
QX_PROGRAM_STRING(position_status_updates, u"Получение апдейтов поисковиков..");
QX_PROGRAM_STRING(position_status_analysis, u"Анализ: [%s]");
QX_PROGRAM_STRING(position_no_script_host, u"Скрипты в этой сборке не выполняются");
} // namespace qx::str
