// The stopwatch: seconds since the last start. Each reading is held between two clocks of the test's
// own, one started before and one after the stopwatch's start, so no reading depends on how busy the
// machine is.
#include "foundation/core/TimeGetClass.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

double Seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

TEST(TimeGetClassTest, CountsSecondsFromTheLastStart)
{
    QElapsedTimer before;
    before.start();
    TTimeGetClass t;
    QElapsedTimer after;
    after.start();
    QThread::msleep(30); // what the stopwatch measures
    const double afterBefore = Seconds(after);
    const double reading = t.GetTime();
    const double beforeReading = Seconds(before);
    EXPECT_GE(reading, afterBefore);
    EXPECT_LE(reading, beforeReading);
    EXPECT_GE(reading, 0.030);

    // A restart counts from zero again: the reading stays within the time since the restart; without
    // the restart it would be 30 ms more.
    QElapsedTimer beforeRestart;
    beforeRestart.start();
    EXPECT_TRUE(t.StartTime());
    const double restarted = t.GetTime();
    EXPECT_LE(restarted, Seconds(beforeRestart));
}

} // namespace
