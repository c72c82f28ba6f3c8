#include "MassCheckStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(mc_col_url, u"URL сайта");
QX_PROGRAM_STRING(mc_col_yandex_cy, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(mc_load_columns, u"Загрузка списка категорий..");
QX_PROGRAM_STRING(mc_load_defaults, u"Создание стандартных параметров показателей..");
QX_PROGRAM_STRING(mc_empty_run, u"Список сайтов или список параметров сайта равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(mc_url_query, u"Обращение к URL %s");
QX_PROGRAM_STRING(mc_analysis, u"Анализ: [%s]");
QX_PROGRAM_STRING(mc_load_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(mc_load_proxy, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(mc_load_updates, u"Получение апдейтов поисковиков..");
QX_PROGRAM_STRING(mc_load_done, u"Загрузка завершена");
QX_PROGRAM_STRING(mc_yes, u"Да");
QX_PROGRAM_STRING(mc_no, u"Нет");
QX_PROGRAM_STRING(mc_hidden_title, u"Некоторые значения скрыты");
QX_PROGRAM_STRING(mc_hidden_head, u"<B>Некоторые колонки значений скрыты!</B><BR><BR>Используйте меню <U><FONT color=\"#0000FF\">Правка->Параметры сайтов</FONT></U><BR>для отображения\\скрытия колонок списка значений.<BR><BR><B>Скрытые значения:</B><BR>");
QX_PROGRAM_STRING(mc_hidden_line, u" - Значение : <FONT color=\"#40808\">%s</FONT><br>");
} // namespace qx::str
