/*
 * Defines the fixed texts of the complex analysis that its header declares extern: default section
 * names, scan progress and errors, and the captions and questions of the window and its parameter
 * dialog. The code holds data only. Other sources use the strings by name, some through Text(), so
 * a wording can change here without touching them. Several texts carry printf-style placeholders,
 * whose number, order and kind have to stay as the place that fills them expects.
 */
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
// Takes two strings, the site first and the error second; the \r\n puts the error on a line of its
// own.
QX_PROGRAM_STRING(fc_scan_site_error, u"Ошибка обращения к сайту %s\r\n%s");
// Takes a string and then an integer, so a reworded text has to keep %s before %d.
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

namespace qx::str {
QX_PROGRAM_STRING(fc_details_none, u"(Не определено)");
// ComplexDetailsText adds the square brackets around this hint, so the text itself has none.
QX_PROGRAM_STRING(fc_details_hint, u"Выделите параметр для просмотра подробной информации");
QX_PROGRAM_STRING(fc_details_section, u"Раздел");
QX_PROGRAM_STRING(fc_details_name, u"Название");
QX_PROGRAM_STRING(fc_details_value, u"Значение");
QX_PROGRAM_STRING(fc_win_no_url, u"Укажите URL сайта (с http://)");
QX_PROGRAM_STRING(fc_win_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(fc_win_load_proxy, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(fc_win_load_done, u"Загрузка завершена");
// Shown in the value column in place of a value of several lines; the results model gives the
// whole value as the tooltip.
QX_PROGRAM_STRING(fc_win_multiline, u"(Выделите для просмотра)");
// Used twice: alone in the row of a failed value, and in the details text followed by a colon and
// the cause.
QX_PROGRAM_STRING(fc_value_failed, u"(не получено)");
QX_PROGRAM_STRING(fc_value_not_received, u"сервис не дал значения");
QX_PROGRAM_STRING(fc_win_undefined, u"(не определено)");
QX_PROGRAM_STRING(fc_win_delete_params, u"Вы действительно хотите удалить [%d] параметров проверки?\r\nПараметры обработки будут удалены навсегда!\r\nПродолжить?");
QX_PROGRAM_STRING(fc_win_only_sites, u"Только сайты могут быть удалены! Выделите только сайты (не их значения)!");
QX_PROGRAM_STRING(fc_win_delete_sites, u"Вы действительно хотите удалить %d сайт(ов)?");
QX_PROGRAM_STRING(fc_win_delete_log, u"Удалить элемент(ы) лога?");
QX_PROGRAM_STRING(fc_win_clear_log, u"Весь лог будет удален!\r\nПродолжить?");
QX_PROGRAM_STRING(fc_dlg_new, u"Создание нового показателя");
QX_PROGRAM_STRING(fc_dlg_edit, u"Изменение показателя");
QX_PROGRAM_STRING(fc_dlg_script_set, u"Скрипт установлен!");
QX_PROGRAM_STRING(fc_dlg_script_unset, u"Скрипт не установлен!");
QX_PROGRAM_STRING(fc_dlg_set_script, u"Установить код скрипта");
QX_PROGRAM_STRING(fc_dlg_change_script, u"Изменить код скрипта");
QX_PROGRAM_STRING(fc_dlg_name_exists, u"Обработчик с именем [%s] существует!, задайте другое имя!");
} // namespace qx::str
