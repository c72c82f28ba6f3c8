#pragma once
// python3's static web server on a loopback port, serving a folder until the object goes: the real
// peer the audits' console drivers are tested against. Ready once it reports the port it listens on.
#include "foundation/testsupport/LocalPeer.h"

#include <QString>

namespace qx::test {

class PythonSite {
public:
    explicit PythonSite(const QString &folder)
    {
        m_server.Start({.Program = QStringLiteral("/usr/bin/python3"),
                        .Args = [&](int) {
                            return QStringList{"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder};
                        },
                        .ReadyLine = QStringLiteral("port (\\d+)")});
    }
    void Stop() { m_server.Stop(); }
    // 0 when the server did not start.
    int Port() const { return m_server.Port(); }
    // Why it did not start, with its log.
    const QString &Problem() const { return m_server.Problem(); }

private:
    LocalPeer m_server;
};

} // namespace qx::test
