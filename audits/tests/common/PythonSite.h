#pragma once
// python3's static web server on a loopback port, serving a folder until the object goes: the real
// peer the audits' console drivers are tested against.
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace qx::test {

class PythonSite {
public:
    PythonSite(const QString &folder, const QProcessEnvironment &env)
    {
        m_server.setProcessEnvironment(env);
        m_server.start("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        if (!m_server.waitForStarted(60000))
            return;
        static const QRegularExpression portRe("port (\\d+)");
        while (!portRe.match(m_banner).hasMatch() && m_server.waitForReadyRead(60000))
            m_banner += QString::fromUtf8(m_server.readAllStandardOutput());
        m_port = portRe.match(m_banner).captured(1).toInt();
    }
    ~PythonSite() { Stop(); }
    void Stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(60000);
    }
    // 0 when the server did not start.
    int Port() const { return m_port; }
    const QString &Banner() const { return m_banner; }

private:
    QProcess m_server;
    QString m_banner;
    int m_port = 0;
};

} // namespace qx::test
