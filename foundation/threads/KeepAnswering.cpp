#include "KeepAnswering.h"

#include <QCoreApplication>
#include <QThread>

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

} // namespace qx
