#pragma once
// The script host's program strings.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString error_excex_script;      // "Ошибка выполнения скрипта!"
extern TProgramString err_in_get_output_scr;   // "[Ошибка выполнения скрипта] %s(%d:%d), bytecode(%d:%d): %s"
extern TProgramString script_is_nuled_procd;   // "Скрипт не передает значений выполнения! ..."
extern TProgramString no_impassb_run_procsu;   // "Невозможно выполнить пользовательский обработчик [%s]"
extern TProgramString _script_runnig;          // "Выполняется..."
extern TProgramString _script_paused;          // "%d": the line the run stands at
extern TProgramString script_engine_status;    // "обработка поисковика: %s"
extern TProgramString script_engine_untrusted; // an imported engine's script not trusted yet
} // namespace qx::str
