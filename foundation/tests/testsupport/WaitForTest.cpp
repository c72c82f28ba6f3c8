// The tests' way to wait: it serves workers' GUI-thread steps, queued calls and deleteLater while it
// waits, and gives up at its bound.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WaitForTest, ServesAWorkersStepInTheGuiThreadWhileWaiting)
{
    std::atomic<bool> handedBack{false};
    bool stepInGuiThread = false;
    std::thread worker([&] {
        TMainThreadQueue::Instance().Run([&] { stepInGuiThread = TMainThreadQueue::Instance().IsMainThread(); });
        handedBack = true;
    });
    // The main thread has to serve its queue here; going straight to join would leave the worker's
    // step unserved.
    const bool seen = qx::test::WaitFor([&] { return handedBack.load(); });
    // Joined before the checks, so stepInGuiThread is read only after the worker has ended.
    worker.join();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stepInGuiThread);
}

TEST(WaitForTest, RunsQueuedCallsTimersAndDeleteLater)
{
    // The QPointer turns null once the object is deleted, which shows that the deferred delete
    // ran.
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    bool queued = false, timer = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { queued = true; }, Qt::QueuedConnection);
    QTimer::singleShot(20, &context, [&] { timer = true; });
    EXPECT_TRUE(qx::test::WaitFor([&] { return doomed.isNull() && queued && timer; }));
}

TEST(WaitForTest, AConditionThatNeverHoldsEndsAtTheBound)
{
    int asked = 0;
    // The count only grows from 1, so the condition stays false; more than one call shows that it
    // is polled repeatedly.
    EXPECT_FALSE(qx::test::WaitFor([&] { return ++asked < 0; }, std::chrono::milliseconds(30)));
    EXPECT_GT(asked, 1);
}

} // namespace
