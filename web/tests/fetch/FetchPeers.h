#pragma once
// The loopback peers the fetch tests share: a plain and a TLS test server answering the same paths
// (signed by the test CA in data/), and the proxies of every kind in front of them.
#include "web/fetch/FetchRequest.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/http/TestHttpServer.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qx::test {

// A body that stalls until released (or 30 s pass); tells when the server has sent what it will send.
class StallGate {
public:
    void reset();
    void markStalled();
    // Holds the server's handler until release() or 30 s.
    void hold();
    void release();
    // Waits (at most 20 s) until the server stalls.
    bool waitStalled();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stalled = false;
    bool m_released = false;
};

QString CaFile();
TestHttpServer::Tls ServerTls();

// Installs the paths of the table on a server: /ok, /missing, /r1../r3 -> /final, /stall, /picture.png, /huge.
void InstallPages(TestHttpServer &server, StallGate &gate);
QByteArray OkPage();

// A lease for a peer (its test login where it has one); direct for none.
ProxyLease LeaseFor(const ProxyPeer *peer, ProxyPeer::Kind kind);

} // namespace qx::test
