/*
 * Defines the script editor's user-visible texts in qx::str, one named constant per caption,
 * prompt, question or mode word. Several are formats, so a changed text must keep its placeholders
 * in number, type and order.
 */
#include "EditorStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(_script_redactor_capt, u"Script редактор [%s]");
QX_PROGRAM_STRING(_script_is_running, u"Скрипт в данный момент выполняется! Операция не может быть выполнена!");
QX_PROGRAM_STRING(_script_compiling, u"Компиляция скрипта...");
// The line break puts the question on a line of its own, below the statement that leads to it.
QX_PROGRAM_STRING(_source_chenge_recomp, u"Содержимое редактора(ов) было изменено!\nВыполнить компиляцию заново?");
QX_PROGRAM_STRING(Text_modified_save_or, u"Текст в файле [%s] был изменен!\nСохранить изменения?");
QX_PROGRAM_STRING(need_compile_project_, u"Необходимо корректно откомпилировать скрипт перед передачей сервисам!\nЗакрыть редактор скрипта без передачи кода?");
QX_PROGRAM_STRING(interrorconvertscript, u"Ошибка получения скомпилированного кода скрипта! Возможно скрипт был некорректно скомпилирован!\nЗакрыть редактор скрипта без передачи кода?");
QX_PROGRAM_STRING(_input_int_param_data, u"Укажите значение");
QX_PROGRAM_STRING(_input_int_param_pos, u"Укажите номер позиции");
// Takes an integer, unlike the other formats here, which take strings.
QX_PROGRAM_STRING(_set_go_bookmark_targ, u"Закладка %d");
QX_PROGRAM_STRING(script_input_line_number, u"Укажите номер строки");
QX_PROGRAM_STRING(script_file_replace, u"Файл [%s] существует!\nЗаменить?");
// Takes two strings in this order: the file, then the reason.
QX_PROGRAM_STRING(script_file_save_failed, u"Не удалось сохранить файл [%s]: %s");
QX_PROGRAM_STRING(script_insert_mode, u"Вставка");
QX_PROGRAM_STRING(script_overwrite_mode, u"Замена");
QX_PROGRAM_STRING(script_modified_mode, u"Изменён");
} // namespace qx::str
