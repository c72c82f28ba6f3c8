/*
 * Defines the status text; formatStatus puts the line into the first "%d".
 */
#include "HtmlViewStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(editorpostextstatus, u"Строка: %d, Позиция: %d, Отдаление от верха: %s");
}
