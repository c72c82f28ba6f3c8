#include "GlobalErrorsLogList.h"

#include <QDateTime>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_newError{false};
std::mutex g_hookLock;
TGlobalErrorsLogList::BeepHook g_beep;

} // namespace

void TGlobalErrorsLogList::Add(const QString &message)
{
    {
        // The local time is read under the list's lock too: the C library's time-zone set-up is not
        // safe to run from two threads at once.
        std::lock_guard<std::mutex> guard(Mutex());
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        TObjStringList::Add(stamp + QStringLiteral(", Data: ") + message);
    }
    BeepHook beep;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        beep = g_beep;
    }
    if (beep)
        beep();
    g_newError.store(true);
}

bool TGlobalErrorsLogList::NewErrorFlag()
{
    return g_newError.load();
}

void TGlobalErrorsLogList::SetNewErrorFlag(bool value)
{
    g_newError.store(value);
}

bool TGlobalErrorsLogList::TakeNewErrorFlag()
{
    return g_newError.exchange(false);
}

void TGlobalErrorsLogList::SetBeepHook(BeepHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_beep = std::move(hook);
}
