// Local peers: ready only when the process started serves (a port taken by another program meanwhile
// means a new port, not a foreign peer), the port a peer reports, and a peer that cannot start failing
// with its own log.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using qx::test::LocalPeer;

// Another program's listener on a loopback port.
class ForeignListener {
public:
    ~ForeignListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Listen(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
               && ::listen(m_fd, 8) == 0;
    }

private:
    int m_fd = -1;
};

// Listens on the port it is given, after a moment of start-up, until it is ended; like some servers it
// stays on when its bind fails.
constexpr const char *kSlowServer = "import socket, sys, time\n"
                                    "time.sleep(0.3)\n"
                                    "s = socket.socket()\n"
                                    "try:\n"
                                    "    s.bind(('127.0.0.1', int(sys.argv[1])))\n"
                                    "    s.listen()\n"
                                    "except OSError as e:\n"
                                    "    print(e, flush=True)\n"
                                    "time.sleep(600)\n";

TEST(LocalPeerTest, APortTakenBeforeThePeerBindsItIsNeverTakenForThePeer)
{
    ForeignListener others[2];
    int taken[2] = {}, calls = 0;
    LocalPeer peer;
    ASSERT_TRUE(peer.Start({.Program = QStringLiteral("python3"),
                            .Args =
                                [&](int port) {
                                    // Other programs take the first two ports first; they answer connections at once.
                                    if (calls < 2) {
                                        taken[calls] = port;
                                        EXPECT_TRUE(others[calls].Listen(port));
                                    }
                                    ++calls;
                                    return QStringList{QStringLiteral("-c"), kSlowServer, QString::number(port)};
                                },
                            .GivePort = true}))
        << peer.Problem().toStdString();
    // On a busy machine yet another program may take a later port too: it is given up the same way.
    const std::string restarts = peer.Restarts().join(QStringLiteral("; ")).toStdString();
    EXPECT_GE(calls, 3) << restarts;
    EXPECT_EQ(peer.Restarts().size(), calls - 1) << restarts;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(peer.Restarts().value(i), QStringLiteral("port %1: another program took it").arg(taken[i])) << restarts;
        EXPECT_NE(peer.Port(), taken[i]);
        // The listener of each port is told apart by its process group.
        EXPECT_TRUE(qx::test::GroupListensOn(::getpgrp(), taken[i]));
    }
    EXPECT_TRUE(peer.Alive());
    EXPECT_TRUE(qx::test::AcceptsConnection(peer.Port()));
    EXPECT_FALSE(qx::test::GroupListensOn(::getpgrp(), peer.Port()));
}

TEST(LocalPeerTest, APeerReportsThePortItBoundAndGetsItsEnvironment)
{
    LocalPeer peer;
    ASSERT_TRUE(peer.Start({.Program = QStringLiteral("python3"),
                            .Args =
                                [](int port) {
                                    EXPECT_EQ(port, 0);
                                    return QStringList{
                                        QStringLiteral("-u"), QStringLiteral("-c"),
                                        QStringLiteral("import os, socket, time\n"
                                                       "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen()\n"
                                                       "print(os.environ.get('QX_PEER_SET'), os.environ.get('QX_PEER_GONE'))\n"
                                                       "print('serving on port', s.getsockname()[1])\n"
                                                       "time.sleep(600)\n")};
                                },
                            .ReadyLine = QStringLiteral("^serving on port (\\d+)$"),
                            .Env = {QStringLiteral("QX_PEER_SET=yes"), QStringLiteral("QX_PEER_GONE")}}))
        << peer.Problem().toStdString();
    ASSERT_GT(peer.Port(), 0);
    EXPECT_TRUE(peer.Log().startsWith("yes None\n")) << peer.Log().constData();
    const int port = peer.Port();
    peer.Stop();
    EXPECT_FALSE(peer.Ready());
    EXPECT_FALSE(qx::test::AcceptsConnection(port));
}

TEST(LocalPeerTest, APeerThatCannotStartFailsWithItsLog)
{
    struct Case {
        const char *name;
        QString program;
        QString script;
        bool givePort;
        const char *problem;
    } cases[] = {
        {"ends at once", QStringLiteral("sh"), QStringLiteral("echo no such configuration >&2; exit 3"), false,
         "it ended with code 3; its log:\nno such configuration"},
        {"every port fails", QStringLiteral("sh"), QStringLiteral("echo Address already in use; exit 1"), true,
         "it ended with code 1 (8 ports tried); its log:\nAddress already in use"},
        {"not installed", QStringLiteral("qx-no-such-peer"), QString(), false, "qx-no-such-peer is not installed"},
    };
    for (const Case &c : cases) {
        LocalPeer peer;
        EXPECT_FALSE(peer.Start({.Program = c.program,
                                 .Args = [&](int) { return QStringList{QStringLiteral("-c"), c.script}; },
                                 .GivePort = c.givePort,
                                 .ReadyLine = QStringLiteral("ready")}))
            << c.name;
        EXPECT_FALSE(peer.Ready()) << c.name;
        EXPECT_TRUE(peer.Problem().contains(QString::fromUtf8(c.problem))) << c.name << ": " << peer.Problem().toStdString();
        // A peer given a port is started on each new port in turn, and says why it gave up each one.
        EXPECT_EQ(peer.Restarts().size(), c.givePort ? 7 : 0) << c.name << ": " << peer.Problem().toStdString();
    }
}

TEST(LocalPeerTest, StopEndsWhatThePeerStartedToo)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child"));
    LocalPeer peer;
    ASSERT_TRUE(peer.Start({.Program = QStringLiteral("sh"),
                            .Args =
                                [&](int) {
                                    return QStringList{QStringLiteral("-c"),
                                                       QStringLiteral("sleep 600 & echo $! > '%1'; echo ready; wait").arg(pidFile)};
                                },
                            .ReadyLine = QStringLiteral("ready")}))
        << peer.Problem().toStdString();
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const int sleeper = f.readAll().trimmed().toInt();
    ASSERT_FALSE(qx::test::ProcessEnded(sleeper));
    peer.Stop();
    EXPECT_FALSE(peer.Alive());
    EXPECT_TRUE(qx::test::WaitFor([&] { return qx::test::ProcessEnded(sleeper); }));
}

} // namespace
