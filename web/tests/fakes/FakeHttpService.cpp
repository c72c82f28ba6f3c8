/*
 * Answers HTTP requests on a loopback socket from the routes and path handlers a test has
 * registered. The listener hands each accepted descriptor to serve(), which does the TLS handshake
 * when there is a context, then reads, records, matches and answers requests until the connection
 * is no longer kept. Routes, handlers, recorded requests and the observer share m_lock; serve()
 * copies what it needs under it and calls out with the lock released, so a handler may use the
 * service's own methods. Destruction raises m_stop, stops the listener and only then frees the TLS
 * context.
 */
#include "FakeHttpService.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using qx::TFakeHttpService;

QByteArray TFakeHttpService::Request::requestLine() const
{
    // A request without header lines has no CRLF left in its head, because serve() cuts the head
    // before the blank line; the whole head is then the request line.
    const qsizetype end = head.indexOf("\r\n");
    return end < 0 ? head : head.left(end);
}

QByteArray TFakeHttpService::Request::header(const QByteArray &name) const
{
    // Splitting on LF leaves a CR at the end of each line, which the trimming of the value
    // removes. The first header of that name wins, and a missing one gives an empty value, which
    // serve() reads as length 0.
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

namespace {

// A connection, plain or TLS: reads wait for data at most `timeoutMs`.
struct Connection {
    int fd = -1;
    SSL *ssl = nullptr;

    ssize_t read(char *buf, size_t size, int timeoutMs) const
    {
        // TLS may hold decrypted bytes that an earlier read did not take. The socket can then look
        // idle, and polling it would time out although data is ready.
        if (!ssl || SSL_pending(ssl) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return -1;
        }
        return ssl ? SSL_read(ssl, buf, int(size)) : ::recv(fd, buf, size, 0);
    }
    ssize_t write(const char *data, size_t size) const
    {
        // MSG_NOSIGNAL makes a send to a departed client return an error instead of raising
        // SIGPIPE, which would end the test process.
        return ssl ? SSL_write(ssl, data, int(size)) : ::send(fd, data, size, MSG_NOSIGNAL);
    }
};

bool routeMatches(const TFakeHttpService::Route &route, const TFakeHttpService::Request &req)
{
    if (route.method != "*" && route.method != req.method)
        return false;
    const QString target = QString::fromLatin1(req.path);
    if (route.target.startsWith(u'~')) {
        // The group keeps alternatives inside the anchors: "~/a|/b" becomes \A(?:/a|/b)\z, which
        // matches "/a" and "/b" but not "/ax". Without it the first anchor would bind to "/a"
        // alone.
        const QRegularExpression re(QStringLiteral("\\A(?:%1)\\z").arg(route.target.mid(1)));
        return re.match(target).hasMatch();
    }
    return route.target == target;
}

} // namespace

TFakeHttpService::TFakeHttpService(const QByteArray &host)
    : m_host(host)
{
    start();
}

TFakeHttpService::TFakeHttpService(const Tls &tls, const QByteArray &host)
    : m_host(host)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(ctx, tls.certFile.toLocal8Bit().constData()) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, tls.keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
    // Set before start(), since serve() reads it without a lock on other threads as soon as a
    // client connects.
    m_tls = ctx;
    start();
}

void TFakeHttpService::start()
{
    m_listener.start(m_host, [this](int fd) { serve(fd); });
}

TFakeHttpService::~TFakeHttpService()
{
    {
        // The lock matters although the flag is atomic: without it the flag could change between
        // waitStop() testing it and going to sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_stopped.notify_all();
    m_listener.stop();
    // Freed after the listener has stopped, because serve() creates its SSL objects from this
    // context. A plain service passes null, which SSL_CTX_free ignores.
    SSL_CTX_free(static_cast<SSL_CTX *>(m_tls));
}

bool TFakeHttpService::waitStop(int ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // True when the stop arrived before or during the wait, false when the full time passed.
    return m_stopped.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

QString TFakeHttpService::url(const QString &path) const
{
    // The path is filled in last, so percent signs in it, as in "/a%20b", are not taken for
    // placeholders by a later arg().
    return QStringLiteral("%1://%2:%3%4")
        .arg(m_tls ? "https" : "http", QString::fromLatin1(m_host))
        .arg(m_listener.port())
        .arg(path);
}

void TFakeHttpService::addRoute(Route route)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // serve() takes the first match in this order, so a narrow route has to be added before a
    // broad one that also covers its target.
    m_routes.push_back(std::move(route));
}

void TFakeHttpService::routeBytes(const QByteArray &method, const QString &target, const QByteArray &raw,
                                  int delayMs, bool close)
{
    Route r;
    r.method = method;
    r.target = target;
    r.handler = [raw](const Request &, const Send &send) { send(raw); };
    r.delayMs = delayMs;
    r.close = close;
    addRoute(std::move(r));
}

void TFakeHttpService::routeBody(const QString &target, const QByteArray &contentType, const QByteArray &body)
{
    routeBytes("*", target, response(200, "Content-Type: " + contentType + "\r\n", body));
}

void TFakeHttpService::on(const QByteArray &path, Handler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Registering a path again replaces its handler, unlike addRoute(), where the earlier entry
    // wins.
    m_handlers[path] = std::move(handler);
}

void TFakeHttpService::reply(const QByteArray &path, int code, const QByteArray &headers, const QByteArray &body)
{
    // The answer is built once here and the same bytes go out for each request.
    const QByteArray bytes = response(code, headers, body);
    on(path, [bytes](const Request &, const Send &send) { send(bytes); });
}

void TFakeHttpService::setObserver(std::function<void(const Request &)> observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = std::move(observer);
}

QByteArray TFakeHttpService::response(int code, const QByteArray &headers, const QByteArray &body)
{
    // The headers must be empty or end with CRLF, as Content-Length is appended straight after
    // them. Code 200, "A: b\r\n" and body "hi" give "HTTP/1.0 200 Status\r\nA:
    // b\r\nContent-Length: 2\r\n\r\nhi".
    QByteArray out = "HTTP/1.0 " + QByteArray::number(code) + " Status\r\n" + headers;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return out + body;
}

QByteArray TFakeHttpService::withLength(const QByteArray &raw)
{
    // A fixture may use CRLF or bare LF line ends. The separator's length is remembered so that
    // the body starts at the right byte and the added header uses the same line end.
    qsizetype end = raw.indexOf("\r\n\r\n");
    qsizetype sep = 4;
    if (end < 0) {
        end = raw.indexOf("\n\n");
        sep = 2;
    }
    if (end < 0)
        return raw; // not a response at all: sent as it stands
    const QByteArray head = raw.left(end);
    // A response that already states its framing is left untouched, even when the stated length
    // differs from the body; a test can serve a deliberately odd one this way.
    for (const QByteArray &line : head.split('\n'))
        if (line.trimmed().toLower().startsWith("content-length:")
            || line.trimmed().toLower().startsWith("transfer-encoding:"))
            return raw;
    const QByteArray body = raw.mid(end + sep);
    const QByteArray eol = sep == 4 ? "\r\n" : "\n";
    // For "HTTP/1.0 200 OK\n\nabc" the head ends at 15, the body starts at 17, and the result is
    // "HTTP/1.0 200 OK\nContent-Length: 3\n\nabc".
    return head + eol + "Content-Length: " + QByteArray::number(body.size()) + eol + eol + body;
}

QByteArray TFakeHttpService::contentTypeFor(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"html" || ext == u"htm")
        return "text/html";
    if (ext == u"xml")
        return "text/xml";
    if (ext == u"json")
        return "application/json";
    if (ext == u"png")
        return "image/png";
    if (ext == u"gif")
        return "image/gif";
    if (ext == u"jpg" || ext == u"jpeg")
        return "image/jpeg";
    return "text/plain";
}

bool TFakeHttpService::loadRoutes(const QString &folder,
                                  const std::function<QByteArray(const QByteArray &)> &expand, QString *error)
{
    // Lets each error path set the message and return false in one statement; the caller may pass
    // no error string.
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QFile file(folder + QStringLiteral("/routes"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    int lineNo = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Blank and comment lines count too, so the number in a message is the line's real place
        // in the file.
        ++lineNo;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Runs of spaces and tabs collapse to one space first, so no part is empty. A target
        // therefore cannot contain a space.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 3)
            return fail(QStringLiteral("%1/routes:%2: METHOD TARGET FILE expected").arg(folder).arg(lineNo));
        Route route;
        route.method = parts[0];
        route.target = QString::fromUtf8(parts[1]);
        const QString name = QString::fromUtf8(parts[2]);
        for (int i = 3; i < parts.size(); ++i) {
            if (parts[i].startsWith("delay="))
                route.delayMs = parts[i].mid(6).toInt();
            else if (parts[i] == "close")
                route.close = true;
            else if (parts[i] == "stall")
                route.stall = true;
            else
                return fail(QStringLiteral("%1/routes:%2: unknown option").arg(folder).arg(lineNo));
        }
        QFile body(folder + u'/' + name);
        // The file must be readable for a stalled route as well, although its bytes are not sent.
        if (name.contains(QStringLiteral("..")) || !body.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1/routes:%2: cannot read %3").arg(folder).arg(lineNo).arg(name));
        QByteArray bytes = body.readAll();
        if (name.endsWith(QStringLiteral(".http")))
            bytes = withLength(expand ? expand(bytes) : bytes);
        else
            bytes = response(200, "Content-Type: " + contentTypeFor(name) + "\r\n", bytes);
        route.handler = [bytes](const Request &, const Send &send) { send(bytes); };
        // Routes are added line by line, so those from lines before a bad one stay registered when
        // loading fails.
        addRoute(std::move(route));
    }
    return true;
}

std::vector<TFakeHttpService::Request> TFakeHttpService::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

TFakeHttpService::Request TFakeHttpService::last() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.empty() ? Request{} : m_requests.back();
}

int TFakeHttpService::requestCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_requests.size());
}

void TFakeHttpService::serve(int fd)
{
    Connection conn{fd, nullptr};
    if (m_tls) {
        conn.ssl = SSL_new(static_cast<SSL_CTX *>(m_tls));
        SSL_set_fd(conn.ssl, fd);
        timeval tv{5, 0}; // a peer that never finishes the handshake
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // A failed handshake ends here, before any request is recorded. From this function on, the
        // descriptor is closed on every way out.
        if (SSL_accept(conn.ssl) != 1) {
            SSL_free(conn.ssl);
            ::close(fd);
            return;
        }
    }
    bool drain = true;
    // Half-closing first and reading what the client still sends avoids a reset: closing a socket
    // with unread input can discard an answer the client has not read yet. Draining ends when the
    // client closes or is quiet for 200 ms.
    auto finish = [&] {
        if (conn.ssl)
            SSL_shutdown(conn.ssl);
        ::shutdown(fd, drain ? SHUT_WR : SHUT_RDWR);
        // Drain so the client sees an orderly close.
        char sink[4096];
        pollfd p{fd, POLLIN, 0};
        while (drain && ::poll(&p, 1, 200) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        // SSL_set_fd leaves ownership of the descriptor with the caller, so freeing the SSL object
        // does not close it.
        if (conn.ssl)
            SSL_free(conn.ssl);
        ::close(fd);
    };
    QByteArray data; // read and not yet taken as a request
    char buf[65536];
    // Serves one request; true when the connection is kept for another.
    const auto serveOne = [&](bool firstRequest) -> bool {
        // A kept connection waits for its next request until the client hangs up or the service stops.
        while (!firstRequest && data.isEmpty() && !m_stop) {
            // Waiting in steps of 100 ms lets the loop notice m_stop. A hang-up or a poll error
            // also leaves it, and the read below then finds out.
            pollfd p{fd, POLLIN, 0};
            if ((conn.ssl && SSL_pending(conn.ssl) > 0) || ::poll(&p, 1, 100) != 0)
                break;
        }
        if (!firstRequest && data.isEmpty() && m_stop)
            return false;
        qsizetype headEnd = data.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            // The five seconds apply to each read, not to the whole head.
            const ssize_t n = conn.read(buf, sizeof buf, 5000);
            if (n <= 0)
                break;
            data.append(buf, n);
            headEnd = data.indexOf("\r\n\r\n");
        }
        // Also the normal end of a kept connection whose client hung up. Nothing is recorded for
        // an incomplete head.
        if (headEnd < 0)
            return false;
        Request req;
        req.head = data.left(headEnd);
        const QList<QByteArray> first = req.requestLine().split(' ');
        // value() gives an empty string for a missing word, so a malformed request line is still
        // recorded and usually ends in the 404.
        req.method = first.value(0);
        req.target = first.value(1);
        req.path = req.target;
        if (req.path.startsWith("http://") || req.path.startsWith("https://")) { // absolute form: a proxy's
            req.proxied = true;
            const qsizetype slash = req.path.indexOf('/', req.path.indexOf("//") + 2);
            req.path = slash < 0 ? QByteArray("/") : req.path.mid(slash);
        }
        const qsizetype want = req.header("Content-Length").toLongLong();
        // This may take more than the body; when the connection is kept, the surplus goes back
        // into data below.
        req.body = data.mid(headEnd + 4);
        data.clear();
        while (req.body.size() < want) {
            const ssize_t n = conn.read(buf, sizeof buf, 5000);
            // A body cut short is not an error: the request goes on with the bytes that arrived.
            if (n <= 0)
                break;
            req.body.append(buf, n);
        }
        const bool keep = m_keepAlive && req.header("Connection").toLower() != "close";
        if (keep && req.body.size() > want) { // the start of the next request
            // With a length of 3 and "abcGET /" read, the body becomes "abc" and "GET /" waits for
            // the next round.
            data = req.body.mid(want);
            req.body.truncate(want);
        }
        Route chosen;
        bool routed = false;
        std::function<void(const Request &)> observer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Recorded before any delay, stall or answer, so a test can see a request that is
            // still being held.
            m_requests.push_back(req);
            observer = m_observer;
            for (const Route &route : m_routes)
                if (routeMatches(route, req)) {
                    chosen = route;
                    routed = true;
                    break;
                }
            if (!routed) {
                // Handlers are looked up without the query: "/a?b=1" finds the one for "/a". The
                // rest of chosen keeps its defaults, so there is no delay, stall or early close.
                const int q = req.path.indexOf('?');
                const auto it = m_handlers.find(q >= 0 ? req.path.left(q) : req.path);
                if (it != m_handlers.end()) {
                    chosen.handler = it->second;
                    routed = true;
                }
            }
        }
        // Runs on this connection's thread, so a slow observer holds up the answer.
        if (observer)
            observer(req);
        bool alive = true;
        // A write may take only part of the bytes, hence the loop. After one failure, later calls
        // return false without touching the socket, so a handler can use the result to stop.
        Send send = [&](const QByteArray &bytes) {
            qsizetype off = 0;
            while (alive && off < bytes.size()) {
                const ssize_t n = conn.write(bytes.constData() + off, size_t(bytes.size() - off));
                if (n <= 0)
                    alive = false;
                else
                    off += n;
            }
            return alive;
        };
        // A stop during the delay ends the connection without an answer and without counting it as
        // cut.
        if (chosen.delayMs > 0 && waitStop(chosen.delayMs)) {
            return false;
        }
        if (chosen.stall) {
            // Silent until the client hangs up or the service stops.
            while (!m_stop) {
                pollfd p{fd, POLLIN, 0};
                // Whatever the client sends meanwhile is read and dropped; only a result of zero
                // or less counts as hanging up.
                if (::poll(&p, 1, 100) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0)
                    break;
            }
            return false;
        }
        if (!routed)
            send(response(404, "Content-Type: text/html\r\n", "<html>not here</html>"));
        else if (chosen.handler)
            chosen.handler(req, send);
        if (!alive)
            ++m_cut;
        // Makes finish() shut both directions and skip the drain.
        if (chosen.close)
            drain = false;
        return keep && alive && !chosen.close && !m_stop;
    };
    for (bool firstRequest = true; serveOne(firstRequest); firstRequest = false) {
    }
    finish();
}
