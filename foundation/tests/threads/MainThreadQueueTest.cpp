// The hand-over queue's steps belong to the GUI thread: a wait in another thread serves none of them.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/GuiThreadDelete.h"
#include "foundation/threads/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts the steps it sees run and in which thread.
struct StepProbe {
    std::atomic<int> ran{0}, ranElsewhere{0};
    void Post()
    {
        TMainThreadQueue::Instance().Post([this] {
            ++ran;
            if (!TMainThreadQueue::Instance().IsMainThread())
                ++ranElsewhere;
        });
    }
};

// A wait in another thread that ends when its condition holds, with a step queued for the GUI thread.
void WaitElsewhereWithAStepQueued(StepProbe &probe)
{
    probe.Post();
    std::atomic<bool> flag{false};
    bool answer = false;
    std::thread other([&] {
        std::thread setter([&] { flag = true; TMainThreadQueue::Instance().Wake(); });
        answer = TMainThreadQueue::Instance().ServeUntil([&] { return flag.load(); }, 60000);
        setter.join();
    });
    other.join();
    EXPECT_TRUE(answer);
}

#ifdef NDEBUG
TEST(MainThreadQueueTest, AWaitOutsideTheGuiThreadLeavesTheStepsToTheGuiThread)
{
    StepProbe probe;
    WaitElsewhereWithAStepQueued(probe);
    EXPECT_EQ(probe.ran.load(), 0);
    std::thread([] { EXPECT_EQ(TMainThreadQueue::Instance().Serve(), 0); }).join();
    EXPECT_EQ(probe.ran.load(), 0);
    EXPECT_TRUE(qx::test::WaitFor([&] { return probe.ran.load() == 1; }));
    EXPECT_EQ(probe.ranElsewhere.load(), 0);
}
#else
TEST(MainThreadQueueDeathTest, AWaitOutsideTheGuiThreadStopsADebugBuild)
{
    // A child program of its own: the forked copy of this many-threaded process would start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StepProbe probe;
            WaitElsewhereWithAStepQueued(probe);
        },
        "ServeUntil called outside the GUI thread");
}
#endif

// Counts its own destruction and the thread it happened in.
struct Owned {
    Owned(std::atomic<int> *g, std::atomic<int> *e) : gone(g), goneElsewhere(e) {}
    std::atomic<int> *gone, *goneElsewhere;
    ~Owned()
    {
        ++*gone;
        if (!TMainThreadQueue::Instance().IsMainThread())
            ++*goneElsewhere;
    }
};

TEST(MainThreadQueueTest, AnObjectLetGoOfInAnotherThreadGoesInTheGuiThreadAfterTheStepsBeforeIt)
{
    std::atomic<int> gone{0}, goneElsewhere{0};
    StepProbe probe;
    std::thread other([&] {
        probe.Post();
        qx::DeleteInGuiThread(std::make_unique<Owned>(&gone, &goneElsewhere));
    });
    other.join();
    EXPECT_EQ(gone.load(), 0);
    EXPECT_TRUE(qx::test::WaitFor([&] { return gone.load() == 1; }));
    EXPECT_EQ(probe.ran.load(), 1);
    EXPECT_EQ(goneElsewhere.load(), 0);
    // In the GUI thread it goes at once.
    qx::DeleteInGuiThread(std::make_unique<Owned>(&gone, &goneElsewhere));
    EXPECT_EQ(gone.load(), 2);
}

} // namespace
