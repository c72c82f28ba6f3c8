#pragma once
// TDateTime, the Windows run time's time value: days since 1899-12-30 as a float, the fraction being
// the time of day (for days before 1899-12-30 too: -1.25 is 1899-12-29 06:00). This is the one
// conversion between it and Qt's dates and times.
#include <QDateTime>

namespace qx {

constexpr long double kMinDateTime = -693593.0L;   // 0001-01-01 (its times are -693593.x)
constexpr long double kMaxDateTime = 2958466.0L;   // the day after 9999-12-31

// A number within 0001-01-01 00:00 .. 9999-12-31 23:59:59.999.
bool IsValidDateTime(long double dt);

// The value is rounded to the millisecond as a whole, as the run time does: a fraction within half a
// millisecond of the next day is the next day's midnight. Invalid (QDateTime()) outside the range.
QDateTime DateTimeToQDateTime(long double dt);
QDate DateTimeToDate(long double dt);
QTime DateTimeToTime(long double dt);

// A date and a time of day as a TDateTime (an invalid time counts as midnight).
long double EncodeDateTime(const QDate &date, const QTime &time = QTime(0, 0));
long double QDateTimeToDateTime(const QDateTime &dt);
// The days of a date (no time) and the fraction of a time of day.
long double DateToDateTime(const QDate &date);
long double TimeToDateTime(const QTime &time);

} // namespace qx
