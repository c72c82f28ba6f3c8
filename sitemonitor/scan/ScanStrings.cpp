/*
 * Defines the default Russian texts of the scans' progress lines; %1, where present, marks the
 * place of the inserted text.
 */
#include "ScanStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_progress_value, u"Текущее значение [<B>%1</B>]");
QX_PROGRAM_STRING(fm_progress_traffic_used, u"<P align=\"right\">Израсходовано трафика: <B>%1</B></P>");
QX_PROGRAM_STRING(fm_progress_analysis, u"Анализ: [%1]");
QX_PROGRAM_STRING(fm_progress_updates, u"Получение апдейтов поисковиков..");
} // namespace qx::str
