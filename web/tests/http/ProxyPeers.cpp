/*
 * Starts real proxies and a web server as child processes on the loopback address. ProxyPeer picks
 * a program by kind, prepares its configuration or arguments once the port is known, starts it
 * through m_peer and then sends one curl request through it; only an answer of 200 makes it ready.
 * WebServerPeer has no such probe and is ready when its start succeeds. On failure the
 * constructors leave the reason in m_problem instead of throwing it, so callers have to check
 * Ready() first.
 */
#include "ProxyPeers.h"

#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/WaitFor.h"

#include <QFile>

namespace {

// How long curl's probe through a peer may take: only a hang comes near it.
constexpr int kPeerBoundMs = int(qx::test::kWaitBound.count());

void writePeerConfig(const QString &path, const QByteArray &bytes)
{
    // Leaving the function closes the file and flushes it, so the configuration is complete before
    // the program that reads it is launched.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int RunProgram(const QString &program, const QStringList &args, QByteArray *output, int timeoutMs)
{
    const qx::test::ChildResult r = qx::test::RunChild(program, args, {}, timeoutMs, qx::test::ChildErrors::MergeErrors);
    // Callers that need only the exit code may pass null.
    if (output)
        *output = r.out;
    return r.exitCode;
}

ProxyPeer::ProxyPeer(Kind kind, const QString &probeUrl)
{
    // Any kind other than Http and Socks5 falls through to danted. A new kind needs its own branch
    // here, in the choice of arguments and in the curl options below.
    const QString program = kind == Http ? QStringLiteral("tinyproxy") : kind == Socks5 ? QStringLiteral("microsocks")
                                                                                       : QStringLiteral("danted");
    qx::test::LocalPeer::Spec spec{.Program = program, .GivePort = true};
    if (kind == Http) {
        // The port is not known until the peer starts, so the configuration is written inside this
        // callback rather than before it.
        spec.Args = [this](int port) {
            const QString conf = m_peer.FilePath(QStringLiteral("tinyproxy.conf"));
            writePeerConfig(conf, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nBasicAuth %2 %3\nAllow 127.0.0.1\n"
                                                 "LogLevel Critical\nMaxClients 40\n")
                                      .arg(port)
                                      .arg(QString::fromLatin1(kUser), QString::fromLatin1(kPass))
                                      .toUtf8());
            // "-d" keeps tinyproxy in the foreground; as a daemon it would detach from the process
            // that was started.
            return QStringList{"-d", "-c", conf};
        };
    } else if (kind == Socks5) {
        // microsocks takes all its settings from the command line, so there is no file to write
        // and nothing to capture.
        spec.Args = [](int port) {
            return QStringList{"-i", "127.0.0.1", "-p", QString::number(port), "-u", kUser, "-P", kPass};
        };
    } else {
        // This proxy asks for no login, which is why the SOCKS4 curl options below carry none.
        spec.Args = [this](int port) {
            const QString conf = m_peer.FilePath(QStringLiteral("danted.conf"));
            writePeerConfig(conf, QStringLiteral("logoutput: stderr\ninternal: 127.0.0.1 port = %1\nexternal: 127.0.0.1\n"
                                                 "clientmethod: none\nsocksmethod: none\nuser.privileged: root\n"
                                                 "user.unprivileged: nobody\nclient pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                                                 "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n")
                                      .arg(port)
                                      .toUtf8());
            return QStringList{"-f", conf, "-N", "1", "-p", m_peer.FilePath(QStringLiteral("danted.pid"))};
        };
    }
    if (!m_peer.Start(spec)) {
        m_problem = m_peer.Problem();
        return;
    }
    // The same path with curl first: a failure here is the peer's, not the client's.
    const int port = m_peer.Port();
    // The page body is thrown away and "-w" prints the status code, so the output begins with
    // "200" on success. "--max-time" counts in seconds, hence the division.
    QStringList curlArgs = {"-sS", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", QString::number(kPeerBoundMs / 1000)};
    const QString login = QStringLiteral("%1:%2@").arg(QString::fromLatin1(kUser), QString::fromLatin1(kPass));
    if (kind == Http)
        curlArgs << "-x" << QStringLiteral("http://") + login + QStringLiteral("127.0.0.1:") + QString::number(port);
    else if (kind == Socks5)
        curlArgs << "--socks5-hostname" << login + QStringLiteral("127.0.0.1:") + QString::number(port);
    else
        curlArgs << "--socks4" << QStringLiteral("127.0.0.1:%1").arg(port);
    curlArgs << probeUrl;
    QByteArray answer;
    // The child gets twice curl's own limit, so curl gives up first and can still report why. With
    // a bound of 30000 ms, curl stops after 30 s and the child would be ended after 60 s.
    RunProgram(QStringLiteral("curl"), curlArgs, &answer, 2 * kPeerBoundMs);
    if (!answer.startsWith("200")) {
        m_problem = QStringLiteral("curl through %1 answered %2; its log:\n%3")
                        .arg(program, QString::fromUtf8(answer), QString::fromLocal8Bit(m_peer.Log()));
        return;
    }
    m_ready = true;
}

ProxyPeer::~ProxyPeer() = default;

WebServerPeer::WebServerPeer(const QString &documentRoot, const QByteArray &extraConfig)
{
    // The callback holds documentRoot and extraConfig by reference, so it may run only while this
    // constructor does.
    m_ready = m_peer.Start({.Program = QStringLiteral("lighttpd"),
                            .Args =
                                [&](int port) {
                                    const QString conf = m_peer.FilePath(QStringLiteral("lighttpd.conf"));
                                    // Without an error log of its own, lighttpd's errors go to the peer's log.
                                    writePeerConfig(conf, "server.document-root = \"" + documentRoot.toUtf8() + "\"\n"
                                                          "server.bind = \"127.0.0.1\"\n"
                                                          "server.port = " + QByteArray::number(port) + "\n"
                                                          "index-file.names = (\"index.html\")\n"
                                                          "mimetype.assign = (\".html\" => \"text/html\", \".txt\" => \"text/plain\")\n"
                                                          "server.max-keep-alive-requests = 100000\n" + extraConfig);
                                    // "-D" keeps lighttpd in the foreground, so the started
                                    // process is the one that serves.
                                    return QStringList{"-D", "-f", conf};
                                },
                            .GivePort = true});
    if (!m_ready)
        m_problem = m_peer.Problem();
}

WebServerPeer::~WebServerPeer() = default;

QString WebServerPeer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port()) + path;
}
