/*
 * Holds a new thread at an event until its owner releases it or shuts it down, then runs the job
 * at most once. Both calls set the same event; the terminated flag, written before it, tells the
 * woken thread to leave without the job.
 */
#include "ReleasedThread.h"

#include "AutoResetEvent.h"
#include "MainThreadQueue.h"

qx::ReleasedThread::ReleasedThread() : m_start(std::make_unique<TAutoResetEvent>())
{
    TMainThreadQueue::Instance().EnsureNotifier();
}

qx::ReleasedThread::~ReleasedThread() = default;

void qx::ReleasedThread::StartThread()
{
    start();
}

void qx::ReleasedThread::Release()
{
    m_start->Set();
}

void qx::ReleasedThread::ShutDown()
{
    m_terminated.store(true);
    m_start->Set();
    TMainThreadQueue::Instance().Wake();
}

void qx::ReleasedThread::AwaitThread(const std::function<void()> &served)
{
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        queue.ServeUntil([this] { return isFinished(); });
        if (served)
            served();
    }
    wait();
    m_exit.Await();
}

void qx::ReleasedThread::InGuiThread(const std::function<void()> &step)
{
    TMainThreadQueue::Instance().Run(step);
}

void qx::ReleasedThread::EndJob(const std::function<void()> &step)
{
    try {
        InGuiThread(step);
    } catch (...) {
    }
    // Set before m_running is cleared, so whoever sees the job stop running finds it finished.
    m_finished.store(true);
    m_running.store(false);
    TMainThreadQueue::Instance().Wake();
}

void qx::ReleasedThread::run()
{
    // Declared first, so it is destroyed last and marks the exit on the early returns too.
    TThreadExitMark::Scope exiting(m_exit);
    if (m_terminated.load())
        return;
    m_start->Wait();
    if (m_terminated.load())
        return;
    m_running.store(true);
    Job();
}
