#pragma once
// Real proxy servers on 127.0.0.1 for the client's tests: tinyproxy (HTTP, Basic login), microsocks
// (SOCKS5 with user and password) and dante (SOCKS4). Each is started on a free port, checked with curl
// so that a peer fault is told apart from a client fault, and stopped when the object ends.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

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
    int Port() const { return m_port; }

private:
    Kind m_kind;
    int m_port = 0;
    bool m_ready = false;
    QString m_problem;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};
