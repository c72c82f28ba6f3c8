#pragma once
// The one connection a proxy check opens: a TCP connection to a host, either direct or through a SOCKS4
// or SOCKS5 server (libcurl in connect-only mode), then raw lines sent and read over it. A failed
// connection says at which step it failed: reaching the server, the SOCKS handshake, or the SOCKS
// server's own connection to the host. Connecting (the
// SOCKS handshake with it) is bounded by the time-out, and so is everything sent and read once connected,
// all of it together: a peer that drips its bytes cannot stretch a check beyond twice the time-out.
// Abort from another thread ends a blocked call at once.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>

namespace qx {

class ProxyCheckSocket {
public:
    enum class Via { Direct, Socks4, Socks5 };
    // Where a Connect failed.
    enum class Step {
        None,
        Server,    // the TCP connection to the server (the SOCKS server, or the host itself)
        Handshake, // the SOCKS exchange: greeting, version, login, or no answer in time
        Target,    // the SOCKS server could not or would not connect to the host
    };

    ProxyCheckSocket();
    ~ProxyCheckSocket();
    ProxyCheckSocket(const ProxyCheckSocket &) = delete;
    ProxyCheckSocket &operator=(const ProxyCheckSocket &) = delete;

    // Bounds the connection attempt with the SOCKS handshake, and then all sends and reads together
    // (0 or less: no bound).
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int Timeout() const { return m_timeoutMs; }

    // Opens a connection to host:port; with a SOCKS server given, the server opens it on our behalf
    // (SOCKS4 sends `user` as its user id, SOCKS5 logs in with user and password and is given the host
    // by name, to look up itself). False with ErrorText and FailedStep.
    [[nodiscard]] bool Connect(Via via, const QString &socksHost, const QString &socksPort, const QString &user,
                               const QString &password, const QString &host, const QString &port);
    [[nodiscard]] bool Send(const QByteArray &bytes);
    // Reads up to the next LF; the line end (LF or CR LF) is removed. False with ErrorText on an error,
    // a closed connection, the connection's time-out (str::chproxy_sock_timed_out) or a line longer
    // than kMaxLine bytes (str::chproxy_sock_line_too_long).
    [[nodiscard]] bool RecvString(QByteArray &line);
    static constexpr qsizetype kMaxLine = 8192;
    // After the header lines: the body's bytes, `length` of them (negative: until the peer closes),
    // at most `most`; what came beyond `most` is not read. False with ErrorText when a body of known
    // length ends short of it (or of `most`), or on an error or the time-out.
    [[nodiscard]] bool RecvBody(QByteArray &body, qsizetype length, qsizetype most);

    QString LocalIP() const { return m_localIP; }
    int LocalPort() const { return m_localPort; }
    QString ErrorText() const { return m_error; }
    Step FailedStep() const { return m_step; }

    // Ends a running call at once (any thread); the connection is then of no further use.
    void Abort();
    // Forgets an earlier abort: the next Connect starts afresh. Called by the thread that connects.
    void ResetAbort();
    void Close();

private:
    bool waitReadable(bool forWrite);
    void fail(const QString &text);

    void *m_multi = nullptr;
    void *m_easy = nullptr;
    bool m_attached = false;
    long long m_fd = -1;
    int m_wake[2] = {-1, -1};
    int m_timeoutMs = 15000;
    QDeadlineTimer m_deadline; // of the exchange, set when the connection stands
    std::atomic<bool> m_aborted{false};
    QByteArray m_pending;
    QString m_localIP;
    int m_localPort = 0;
    QString m_error;
    Step m_step = Step::None;
    char m_errbuf[256] = {};
};

} // namespace qx
