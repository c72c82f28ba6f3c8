#pragma once
// The listening half of every fake service: a socket on a loopback address, one thread accepting, and
// serving threads that each serve one connection at a time: an accepted connection goes to an idle
// serving thread, or to a new one when all are busy, so every connection is served at once as before,
// without a thread made and torn down per connection (which would cost more than the answer itself and
// make a speed run measure the fake). stop() closes the socket, waits until every connection has been
// served and joins the serving threads.
#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qx {

class LoopbackListener {
public:
    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Starts listening on `host` (a free port) and calls `serve` with each accepted socket; `serve`
    // closes it.
    void start(const QByteArray &host, std::function<void(int fd)> serve);
    void stop();
    bool stopping() const { return m_stop; }
    int port() const { return m_port; }
    // Connections served at once, at most.
    int peak() const { return m_peak; }
    // Serving threads made so far, and those of them waiting for a connection now.
    int servers() const;
    int idleServers() const;

private:
    void acceptLoop(int listenFd);
    void serveLoop();

    std::function<void(int)> m_serve;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_peak{0};
    std::thread m_acceptor;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<int> m_waiting; // accepted, not yet taken by a serving thread
    int m_idle = 0;            // serving threads waiting for a connection
    int m_active = 0;          // connections taken and not yet served
    bool m_closing = false;    // serving threads end once nothing waits
    std::vector<std::thread> m_servers;
};

} // namespace qx
