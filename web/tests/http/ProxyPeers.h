#pragma once
// Real proxy servers on 127.0.0.1 for the client's tests: tinyproxy (HTTP, Basic login), microsocks
// (SOCKS5 with user and password) and dante (SOCKS4). Each is started as a qx::test::LocalPeer (ready
// only once the process started listens on its port), checked with curl so that a peer fault is told
// apart from a client fault, and stopped when the object ends. A peer that is not ready fails its test
// with Problem(), which holds the peer's own log.
#include "foundation/testsupport/LocalPeer.h"

#include <QString>
#include <QStringList>

class ProxyPeer {
public:
    enum Kind { Http, Socks4, Socks5 };
    static constexpr const char *kUser = "quser";
    static constexpr const char *kPass = "qpass";

    // Starts the peer; Ready() tells whether it runs and carried a request to `probeUrl` for curl.
    ProxyPeer(Kind kind, const QString &probeUrl);
    ~ProxyPeer();

    bool Ready() const { return m_ready; }
    const QString &Problem() const { return m_problem; }
    int Port() const { return m_peer.Port(); }
    pid_t ProcessGroup() const { return m_peer.ProcessGroup(); }

private:
    qx::test::LocalPeer m_peer;
    bool m_ready = false;
    QString m_problem;
};

// lighttpd on 127.0.0.1 serving a folder (".html" as text/html, keep-alive for up to 100,000 requests
// a connection), for the benchmarks that measure crawls and clients against a real server. `extraConfig`
// is added to its configuration. Started as a qx::test::LocalPeer and stopped when the object ends.
class WebServerPeer {
public:
    explicit WebServerPeer(const QString &documentRoot, const QByteArray &extraConfig = {});
    ~WebServerPeer();

    bool Ready() const { return m_ready; }
    const QString &Problem() const { return m_problem; }
    int Port() const { return m_peer.Port(); }
    pid_t ProcessGroup() const { return m_peer.ProcessGroup(); }
    // "http://127.0.0.1:PORT" followed by `path`.
    QString Url(const QString &path = QString()) const;

private:
    qx::test::LocalPeer m_peer;
    bool m_ready = false;
    QString m_problem;
};

// Runs a program to its end (at most `timeoutMs`), its output in `output`; the exit code, or -1.
int RunProgram(const QString &program, const QStringList &args, QByteArray *output, int timeoutMs);
