#include "MassCheckStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(mc_col_url, u"URL сайта");
QX_PROGRAM_STRING(mc_col_yandex_cy, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(mc_load_columns, u"Загрузка списка категорий..");
QX_PROGRAM_STRING(mc_load_defaults, u"Создание стандартных параметров показателей..");
QX_PROGRAM_STRING(mc_empty_run, u"Список сайтов или список параметров сайта равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(mc_url_query, u"Обращение к URL %s");
QX_PROGRAM_STRING(mc_analysis, u"Анализ: [%s]");
} // namespace qx::str
