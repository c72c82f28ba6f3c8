/*
 * Defines the texts the competitor search shows while it loads engines, runs an analysis and
 * imports engine lists. Placeholders are filled by position, so a changed text must keep their
 * order and kind.
 */
#include "CompetitorStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fc_load_prepare, u"Подготовка к загрузке поисковиков..");
QX_PROGRAM_STRING(fc_load_incoming, u"Загрузка временного списка поисковиков..");
QX_PROGRAM_STRING(fc_load_engines, u"Загрузка основного списка поисковиков..");
QX_PROGRAM_STRING(fc_load_proxies, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(fc_load_done, u"Загрузка завершена..");
QX_PROGRAM_STRING(fc_init_engine, u"Подготовка поисковика: %s");
QX_PROGRAM_STRING(fc_run_prepare, u"Подготовка к выполнению анализа..");
QX_PROGRAM_STRING(fc_run_stopped, u"Анализ прерван по принуждению..");
QX_PROGRAM_STRING(fc_run_done, u"Анализ завершен..");
QX_PROGRAM_STRING(fc_run_error, u"Ошибка: %s");
QX_PROGRAM_STRING(fc_proxy_pass_unreadable, u"Пароль прокси %s не удаётся прочитать: %s");
// WriteDataToStream fills the first place with "host:port" and the second with the cause.
QX_PROGRAM_STRING(fc_proxy_pass_unprotected, u"Пароль прокси %s не удаётся зашифровать для хранения: %s");
QX_PROGRAM_STRING(fc_engine_failed, u"Поиск конкурентов: [%s] [%s] %s");
QX_PROGRAM_STRING(fc_url_status, u"Обработка URL: %s");
QX_PROGRAM_STRING(fc_untrusted_question,
                  u"Скрипты поисковиков [%s] получены извне и ещё не просмотрены. Скрипт выполняется с правами "
                  u"программы (файлы, сеть).\r\nДа - доверять им и выполнить, Нет - пропустить их, Отмена - не "
                  u"выполнять анализ");
// ReadEngqFile gives this when the first section is not the export signature or its header fails.
QX_PROGRAM_STRING(fc_engq_not_valid, u"Файл не является списком поисковиков!");
// Engines read before the damaged record are still written.
QX_PROGRAM_STRING(fc_engq_bad_data, u"Данные файла повреждены!");
QX_PROGRAM_STRING(fc_engq_count, u"Импортировано [%d] поисковиков!");
} // namespace qx::str
