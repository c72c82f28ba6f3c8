// Report dates the report tests share: day 1 is 1 March 2024.
#pragma once

#include "shell/reports/ReportDates.h"

#include <QDate>

inline double day(int d)
{
    return qx::QDateToReportDate(QDate(2024, 3, 1)) + d - 1;
}
