/*
 * Accepts TCP connections on an IPv4 address and hands each one to a pool of threads that grows
 * only when too few are idle. The accept loop queues the descriptor in m_waiting, then wakes a
 * serving thread or starts one; that thread takes the oldest entry and runs the callback on it.
 * The queue, the idle and active counts and m_closing are shared under m_lock. Shutdown ends the
 * acceptor first, then the serving threads.
 */
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

qx::LoopbackListener::~LoopbackListener()
{
    stop();
}

void qx::LoopbackListener::start(const QByteArray &host, std::function<void(int)> serve)
{
    // Process-wide: writing to a peer that has closed then fails with EPIPE instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    m_serve = std::move(serve);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one, which getsockname reads back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.constData(), &addr.sin_addr);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 128);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this, fd = m_listen] { acceptLoop(fd); });
}

void qx::LoopbackListener::stop()
{
    if (m_listen < 0)
        return;
    // The accept loop works on its own copy of the socket: it is closed only once the loop has ended,
    // so no descriptor number is reused under it.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listen);
    m_listen = -1;
    // Connections already accepted are still served; then the serving threads end.
    {
        std::lock_guard guard(m_lock);
        m_closing = true;
    }
    m_wake.notify_all();
    // Joined without m_lock, which the threads need in order to finish; the acceptor has ended, so
    // m_servers no longer grows.
    for (std::thread &t : m_servers)
        t.join();
    m_servers.clear();
}

int qx::LoopbackListener::servers() const
{
    std::lock_guard guard(m_lock);
    return int(m_servers.size());
}

int qx::LoopbackListener::idleServers() const
{
    std::lock_guard guard(m_lock);
    return m_idle;
}

void qx::LoopbackListener::acceptLoop(int listenFd)
{
    while (!m_stop) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::unique_lock guard(m_lock);
        m_waiting.push_back(fd);
        const int now = ++m_active;
        if (now > m_peak)
            m_peak = now;
        // Only this thread adds serving threads, so a connection never waits for one that is busy.
        if (m_idle >= int(m_waiting.size())) {
            guard.unlock();
            m_wake.notify_one();
        } else {
            // A woken thread counts as idle until it gets the lock, so the queue length matters:
            // with one idle thread and two queued connections, 1 >= 2 fails and a thread is added.
            m_servers.emplace_back([this] { serveLoop(); });
        }
    }
}

void qx::LoopbackListener::serveLoop()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        if (m_waiting.empty()) {
            if (m_closing)
                return;
            ++m_idle;
            m_wake.wait(guard, [this] { return !m_waiting.empty() || m_closing; });
            --m_idle;
            continue;
        }
        const int fd = m_waiting.front();
        m_waiting.pop_front();
        guard.unlock();
        m_serve(fd);
        guard.lock();
        --m_active;
    }
}
