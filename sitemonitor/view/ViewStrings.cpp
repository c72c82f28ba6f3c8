#include "ViewStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_yes, u"Да");
QX_PROGRAM_STRING(fm_no, u"Нет");
QX_PROGRAM_STRING(fm_hidden_line, u" - Значение : ");
QX_PROGRAM_STRING(fm_hidden_head, u"Некоторые колонки значений скрыты!");
QX_PROGRAM_STRING(fm_hidden_menu, u"Правка->Отображать колонки параметров");
QX_PROGRAM_STRING(fm_hidden_use, u"Используйте меню ");
QX_PROGRAM_STRING(fm_hidden_list, u"для отображения\\скрытия колонок списка значений.");
QX_PROGRAM_STRING(fm_hidden_values, u"Скрытые значения:");
QX_PROGRAM_STRING(fm_hidden_title, u"Некоторые значения скрыты");
QX_PROGRAM_STRING(fm_note_hint, u"Hint: ");
QX_PROGRAM_STRING(fm_updates_hint, u"История апдейтов поисковиков Online");
} // namespace qx::str
