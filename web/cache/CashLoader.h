#pragma once
// The thread that loads the parameter cache once at start-up: it waits for its event, runs the
// cache's load and ends. ShutDown ends it early (before the event, or between records).
#include "foundation/threads/AutoResetEvent.h"

#include <atomic>
#include <thread>

class TCashClass;

class TCashLoader {
public:
    explicit TCashLoader(TCashClass *cache);
    ~TCashLoader(); // ShutDown and join
    TCashLoader(const TCashLoader &) = delete;
    TCashLoader &operator=(const TCashLoader &) = delete;

    void ProcessLoad();
    void ShutDown();
    void Stop();
    bool Running() const { return m_running.load(); }
    bool Terminated() const { return m_terminated.load(); }
    bool Finished() const { return m_finished.load(); }
    void WaitFor();

private:
    void Execute();

    TCashClass *m_cache;
    TAutoResetEvent m_event;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
