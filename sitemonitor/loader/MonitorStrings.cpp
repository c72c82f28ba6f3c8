/*
 * Defines the monitor's Russian texts: titles and captions for the default columns, and the
 * loader's status and problem messages. Titles are copied into a column when it is made, so a
 * change here does not rename existing columns.
 */
#include "MonitorStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_col_url, u"URL сайта");
QX_PROGRAM_STRING(fm_col_yandex_cy, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(fm_col_google_pr, u"Google PageRank");
QX_PROGRAM_STRING(fm_col_yandex_catalog, u"В каталоге Яндекс");
QX_PROGRAM_STRING(fm_col_dmoz, u"В каталоге DMOZ");
QX_PROGRAM_STRING(fm_col_yandex_index, u"Индекс Яндекс");
QX_PROGRAM_STRING(fm_col_google_index, u"Индекс Google");
QX_PROGRAM_STRING(fm_col_yandex_links, u"Ссылок с Яндекс");
QX_PROGRAM_STRING(fm_col_google_links, u"Ссылок с Google");
QX_PROGRAM_STRING(fm_col_domain_paid, u"Домен продлен до");
QX_PROGRAM_STRING(fm_col_value_caption, u"Значение");
QX_PROGRAM_STRING(fm_col_deviation_caption, u"Отклонение");
QX_PROGRAM_STRING(fm_col_date_caption, u"Дата окончания");
QX_PROGRAM_STRING(fm_col_days_left_caption, u"Дней осталось");
QX_PROGRAM_STRING(fm_load_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(fm_load_sections, u"Загрузка списка разделов..");
// Shown at 33 percent before the columns are read and again at 50 percent while the window builds
// its header.
QX_PROGRAM_STRING(fm_load_columns, u"Загрузка списка категорий..");
QX_PROGRAM_STRING(fm_load_sites, u"Загрузка сайтов..");
QX_PROGRAM_STRING(fm_load_proxies, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(fm_load_updates, u"Получение апдейтов поисковиков..");
QX_PROGRAM_STRING(fm_load_done, u"Загрузка завершена");
QX_PROGRAM_STRING(fm_load_defaults, u"Создание стандартных параметров показателей..");
QX_PROGRAM_STRING(fm_forced_stop, u"Выполнение прервано по принуждению..");
QX_PROGRAM_STRING(fm_bad_id, u"Пропущена запись с неверным идентификатором: %s");
// The placeholders are filled in order by DoLoadURLList, address first and file path second, so a
// rewording has to keep that order.
QX_PROGRAM_STRING(fm_site_file_missing, u"Файл сайта %s отсутствует или пуст: сайт показан без значений (%s).");
} // namespace qx::str
