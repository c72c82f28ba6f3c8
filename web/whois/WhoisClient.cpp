/*
 * Sends one whois question over TCP and collects the answer. A single deadline is set before the
 * name look-up, so connecting, sending and receiving share what is left of it. The socket is
 * non-blocking and each wait goes through waitFor, which watches both the deadline and the stop
 * token.
 */
#include "WhoisClient.h"

#include "foundation/core/TextCodec.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits for `events` in slices, so a stop is seen within a tenth of a second.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline, const std::stop_token &stop)
{
    while (!stop.stop_requested()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, events, 0};
        // A negative remainder means a deadline that never expires, so it also waits in full
        // slices. With 250 ms left the waits are about 100, 100 and 50 ms.
        const int slice = left < 0 || left > 100 ? 100 : int(left);
        const int n = ::poll(&p, 1, slice);
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // then reports it.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}

} // namespace

bool qx::WhoisAsk(const QString &address, const QString &question, int timeoutMs, std::stop_token stop,
                  QString &answer, QString *error)
{
    answer.clear();
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QString host = address.trimmed();
    QString port = QStringLiteral("43");
    const qsizetype colon = host.lastIndexOf(u':');
    // Only a lone colon with text before it splits off a port: "host:4343" gives port 4343, while
    // an IPv6 address such as "::1" has several colons and stays whole.
    if (colon > 0 && !host.left(colon).contains(u':')) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.isEmpty())
        return fail(QStringLiteral("no whois server"));
    const QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : 30000);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), port.toLatin1().constData(), &hints, &res) != 0 || !res)
        return fail(QStringLiteral("cannot resolve %1").arg(host));
    Socket sock;
    bool connected = false;
    for (addrinfo *ai = res; ai && !connected; ai = ai->ai_next) {
        // Closes the failed attempt before trying the next address. If socket() then fails, fd is
        // -1 and the destructor closes nothing twice.
        if (sock.fd >= 0)
            ::close(sock.fd);
        sock.fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (sock.fd < 0)
            continue;
        if (::connect(sock.fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS && waitFor(sock.fd, POLLOUT, deadline, stop)) {
            // Being writable only says that the connection attempt has ended; SO_ERROR tells
            // whether it succeeded.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            connected = err == 0;
        }
    }
    freeaddrinfo(res);
    if (!connected)
        return fail(stop.stop_requested() ? QStringLiteral("stopped") : QStringLiteral("cannot connect to %1").arg(address));

    const QByteArray line = question.toUtf8() + "\r\n";
    qsizetype sent = 0;
    while (sent < line.size()) {
        if (!waitFor(sock.fd, POLLOUT, deadline, stop))
            return fail(QStringLiteral("time-out"));
        // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE, whose
        // default action ends the process. A call may take only part of the line, hence the
        // running offset.
        const ssize_t n = ::send(sock.fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return fail(QStringLiteral("connection lost"));
        if (n > 0)
            sent += n;
    }
    QByteArray bytes;
    char buf[16384];
    for (;;) {
        if (!waitFor(sock.fd, POLLIN, deadline, stop))
            return fail(stop.stop_requested() ? QStringLiteral("stopped") : QStringLiteral("time-out"));
        const ssize_t n = ::recv(sock.fd, buf, sizeof buf, 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            // A connection lost after some bytes have come ends the answer and keeps them.
            if (bytes.isEmpty())
                return fail(QStringLiteral("connection lost"));
            break;
        }
        // The last piece is cut to fit the cap: with 1048000 bytes held, 576 more are taken.
        bytes.append(buf, qsizetype(qMin<ssize_t>(n, kWhoisAnswerCap - bytes.size())));
        if (bytes.size() >= kWhoisAnswerCap)
            break; // enough: a registry's record is a few kilobytes
    }
    answer = DecodeText(bytes, LegacyCodePage::Cp1251).toLower();
    return true;
}
