#pragma once
// A worker's pause that a stop ends at once. Tests put a fake clock in place of the waiting
// (SetClockForTests): it gets the pause's length and decides when it ends; WaitStopped lets it hold the
// pause until the stop comes.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qx {

class StopPause {
public:
    // Returns false when stopped (before or during the wait), true when the time ran out.
    bool Wait(int64_t ms);
    void Stop();
    bool Stopped() const;
    // Blocks until Stop (for fake clocks).
    void WaitStopped();

    // The fake clock: called with the length of every pause (ms > 0) in place of the real wait; its
    // answer is Wait's. Empty restores the real clock.
    using Clock = std::function<bool(int64_t ms, StopPause &pause)>;
    static void SetClockForTests(Clock clock);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
};

} // namespace qx
