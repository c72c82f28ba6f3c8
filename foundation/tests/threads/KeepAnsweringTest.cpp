// Long GUI-thread work in slices: the event loop turns between its steps once a slice's time is up, and
// never in another thread; a step that cannot be cut runs in a thread of its own meanwhile.
#include "foundation/threads/KeepAnswering.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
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

// One long step in a thread of its own: the event loop turns until it has run, its exception comes back,
// and in another thread it runs at once.
TEST(KeepAnswering, AnswerWhileTurnsTheLoopUntilTheWorkHasRun)
{
    std::atomic<int> ticks{0};
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranIn;
    bool sawTicks = false;
    // The work ends only once the loop has turned meanwhile (or after a generous bound).
    qx::AnswerWhile([&] {
        ranIn = std::this_thread::get_id();
        QElapsedTimer bound;
        bound.start();
        while (ticks < 3 && bound.elapsed() < 20000)
            std::this_thread::yield();
        sawTicks = ticks >= 3;
    });
    EXPECT_NE(ranIn, gui);
    EXPECT_TRUE(sawTicks) << "timers ran while the work did";

    EXPECT_THROW(qx::AnswerWhile([] { throw std::runtime_error("disk full"); }), std::runtime_error);

    std::thread other([&] {
        const std::thread::id self = std::this_thread::get_id();
        qx::AnswerWhile([&] { ranIn = std::this_thread::get_id(); });
        EXPECT_EQ(ranIn, self);
    });
    other.join();
}
