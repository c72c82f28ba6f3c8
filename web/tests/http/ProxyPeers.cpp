#include "ProxyPeers.h"

#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// How long a peer may take to start or to carry curl's probe: only a hang comes near it.
constexpr int kPeerBoundMs = int(qx::test::kWaitBound.count());

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A peer just started takes its time on a busy machine: ask until it listens.
bool waitForPort(int port)
{
    return qx::test::WaitFor([port] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        return s.waitForConnected(100);
    });
}

} // namespace

ProxyPeer::ProxyPeer(Kind kind, const QString &probeUrl) : m_kind(kind)
{
    const char *program = kind == Http ? "tinyproxy" : kind == Socks5 ? "microsocks" : "danted";
    QString exe = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(QString::fromLatin1(program), {"/usr/sbin", "/usr/bin"});
    if (exe.isEmpty()) {
        m_problem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
        return;
    }
    m_port = freePort();
    QStringList args;
    if (kind == Http) {
        const QString conf = m_dir.filePath("tinyproxy.conf");
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nBasicAuth %2 %3\nAllow 127.0.0.1\n"
                               "LogLevel Critical\nMaxClients 20\n")
                    .arg(m_port)
                    .arg(QString::fromLatin1(kUser), QString::fromLatin1(kPass))
                    .toUtf8());
        f.close();
        args = {"-d", "-c", conf};
    } else if (kind == Socks5) {
        args = {"-i", "127.0.0.1", "-p", QString::number(m_port), "-u", kUser, "-P", kPass};
    } else {
        const QString conf = m_dir.filePath("danted.conf");
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("logoutput: stderr\ninternal: 127.0.0.1 port = %1\nexternal: 127.0.0.1\n"
                               "clientmethod: none\nsocksmethod: none\nuser.privileged: root\n"
                               "user.unprivileged: nobody\nclient pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                               "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n")
                    .arg(m_port)
                    .toUtf8());
        f.close();
        args = {"-f", conf, "-N", "1", "-p", m_dir.filePath("danted.pid")};
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(exe, args);
    if (!m_process->waitForStarted(kPeerBoundMs) || !waitForPort(m_port)) {
        m_problem = QStringLiteral("%1 did not start: %2")
                        .arg(QString::fromLatin1(program), QString::fromUtf8(m_process->readAll()));
        return;
    }
    // The same path with curl first: a failure here is the peer's, not the client's.
    QStringList curlArgs = {"-sS", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", QString::number(kPeerBoundMs / 1000)};
    const QString login = QStringLiteral("%1:%2@").arg(QString::fromLatin1(kUser), QString::fromLatin1(kPass));
    if (kind == Http)
        curlArgs << "-x" << QStringLiteral("http://") + login + QStringLiteral("127.0.0.1:") + QString::number(m_port);
    else if (kind == Socks5)
        curlArgs << "--socks5-hostname" << login + QStringLiteral("127.0.0.1:") + QString::number(m_port);
    else
        curlArgs << "--socks4" << QStringLiteral("127.0.0.1:%1").arg(m_port);
    curlArgs << probeUrl;
    QProcess curl;
    curl.start(QStringLiteral("curl"), curlArgs);
    curl.waitForFinished(2 * kPeerBoundMs);
    const QString code = QString::fromLatin1(curl.readAllStandardOutput());
    if (code != QLatin1String("200")) {
        m_problem = QStringLiteral("curl through %1 answered %2 %3")
                        .arg(QString::fromLatin1(program), code, QString::fromUtf8(curl.readAllStandardError()));
        return;
    }
    m_ready = true;
}

ProxyPeer::~ProxyPeer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}
