#pragma once
// An auto-reset event: Set releases exactly one Wait; a Set that comes before the Wait is kept.
#include <condition_variable>
#include <mutex>

class TAutoResetEvent {
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FSignalled = true;
        }
        FCond.notify_one();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(FLock);
        FCond.wait(lock, [this] { return FSignalled; });
        FSignalled = false;
    }

private:
    std::mutex FLock;
    std::condition_variable FCond;
    bool FSignalled = false;
};
