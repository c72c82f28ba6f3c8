/*
 * Defines the passive run's progress texts with their Russian defaults. The %1 in pv_value marks
 * where the shown value is inserted, so a replacement text has to keep it, inside its bold markup.
 */
#include "PassiveStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(pv_init, u"Инициализация параметров..");
QX_PROGRAM_STRING(pv_init_monitor, u"Инициализация \"Мониторинг показателей\"..");
QX_PROGRAM_STRING(pv_build_list, u"Построение списка обновлений..");
QX_PROGRAM_STRING(pv_load_columns, u"Загрузка списка параметров");
QX_PROGRAM_STRING(pv_load_sites, u"Загрузка списка сайтов..");
QX_PROGRAM_STRING(pv_load_proxies, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(pv_value, u"Текущее значение [<B>%1</B>]");
QX_PROGRAM_STRING(pv_done, u"Выполнено");
QX_PROGRAM_STRING(pv_finished, u"Завершено..");
QX_PROGRAM_STRING(pv_wait, u"Ожидание...");
QX_PROGRAM_STRING(pv_no_worker, u"no obj");
} // namespace qx::str
