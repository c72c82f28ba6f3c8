// The one TDateTime conversion and the Delphi formats built on it.
#include "foundation/core/DelphiDateTime.h"
#include "foundation/core/DelphiFormat.h"
#include <gtest/gtest.h>

namespace {

// Milliseconds in a day: 0.4L / kMsDay is 0.4 ms as a fraction of a day.
constexpr long double kMsDay = 86400000.0L;

TEST(DelphiDateTime, DecodesRoundingTheWholeValueToTheMillisecond)
{
    struct Case { long double dt; const char *text; };
    // The whole part counts days from 1899-12-30 and the fraction's size is the time of day,
    // whatever the sign: -1.25 is one day back, at 06:00. So -0.25 and 0.25 name the same moment.
    // Just above -2 the time is 23:59:59.9996 of day -1, which rounds to midnight of day -2.
    const Case cases[] = {
        {0, "1899-12-30 00:00:00.000"},
        {1.25L, "1899-12-31 06:00:00.000"},
        {-1.25L, "1899-12-29 06:00:00.000"},            // the fraction is the time for negative days too
        {-0.25L, "1899-12-30 06:00:00.000"},
        {1 - 0.4L / kMsDay, "1899-12-31 00:00:00.000"},   // within half a millisecond of midnight: the next day
        {1 - 0.6L / kMsDay, "1899-12-30 23:59:59.999"},
        {-2 + 0.4L / kMsDay, "1899-12-28 00:00:00.000"},  // and for negative days away from zero
        {0.5L - 0.4L / kMsDay, "1899-12-30 12:00:00.000"},
        {45292.5L, "2024-01-01 12:00:00.000"},
        {-693593.0L, "0001-01-01 00:00:00.000"},
        {2958465.999L, "9999-12-31 23:58:33.600"},
    };
    for (const Case &c : cases) {
        const QDateTime d = qx::DateTimeToQDateTime(c.dt);
        EXPECT_EQ(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), c.text) << double(c.dt);
        EXPECT_EQ(qx::DateTimeToDate(c.dt), d.date());
        EXPECT_EQ(qx::DateTimeToTime(c.dt), d.time());
        // FormatDateTime shows the same moment
        EXPECT_EQ(qx::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), c.dt).toStdString(), c.text) << double(c.dt);
    }
    // One day before the first valid date, one day after the last, and NaN, which fails every
    // range comparison.
    for (long double bad : {-693594.0L, 2958466.0L, (long double)NAN}) {
        EXPECT_FALSE(qx::IsValidDateTime(bad));
        EXPECT_FALSE(qx::DateTimeToQDateTime(bad).isValid());
    }
}

TEST(DelphiDateTime, EncodesAndComesBack)
{
    // Covers a leap day's last millisecond, a day before the zero date with a time, and the first
    // valid day.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1)), QDateTime(QDate(1970, 1, 1), QTime(0, 0))};
    for (const QDateTime &m : moments) EXPECT_EQ(qx::DateTimeToQDateTime(qx::QDateTimeToDateTime(m)), m) << m.toString().toStdString();
    EXPECT_EQ(qx::EncodeDateTime(QDate(1970, 1, 1)), 25569.0L);
    // Day -1 with a quarter day gives -1.25; plain addition would give -0.75.
    EXPECT_EQ(qx::EncodeDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25L);
}

TEST(DelphiFormat, FormatErrorsAndLimits)
{
    using qx::FormatArg;
    // "2.35" is padded to width 5 on the left, 7 to width 4 on the right, and %0:s goes back to
    // the first argument.
    EXPECT_EQ(qx::Format(QStringLiteral("%s=%5.2f|%-4d|%x|%0:s"), {FormatArg::fromStr(QStringLiteral("a")), FormatArg::fromFloat(2.345L),
                                                                FormatArg::fromInt(7), FormatArg::fromInt(255)}).toStdString(),
              "a= 2.35|7   |FF|a");
    struct Bad { const char *fmt; const char *message; bool tooLong; };
    // Each runs with the single string "x" and 100 as last argument: %d meets a string, the second
    // %s finds nothing, and a width of 400 exceeds 100.
    const Bad bad[] = {
        {"%d", "Format '%d' invalid or incompatible with argument", false},
        {"%s %s", "No argument for format '%s %s'", false},
        {"%400s", "Out of memory", true},
    };
    for (const Bad &b : bad) {
        try {
            (void)qx::Format(QString::fromLatin1(b.fmt), {FormatArg::fromStr(QStringLiteral("x"))}, 100);
            // Without this a call that does not throw would pass unnoticed.
            ADD_FAILURE() << b.fmt;
        } catch (const qx::FormatError &e) {
            EXPECT_EQ(e.message().toStdString(), b.message);
            EXPECT_EQ(e.tooLong(), b.tooLong);
        }
    }
}

} // namespace
