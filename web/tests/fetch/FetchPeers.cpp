/*
 * Supplies the fetch tests with a gate for stalling an answer, a fixed set of pages and proxy
 * leases that match the test peers. The stalling page sends the start of its body, marks the gate
 * and then holds the server's handler; the test waits for the mark, acts, and releases it. Both
 * gate flags stay set until reset(), so neither side has to be waiting when the other signals.
 */
#include "FetchPeers.h"

#include <chrono>

namespace qx::test {

void StallGate::reset()
{
    // Wakes nobody, so it belongs between two uses, when no handler is held any more.
    std::lock_guard<std::mutex> guard(m_lock);
    m_stalled = false;
    m_released = false;
}

void StallGate::markStalled()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stalled = true;
    m_changed.notify_all();
}

void StallGate::hold()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // After a release that came first this returns at once; on a timeout the handler simply goes
    // on and ends.
    m_changed.wait_for(guard, std::chrono::seconds(30), [this] { return m_released; });
}

void StallGate::release()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = true;
    m_changed.notify_all();
}

bool StallGate::waitStalled()
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(20), [this] { return m_stalled; });
}

QString CaFile()
{
    return QStringLiteral(QX_TEST_DATA_DIR "/ca.pem");
}

TestHttpServer::Tls ServerTls()
{
    return {QStringLiteral(QX_TEST_DATA_DIR "/server.pem"), QStringLiteral(QX_TEST_DATA_DIR "/server.key")};
}

QByteArray OkPage()
{
    return "<html><head><title>Fine page</title></head><body>fine</body></html>";
}

void InstallPages(TestHttpServer &server, StallGate &gate)
{
    const QByteArray html = "Content-Type: text/html\r\n";
    server.reply("/ok", 200, html, OkPage());
    server.reply("/missing", 404, html, "<html>gone</html>");
    server.reply("/r1", 302, "Location: /r2\r\n", "");
    // Relative on purpose: "r3" resolves against /r2 to /r3, while the next hop gives a full URL.
    server.reply("/r2", 301, "Location: r3\r\n", "");
    server.reply("/r3", 302, "Location: " + server.url("/final").toUtf8() + "\r\n", "");
    server.reply("/final", 200, html, "<html><title>Final</title></html>");
    server.on("/stall", [&gate](const TestHttpServer::Request &, const auto &send) {
        // Promises 100000 bytes and sends 6, so the client keeps waiting for the rest.
        send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>");
        gate.markStalled();
        gate.hold();
    });
    server.on("/picture.png", [](const TestHttpServer::Request &, const auto &send) {
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: 67108864\r\n\r\n"))
            return;
        const QByteArray chunk(1 << 20, 'p');
        // 64 chunks of 1 MiB make the announced 67108864 bytes; a failed send, as when the client
        // leaves early, ends the loop.
        for (int i = 0; i < 64 && send(chunk); ++i) {
        }
    });
    server.reply("/huge", 200, html, QByteArray(300000, 'h'));
}

ProxyLease LeaseFor(const ProxyPeer *peer, ProxyPeer::Kind kind)
{
    ProxyLease lease;
    if (!peer)
        return lease;
    lease.host = QStringLiteral("127.0.0.1");
    lease.port = QString::number(peer->Port());
    lease.type = kind == ProxyPeer::Http ? ProxyLease::Http : kind == ProxyPeer::Socks4 ? ProxyLease::Socks4
                                                                                         : ProxyLease::Socks5;
    // The SOCKS4 lease carries no login.
    if (kind != ProxyPeer::Socks4) {
        lease.user = QString::fromLatin1(ProxyPeer::kUser);
        lease.password = QString::fromLatin1(ProxyPeer::kPass);
    }
    return lease;
}

} // namespace qx::test
