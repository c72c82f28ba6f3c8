/*
 * Defines the default texts for progress windows and failure summaries, with numbered places for
 * QString::arg.
 */
#include "ProgressStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_progress_wait, u"<B>Ожидание...</B>");
QX_PROGRAM_STRING(fm_progress_traffic, u"<P align=\"right\">Израсходовано трафика: <B>0 байт</B></P>");
// One arg call fills both %1 places, so the link target and its caption get the same value.
QX_PROGRAM_STRING(fm_progress_site, u"Текущий сайт <A href=\"http://%1\">%1</A> <B>%2</B> из <B>%3</B>");
QX_PROGRAM_STRING(fm_progress_done, u"Выполнено");
QX_PROGRAM_STRING(fm_progress_history_load, u"Загрузка истории сайта..");
QX_PROGRAM_STRING(fm_progress_history_pack, u"Оптимизация истории проверок сайта..");
QX_PROGRAM_STRING(fm_progress_history_pick, u"Отбор данных истории..");
QX_PROGRAM_STRING(fm_progress_history_tree, u"Построение списка истории..");
QX_PROGRAM_STRING(scan_failed_count, u"Не удалось получить значений: %1. Причины:");
// ScanFailures::Summary passes cause, count, site and item in this order; a translation may move
// the places but not renumber them.
QX_PROGRAM_STRING(scan_failed_cause, u"- %1: %2 (например, %3 [%4])");
QX_PROGRAM_STRING(scan_failed_more, u"- и ещё причин: %1");
QX_PROGRAM_STRING(scan_failed_no_cause, u"причина не известна");
} // namespace qx::str
