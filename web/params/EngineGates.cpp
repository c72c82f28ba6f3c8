#include "EngineGates.h"

namespace qx {

bool EngineGate::Acquire(std::stop_token stop, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto freeNow = [this] { return !m_held; };
    if (stop.stop_requested())
        return false;
    bool got;
    if (timeout == std::chrono::milliseconds::max())
        got = m_free.wait(lock, stop, freeNow);
    else
        got = m_free.wait_for(lock, stop, timeout, freeNow);
    if (!got || stop.stop_requested())
        return false;
    m_held = true;
    return true;
}

void EngineGate::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = false;
    }
    m_free.notify_one();
}

bool EngineGate::Held() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_held;
}

EngineGate &YandexGate()
{
    static EngineGate gate;
    return gate;
}

EngineGate &GoogleGate()
{
    static EngineGate gate;
    return gate;
}

void ReleaseEngineGates()
{
    YandexGate().ForceRelease();
    GoogleGate().ForceRelease();
}

} // namespace qx
