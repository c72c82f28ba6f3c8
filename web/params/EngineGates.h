#pragma once
// The two engine request gates: one request sequence at a time to Yandex, and one to Google, across
// every thread of the process (the parameter fetchers and the position monitor's result pages take
// the same gates). A gate is held from the first request of a fetch until its value is read, captcha
// waits included. Waiting ends when the waiter's run is stopped or its time is up; the wait then
// fails and the fetch gives up without a value.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace qx {

class EngineGate {
public:
    // Waits until the gate is free and takes it; false when `stop` was requested first (also when it
    // already is) or `timeout` passed.
    bool Acquire(std::stop_token stop, std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    void Release();
    // Frees the gate whoever holds it (start-up, before any worker runs).
    void ForceRelease() { Release(); }
    bool Held() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable_any m_free;
    bool m_held = false;
};

EngineGate &YandexGate();
EngineGate &GoogleGate();
// Start-up: both gates free.
void ReleaseEngineGates();

// Holds a gate for a scope; Taken() says whether the wait succeeded.
class EngineGateLock {
public:
    EngineGateLock(EngineGate &gate, std::stop_token stop,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds::max())
        : m_gate(gate), m_taken(gate.Acquire(std::move(stop), timeout))
    {
    }
    ~EngineGateLock()
    {
        if (m_taken)
            m_gate.Release();
    }
    EngineGateLock(const EngineGateLock &) = delete;
    EngineGateLock &operator=(const EngineGateLock &) = delete;
    bool Taken() const { return m_taken; }

private:
    EngineGate &m_gate;
    bool m_taken;
};

} // namespace qx
