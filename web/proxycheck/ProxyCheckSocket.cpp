/*
 * Opens a connection through libcurl, then exchanges raw bytes over its socket with poll, send and
 * recv. Connect drives curl's multi interface until the transfer finishes, fails or is aborted,
 * and leaves the socket in m_fd; Send, RecvString and RecvBody then share one deadline and wait in
 * waitReadable. Bytes read past a line stay in m_pending for the next read, so header lines must
 * be read before the body. Abort sets a flag and wakes both kinds of wait; the flag stays set
 * until ResetAbort.
 */
#include "ProxyCheckSocket.h"

#include "ProxyCheckStrings.h"

#include <QHostAddress>
#include <curl/curl.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

namespace qx {

namespace {

CURLM *multi(void *p) { return static_cast<CURLM *>(p); }
CURL *easy(void *p) { return static_cast<CURL *>(p); }

// An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
// "[::1]". Names and IPv4 addresses pass unchanged.
QString bracketed(const QString &host)
{
    QHostAddress a;
    if (a.setAddress(host) && a.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + host + QLatin1Char(']');
    return host;
}

// The step of a SOCKS failure curl reports in detail: the server's answer to the connection request
// (or the host it could not look up) is the connection to the host; the rest is the handshake.
ProxyCheckSocket::Step socksStep(long proxyError)
{
    switch (proxyError) {
    case CURLPX_REPLY_ADDRESS_TYPE_NOT_SUPPORTED:
    case CURLPX_REPLY_COMMAND_NOT_SUPPORTED:
    case CURLPX_REPLY_CONNECTION_REFUSED:
    case CURLPX_REPLY_GENERAL_SERVER_FAILURE:
    case CURLPX_REPLY_HOST_UNREACHABLE:
    case CURLPX_REPLY_NETWORK_UNREACHABLE:
    case CURLPX_REPLY_NOT_ALLOWED:
    case CURLPX_REPLY_TTL_EXPIRED:
    case CURLPX_REPLY_UNASSIGNED:
    case CURLPX_REQUEST_FAILED:
    case CURLPX_RESOLVE_HOST:
    case CURLPX_RECV_CONNECT:
        return ProxyCheckSocket::Step::Target;
    default:
        return ProxyCheckSocket::Step::Handshake;
    }
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

ProxyCheckSocket::ProxyCheckSocket()
{
    // A function-local static is initialised once even when several threads build their first
    // socket together, so curl's global set-up precedes every handle made here.
    static CurlGlobal global;
    m_multi = curl_multi_init();
    // A finished check's connection is shut down; the cache never keeps more than that one.
    curl_multi_setopt(multi(m_multi), CURLMOPT_MAXCONNECTS, 1L);
    m_easy = curl_easy_init();
    // curl_multi_wakeup reaches only a wait inside curl; this pipe is what interrupts the poll in
    // waitReadable. If it cannot be made, both ends are -1 and that poll watches the socket alone.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
}

ProxyCheckSocket::~ProxyCheckSocket()
{
    // The easy handle must leave the multi handle before either is cleaned up.
    Close();
    curl_easy_cleanup(easy(m_easy));
    curl_multi_cleanup(multi(m_multi));
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void ProxyCheckSocket::Abort()
{
    // The flag is set before the wake-ups, so a thread they wake finds it. Both are sent because
    // the caller cannot tell whether the other thread is connecting or exchanging bytes.
    m_aborted.store(true);
    curl_multi_wakeup(multi(m_multi));
    if (m_wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
    }
}

void ProxyCheckSocket::ResetAbort()
{
    m_aborted.store(false);
    char buf[64];
    // Empties the wake pipe; the non-blocking read ends the loop once nothing is left. A leftover
    // byte would make each later poll return at once, before the socket is ready.
    while (m_wake[0] >= 0 && ::read(m_wake[0], buf, sizeof buf) > 0) {
    }
}

void ProxyCheckSocket::fail(const QString &text)
{
    m_error = text;
}

bool ProxyCheckSocket::Connect(Via via, const QString &socksHost, const QString &socksPort, const QString &user,
                               const QString &password, const QString &host, const QString &port)
{
    Close();
    m_error.clear();
    m_step = Step::None;
    m_errbuf[0] = 0;
    CURL *e = easy(m_easy);
    // Clears the options of the previous check, so its proxy and login cannot carry over.
    curl_easy_reset(e);
    const QByteArray url = (QStringLiteral("http://") + bracketed(host) + QLatin1Char(':') + port + QLatin1Char('/')).toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // curl stops once the connection, with any SOCKS handshake, stands: the http URL only carries
    // host and port, and no request is sent.
    curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps curl from using signals, which do not mix with checks running in several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errbuf);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeoutMs > 0 ? m_timeoutMs : 0));
    // Without this curl could reuse a cached connection, and the check would not test the proxy
    // afresh.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    QByteArray proxy, proxyUser = user.toUtf8(), proxyPass = password.toUtf8();
    if (via == Via::Direct) {
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // never a proxy from the environment
    } else {
        // With socks5h the server looks the host name up; with socks4 it is looked up on this
        // side.
        proxy = ((via == Via::Socks4 ? QStringLiteral("socks4://") : QStringLiteral("socks5h://")) + bracketed(socksHost)
                 + QLatin1Char(':') + socksPort)
                    .toUtf8();
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
        if (!user.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    }
    // Catches an abort that arrived before this call, since Connect itself does not reset the
    // flag.
    if (m_aborted.load()) {
        fail(str::chproxy_sock_aborted);
        return false;
    }
    curl_multi_add_handle(multi(m_multi), e);
    // Set for failed attempts too: the handle stays attached until the next Close removes it.
    m_attached = true;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi(m_multi), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi(m_multi), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                result = msg->data.result;
                done = true;
            }
        if (done || !running)
            break;
        if (m_aborted.load()) {
            fail(str::chproxy_sock_aborted);
            return false;
        }
        // Returns early on socket activity, a curl timer or Abort's wake-up; 1000 ms is just the
        // longest pause.
        curl_multi_poll(multi(m_multi), nullptr, 0, 1000, nullptr);
        if (m_aborted.load()) {
            fail(str::chproxy_sock_aborted);
            return false;
        }
    }
    if (result != CURLE_OK) {
        // The error buffer holds curl's detailed text; when it is empty, the general text for the
        // code is used.
        fail(m_errbuf[0] ? QString::fromUtf8(m_errbuf) : QString::fromUtf8(curl_easy_strerror(result)));
        // curl keeps its SOCKS detail from an earlier transfer: it counts only with a SOCKS failure.
        long proxyError = CURLPX_OK, connections = 0;
        if (result == CURLE_PROXY)
            curl_easy_getinfo(e, CURLINFO_PROXY_ERROR, &proxyError);
        // A SOCKS server that accepts the connection and then stays silent gives a count above 0,
        // so Handshake; one that refuses it gives 0, so Server.
        curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connections);
        // Without a SOCKS error of its own, a SOCKS exchange that ran out of time (or was cut) had its
        // connection to the server: the exchange failed, not the connection.
        if (result == CURLE_PROXY)
            m_step = socksStep(proxyError);
        else
            m_step = via != Via::Direct && connections > 0 ? Step::Handshake : Step::Server;
        return false;
    }
    curl_socket_t fd = CURL_SOCKET_BAD;
    curl_easy_getinfo(e, CURLINFO_ACTIVESOCKET, &fd);
    // A negative m_fd means "not connected" to waitReadable and Close.
    m_fd = fd == CURL_SOCKET_BAD ? -1 : (long long)fd;
    char *ip = nullptr;
    long lport = 0;
    curl_easy_getinfo(e, CURLINFO_LOCAL_IP, &ip);
    curl_easy_getinfo(e, CURLINFO_LOCAL_PORT, &lport);
    m_localIP = ip ? QString::fromLatin1(ip) : QString();
    m_localPort = int(lport);
    // The exchange gets a fresh deadline here, so time spent connecting is not charged to it.
    m_deadline = m_timeoutMs > 0 ? QDeadlineTimer(m_timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    return true;
}

// Waits until the socket can be read, or written when forWrite is true. A socket in error or hung
// up also counts as ready, and the send or recv that follows reports the cause.
bool ProxyCheckSocket::waitReadable(bool forWrite)
{
    if (m_fd < 0) {
        fail(str::chproxy_sock_not_connected);
        return false;
    }
    // The exchange as a whole has the time-out: bytes that keep coming do not buy more time.
    const qint64 left = m_deadline.remainingTime();
    // An expired deadline gives 0, while one that never expires gives -1, which poll below takes
    // as an endless wait.
    if (left == 0) {
        fail(str::chproxy_sock_timed_out);
        return false;
    }
    pollfd fds[2] = {{int(m_fd), short(forWrite ? POLLOUT : POLLIN), 0}, {m_wake[0], POLLIN, 0}};
    const int n = ::poll(fds, m_wake[0] >= 0 ? 2 : 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
    // Tested before the poll result, because the wake byte alone also makes poll report a ready
    // descriptor.
    if (m_aborted.load()) {
        fail(str::chproxy_sock_aborted);
        return false;
    }
    if (n == 0) {
        fail(str::chproxy_sock_timed_out);
        return false;
    }
    if (n < 0) {
        fail(str::chproxy_sock_wait_failed);
        return false;
    }
    return true;
}

bool ProxyCheckSocket::Send(const QByteArray &bytes)
{
    // The connection stays curl's; the bytes go over its socket directly.
    qsizetype sentAll = 0;
    while (sentAll < bytes.size()) {
        if (!waitReadable(true))
            return false;
        // MSG_NOSIGNAL turns a peer's close into an error return instead of a SIGPIPE that could
        // end the process. MSG_DONTWAIT keeps all waiting in waitReadable, where the deadline and
        // Abort are honoured.
        const ssize_t sent = ::send(int(m_fd), bytes.constData() + sentAll, size_t(bytes.size() - sentAll),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (sent < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // The kernel may take only part of the bytes; the loop sends the rest from this offset.
        sentAll += qsizetype(sent);
    }
    return true;
}

bool ProxyCheckSocket::RecvString(QByteArray &line)
{
    line.clear();
    // Only the bytes that came since the last look are searched for the line end.
    qsizetype searched = 0;
    for (;;) {
        // With "HTTP/1.1 200 OK\r\nServer" pending, the line becomes "HTTP/1.1 200 OK" and
        // "Server" stays for the next read.
        const qsizetype lf = m_pending.indexOf('\n', searched);
        if (lf >= 0) {
            line = m_pending.left(lf);
            m_pending.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return true;
        }
        searched = m_pending.size();
        // Stops a peer that never sends a line end from growing the buffer without limit.
        if (m_pending.size() > kMaxLine) {
            fail(str::chproxy_sock_line_too_long);
            return false;
        }
        if (m_aborted.load()) {
            fail(str::chproxy_sock_aborted);
            return false;
        }
        if (!waitReadable(false))
            return false;
        char buf[4096];
        const ssize_t got = ::recv(int(m_fd), buf, sizeof buf, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (got < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (got == 0) {
            fail(str::chproxy_sock_closed);
            return false;
        }
        m_pending.append(buf, qsizetype(got));
    }
}

bool ProxyCheckSocket::RecvBody(QByteArray &body, qsizetype length, qsizetype most)
{
    // Length 500 with most 100 wants 100 bytes; a negative length wants up to most.
    const qsizetype want = length < 0 ? most : qMin(length, most);
    body = m_pending.left(want);
    // Pending bytes beyond the wanted count are dropped, so no further line can be read reliably
    // after a body.
    m_pending.clear();
    while (body.size() < want) {
        if (m_aborted.load()) {
            fail(str::chproxy_sock_aborted);
            return false;
        }
        if (!waitReadable(false))
            return false;
        char buf[16384];
        // Asks for no more than is still missing, so the body cannot outgrow the wanted size.
        const ssize_t got = ::recv(int(m_fd), buf, size_t(qMin<qsizetype>(sizeof buf, want - body.size())), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (got < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (got == 0) {
            // Without a known length, the peer's close is the normal end of the body.
            if (length < 0)
                return true;
            fail(str::chproxy_sock_closed);
            return false;
        }
        body.append(buf, qsizetype(got));
    }
    return true;
}

// May be called repeatedly or without a connection. The error text and failed step survive, so
// they can still be read afterwards.
void ProxyCheckSocket::Close()
{
    // The descriptor is shut down but not closed here, because curl owns it.
    if (m_fd >= 0)
        ::shutdown(int(m_fd), SHUT_RDWR);
    if (m_attached) {
        curl_multi_remove_handle(multi(m_multi), easy(m_easy));
        m_attached = false;
    }
    m_fd = -1;
    m_pending.clear();
    m_localIP.clear();
    m_localPort = 0;
}

} // namespace qx
