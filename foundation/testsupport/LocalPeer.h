#pragma once
// A program a test talks to over a socket (a proxy, a web, FTP or update server, a message bus), on this
// machine: the one way tests start such a peer. It runs in a process group of its own, started with
// posix_spawn (so the ThreadSanitizer build runs it too), its output and errors go to a log, and the group
// is ended when the object goes.
//
// Start() returns once the peer is ready, which is only when the process started is alive and is the one
// serving, within kWaitBound:
//  - a peer given a port (GivePort): a process of its group holds the listening socket on that port and a
//    connection to it is accepted. Another program may take the port between its choice and the peer's
//    bind (many tests start peers at once): once another program is seen listening there, or the peer
//    ends, it is started again on a new port;
//  - a peer that reports the port it bound (ReadyLine with a capture): that line is in its output and a
//    connection to the port is accepted;
//  - any other peer: its ReadyLine is in its output and ReadyWhen holds.
// A peer that is not ready leaves the reason and its own log in Problem(); the test fails with it.
//
//     LocalPeer server;
//     ASSERT_TRUE(server.Start({.Program = "python3", .Args = [&](int) { return QStringList{...}; },
//                               .ReadyLine = "port (\\d+)"})) << server.Problem().toStdString();
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace qx::test {

class LocalPeer {
public:
    struct Spec {
        // A path, or a name looked up in PATH, then in /usr/sbin and /usr/bin.
        QString Program;
        // The arguments for the port chosen (0 when the peer binds its own); it may write the peer's
        // configuration too. Called again for each new port.
        std::function<QStringList(int port)> Args;
        // The peer is given a free loopback port through Args.
        bool GivePort = false;
        // A regular expression the peer's output matches once it serves; its first capture, when it has
        // one, is the port it bound.
        QString ReadyLine;
        // What else must hold before the peer is ready (a bus name registered, a file written).
        std::function<bool()> ReadyWhen;
        // Changes to this process's environment for the peer: "NAME=value" sets, "NAME" removes.
        QStringList Env;
    };

    LocalPeer();
    ~LocalPeer();
    LocalPeer(const LocalPeer &) = delete;
    LocalPeer &operator=(const LocalPeer &) = delete;

    // Starts the peer (ending one started before) and waits until it is ready.
    bool Start(const Spec &spec);
    // Ends the peer's process group: its input is closed, then it is asked to end, then killed.
    void Stop();

    bool Ready() const { return m_ready; }
    // The port the peer serves on; 0 when it has none or is not ready.
    int Port() const { return m_port; }
    // Why the peer is not ready, with its log; empty when it is.
    const QString &Problem() const { return m_problem; }
    // Why each earlier start of the last Start() was given up for a new port, oldest first:
    // "port 40123: another program took it", "port 40125: it ended with code 1".
    const QStringList &Restarts() const { return m_restarts; }
    // What the peer wrote so far (output and errors).
    QByteArray Log() const;
    // Whether the process started is still running.
    bool Alive() const;
    // The peer's process group (its processes, such as a server's workers); 0 when it is not running.
    pid_t ProcessGroup() const { return m_ready ? m_pid : 0; }
    // A folder of the peer's own for its configuration files, kept until the object goes.
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    enum class Attempt { Ready, Ended, PortTaken, TimedOut };
    Attempt startOnce(const Spec &spec, int port);
    void fail(const QString &reason);

    QTemporaryDir m_dir;
    QString m_program;
    pid_t m_pid = 0;
    int m_input = -1; // the write end of the peer's standard input
    mutable int m_status = -1;
    mutable bool m_ended = false;
    bool m_ready = false;
    int m_port = 0;
    QString m_problem;
    QStringList m_restarts;
};

// A loopback port nobody listens on at this moment (it may be taken by the time it is used).
int UnusedLoopbackPort();

// Whether a connection to 127.0.0.1:`port` is accepted now.
bool AcceptsConnection(int port);

// Who holds a socket listening on TCP `port`: nobody, a process of the process group `group`, or another
// program (Linux /proc).
enum class PortListener { Nobody, Group, Other };
PortListener ListenerOn(pid_t group, int port);

// Whether a process of the process group `group` holds a socket listening on TCP `port`.
bool GroupListensOn(pid_t group, int port);

} // namespace qx::test
