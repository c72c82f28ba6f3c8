/*
 * Defines the status text shown while a history report's data is collected.
 */
#include "MonitorStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(rep_prepare, u"Подготовка данных отчета..");
} // namespace qx::str
