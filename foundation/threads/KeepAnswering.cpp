#include "KeepAnswering.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qx {

KeepAnswering::KeepAnswering(std::chrono::milliseconds slice)
    : m_slice(slice.count()),
      m_guiThread(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
{
    m_clock.start();
}

void KeepAnswering::turn()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_clock.restart();
}

void AnswerWhile(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard guard(lock);
            done = true;
        }
        ended.notify_one();
    });
    // The loop turns as KeepAnswering's do, never waiting inside it for events: a step that must not
    // run a waiting event loop (a worker's finishing step) may call this too.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::unique_lock guard(lock);
        if (ended.wait_for(guard, std::chrono::milliseconds(5), [&] { return done; }))
            break;
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qx
