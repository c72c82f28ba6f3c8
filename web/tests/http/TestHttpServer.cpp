#include "TestHttpServer.h"

#include <QList>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

TestHttpServer::TestHttpServer()
{
    std::signal(SIGPIPE, SIG_IGN);
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_acceptor.join();
    while (m_active > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void TestHttpServer::on(const QByteArray &path, Handler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers[path] = std::move(handler);
}

QByteArray TestHttpServer::response(int code, const QByteArray &headers, const QByteArray &body)
{
    QByteArray out = "HTTP/1.0 " + QByteArray::number(code) + " Status\r\n" + headers;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return out + body;
}

void TestHttpServer::reply(const QByteArray &path, int code, const QByteArray &headers, const QByteArray &body)
{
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
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++m_active;
        std::thread([this, fd] {
            serve(fd);
            --m_active;
        }).detach();
    }
}

void TestHttpServer::serve(int fd)
{
    QByteArray data;
    char buf[65536];
    qsizetype headEnd = -1;
    while (headEnd < 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        data.append(buf, n);
        headEnd = data.indexOf("\r\n\r\n");
    }
    if (headEnd < 0) {
        ::close(fd);
        return;
    }
    Request req;
    req.head = data.left(headEnd);
    const QList<QByteArray> first = req.head.left(req.head.indexOf("\r\n")).split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    const qsizetype want = req.header("Content-Length").toLongLong();
    req.body = data.mid(headEnd + 4);
    while (req.body.size() < want) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        req.body.append(buf, n);
    }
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
    auto send = [&](const QByteArray &bytes) {
        qsizetype off = 0;
        while (alive && off < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + off, size_t(bytes.size() - off), MSG_NOSIGNAL);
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
    if (!alive)
        ++m_cut;
    ::shutdown(fd, SHUT_WR);
    // Drain so the client sees an orderly close.
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0 && ::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    ::close(fd);
}
