#include "MainThreadQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

TMainThreadQueue &TMainThreadQueue::Instance()
{
    static TMainThreadQueue queue;
    return queue;
}

TMainThreadQueue::TMainThreadQueue()
    : FFallbackMain(std::this_thread::get_id())
{
}

bool TMainThreadQueue::IsMainThread() const
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == FFallbackMain;
}

void TMainThreadQueue::PostServe()
{
    // One queued call a step: the GUI thread's event loop (also a modal dialog's) serves it.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [this] { Serve(); }, Qt::QueuedConnection);
}

void TMainThreadQueue::Run(const std::function<void()> &step)
{
    if (IsMainThread()) {
        step();
        return;
    }
    auto call = std::make_shared<Call>();
    call->step = step;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FPending.push_back(call);
    }
    FHasWork.notify_all();
    PostServe();
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(FLock);
        FCallDone.wait(lock, [&] { return call->done; });
        error = call->error;
    }
    if (error)
        std::rethrow_exception(error);
}

int TMainThreadQueue::Serve()
{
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
        }
        {
            std::lock_guard<std::mutex> lock(FLock);
            call->error = error;
            call->done = true;
        }
        FCallDone.notify_all();
        ++served;
    }
    return served;
}

bool TMainThreadQueue::ServeUntil(const std::function<bool()> &done, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        unsigned wakes;
        {
            std::lock_guard<std::mutex> lock(FLock);
            wakes = FWakeCount;
        }
        Serve();
        if (done())
            return true;
        std::unique_lock<std::mutex> lock(FLock);
        auto ready = [&] { return !FPending.empty() || FWakeCount != wakes; };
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
    {
        std::lock_guard<std::mutex> lock(FLock);
        ++FWakeCount;
    }
    FHasWork.notify_all();
}
