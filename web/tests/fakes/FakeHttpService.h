#pragma once
// A stand-in for an outside HTTP service, on a loopback address, for tests only. One thread accepts,
// one thread serves each connection (threads are kept and used again for later connections). A request is answered by the first route that matches its method
// and target (exact "path?query", or a regular expression), else by a handler registered for its path
// (query ignored), else by 404. A route answers with bytes (a whole raw response, odd ones included),
// a file, or a handler that writes what it likes; it may wait first, stall until the client hangs up,
// or close without a word. Requests in absolute form ("GET http://host/x", as through a proxy) are
// served by their path and marked proxied. Every request is recorded as it arrived, with the peak of
// connections served at once. Given a certificate and its key, the service speaks TLS.
#include "LoopbackListener.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qx {

class TFakeHttpService {
public:
    struct Request {
        QByteArray head; // request line and headers
        QByteArray body;
        QByteArray method;
        QByteArray target; // as sent
        QByteArray path;   // the target's path and query (absolute form reduced)
        bool proxied = false;
        QByteArray header(const QByteArray &name) const;
        QByteArray requestLine() const;
    };
    // Writes the response; `send` returns false once the peer has gone.
    using Send = std::function<bool(const QByteArray &)>;
    using Handler = std::function<void(const Request &, const Send &send)>;

    struct Tls {
        QString certFile; // PEM
        QString keyFile;  // PEM
    };

    struct Route {
        QByteArray method = "*"; // or "GET", "POST" ...
        QString target;          // exact path?query, or "~regex" matched against the whole path?query
        Handler handler;         // writes the answer; none: close without one
        int delayMs = 0;         // waited before answering (ends early when the service stops)
        bool stall = false;      // hold the connection open, silent, until the client hangs up
        bool close = false;      // after the answer (if any), close at once without draining
    };

    explicit TFakeHttpService(const QByteArray &host = "127.0.0.1");
    explicit TFakeHttpService(const Tls &tls, const QByteArray &host = "127.0.0.1");
    ~TFakeHttpService();
    TFakeHttpService(const TFakeHttpService &) = delete;
    TFakeHttpService &operator=(const TFakeHttpService &) = delete;

    int port() const { return m_listener.port(); }
    const QByteArray &host() const { return m_host; }
    // "http://127.0.0.1:PORT" (https with TLS) followed by `path`.
    QString url(const QString &path = QString()) const;
    QString address() const { return url(); }

    void addRoute(Route route);
    // Shorthands: a whole raw response, or a complete 200 response of the given type.
    void routeBytes(const QByteArray &method, const QString &target, const QByteArray &raw, int delayMs = 0,
                    bool close = false);
    void routeBody(const QString &target, const QByteArray &contentType, const QByteArray &body);
    // Reads a fixture folder's `routes` file: lines "METHOD TARGET FILE [delay=MS] [close] [stall]".
    // A ".http" file is the whole raw response (Content-Length added when missing); any other file is
    // served 200 with a type by its extension. `expand` rewrites a raw response's text before it is
    // sent ({endpoint:NAME} markers). False with `error` set when the file or a line is bad.
    bool loadRoutes(const QString &folder, const std::function<QByteArray(const QByteArray &)> &expand,
                    QString *error = nullptr);

    // Path handlers (query ignored), the older interface of the client tests.
    void on(const QByteArray &path, Handler handler);
    void reply(const QByteArray &path, int code, const QByteArray &headers, const QByteArray &body);

    std::vector<Request> requests() const;
    Request last() const;
    int requestCount() const;
    // Connections that ended before their handler finished writing (the client hung up).
    int cutConnections() const { return m_cut; }
    int peakConnections() const { return m_listener.peak(); }
    // Threads made to serve connections, and those of them idle now (each serves one at a time and is
    // used again for a later one).
    int servingThreads() const { return m_listener.servers(); }
    int idleServingThreads() const { return m_listener.idleServers(); }
    // Called for every request as it arrives (before it is answered), on the connection's thread.
    void setObserver(std::function<void(const Request &)> observer);
    // Kept connections: after an answer the connection waits for the client's next request (unless the
    // client asked to close, or the route closes). The handlers must then frame their answers
    // (Content-Length) and say "Connection: keep-alive" to an HTTP/1.0 client. Off by default: one
    // request per connection.
    void setKeepAlive(bool on) { m_keepAlive = on; }

    static QByteArray response(int code, const QByteArray &headers, const QByteArray &body);
    // A raw response with its Content-Length added when the head has none.
    static QByteArray withLength(const QByteArray &raw);
    static QByteArray contentTypeFor(const QString &fileName);

private:
    void start();
    void serve(int fd);
    bool waitStop(int ms);

    QByteArray m_host;
    void *m_tls = nullptr; // SSL_CTX when the service speaks TLS
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cut{0};
    std::atomic<bool> m_keepAlive{false};
    mutable std::mutex m_lock;
    std::condition_variable m_stopped;
    std::vector<Route> m_routes;
    std::map<QByteArray, Handler> m_handlers;
    std::vector<Request> m_requests;
    std::function<void(const Request &)> m_observer;
    LoopbackListener m_listener; // last: stopped first, while everything it serves with still exists
};

} // namespace qx
