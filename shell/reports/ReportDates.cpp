/*
 * Converts between report dates, calendar days and their text.
 */
#include "ReportDates.h"

#include <cmath>

namespace qx {

namespace {
const QDate kEpoch(1899, 12, 30);
}

QDate ReportDateToQDate(double dateTime)
{
    // Truncation goes toward zero: -1.25 is day -1, 29.12.1899, where rounding down would give -2.
    return kEpoch.addDays(static_cast<qint64>(std::trunc(dateTime)));
}

double QDateToReportDate(const QDate &date)
{
    return static_cast<double>(kEpoch.daysTo(date));
}

QString ReportDateText(double dateTime)
{
    return ReportDateToQDate(dateTime).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace qx
