// Long GUI-thread work in slices: the event loop turns between its steps once a slice's time is up, and
// never in another thread.
#include "foundation/threads/KeepAnswering.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

TEST(KeepAnswering, TimersRunBetweenStepsOfTheGuiThreadOnly)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const auto work = [](std::chrono::milliseconds slice, int steps) {
        qx::KeepAnswering answering(slice);
        for (int i = 0; i < steps; ++i) {
            QElapsedTimer busy;
            busy.start();
            while (busy.nsecsElapsed() < 200000) // a step of 0.2 ms
            {
            }
            answering.Step();
        }
    };
    work(std::chrono::milliseconds(5), 100);
    EXPECT_GE(ticks, 2) << "20 ms of work in slices of 5 ms turns the loop";
    ticks = 0;
    work(std::chrono::hours(1), 50);
    EXPECT_EQ(ticks, 0) << "a slice longer than the work never turns it";
    std::thread other([&] { work(std::chrono::milliseconds(0), 50); });
    other.join();
    EXPECT_EQ(ticks, 0) << "another thread turns nothing";
}
