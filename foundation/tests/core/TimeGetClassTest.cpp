// The stopwatch: seconds since the last start.
#include "foundation/core/TimeGetClass.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(TimeGetClassTest, CountsSecondsFromTheLastStart)
{
    TTimeGetClass t;
    const double first = t.GetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    QThread::msleep(30);
    const double later = t.GetTime();
    EXPECT_GE(later, 0.025);
    EXPECT_TRUE(t.StartTime());
    EXPECT_LT(t.GetTime(), later);
}

} // namespace
