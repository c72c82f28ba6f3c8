#pragma once
// A small HTTP server on 127.0.0.1 for the client's tests: one thread accepts, one thread a connection.
// Each path has a handler that writes whatever bytes it likes (odd status codes, missing headers,
// stalled or huge bodies). Every request is recorded as it arrived on the wire. Given a certificate and
// its key, the server speaks TLS (https).
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    struct Request {
        QByteArray head; // request line and headers
        QByteArray body;
        QByteArray method;
        QByteArray target;
        QByteArray header(const QByteArray &name) const;
    };
    // Writes the response; `send` returns false once the peer has gone.
    using Handler = std::function<void(const Request &, const std::function<bool(const QByteArray &)> &send)>;

    struct Tls {
        QString certFile; // PEM
        QString keyFile;  // PEM
    };

    TestHttpServer();
    explicit TestHttpServer(const Tls &tls);
    ~TestHttpServer();

    int port() const { return m_port; }
    QString url(const QString &path) const;
    void on(const QByteArray &path, Handler handler);
    // A complete response with the given status line tail, headers and body.
    void reply(const QByteArray &path, int code, const QByteArray &headers, const QByteArray &body);
    std::vector<Request> requests() const;
    Request last() const;
    // Connections that ended before their handler finished writing (the client hung up).
    int cutConnections() const { return m_cut; }
    static QByteArray response(int code, const QByteArray &headers, const QByteArray &body);

private:
    void start();
    void acceptLoop();
    void serve(int fd);

    void *m_tls = nullptr; // SSL_CTX when the server speaks TLS
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cut{0};
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::map<QByteArray, Handler> m_handlers;
    std::vector<Request> m_requests;
    std::atomic<int> m_active{0};
};
