/*
 * Turns day counts into Qt dates and times and back, with split and EncodeDateTime treating the
 * fraction of a negative day in mirrored ways, so a change to one needs the matching change in the
 * other.
 */
#include "foundation/core/DelphiDateTime.h"
#include <cmath>

namespace qx {

namespace {
const QDate kBase(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

// Whole days (toward zero) and the milliseconds of the time of day.
bool split(long double dt, int64_t &days, int64_t &ms)
{
    if (!IsValidDateTime(dt)) return false;
    const int64_t total = std::llround(dt * (long double)kMsPerDay);
    days = total / kMsPerDay;
    ms = total % kMsPerDay;
    // The time of day counts forward even before the base date: -1.25 gives -108000000 ms, so days
    // is -1 and ms is 21600000, which is 06:00.
    if (ms < 0) ms = -ms;
    return true;
}
} // namespace

bool IsValidDateTime(long double dt) { return std::isfinite(dt) && dt > kMinDateTime - 1 && dt < kMaxDateTime; }

QDateTime DateTimeToQDateTime(long double dt)
{
    int64_t days = 0, ms = 0;
    if (!split(dt, days, ms)) return QDateTime();
    return QDateTime(kBase.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate DateTimeToDate(long double dt) { return DateTimeToQDateTime(dt).date(); }

QTime DateTimeToTime(long double dt) { return DateTimeToQDateTime(dt).time(); }

long double DateToDateTime(const QDate &date) { return (long double)kBase.daysTo(date); }

long double TimeToDateTime(const QTime &time)
{
    return time.isValid() ? (long double)time.msecsSinceStartOfDay() / (long double)kMsPerDay : 0.0L;
}

long double EncodeDateTime(const QDate &date, const QTime &time)
{
    const long double days = DateToDateTime(date);
    const long double frac = TimeToDateTime(time);
    // Mirrors split: -1 with 06:00 must become -1.25, since adding would give -0.75, which reads
    // back as 18:00 on the base date.
    return days >= 0 ? days + frac : days - frac;
}

long double QDateTimeToDateTime(const QDateTime &dt) { return EncodeDateTime(dt.date(), dt.time()); }

} // namespace qx
