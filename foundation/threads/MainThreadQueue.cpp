#include "MainThreadQueue.h"

#include "foundation/errlog/AppGlobalExceptionLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// When the application is built, its thread's event loop gets the queue's notifier at once, before
// any worker (of whichever thread) queues a step.
void SetUpNotifierWithTheApplication()
{
    TMainThreadQueue::Instance().EnsureNotifier();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(SetUpNotifierWithTheApplication)

TMainThreadQueue &TMainThreadQueue::Instance()
{
    // Never destroyed: a worker that has just ended may still be waking the queue while the program's
    // statics go away at exit.
    static TMainThreadQueue *queue = new TMainThreadQueue;
    return *queue;
}

TMainThreadQueue::TMainThreadQueue()
    : FFallbackMain(std::this_thread::get_id())
    , FWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    EnsureNotifier();
}

void TMainThreadQueue::EnsureNotifier()
{
    // The GUI thread's event loop (a modal dialog's as well) learns of new steps through an eventfd:
    // a worker writes to it, the notifier in the GUI thread reads it and serves the queue.
    QCoreApplication *app = QCoreApplication::instance();
    if (FNotifierReady.load() || FWakeFd < 0 || !app)
        return;
    if (!IsMainThread()) {
        // A worker built by another worker: the GUI thread sets the notifier up itself, once.
        if (!FNotifierRequested.exchange(true))
            QMetaObject::invokeMethod(app, [this] { EnsureNotifier(); }, Qt::QueuedConnection);
        return;
    }
    if (FNotifier)
        return;
    FNotifier = new QSocketNotifier(FWakeFd, QSocketNotifier::Read);
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier, [this] {
        uint64_t count = 0;
        while (read(FWakeFd, &count, sizeof count) > 0) {
        }
        Serve();
    });
    FNotifierReady.store(true);
    // Steps queued before the notifier was ready found no one to tell: serve them from the loop too.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof one);
}

bool TMainThreadQueue::IsMainThread() const
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == FFallbackMain;
}

void TMainThreadQueue::PostServe()
{
    // A step already served by a waiting GUI thread leaves nothing for the notifier to do.
    if (FNotifierReady.load()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof one);
    }
}

void TMainThreadQueue::Enqueue(const std::shared_ptr<Call> &call)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FPending.push_back(call);
    }
    FHasWork.notify_all();
    PostServe();
}

void TMainThreadQueue::Run(const std::function<void()> &step)
{
    if (IsMainThread()) {
        step();
        return;
    }
    auto call = std::make_shared<Call>();
    call->step = step;
    call->waited = true;
    Enqueue(call);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(FLock);
        call->finished.wait(lock, [&] { return call->done; });
        // Moved out: the exception then belongs to this thread alone.
        error = std::move(call->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void TMainThreadQueue::Post(std::function<void()> step)
{
    auto call = std::make_shared<Call>();
    call->step = std::move(step);
    Enqueue(call);
}

bool TMainThreadQueue::InGuiThread(const char *caller) const
{
    if (IsMainThread())
        return true;
#ifndef NDEBUG
    // Steps touch windows: run in another thread (a project freed by a loader, waiting for its jobs)
    // one repaints a widget there. Objects that own workers are destroyed in the GUI thread.
    std::fprintf(stderr, "TMainThreadQueue::%s called outside the GUI thread; its steps are the GUI thread's.\n",
                 caller);
    std::abort();
#endif
    return false;
}

int TMainThreadQueue::Serve()
{
    if (!InGuiThread("Serve"))
        return 0;
    int served = 0;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FPending.empty())
                break;
            call = FPending.front();
            FPending.pop_front();
        }
        // Run without the lock: a step may wait for something that queues another step.
        std::exception_ptr error;
        try {
            call->step();
        } catch (...) {
            error = std::current_exception();
            if (!call->waited)
                qx::LogCurrentException();
        }
        call->step = nullptr; // what the step holds is released in this thread
        if (call->waited) {
            {
                std::lock_guard<std::mutex> lock(FLock);
                call->error = std::move(error); // no reference stays in this thread
                call->done = true;
            }
            // Only the worker of this call wakes; the call stays alive through our reference.
            call->finished.notify_one();
        }
        ++served;
    }
    return served;
}

bool TMainThreadQueue::ServeUntil(const std::function<bool()> &done, int timeoutMs)
{
    // Outside the GUI thread nothing is served: the wait only asks `done` again on each wake.
    const bool gui = InGuiThread("ServeUntil");
    if (gui)
        EnsureNotifier();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        unsigned wakes;
        {
            std::lock_guard<std::mutex> lock(FLock);
            wakes = FWakeCount;
        }
        if (gui)
            Serve();
        if (done())
            return true;
        std::unique_lock<std::mutex> lock(FLock);
        auto ready = [&] { return (gui && !FPending.empty()) || FWakeCount != wakes; };
        if (timeoutMs < 0) {
            // A short slice as well, in case the condition changes without a Wake.
            FHasWork.wait_for(lock, std::chrono::milliseconds(50), ready);
        } else {
            if (Clock::now() >= deadline) {
                lock.unlock();
                return done();
            }
            FHasWork.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)), ready);
        }
    }
}

void TMainThreadQueue::Wake()
{
    // Notified under the lock: once a waiter has taken the lock after this, the waking thread no
    // longer touches the queue.
    std::lock_guard<std::mutex> lock(FLock);
    ++FWakeCount;
    FHasWork.notify_all();
}

void TMainThreadQueue::Sync()
{
    std::lock_guard<std::mutex> lock(FLock);
}
