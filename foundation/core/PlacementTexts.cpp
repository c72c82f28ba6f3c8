/*
 * Defines the placement's wordings as program strings and maps the English phrases used in its
 * causes to them. Each definition registers itself under its own name when the static objects are
 * built, so a language file can replace its text by that key. PlacementText then looks a phrase up
 * and gives whatever text the string holds at that moment.
 */
#include "PlacementTexts.h"

namespace qx::str {

// The name is also the key in the language file, so renaming a string here detaches it from its
// translation there.
QX_PROGRAM_STRING(place_cannot_create, u"создание невозможно");
QX_PROGRAM_STRING(place_cannot_write, u"запись невозможна");
QX_PROGRAM_STRING(place_cannot_read, u"чтение невозможно");
QX_PROGRAM_STRING(place_cannot_replace, u"замена невозможна");
QX_PROGRAM_STRING(place_cannot_remove, u"удаление невозможно");
QX_PROGRAM_STRING(place_cannot_open, u"открытие невозможно");
QX_PROGRAM_STRING(place_cannot_lock, u"блокировка невозможна");
QX_PROGRAM_STRING(place_cannot_place, u"размещение невозможно");
QX_PROGRAM_STRING(place_busy, u"набор файлов сейчас размещает другой запуск");
QX_PROGRAM_STRING(place_not_in_folder, u"Файл лежит не в папке своего набора");
QX_PROGRAM_STRING(place_not_regular, u"Это не обычный файл");
QX_PROGRAM_STRING(place_left_in_place, u"все файлы и сохранённые копии оставлены на месте");
QX_PROGRAM_STRING(place_damaged_journal, u"Журнал повреждён");
QX_PROGRAM_STRING(place_cut_short, u"оборван");
QX_PROGRAM_STRING(place_not_a_journal, u"это не журнал размещения");
QX_PROGRAM_STRING(place_list_mismatch, u"список не совпадает с его последней строкой");
QX_PROGRAM_STRING(place_foreign_line, u"в нём чужая строка");
QX_PROGRAM_STRING(place_outside_folder, u"в нём назван файл вне его папки");
QX_PROGRAM_STRING(place_marks_mismatch, u"его отметки не совпадают с его строками");
QX_PROGRAM_STRING(place_marks_lost, u"файла, который он переносит, нет на месте, а отметки о переносе нет");

} // namespace qx::str

// The match is exact, including case, and covers the whole phrase: "cannot write" gives the text
// of place_cannot_write, while "No space left on device" comes back unchanged. A phrase reworded
// in the code that passes it must be reworded in the table too, or it stays English.
QString qx::PlacementText(const QString &english)
{
    static const struct {
        const char *english;
        // A reference, because the table is built once, on the first call: a text replaced later
        // is still seen by the next lookup.
        const TProgramString &text;
    } table[] = {
        {"cannot create", str::place_cannot_create},
        {"cannot write", str::place_cannot_write},
        {"cannot read", str::place_cannot_read},
        {"cannot replace", str::place_cannot_replace},
        {"cannot remove", str::place_cannot_remove},
        {"cannot open", str::place_cannot_open},
        {"cannot lock", str::place_cannot_lock},
        {"cannot place", str::place_cannot_place},
        {"being placed by another run", str::place_busy},
        {"Not in the folder of its set", str::place_not_in_folder},
        {"Not a regular file", str::place_not_regular},
        {"every file and kept copy left in place", str::place_left_in_place},
        {"Damaged journal", str::place_damaged_journal},
        {"cut short", str::place_cut_short},
        {"not a placement journal", str::place_not_a_journal},
        {"its list does not match its closing line", str::place_list_mismatch},
        {"a line that is not its own", str::place_foreign_line},
        {"it names a file outside its folder", str::place_outside_folder},
        {"its marks do not match its lines", str::place_marks_mismatch},
        {"a file it moves is gone while no mark says it was moved", str::place_marks_lost},
    };
    for (const auto &entry : table)
        if (english == QLatin1String(entry.english))
            return entry.text.Text();
    return english;
}
