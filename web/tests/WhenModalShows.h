#pragma once
// Window tests: runs `act` on the modal window once it is up (polled by a timer; the modal call the test
// makes next waits for it).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qx::test {

inline void WhenModalShows(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// The same for the first modal window of type T, when another modal window is up before it.
template <typename T>
void WhenModalOfTypeShows(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace qx::test
