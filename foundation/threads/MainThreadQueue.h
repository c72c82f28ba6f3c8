#pragma once
// The hand-over queue: how a worker runs a step in the GUI thread and waits for it.
//
// A worker calls Run; the call is queued, the GUI thread is told through its event loop, and the
// worker blocks until the GUI thread has run it. An exception the step raises is carried back and
// raised again in the worker. The GUI thread also serves the queue while it waits for a worker to end
// (ServeUntil), so a worker blocked in a step never deadlocks an owner that is waiting for it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TMainThreadQueue {
public:
    static TMainThreadQueue &Instance();

    // True in the GUI thread: the application's thread, or, before an application exists, the thread
    // that first used the queue.
    bool IsMainThread() const;

    // Runs `step` in the GUI thread and returns when it has run; its exception is raised again here.
    // Called in the GUI thread it simply runs the step.
    void Run(const std::function<void()> &step);

    // GUI thread: runs the steps waiting now, one at a time; returns how many ran.
    int Serve();
    // GUI thread: serves steps until `done` holds or `timeoutMs` (negative: no limit) has passed;
    // returns the last answer of `done`.
    bool ServeUntil(const std::function<bool()> &done, int timeoutMs = -1);
    // Makes a waiting ServeUntil test its condition again (a worker that ended calls it).
    void Wake();
    // Takes and releases the queue's lock: after a thread's end was seen, everything that thread did
    // here (its last Wake) is ordered before the caller's next step.
    void Sync();
    // Makes sure the GUI thread's event loop learns of new steps (set up in the GUI thread; asked for
    // from another thread). The worker base calls it when a worker is built.
    void EnsureNotifier();
    // The GUI thread's event loop is told of new steps.
    bool NotifierReady() const { return FNotifierReady.load(); }

private:
    TMainThreadQueue();
    struct Call {
        std::function<void()> step;
        std::exception_ptr error;
        bool done = false;
    };
    void PostServe();

    mutable std::mutex FLock;
    std::condition_variable FHasWork; // the GUI thread waits here in ServeUntil
    std::condition_variable FCallDone; // workers wait here for their call
    std::deque<std::shared_ptr<Call>> FPending;
    unsigned FWakeCount = 0;
    std::thread::id FFallbackMain;
    int FWakeFd;
    class QSocketNotifier *FNotifier = nullptr;
    std::atomic<bool> FNotifierReady{false};
    std::atomic<bool> FNotifierRequested{false};
};
