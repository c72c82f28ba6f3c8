// A loader's own thread: it runs its job only after the release, a shutdown before it ends the thread
// without the job, and the owner's destructor serves the job's GUI-thread steps until the thread ends.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/ReleasedThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class Loader : public qx::ReleasedThread {
public:
    explicit Loader(std::atomic<int> &stepsInGui) : m_stepsInGui(stepsInGui) { StartThread(); }
    ~Loader() override
    {
        ShutDown();
        m_running = false;
        // After the thread has ended, in the GUI thread.
        AwaitThread([this] {
            if (isFinished() && TMainThreadQueue::Instance().IsMainThread())
                ++m_stepsInGui;
        });
    }
    std::atomic<bool> jobRan{false}, runningInJob{false};

protected:
    void Job() override
    {
        jobRan = true;
        runningInJob = Running();
        // GUI-thread steps while the owner may be waiting in its destructor.
        for (int i = 0; i < 3 && Running(); ++i)
            InGuiThread([this] {
                if (TMainThreadQueue::Instance().IsMainThread())
                    ++m_stepsInGui;
            });
        EndJob([this] {
            if (TMainThreadQueue::Instance().IsMainThread())
                ++m_stepsInGui;
        });
    }

private:
    std::atomic<int> &m_stepsInGui;
};

TEST(ReleasedThread, TheJobRunsAfterTheReleaseWithItsStepsInTheGuiThread)
{
    std::atomic<int> steps{0};
    auto loader = std::make_unique<Loader>(steps);
    EXPECT_FALSE(loader->jobRan);
    loader->Release();
    ASSERT_TRUE(qx::test::WaitFor([&] { return loader->Finished(); }));
    EXPECT_TRUE(loader->runningInJob);
    EXPECT_FALSE(loader->Running());
    EXPECT_EQ(steps, 4);
    loader.reset();
    EXPECT_EQ(steps, 5);
}

TEST(ReleasedThread, AShutDownBeforeTheReleaseEndsTheThreadWithoutTheJob)
{
    std::atomic<int> steps{0};
    auto loader = std::make_unique<Loader>(steps);
    loader->ShutDown();
    loader->Release();
    ASSERT_TRUE(qx::test::WaitFor([&] { return loader->isFinished(); }));
    EXPECT_FALSE(loader->jobRan);
    EXPECT_FALSE(loader->Finished());
    loader.reset();
    EXPECT_EQ(steps, 1); // only the destructor's own step
}

TEST(ReleasedThread, TheDestructorServesTheStepsOfARunningJob)
{
    std::atomic<int> steps{0};
    auto loader = std::make_unique<Loader>(steps);
    loader->Release();
    // No event loop runs here: only the destructor's serving lets the job's steps through.
    ASSERT_TRUE(qx::test::WaitFor([&] { return loader->jobRan.load(); }));
    loader.reset();
    EXPECT_GE(steps, 2); // the job's last step and the destructor's, in the GUI thread
}

} // namespace
