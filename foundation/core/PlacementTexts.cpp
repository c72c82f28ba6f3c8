#include "PlacementTexts.h"

namespace qx::str {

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

} // namespace qx::str

QString qx::PlacementText(const QString &english)
{
    static const struct {
        const char *english;
        const TProgramString &text;
    } table[] = {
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
    };
    for (const auto &entry : table)
        if (english == QLatin1String(entry.english))
            return entry.text.Text();
    return english;
}
