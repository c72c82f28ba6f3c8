#include "ComplexStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fc_sec_site_info, u"Общая информация о сайте");
QX_PROGRAM_STRING(fc_sec_site_figures, u"Общие показатели сайта");
QX_PROGRAM_STRING(fc_sec_catalogues, u"Наличие в каталогах");
QX_PROGRAM_STRING(fc_sec_indexing, u"Индексация сайта поисковиками");
QX_PROGRAM_STRING(fc_sec_backlinks, u"Обратные ссылки на сайт");
QX_PROGRAM_STRING(fc_load_items, u"Загрузка списка параметров..");
QX_PROGRAM_STRING(fc_import_old, u"Импорт параметров старой версии сервиса..");
QX_PROGRAM_STRING(fc_scan_done, u"Анализ завершен!");
QX_PROGRAM_STRING(fc_scan_start, u"Начало анализа сайта...");
QX_PROGRAM_STRING(fc_scan_availability, u"Проверка доступности сайта %s..");
QX_PROGRAM_STRING(fc_scan_site_error, u"Ошибка обращения к сайту %s\r\n%s");
QX_PROGRAM_STRING(fc_scan_no_answer, u"Сайт %s не дал положительного ответа (код: %d)");
QX_PROGRAM_STRING(fc_scan_duplicate, u"Сайт [%s] уже находится в списке сайтов!");
QX_PROGRAM_STRING(fc_scan_stopped, u"Анализ сайта остановлен!");
QX_PROGRAM_STRING(fc_scan_waiting, u"Ожидание...");
QX_PROGRAM_STRING(fc_scan_running_item, u"Выполнение: %s");
QX_PROGRAM_STRING(fc_scan_finished, u"Анализ сайта завершен!");
QX_PROGRAM_STRING(fc_scan_item_error, u"Ошибка выполнения анализа [%s]");
QX_PROGRAM_STRING(fc_scan_forced, u"Анализ сайта прерван по принуждению");
QX_PROGRAM_STRING(fc_scan_no_inputs, u"Error in create Thread scan analiz!");
} // namespace qx::str
