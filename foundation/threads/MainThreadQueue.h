#pragma once
// The hand-over queue: how a worker runs a step in the GUI thread and waits for it.
//
// A worker calls Run; the call is queued, the GUI thread is told through its event loop, and the
// worker blocks until the GUI thread has run it. An exception the step raises is carried back and
// raised again in the worker. Each call has its own completion: finishing one step wakes only the
// worker that waits for it. Post queues a step without waiting (results, status lines); Run is for
// steps whose answer the worker needs (a question to the user, the next work item). The GUI thread also serves the queue while it waits for a worker to end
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
    // Queues `step` for the GUI thread and returns at once, from any thread (the GUI thread's own
    // posts also run later, from its event loop or a wait). Steps run in the order they were queued,
    // Run's and Post's alike. An exception of a posted step is written to the exception log.
    void Post(std::function<void()> step);

    // GUI thread: runs the steps waiting now, one at a time; returns how many ran. Steps never run in
    // another thread: there a debug build stops at once, a release build serves nothing.
    int Serve();
    // GUI thread: serves steps until `done` holds or `timeoutMs` (negative: no limit) has passed;
    // returns the last answer of `done`. Like Serve, never runs a step outside the GUI thread.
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
        bool waited = false; // Run: a worker waits on `finished`; Post: no one does
        std::condition_variable finished;
    };
    void Enqueue(const std::shared_ptr<Call> &call);
    // True in the GUI thread; elsewhere false, and a debug build stops with a message naming `caller`.
    bool InGuiThread(const char *caller) const;
    void PostServe();

    mutable std::mutex FLock;
    std::condition_variable FHasWork; // the GUI thread waits here in ServeUntil
    std::deque<std::shared_ptr<Call>> FPending;
    unsigned FWakeCount = 0;
    std::thread::id FFallbackMain;
    int FWakeFd;
    class QSocketNotifier *FNotifier = nullptr;
    std::atomic<bool> FNotifierReady{false};
    std::atomic<bool> FNotifierRequested{false};
};
