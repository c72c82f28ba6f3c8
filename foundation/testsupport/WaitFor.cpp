#include "WaitFor.h"

#include "foundation/threads/MainThreadQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace qx::test {

namespace {
// How often the condition is asked again when nothing in the event loop changed it (a worker's flag).
constexpr int kPollMs = 5;
} // namespace

bool WaitFor(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (!queue.IsMainThread()) {
        // Another thread (a peer's handler, a helper thread of the test) has nothing to serve.
        const QDeadlineTimer deadline(bound);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        return true;
    }
    if (!QCoreApplication::instance())
        return queue.ServeUntil(condition, int(bound.count()));

    // The queue's steps reach the event loop through its notifier; a step queued before it existed is
    // served here as well.
    queue.EnsureNotifier();
    const QDeadlineTimer deadline(bound);
    // What the served steps queued for the event loop (a message a finishing step shows after itself)
    // is done before the condition is asked.
    auto settled = [&] {
        queue.Serve();
        QCoreApplication::sendPostedEvents();
        return condition();
    };
    while (!settled()) {
        if (deadline.hasExpired())
            return false;
        // A nested loop: timers, queued signals and the queue's notifier run as in the program, and a
        // deleteLater of this level is carried out too.
        QEventLoop loop;
        QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace qx::test
