#include "ProxyPeers.h"

#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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

// Starts `program` in a process group of its own, its output going to `outputFile`.
pid_t spawn(const QString &program, const QStringList &args, const QString &outputFile)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<QByteArray> bytes;
    bytes.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, bytes[0].constData(), &files, &attr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Waits for the process to end; its exit code, or -1 when it did not end in time.
int waitExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        QThread::msleep(20);
    }
    return -1;
}

void endGroup(pid_t pid)
{
    ::kill(-pid, SIGTERM);
    if (waitExit(pid, 3000) == -1) {
        ::kill(-pid, SIGKILL);
        waitExit(pid, 3000);
    }
}

QString findProgram(const char *name)
{
    QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/sbin", "/usr/bin"});
    return exe;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int RunProgram(const QString &program, const QStringList &args, QByteArray *output, int timeoutMs)
{
    const QString exe = findProgram(program.toLocal8Bit().constData());
    if (exe.isEmpty())
        return -1;
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const pid_t pid = spawn(exe, args, out);
    if (!pid)
        return -1;
    const int code = waitExit(pid, timeoutMs);
    if (code == -1)
        endGroup(pid);
    if (output)
        *output = fileBytes(out);
    return code;
}

ProxyPeer::ProxyPeer(Kind kind, const QString &probeUrl) : m_kind(kind)
{
    const char *program = kind == Http ? "tinyproxy" : kind == Socks5 ? "microsocks" : "danted";
    const QString exe = findProgram(program);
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
                               "LogLevel Critical\nMaxClients 40\n")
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
    const QString log = m_dir.filePath("peer.log");
    m_pid = spawn(exe, args, log);
    if (!m_pid || !waitForPort(m_port)) {
        m_problem = QStringLiteral("%1 did not start: %2").arg(QString::fromLatin1(program),
                                                              QString::fromUtf8(fileBytes(log)));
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
    QByteArray answer;
    RunProgram(QStringLiteral("curl"), curlArgs, &answer, 2 * kPeerBoundMs);
    if (!answer.startsWith("200")) {
        m_problem = QStringLiteral("curl through %1 answered %2").arg(QString::fromLatin1(program),
                                                                      QString::fromUtf8(answer));
        return;
    }
    m_ready = true;
}

ProxyPeer::~ProxyPeer()
{
    if (m_pid)
        endGroup(m_pid);
}

WebServerPeer::WebServerPeer(const QString &documentRoot, const QByteArray &extraConfig)
{
    const QString exe = findProgram("lighttpd");
    if (exe.isEmpty()) {
        m_problem = QStringLiteral("lighttpd is not installed");
        return;
    }
    m_port = freePort();
    const QString conf = m_dir.filePath("lighttpd.conf");
    QFile f(conf);
    f.open(QIODevice::WriteOnly);
    f.write("server.document-root = \"" + documentRoot.toUtf8() + "\"\n"
            "server.bind = \"127.0.0.1\"\n"
            "server.port = " + QByteArray::number(m_port) + "\n"
            "index-file.names = (\"index.html\")\n"
            "mimetype.assign = (\".html\" => \"text/html\", \".txt\" => \"text/plain\")\n"
            "server.max-keep-alive-requests = 100000\n"
            "server.errorlog = \"" + m_dir.filePath("error.log").toUtf8() + "\"\n" + extraConfig);
    f.close();
    const QString log = m_dir.filePath("peer.log");
    m_pid = spawn(exe, {"-D", "-f", conf}, log);
    if (!m_pid || !waitForPort(m_port)) {
        m_problem = QStringLiteral("lighttpd did not start: %1%2")
                        .arg(QString::fromUtf8(fileBytes(log)), QString::fromUtf8(fileBytes(m_dir.filePath("error.log"))));
        return;
    }
    m_ready = true;
}

WebServerPeer::~WebServerPeer()
{
    if (m_pid)
        endGroup(m_pid);
}

QString WebServerPeer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}
