/*
 * Serves scripted HTTP answers on a free loopback port, plain or over TLS, and records the
 * requests it receives. start() opens the socket and runs acceptLoop() on its own thread, which
 * gives each connection a detached thread in serve(). There one request is read and stored, its
 * handler or a 404 answers, and the connection closes. m_lock guards the handlers and the request
 * list, and m_active lets the destructor wait for the detached threads.
 */
#include "TestHttpServer.h"

#include <QList>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    // Splitting at LF leaves a CR on each line, which trimmed() removes. The first matching header
    // wins, and a missing one gives an empty array.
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
        // Bytes that OpenSSL has already decrypted are invisible to poll(), which could wait out
        // the timeout although data is at hand. A timeout and a poll error both return -1.
        if (!ssl || SSL_pending(ssl) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return -1;
        }
        return ssl ? SSL_read(ssl, buf, int(size)) : ::recv(fd, buf, size, 0);
    }
    ssize_t write(const char *data, size_t size) const
    {
        return ssl ? SSL_write(ssl, data, int(size)) : ::send(fd, data, size, MSG_NOSIGNAL);
    }
};

} // namespace

TestHttpServer::TestHttpServer()
{
    start();
}

TestHttpServer::TestHttpServer(const Tls &tls)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(ctx, tls.certFile.toLocal8Bit().constData()) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, tls.keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        SSL_CTX_free(ctx);
        // With a null context, url() and serve() both work as plain HTTP.
        ctx = nullptr;
    }
    m_tls = ctx;
    start();
}

void TestHttpServer::start()
{
    // SSL_write() has no counterpart to MSG_NOSIGNAL, so without this a client that hangs up early
    // could end the whole test process.
    std::signal(SIGPIPE, SIG_IGN);
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname() reads back below.
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    // The order matters: the acceptor has to finish first, so that m_active can only fall, and the
    // connection threads next, because they still use the members and the TLS context freed last.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_acceptor.join();
    while (m_active > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SSL_CTX_free(static_cast<SSL_CTX *>(m_tls));
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(m_port).arg(path);
}

void TestHttpServer::on(const QByteArray &path, Handler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A second handler for the same path replaces the first. Paths are looked up without their
    // query.
    m_handlers[path] = std::move(handler);
}

QByteArray TestHttpServer::response(int code, const QByteArray &headers, const QByteArray &body)
{
    // Each line in the headers argument must end in CR LF, because Content-Length follows
    // directly. A body of "ok" gives "Content-Length: 2".
    QByteArray out = "HTTP/1.0 " + QByteArray::number(code) + " Status\r\n" + headers;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return out + body;
}

void TestHttpServer::reply(const QByteArray &path, int code, const QByteArray &headers, const QByteArray &body)
{
    // The handler keeps its own copy of the finished bytes, so the caller's arrays need not
    // outlive this call.
    const QByteArray bytes = response(code, headers, body);
    on(path, [bytes](const Request &, const auto &send) { send(bytes); });
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

TestHttpServer::Request TestHttpServer::last() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.empty() ? Request{} : m_requests.back();
}

void TestHttpServer::acceptLoop()
{
    while (!m_stop) {
        // The short wait makes the loop look at m_stop again at least about every 100 ms while no
        // client comes.
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Sends small pieces at once instead of holding them back to be merged, so a handler's
        // separate writes are not delayed.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Counted before the thread exists; otherwise the destructor could see 0 and destroy the
        // object just as the thread begins.
        ++m_active;
        std::thread([this, fd] {
            serve(fd);
            --m_active;
        }).detach();
    }
}

void TestHttpServer::serve(int fd)
{
    Connection conn{fd, nullptr};
    if (m_tls) {
        conn.ssl = SSL_new(static_cast<SSL_CTX *>(m_tls));
        SSL_set_fd(conn.ssl, fd);
        timeval tv{5, 0}; // a peer that never finishes the handshake
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (SSL_accept(conn.ssl) != 1) {
            SSL_free(conn.ssl);
            ::close(fd);
            return;
        }
    }
    auto finish = [&] {
        if (conn.ssl) {
            SSL_shutdown(conn.ssl);
        }
        ::shutdown(fd, SHUT_WR);
        // Drain so the client sees an orderly close.
        char sink[4096];
        // Closing a socket with unread input makes TCP send a reset, which can cost the client the
        // end of the answer. The loop stops when the client closes or stays silent for 200 ms.
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        if (conn.ssl)
            SSL_free(conn.ssl);
        ::close(fd);
    };
    QByteArray data;
    char buf[65536];
    qsizetype headEnd = -1;
    while (headEnd < 0) {
        const ssize_t n = conn.read(buf, sizeof buf, 5000);
        if (n <= 0)
            break;
        data.append(buf, n);
        // Searches all the data again, since the blank line may be split between two reads.
        headEnd = data.indexOf("\r\n\r\n");
    }
    // A request whose head never completes is neither recorded nor answered.
    if (headEnd < 0) {
        finish();
        return;
    }
    Request req;
    req.head = data.left(headEnd);
    const QList<QByteArray> first = req.head.left(req.head.indexOf("\r\n")).split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    // A missing or unreadable length becomes 0, and then no further body is read.
    const qsizetype want = req.header("Content-Length").toLongLong();
    // Skips the four characters of the blank line; part of the body may have come with the head.
    req.body = data.mid(headEnd + 4);
    while (req.body.size() < want) {
        const ssize_t n = conn.read(buf, sizeof buf, 5000);
        if (n <= 0)
            break;
        req.body.append(buf, n);
    }
    // The handler is copied under the lock but runs after its release, so it can call on() or
    // requests() without a deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(req);
        QByteArray path = req.target;
        if (path.startsWith("http://")) // a proxy passes absolute targets on
            path = path.mid(path.indexOf('/', 7));
        const int q = path.indexOf('?');
        const auto it = m_handlers.find(q >= 0 ? path.left(q) : path);
        if (it != m_handlers.end())
            handler = it->second;
    }
    bool alive = true;
    // Repeats partial writes until all bytes are out. After one failed write it returns false and
    // later calls send nothing, so a handler can stop early.
    auto send = [&](const QByteArray &bytes) {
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
    if (handler)
        handler(req, send);
    else
        send(response(404, "Content-Type: text/html\r\n", "<html>not here</html>"));
    // Counts connections on which a write failed before the answer was complete.
    if (!alive)
        ++m_cut;
    finish();
}
