/*
 * Defines the script host's messages, which the run entry points and the editor side fill in
 * through their placeholders.
 */
#include "HostStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(error_excex_script, u"Ошибка выполнения скрипта!");
// Arguments must follow this order: a string, four integers, then a string.
QX_PROGRAM_STRING(err_in_get_output_scr, u"[Ошибка выполнения скрипта] %s(%d:%d), bytecode(%d:%d): %s");
QX_PROGRAM_STRING(script_is_nuled_procd, u"Скрипт не передает значений выполнения! Возможно не определен метод передачи параметров [%s]");
// The placeholder takes the check item's name.
QX_PROGRAM_STRING(no_impassb_run_procsu, u"Невозможно выполнить пользовательский обработчик [%s]");
QX_PROGRAM_STRING(_script_runnig, u"Выполняется...");
QX_PROGRAM_STRING(_script_paused, u"Остановлено на строке %d");
QX_PROGRAM_STRING(script_engine_status, u"обработка поисковика: %s");
QX_PROGRAM_STRING(script_engine_untrusted, u"Скрипт поисковика [%s] не разрешён к выполнению: подтвердите его в редакторе поисковиков");
} // namespace qx::str
