#include "foundation/locale/FixedWords.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/ipc/MessagesResiver.h"
#include "foundation/testsupport/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace qx::ipc;

namespace {

// Every test gets its own runtime folder.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
        // A data folder of its own: receivers also listen in the user's shared fallback folder, where
        // the folder's key keeps them apart from other programs' ones.
        m_oldHome = qgetenv("QUORVEX_HOME");
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", m_old);
        qputenv("QUORVEX_HOME", m_oldHome);
    }

    // Runs the main thread's events until `f` is ready (the receiver lives there).
    template <typename T> static T serveUntil(std::future<T> &f)
    {
        EXPECT_TRUE(qx::test::WaitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
            << "the peer never finished";
        return f.get();
    }

    QTemporaryDir m_dir, m_home;
    QByteArray m_old, m_oldHome;
};

// How long an exchange that must succeed may take at most: only a hang comes near it.
constexpr int kAnswerBoundMs = 30000;
// How long a client listens for an answer that must not come (a refused frame gets none).
constexpr int kNoAnswerMs = 300;

// A peer program's client side: writes raw bytes and returns what comes back before the peer
// closes the connection or `waitMs` passes.
std::future<QByteArray> rawClient(const QString &path, const QByteArray &bytes, int waitMs = kAnswerBoundMs)
{
    return std::async(std::launch::async, [=] {
        QLocalSocket s;
        s.connectToServer(path);
        if (!s.waitForConnected(kAnswerBoundMs))
            return QByteArray("<no connection>");
        s.write(bytes);
        s.waitForBytesWritten(kAnswerBoundMs);
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs && s.state() == QLocalSocket::ConnectedState) {
            if (s.waitForReadyRead(50))
                reply += s.readAll();
            if (reply.size() >= 8)
                break;
        }
        reply += s.readAll();
        return reply;
    });
}

// A peer program's receiver: accepts connections until stopped, records the frames it gets and
// answers each with 0 unless it is a receiver that never answers.
struct PeerReceiver {
    explicit PeerReceiver(const QString &title, bool answers) : path(SocketPathForTitle(title)), answers(answers)
    {
        ready = std::async(std::launch::async, [this] { run(); });
        while (!listening)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~PeerReceiver()
    {
        stop = true;
        ready.wait();
    }
    void run()
    {
        QLocalServer server;
        QLocalServer::removeServer(path);
        server.listen(path);
        listening = true;
        while (!stop) {
            if (!server.waitForNewConnection(20))
                continue;
            QLocalSocket *s = server.nextPendingConnection();
            QByteArray buf;
            while (!stop && s->state() == QLocalSocket::ConnectedState) {
                if (s->waitForReadyRead(20))
                    buf += s->readAll();
                if (buf.size() >= 20) {
                    const quint32 size = qFromLittleEndian<quint32>(buf.constData() + 16);
                    if (buf.size() >= 20 + qsizetype(size)) {
                        std::lock_guard g(lock);
                        codes.push_back(qFromLittleEndian<quint32>(buf.constData() + 4));
                        bodies.push_back(buf.mid(20, size));
                        buf.remove(0, 20 + size);
                        if (answers) {
                            s->write(QByteArray(8, '\0'));
                            s->waitForBytesWritten(kAnswerBoundMs);
                        }
                    }
                }
            }
            delete s;
        }
    }
    QString path;
    bool answers;
    std::atomic<bool> listening{false}, stop{false};
    std::mutex lock;
    std::vector<quint32> codes;
    std::vector<QByteArray> bodies;
    std::future<void> ready;
};

QByteArray frame(quint32 code, const QByteArray &body, quint32 claimedSize)
{
    QByteArray f = EncodeFrame(TCopyDataStruct{code, body}, 42);
    qToLittleEndian<quint32>(claimedSize, f.data() + 16);
    return f;
}

} // namespace

// The companion program sends its two command words; the receiver hands them to its event and
// answers. The peer here is socat, a separate process.
TEST_F(Messages, ReceivesCommandWordsFromPeerProcess)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TMessagesResiver receiver;
    receiver.SetMessageTitle(qx::words::kAppWindowTitle);
    ASSERT_TRUE(receiver.IsListening());
    EXPECT_EQ(QFileInfo(SocketPathForTitle(qx::words::kAppWindowTitle)).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QStringList words;
    receiver.OnGetStringMessage = [&](const QString &w) { words << w; };

    for (const char *word : {qx::words::kAppShowWaitWindow, qx::words::kAppAbortOperations}) {
        QProcess socat;
        socat.start("socat", {"-t", "1", "-", "UNIX-CONNECT:" + SocketPathForTitle(qx::words::kAppWindowTitle)});
        ASSERT_TRUE(socat.waitForStarted());
        socat.write(EncodeFrame(TCopyDataStruct{kTextFrame, TextFrameData(word)}, 7));
        std::promise<void> done;
        auto finished = done.get_future();
        QObject::connect(&socat, &QProcess::readyReadStandardOutput, [&] {
            if (socat.bytesAvailable() >= 8)
                socat.closeWriteChannel();
        });
        QObject::connect(&socat, &QProcess::finished, [&] { done.set_value(); });
        serveUntil(finished);
        EXPECT_EQ(socat.readAllStandardOutput(), QByteArray(8, '\0')) << word;
    }
    EXPECT_EQ(words, QStringList({"app:showwaitwindow", "app:abortoperations"}));
}

// This program sends its words to the companion program's receiver.
TEST_F(Messages, SendsCommandWordsToPeer)
{
    PeerReceiver monitor(qx::words::kMonitorWindowTitle, true);
    EXPECT_TRUE(FindReceiver(qx::words::kMonitorWindowTitle));
    for (const QString &word : {QString("app:doexit"), QString("app:initmonitor"), QString("app:finalmonitor"),
                                QString::fromUtf8("mess:Ошибка")})
        EXPECT_TRUE(SendMessageToApp(qx::words::kMonitorWindowTitle, word, kAnswerBoundMs)) << word.toStdString();
    std::lock_guard g(monitor.lock);
    ASSERT_EQ(monitor.bodies.size(), 4u);
    EXPECT_EQ(monitor.codes[1], kTextFrame);
    EXPECT_EQ(monitor.bodies[1], QByteArray("app:initmonitor\0", 16)); // 15 characters and the zero
    EXPECT_EQ(monitor.bodies[3], QString::fromUtf8("mess:Ошибка").toUtf8() + '\0');
}

TEST_F(Messages, SenderGivesUpOnReceiverThatNeverAnswers)
{
    PeerReceiver silent("SilentListener", false);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SendMessageToApp("SilentListener", "app:initmonitor", 300));
    EXPECT_LT(t.elapsed(), 5000);
    TMessagesResiver me;
    EXPECT_EQ(me.SendStringMessage("SilentListener", 1, "x", 300), kNoAnswer);
    std::lock_guard g(silent.lock);
    EXPECT_EQ(silent.bodies.size(), 2u); // the frames arrived; only the answers never came
}

TEST_F(Messages, NoReceiver)
{
    EXPECT_FALSE(FindReceiver("NobodyHere"));
    EXPECT_FALSE(SendMessageToApp("NobodyHere", "app:doexit", 500));
    EXPECT_FALSE(SendMessageToApp("", "app:doexit", 500));
    TMessagesResiver me;
    for (const QString &target : {QString("NobodyHere"), QString()}) {
        try {
            me.SendStringMessage(target, 1, "x", 500);
            ADD_FAILURE() << "no exception";
        } catch (const EMessageSendError &e) {
            EXPECT_STREQ(e.what(), "No HWND found for send..");
        }
    }
}

// A send to a receiver of this process runs its handler at once, without an event loop.
TEST_F(Messages, OwnReceiverIsCalledDirectly)
{
    TMessagesResiver receiver;
    EXPECT_EQ(receiver.MessageTitle(), "DefaultTestedTitleWND_App");
    receiver.SetMessageTitle("Self");
    QString got;
    QByteArray stream = "unset";
    quint32 rawCode = 0;
    receiver.OnGetStringMessage = [&](const QString &w) { got = w; };
    receiver.OnGetStreamMessage = [&](const QByteArray &s) { stream = s; };
    receiver.OnGetWMCOPYDATA = [&](const TCopyDataStruct &m) { rawCode = m.dwData; };
    EXPECT_TRUE(SendMessageToApp("Self", "app:doexit"));
    EXPECT_EQ(got, "app:doexit");
    EXPECT_EQ(receiver.SendStreamMessage("Self", 1, QByteArray()), 0);
    EXPECT_TRUE(stream.isEmpty());
    receiver.SendMessageX("Self", 1, TCopyDataStruct{5, "abc"});
    EXPECT_EQ(rawCode, 5u);

    // From another thread: handled in the receiver's thread, the sender waiting for it.
    auto other = std::async(std::launch::async, [] { return SendMessageToApp("Self", "from a worker", kAnswerBoundMs); });
    EXPECT_TRUE(serveUntil(other));
    EXPECT_EQ(got, "from a worker");

    // A handler may end its own receiver.
    {
        auto *doomed = new TMessagesResiver;
        doomed->SetMessageTitle("Doomed");
        doomed->OnGetStringMessage = [doomed](const QString &) { delete doomed; };
        auto reply = rawClient(SocketPathForTitle("Doomed"), EncodeFrame({kTextFrame, TextFrameData("app:abortoperations")}, 1), kNoAnswerMs);
        EXPECT_TRUE(serveUntil(reply).isEmpty()); // gone before it could answer
        EXPECT_FALSE(FindReceiver("Doomed"));
    }

    // A handler that throws does not take the receiver down.
    receiver.OnGetStringMessage = [](const QString &) { throw std::runtime_error("boom"); };
    EXPECT_TRUE(SendMessageToApp("Self", "x"));
}

// Frames from a damaged or hostile peer: good ones reach the events as the rules say, bad ones end
// the connection and reach nothing.
TEST_F(Messages, DamagedFramesAreRefused)
{
    TMessagesResiver receiver;
    receiver.SetMessageTitle("Target");
    const QString path = SocketPathForTitle("Target");
    QStringList texts;
    QList<QByteArray> streams;
    receiver.OnGetStringMessage = [&](const QString &w) { texts << w; };
    receiver.OnGetStreamMessage = [&](const QByteArray &s) { streams << s; };

    struct Case { QByteArray bytes; QByteArray reply; } cases[] = {
        {EncodeFrame({kTextFrame, QByteArray("word\0garbage after", 18)}, 1), QByteArray(8, '\0')},
        {EncodeFrame({kTextFrame, "no zero byte"}, 1), QByteArray(8, '\0')},
        {EncodeFrame({kStreamFrame, QByteArray()}, 1), QByteArray(8, '\0')},
        {EncodeFrame({5, "raw, nobody listens"}, 1), QByteArray(8, '\0')},
        {QByteArray("JUNK") + QByteArray(40, 'x'), QByteArray()},                  // wrong marker
        {frame(kTextFrame, "tiny", 0xFFFFFFFFu), QByteArray()},                     // absurd length
        {frame(kTextFrame, "tiny", kMaxFrameBytes + 1), QByteArray()},
        {frame(kTextFrame, "short", 1000), QByteArray()},                           // lies, then stalls
    };
    for (auto &c : cases) {
        auto reply = rawClient(path, c.bytes, c.reply.isEmpty() ? kNoAnswerMs : kAnswerBoundMs);
        EXPECT_EQ(serveUntil(reply), c.reply) << c.bytes.left(24).toHex().toStdString();
    }
    EXPECT_EQ(texts, QStringList({"word", "no zero byte"}));
    ASSERT_EQ(streams.size(), 1);
    EXPECT_TRUE(streams[0].isEmpty());

    // Still serving after all that.
    auto ok = rawClient(path, EncodeFrame({kTextFrame, TextFrameData("app:abortoperations")}, 1));
    EXPECT_EQ(serveUntil(ok), QByteArray(8, '\0'));
    EXPECT_EQ(texts.last(), "app:abortoperations");
}

TEST_F(Messages, LeftoverSocketFileIsTakenOver)
{
    const QString path = SocketPathForTitle("Leftover");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TMessagesResiver receiver;
    receiver.SetMessageTitle("Leftover");
    EXPECT_TRUE(receiver.IsListening());

    // A title another live receiver holds stays with it.
    TMessagesResiver second;
    second.SetMessageTitle("Leftover");
    EXPECT_FALSE(second.IsListening());
}

// Receivers are named by the user and the data folder: one title in two data folders is two
// receivers, and each send reaches the one of its folder.
TEST_F(Messages, OneTitleInTwoDataFoldersIsTwoReceivers)
{
    QTemporaryDir a, b;
    const QString linkToA = m_dir.path() + "/link-to-a";
    ASSERT_TRUE(QFile::link(a.path(), linkToA));
    EXPECT_EQ(DataFolderKey(linkToA), DataFolderKey(a.path()));
    EXPECT_EQ(DataFolderKey(a.path() + "/"), DataFolderKey(a.path()));
    EXPECT_NE(DataFolderKey(a.path()), DataFolderKey(b.path()));
    // What the companion program computes: SHA-256 of the path, the first 16 hex digits.
    EXPECT_EQ(DataFolderKey("/nonexistent/quorvex data"), "7595610cc0b7137b");
    EXPECT_EQ(SocketPathForTitle("Title", a.path()),
              m_dir.path() + "/quorvex/" + DataFolderKey(a.path()) + "/Title");

    QByteArray oldHome = qgetenv("QUORVEX_HOME");
    QStringList gotA, gotB;
    qputenv("QUORVEX_HOME", a.path().toLocal8Bit());
    TMessagesResiver receiverA;
    receiverA.SetMessageTitle(qx::words::kAppWindowTitle);
    receiverA.OnGetStringMessage = [&](const QString &t) { gotA << t; };
    qputenv("QUORVEX_HOME", b.path().toLocal8Bit());
    TMessagesResiver receiverB;
    receiverB.SetMessageTitle(qx::words::kAppWindowTitle);
    receiverB.OnGetStringMessage = [&](const QString &t) { gotB << t; };
    qputenv("QUORVEX_HOME", oldHome);
    EXPECT_TRUE(receiverA.IsListening());
    EXPECT_TRUE(receiverB.IsListening());

    EXPECT_TRUE(FindReceiver(qx::words::kAppWindowTitle, a.path()));
    EXPECT_TRUE(SendMessageToApp(qx::words::kAppWindowTitle, "to a", kAnswerBoundMs, linkToA));
    EXPECT_TRUE(SendMessageToApp(qx::words::kAppWindowTitle, "to b", kAnswerBoundMs, b.path()));
    EXPECT_EQ(gotA, QStringList{"to a"});
    EXPECT_EQ(gotB, QStringList{"to b"});
    QTemporaryDir nobody;
    EXPECT_FALSE(FindReceiver(qx::words::kAppWindowTitle, nobody.path()));
}

// A second start through "su -" has no XDG_RUNTIME_DIR: it still reaches the program of the desktop
// session, and a program started without one is reached from a session that has one.
TEST_F(Messages, ReceiversAreFoundWithAndWithoutARuntimeFolder)
{
    QStringList got;
    {
        TMessagesResiver receiver;
        receiver.SetMessageTitle("Session");
        receiver.OnGetStringMessage = [&](const QString &t) { got << t; };
        ASSERT_TRUE(receiver.IsListening());
        EXPECT_EQ(SocketPathsForTitle("Session").size(), 2);
        qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_TRUE(FindReceiver("Session"));
        // Through the socket, as another process would (not the in-process short cut).
        auto reply = rawClient(SocketPathForTitle("Session"), EncodeFrame({kTextFrame, TextFrameData("from su")}, 1));
        EXPECT_EQ(serveUntil(reply), QByteArray(8, '\0'));
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    EXPECT_EQ(got, QStringList{"from su"});
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(FindReceiver("Session")) << "the receiver took its sockets with it";

    // Started without a runtime folder: found from a session with one.
    TMessagesResiver plain;
    plain.SetMessageTitle("Plain");
    plain.OnGetStringMessage = [&](const QString &t) { got << t; };
    ASSERT_TRUE(plain.IsListening());
    EXPECT_EQ(SocketPathsForTitle("Plain").size(), 1);
    const QString fallback = SocketPathForTitle("Plain");
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    EXPECT_NE(SocketPathForTitle("Plain"), fallback);
    EXPECT_EQ(SocketPathsForTitle("Plain").value(1), fallback);
    EXPECT_TRUE(FindReceiver("Plain"));
    auto reply = rawClient(fallback, EncodeFrame({kTextFrame, TextFrameData("from the session")}, 1));
    EXPECT_EQ(serveUntil(reply), QByteArray(8, '\0'));
    EXPECT_EQ(got.last(), "from the session");
}

TEST(MessageFrames, TitlesBecomePlainFileNames)
{
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    const QString path = SocketPathForTitle("../../etc/passwd");
    EXPECT_FALSE(path.contains("/../"));
    EXPECT_TRUE(path.endsWith("/.._.._etc_passwd"));
}

// The companion program builds the same bytes: pin the layout.
TEST(MessageFrames, WireLayout)
{
    const QByteArray f = EncodeFrame({kTextFrame, TextFrameData("app:initmonitor")}, 5);
    EXPECT_EQ(f.toHex(), QByteArray("51584344"           // "QXCD"
                                    "532d0100"           // 77139
                                    "0500000000000000"   // wParam
                                    "10000000")          // 16 bytes: 15 characters and the zero
                             + QByteArray("app:initmonitor\0", 16).toHex());

    TCopyDataStruct r;
    qsizetype used = 0;
    EXPECT_EQ(PeekFrame(f.left(19), &r, &used), FrameStatus::Incomplete);
    EXPECT_EQ(PeekFrame(f.left(30), &r, &used), FrameStatus::Incomplete);
    EXPECT_EQ(PeekFrame(f + "next", &r, &used), FrameStatus::Complete);
    EXPECT_EQ(used, f.size());
    EXPECT_EQ(r.dwData, kTextFrame);
    EXPECT_EQ(PeekFrame("QXCE", &r, &used), FrameStatus::Invalid);
}
