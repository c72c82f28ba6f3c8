#pragma once
// Report dates are TDateTime values: days since 30.12.1899 as a double, the fraction the time of day;
// -1.0 stands for "no date". Texts are "dd.MM.yyyy".
#include <QDate>
#include <QString>

namespace qx {

inline constexpr double kNoReportDate = -1.0;

// The calendar day of a TDateTime (its whole days; for negative values the fraction is still the time).
QDate ReportDateToQDate(double dateTime);
double QDateToReportDate(const QDate &date);
// "dd.MM.yyyy" of a TDateTime.
QString ReportDateText(double dateTime);

} // namespace qx
