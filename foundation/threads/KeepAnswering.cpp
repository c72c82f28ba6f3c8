#include "KeepAnswering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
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
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Delivered once the loop runs, however soon the work ends.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the program is told to quit: the work is waited for all the same.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qx
