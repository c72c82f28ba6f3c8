#pragma once
// Program-wide strings that the foundation shows or that several subsystems share (see
// ProgramString.h for how a subsystem adds its own). The C++ name is the key in [Const_List].
#include "ProgramString.h"
#include "foundation/core/WholeRange.h"

namespace qx::str {

// Workers and the thread runner.
extern TProgramString excecstopedbyuseract;   // "Выполнение прервано по принуждению.."
extern TProgramString dowaitingfor;           // "Ожидание..."
extern TProgramString stopedlinkrtextmessage; // "Остановка.."
extern TProgramString traffstattextaction;    // "Учтено трафика: <B>%s</B>"
// The shell after a language change.
extern TProgramString dorestartapp;
// Shared by several services.
extern TProgramString eys_string;
extern TProgramString sectisexistsnowetp;
extern TProgramString eymptylistforupdateur;
extern TProgramString analiztextdatas;
extern TProgramString get_to_url_data;
extern TProgramString file_is_exists_rewrite;
extern TProgramString elem_is_set_in_list_data; // "Элемент уже находится в списке"
// A save that failed: the file (kept as it was) and the system's cause (FileNotSavedText).
extern TProgramString file_not_saved; // "Файл %s не сохранён: %s"
// Titles of the file dialogs.
extern TProgramString open_file_dialog_title;  // "Открыть файл"
extern TProgramString save_as_dialog_title;    // "Сохранить как"
extern TProgramString save_to_file_dialog_title; // "Сохранить в файл"
// Filters of the file dialogs.
extern TProgramString text_files_filter;       // text files, then any file
extern TProgramString any_files_filter;
// Units of a duration in words ("1 Час, 2 Мин, 3.000 сек").
extern TProgramString time_unit_sec;
extern TProgramString time_unit_min;
extern TProgramString time_unit_hour;
// A link or file the desktop could not open: "%s" the address or path.
extern TProgramString cannot_open_address;
extern TProgramString cannot_open_file;
extern TProgramString open_file_not_found;
extern TProgramString no_address_set;          // a link whose address is not set
// The list dialogs' OK (ListLinesCheck.h): an empty list, no line that fits (an example line, the lines),
// lines left out (the lines, how many others are added), the count of lines not named.
extern TProgramString list_lines_empty;
extern TProgramString list_lines_none_fit;
extern TProgramString list_lines_left_out;
extern TProgramString list_lines_more;
// A dialog's field of a stored secret (password, login, key) that cannot be read back: the note beside
// it ("%s" the cause) and the field's placeholder.
extern TProgramString stored_secret_unreadable;
extern TProgramString stored_secret_placeholder;
// A field or setting that takes a whole number within a range (WholeFieldMessage): left empty ("%s" the
// field's caption), or holding a value it cannot take ("%s" the value, "%s" the caption); then the
// range's ends ("%d", "%d").
extern TProgramString whole_value_missing;
extern TProgramString whole_value_outside;

// Engine type codes 0 to 8 of the position monitor: none, script, Yandex, Google, Rambler, Yahoo,
// Bing, Mail, Aport.
extern TProgramStringTable sColumnEnginesAction;
// Thread priorities 0 to 6.
extern TProgramStringTable threads_piority_str;

} // namespace qx::str

namespace qx {
// "Файл <path> не сохранён: <why>" in the program's language.
QString FileNotSavedText(const QString &path, const QString &why);
// Why `text` does not fit the field captioned `caption` (its mnemonic and closing colon left out), in
// the program's language; empty when it fits `range`.
QString WholeFieldMessage(const QString &caption, const QString &text, WholeRange range);
} // namespace qx
