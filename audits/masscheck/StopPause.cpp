/*
 * Wait sleeps on a condition variable that Stop signals. Nothing here clears m_stopped, so after a
 * stop each later Wait returns false at once.
 */
#include "StopPause.h"

#include <chrono>
#include <memory>

namespace qx {

namespace {
std::mutex g_clockLock;
std::shared_ptr<StopPause::Clock> g_clock;
} // namespace

void StopPause::SetClockForTests(Clock clock)
{
    std::lock_guard guard(g_clockLock);
    // Shared, so a pause already using the clock keeps it alive when another is set.
    g_clock = clock ? std::make_shared<Clock>(std::move(clock)) : nullptr;
}

bool StopPause::Wait(int64_t ms)
{
    if (Stopped())
        return false;
    if (ms <= 0)
        return true;
    std::shared_ptr<Clock> clock;
    {
        std::lock_guard guard(g_clockLock);
        clock = g_clock;
    }
    // Called with no lock held, so the clock may itself call Stop or WaitStopped.
    if (clock)
        return (*clock)(ms, *this) && !Stopped();
    std::unique_lock lock(m_lock);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; });
    return !m_stopped;
}

void StopPause::Stop()
{
    std::lock_guard guard(m_lock);
    m_stopped = true;
    m_wake.notify_all();
}

bool StopPause::Stopped() const
{
    std::lock_guard guard(m_lock);
    return m_stopped;
}

void StopPause::WaitStopped()
{
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this] { return m_stopped; });
}

} // namespace qx
