/*
 * A loopback TCP peer that serves one connection at a time on its own thread, running the given
 * handler on each. Waits are cut into 50 ms polls that check m_stop, so the destructor can end the
 * loops and join the thread. What ReadExactly takes in is also kept under a lock, so another
 * thread can read it through Received.
 */
#include "RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawPeer::RawPeer(Handler handler) : m_handler(std::move(handler))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port lets the kernel choose a free one, which getsockname then reports.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_accepted;
            // The descriptor is closed after the handler returns, so a handler must not close it
            // itself.
            m_handler(fd, *this);
            ::close(fd);
        }
    });
}

RawPeer::~RawPeer()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool RawPeer::ReadExactly(int fd, QByteArray &out, int n)
{
    out.clear();
    while (out.size() < n && !m_stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[512];
        // Never asks for more than is missing: with n = 600, a full first read of 512 leaves a cap
        // of 88, and later bytes stay in the socket.
        const ssize_t got = ::recv(fd, buf, size_t(qMin<qsizetype>(n - out.size(), sizeof buf)), 0);
        if (got <= 0)
            return false;
        out.append(buf, got);
        Record(QByteArray(buf, got));
    }
    return out.size() == n;
}

void RawPeer::HoldUntilGone(int fd)
{
    while (!m_stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[256];
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return;
    }
}

bool RawPeer::GoneWithin(int fd, int ms)
{
    // Each turn counts as 50 ms, so ms = 120 allows three polls.
    for (int waited = 0; waited < ms && !m_stop.load(); waited += 50) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[256];
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return true;
    }
    // Being stopped counts as gone.
    return m_stop.load();
}

void RawPeer::Record(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_received += bytes;
}

QByteArray RawPeer::Received() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_received;
}
