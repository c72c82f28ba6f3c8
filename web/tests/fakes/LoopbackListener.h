#pragma once
// The listening half of every fake service: a socket on a loopback address, one thread accepting, one
// detached thread serving each connection; stop() closes the socket and waits until every connection
// has been served.
#include <QByteArray>
#include <atomic>
#include <functional>
#include <thread>

namespace qx {

class LoopbackListener {
public:
    // Starts listening on `host` (a free port) and calls `serve` with each accepted socket; `serve`
    // closes it.
    void start(const QByteArray &host, std::function<void(int fd)> serve);
    void stop();
    bool stopping() const { return m_stop; }
    int port() const { return m_port; }
    int peak() const { return m_peak; }

private:
    void acceptLoop();

    std::function<void(int)> m_serve;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_active{0};
    std::atomic<int> m_peak{0};
    std::thread m_acceptor;
};

} // namespace qx
