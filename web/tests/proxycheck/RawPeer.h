#pragma once
// A one-connection-at-a-time TCP peer on 127.0.0.1 that hands each accepted socket to a handler: the
// stand-in for proxies that misbehave at the byte level (odd SOCKS replies, silence).
#include <QByteArray>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class RawPeer {
public:
    // The handler reads and writes the connected socket; it returns when it is done with it.
    using Handler = std::function<void(int fd, RawPeer &peer)>;
    explicit RawPeer(Handler handler);
    ~RawPeer();
    int Port() const { return m_port; }
    // Reads exactly n bytes (false when the peer went or the peer is stopping).
    bool ReadExactly(int fd, QByteArray &out, int n);
    // Blocks until the peer is stopped or the client hangs up.
    void HoldUntilGone(int fd);
    // Waits up to `ms` for the client to hang up (or the peer to stop); true when it did.
    bool GoneWithin(int fd, int ms);
    void Record(const QByteArray &bytes);
    QByteArray Received() const;
    int Accepted() const { return m_accepted.load(); }

private:
    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_lock;
    QByteArray m_received;
    std::thread m_thread;
};
