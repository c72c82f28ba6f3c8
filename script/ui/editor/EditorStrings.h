#pragma once
// The script editor's program strings.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString _script_redactor_capt;   // "Script редактор [%s]"
extern TProgramString _script_is_running;      // closing or re-entering while a script runs
extern TProgramString _script_compiling;       // "Компиляция скрипта..."
extern TProgramString _source_chenge_recomp;   // a text change while a script runs
extern TProgramString Text_modified_save_or;   // "Текст в файле [%s] был изменен! ..."
extern TProgramString need_compile_project_;   // closing without a compiled script
extern TProgramString interrorconvertscript;   // compiled, but no output to hand back
extern TProgramString _input_int_param_data;   // "Укажите значение"
extern TProgramString _input_int_param_pos;    // "Укажите номер позиции"
extern TProgramString _set_go_bookmark_targ;   // "Закладка %d"
extern TProgramString script_input_line_number; // "Укажите номер строки"
extern TProgramString script_file_replace;     // "Файл [%s] существует! Заменить?"
extern TProgramString script_file_save_failed; // "Не удалось сохранить файл [%s]: %s"
extern TProgramString script_insert_mode;      // the status bar's typing mode: "Вставка"
extern TProgramString script_overwrite_mode;   // "Замена"
extern TProgramString script_modified_mode;    // "Изменён": the text has changes not saved
} // namespace qx::str
