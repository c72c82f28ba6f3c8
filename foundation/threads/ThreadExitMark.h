#pragma once
// The end of a QThread's run(), made visible to ThreadSanitizer. QThread::wait() orders its caller after
// the thread through QtCore's own futex-based lock, which the sanitizer cannot see when the thread had
// already ended before wait() was called: whatever the thread touched last (the condition of an event it
// waited on, say) then looks unordered with the owner freeing it. run() holds a Scope for its whole body;
// the owner calls Await() after wait().
#include <atomic>

class TThreadExitMark {
public:
    class Scope {
    public:
        explicit Scope(TThreadExitMark &mark) : FMark(mark) {}
        ~Scope() { FMark.FExited.store(true, std::memory_order_release); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        TThreadExitMark &FMark;
    };

    // After QThread::wait() has returned: orders the caller after everything run() did.
    void Await() const { (void)FExited.load(std::memory_order_acquire); }

private:
    std::atomic<bool> FExited{false};
};
