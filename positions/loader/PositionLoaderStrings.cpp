/*
 * Holds the Russian texts of the position monitor loader: a status line for each stage, the
 * captions of the default columns, and the messages about skipped or damaged entries.
 */
#include "PositionLoaderStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(pm_load_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(pm_load_sections, u"Загрузка списка разделов..");
QX_PROGRAM_STRING(pm_load_columns, u"Загрузка списка категорий..");
QX_PROGRAM_STRING(pm_load_sites, u"Загрузка сайтов..");
QX_PROGRAM_STRING(pm_load_proxies, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(pm_load_updates, u"Получение апдейтов поисковиков..");
QX_PROGRAM_STRING(pm_load_done, u"Загрузка завершена");
QX_PROGRAM_STRING(pm_load_defaults, u"Создание стандартных параметров показателей..");
QX_PROGRAM_STRING(pm_load_regions, u"Создание шаблона списка регионов..");
// Goes in with an empty code, ahead of the imported regions, where a default column gets it.
QX_PROGRAM_STRING(pm_any_region, u"Любой регион");
// The texts used as column titles must differ: AddColumn returns null for a title already listed,
// and that default column would be left out.
QX_PROGRAM_STRING(pm_col_query, u"Поисковый запрос");
QX_PROGRAM_STRING(pm_col_query_sub, u"Ключевые слова запроса");
QX_PROGRAM_STRING(pm_col_yandex_cy, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(pm_col_google_pr, u"Google PageRank");
QX_PROGRAM_STRING(pm_col_value_sub, u"Значение");
QX_PROGRAM_STRING(pm_col_yandex, u"Яндекс");
QX_PROGRAM_STRING(pm_col_domain_paid, u"Домен продлен до");
QX_PROGRAM_STRING(pm_col_date_sub, u"Дата");
QX_PROGRAM_STRING(pm_bad_id, u"Пропущена запись с неверным идентификатором: %s");
QX_PROGRAM_STRING(pm_site_file_missing, u"Файл сайта %s отсутствует или пуст: сайт показан без запросов (%s).");
} // namespace qx::str
