#pragma once
// Program-wide strings that the foundation shows or that several subsystems share (see
// ProgramString.h for how a subsystem adds its own). The C++ name is the key in [Const_List].
#include "ProgramString.h"
#include "foundation/core/WholeRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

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
// The title of a box that tells of a failure (a save that failed).
extern TProgramString error_box_title; // "Ошибка"
// The one notice at the end of a session whose saves failed, above the files and their causes.
extern TProgramString quit_not_saved;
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
// Units of a size shown to the user (BytesToText): bytes, then binary KB, MB and GB.
extern TProgramString size_unit_byte;
extern TProgramString size_unit_kb;
extern TProgramString size_unit_mb;
extern TProgramString size_unit_gb;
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
// A column of a monitor's grid whose data cannot be had, or has none.
extern TProgramString column_data_missing;
extern TProgramString column_data_empty;
// A dialog's field of a stored secret (password, login, key) that cannot be read back: the note beside
// it ("%s" the cause) and the field's placeholder.
extern TProgramString stored_secret_unreadable;
extern TProgramString stored_secret_placeholder;
// A set of files placed as one (qx::FileSetPlacement) that is not whole: its journal cannot be read
// ("%s" the journal), or another run places it now ("%s" the folder).
extern TProgramString set_journal_damaged;
extern TProgramString set_being_placed;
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
// The saves noted as failed so far (qx::NoteFailedSave, foundation/core/AtomicFile.h), each as
// FileNotSavedText says it, emptied: what the one notice at the end of the session lists.
QStringList TakeFailedSaves();
// A size as BytesToStr writes it ("1.50 MB", "1023 Byte (s)") with the units of the program's language
// ("1.50 МБ", "1023 байт"): for what the user reads; what is kept or handed to scripts stays BytesToStr's.
QString BytesToText(int64_t size);
// FileSetPlacement::Recover of the set `name` in `folder`: true when the set is whole. False while it
// stays marked, with the cause in `why`: in the program's language where the placement names it itself
// (its journal damaged, another run placing it), else as the recovery gave it.
bool RecoverFileSet(const QString &folder, const QString &name, QString *why = nullptr);
// Why `text` does not fit the field captioned `caption` (its mnemonic and closing colon left out), in
// the program's language; empty when it fits `range`.
QString WholeFieldMessage(const QString &caption, const QString &text, WholeRange range);
// The first `shown` of `names` joined with `separator`, each cut to `room` characters, and "... и ещё N"
// for the rest: a list a message can name however long it is.
QString NameSome(const QStringList &names, qsizetype shown, const QString &separator, qsizetype room = 80);
} // namespace qx
