// Date-time routines of SysUtils and DateUtils that the built-in library lacks. Texts follow the
// built-in DateToStr / TimeToStr: dates "dd.mm.yyyy", times "hh:nn:ss" (seconds and a ".zzz" part are
// optional when reading). DateTimeToString formats like the built-in FormatDateTime.
#include "StdlibCommon.h"
#include "SysUtilsParts.h"
#include "foundation/core/DelphiDateTime.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/DelphiNumbers.h"
#include <cmath>

namespace pscript::stdlib {

namespace {

constexpr long double kUnixDateDelta = 25569.0L;   // 1970-01-01 as a TDateTime

// "h:n", "h:n:s" or "h:n:s.z" (one or two digits each, up to three of milliseconds), blanks around.
bool parseTime(const QString &text, QTime &out)
{
    const QString t = text.trimmed();
    int at = 0;
    // Reads digits at the shared cursor `at` and answers how many it took, so 0 means the number
    // is missing. The digit limit also keeps `value` far from overflow.
    auto number = [&](int maxDigits, int &value) {
        int n = 0;
        value = 0;
        while (at < t.size() && n < maxDigits && t[at] >= u'0' && t[at] <= u'9') value = value * 10 + (t[at++].unicode() - '0'), ++n;
        return n;
    };
    int h = 0, m = 0, sec = 0, ms = 0;
    // The order matters: the length is tested before `t[at++]`, which both checks the colon and
    // steps over it.
    if (!number(2, h) || at >= t.size() || t[at++] != u':' || !number(2, m)) return false;
    if (at < t.size() && t[at] == u':') {
        ++at;
        if (!number(2, sec)) return false;
        if (at < t.size() && t[at] == u'.') {
            ++at;
            const int start = at;
            if (!number(3, ms)) return false;
            // Scaling goes by the digits read, not by the value, so leading zeros count: ".05"
            // took two digits and is multiplied once, giving 50 ms.
            for (int k = at - start; k < 3; ++k) ms *= 10;   // ".5" is 500 ms
        }
    }
    // Leftover characters refuse the whole text instead of being cut off: "12:30x" and
    // "12:30:15.1234" both fail here.
    if (at != t.size()) return false;
    // Ranges are left to QTime: "25:00" gets this far but makes an invalid time. `out` is
    // overwritten even then, so callers must look at the answer first.
    out = QTime(h, m, sec, ms);
    return out.isValid();
}

bool parseDate(const QString &text, QDate &out)
{
    // A single "d" and "M" take one or two digits, and a day the month lacks, such as 31.2.2024,
    // gives an invalid date.
    out = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
    return out.isValid();
}


} // namespace

void RegisterSysUtilsDates(ScriptEngine &e)
{
    auto N = [&](const char *decl, NativeFn fn) { e.registerFunction(QString::fromLatin1(decl), std::move(fn)); };

    N("function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean;", [](NativeCall &c) {
        const QDate d(int(c.toInt(0)), int(c.toInt(1)), int(c.toInt(2)));
        // QDate also holds years before 1, which are refused here. On failure the out argument is
        // not written, so the script's variable is left alone.
        const bool ok = d.isValid() && d.year() >= 1;
        if (ok) c.arg(3).setFloat(qx::DateToDateTime(d));
        c.setBool(ok);
    });
    N("function TryEncodeTime(Hour, Min, Sec, MSec: Word; out Time: TDateTime): Boolean;", [](NativeCall &c) {
        const QTime t(int(c.toInt(0)), int(c.toInt(1)), int(c.toInt(2)), int(c.toInt(3)));
        if (t.isValid()) c.arg(4).setFloat(qx::TimeToDateTime(t));
        c.setBool(t.isValid());
    });
    N("function StrToTime(const S: string): TDateTime;", [](NativeCall &c) {
        QTime t;
        if (!parseTime(c.toStr(0), t)) c.raise(QStringLiteral("'%1' is not a valid time").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setFloat(qx::TimeToDateTime(t));
    });
    N("function StrToDateTime(const S: string): TDateTime;", [](NativeCall &c) {
        // "dd.mm.yyyy", optionally followed by a time
        const QString s = c.toStr(0).trimmed();
        // The text is already trimmed, so a blank found here separates two parts. parseTime trims
        // its own part, which lets several blanks stand between date and time.
        const int space = int(s.indexOf(QLatin1Char(' ')));
        QDate d;
        QTime t(0, 0);
        bool ok = space < 0 ? parseDate(s, d) : parseDate(s.left(space), d) && parseTime(s.mid(space + 1), t);
        // Tried just for texts without a blank, so a bad date followed by a good time still fails.
        // "10:30" becomes 1899-12-30 10:30, which is 0.4375. The failed parseDate left `d`
        // invalid, hence the new date.
        if (!ok && space < 0 && parseTime(s, t)) {   // a time alone is that time on day 0
            d = QDate(1899, 12, 30);
            ok = true;
        }
        if (!ok) c.raise(QStringLiteral("'%1' is not a valid date and time").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setFloat(qx::EncodeDateTime(d, t));
    });
    N("procedure DateTimeToString(var Result: string; const Format: string; DateTime: TDateTime);", [](NativeCall &c) {
        const long double dt = c.toFloat(2);
        if (!qx::IsValidDateTime(dt)) c.raise(QStringLiteral("Invalid date/time value"), QStringLiteral("EConvertError"));
        // The routine is a procedure, so the text goes back through its var parameter instead of a
        // function result.
        c.arg(0).setStr(qx::FormatDateTime(c.toStr(1), dt));
    });
    N("function FloatToDateTime(const Value: Extended): TDateTime;", [](NativeCall &c) {
        const long double v = c.toFloat(0);
        if (!qx::IsValidDateTime(v))
            c.raise(QStringLiteral("'%1' is not a valid date and time").arg(qx::FloatToStr(v)), QStringLiteral("EConvertError"));
        c.setFloat(v);
    });
    N("function DateTimeToUnix(const AValue: TDateTime): Int64;", [](NativeCall &c) {
        // Days since 1970 become seconds: 25569.5 is half a day past the epoch and gives 43200.
        const long double secs = (c.toFloat(0) - kUnixDateDelta) * 86400.0L;
        // std::llround has no defined result outside the Int64 range, so NaN, infinities and
        // values close to the limit (about 9.22e18) must be refused before it runs.
        if (!std::isfinite(secs) || std::fabs(secs) > 9.2e18L) c.raise(QStringLiteral("Invalid date/time value"), QStringLiteral("EConvertError"));
        // Rounding rather than truncating recovers the whole second when the day fraction cannot
        // be held exactly and lands slightly below it.
        c.setInt(std::llround(secs));
    });
    N("function UnixToDateTime(const AValue: Int64): TDateTime;", [](NativeCall &c) {
        // The cast comes before the division so the part of the day survives: 43200 gives 25569.5,
        // where an integer division would lose the time.
        c.setFloat((long double)c.toInt(0) / 86400.0L + kUnixDateDelta);
    });
    N("function IsLeapYear(Year: Word): Boolean;", [](NativeCall &c) { c.setBool(QDate::isLeapYear(int(c.toInt(0)))); });
    N("function DaysInAMonth(const AYear, AMonth: Word): Word;", [](NativeCall &c) {
        // Day 1 exists in every month, so an invalid date here means a bad year or month, such as
        // month 13.
        const QDate d(int(c.toInt(0)), int(c.toInt(1)), 1);
        if (!d.isValid()) c.raise(QStringLiteral("Invalid argument to date encode"), QStringLiteral("EConvertError"));
        c.setInt(d.daysInMonth());
    });
    N("function IncMonth(const Date: TDateTime; NumberOfMonths: Integer = 1): TDateTime;", [](NativeCall &c) {
        // the day is kept, or becomes the month's last day when the month is shorter; the time stays
        const long double dt = c.toFloat(0);
        const QDate d = qx::DateTimeToDate(dt);
        if (!d.isValid()) c.raise(QStringLiteral("Invalid date/time value"), QStringLiteral("EConvertError"));
        // A negative count moves back. 31 January 2023 plus 1 gives 28 February 2023; moving on
        // from that result gives 28 March, so repeated single steps can differ from one larger
        // step.
        const QDate moved = d.addMonths(int(c.toInt(1)));
        // The range is tested after the move because a large count can carry a valid date out of
        // the years 1 to 9999.
        if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
            c.raise(QStringLiteral("Invalid argument to date encode"), QStringLiteral("EConvertError"));
        c.setFloat(qx::EncodeDateTime(moved, qx::DateTimeToTime(dt)));
    });
}

} // namespace pscript::stdlib
