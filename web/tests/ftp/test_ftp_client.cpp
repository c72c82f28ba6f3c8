// The FTP client against a real pyftpdlib server on loopback: stores, replaces, the temporary name and
// its rename, the errors a user meets, stops, and FTPS with a test CA.
#include "web/ftp/FtpClient.h"
#include "web/ftp/FtpStrings.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/tests/fakes/FakeFtpPeer.h"

#include "foundation/testsupport/WaitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

using qx::FtpAccount;
using qx::FtpClient;
using qx::FtpError;
using qx::FtpTls;
using qx::TFakeFtpPeer;

namespace {

// Hashes are compared instead of the contents, so a mismatch prints 32 hex digits and not hundreds
// of kilobytes.
QByteArray md5(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// The marker keeps a file that cannot be opened apart from an empty one when a comparison fails.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is closed when f goes out of scope, so its bytes are on disk before the caller uses the
// path. The path is good for as long as dir lives.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Bytes step by 7 modulo 256: seed 3 gives 3, 10, 17 and so on, and byte 37 wraps to 6. As 7 is
// odd, the first 256 bytes hold each value once, CR and LF included, so a transfer that rewrote
// line ends would change the hash.
QByteArray pattern(int size, char seed)
{
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

// Gives an account that logs in to the peer without TLS; the tests then spoil one field at a time
// to get the failure they want.
FtpAccount accountOf(const TFakeFtpPeer &peer, const QString &folder = QStringLiteral("/"))
{
    FtpAccount a;
    a.Host = QStringLiteral("127.0.0.1");
    a.Port = peer.Port();
    a.UserName = peer.Opts().User;
    a.Password = peer.Opts().Password;
    a.Folder = folder;
    a.Tls = FtpTls::Off;
    return a;
}

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in and so
// has to be expanded in the test body itself.
#define START_PEER(peer, options)                                                                                \
    do {                                                                                                         \
        QString why;                                                                                             \
        ASSERT_TRUE((peer).Start((options), &why)) << why.toStdString();                                        \
    } while (0)

} // namespace

TEST(FtpUrl, FoldersAndNamesAreEncodedAndCarryNoCredentials)
{
    // A leading slash becomes a %2F segment, which makes the path absolute; without it the folder
    // is relative to the login directory. A trailing slash is not doubled, # is encoded so that it
    // does not start a fragment, and an empty name gives the folder's own URL.
    struct Case {
        const char *folder, *name, *url;
    } cases[] = {
        {"/", "sitemap.xml", "ftp://h:21/%2F/sitemap.xml"},
        {"/www/maps", "a b.xml", "ftp://h:21/%2F/www/maps/a%20b.xml"},
        {"maps/", "x#1.xml", "ftp://h:21/maps/x%231.xml"},
        {"/", "", "ftp://h:21/%2F/"},
        {"", "s.xml", "ftp://h:21/s.xml"},
    };
    for (const Case &c : cases) {
        FtpAccount a;
        a.Host = QStringLiteral("h");
        // User and password are set so that they would show up in the compared URL if FileUrl put
        // them there.
        a.UserName = QStringLiteral("user");
        a.Password = QStringLiteral("pw");
        a.Folder = QString::fromUtf8(c.folder);
        EXPECT_EQ(FtpClient::FileUrl(a, QString::fromUtf8(c.name)), QByteArray(c.url)) << c.folder << " " << c.name;
    }
}

TEST(FtpUpload, StoresAndReplacesFilesWholeUnderTheirNames)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    START_PEER(peer, TFakeFtpPeer::Options{});
    // The folder has to exist beforehand: an upload to a missing one is an error, as the table of
    // failures below checks.
    QDir(peer.Root()).mkpath(QStringLiteral("www/maps"));
    QTemporaryDir local;
    const QByteArray big = pattern(300000, 3), small = pattern(1000, 5);
    const QString a = writeFile(local, QStringLiteral("a.xml"), big);
    const QString b = writeFile(local, QStringLiteral("b.xml"), small);
    // An older file of the same name is replaced.
    QFile old(peer.Root() + QStringLiteral("/www/maps/sitemap.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();

    FtpClient client;
    client.Connect(accountOf(peer, QStringLiteral("/www/maps")));
    int64_t last = 0;
    // Two uploads follow one Connect, so the client must remain usable after a finished transfer.
    client.Upload(a, QStringLiteral("sitemap.xml"), [&](int64_t sent) { last = sent; });
    EXPECT_EQ(last, big.size());
    client.Upload(b, QStringLiteral("sitemap2.xml"));
    client.Disconnect();

    EXPECT_EQ(md5(readAll(peer.Root() + QStringLiteral("/www/maps/sitemap.xml"))), md5(big));
    EXPECT_EQ(md5(readAll(peer.Root() + QStringLiteral("/www/maps/sitemap2.xml"))), md5(small));
    // QDir sorts by name, so the list can be compared as it is. An exact match also shows that no
    // temporary file was left beside the two.
    const QStringList left = QDir(peer.Root() + QStringLiteral("/www/maps")).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList({"sitemap.xml", "sitemap2.xml"}));
}

TEST(FtpUpload, ServerRefusingTheRenameGetsTheFileInPlaceAndNoTemporaryFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    TFakeFtpPeer::Options o;
    // The upload goes to a temporary name first and is then renamed. With the rename refused, the
    // client has to store under the final name and remove the temporary file, without throwing.
    o.RefuseRename = true;
    START_PEER(peer, o);
    QTemporaryDir local;
    const QByteArray bytes = pattern(5000, 1);
    FtpClient client;
    client.Connect(accountOf(peer));
    client.Upload(writeFile(local, QStringLiteral("s.xml"), bytes), QStringLiteral("sitemap.xml"));
    EXPECT_EQ(md5(readAll(peer.Root() + QStringLiteral("/sitemap.xml"))), md5(bytes));
    EXPECT_EQ(QDir(peer.Root()).entryList(QDir::Files), QStringList{"sitemap.xml"});
}

TEST(FtpUpload, ErrorsCarryLibcurlsTextNeverThePasswordAndLeaveTheLiveFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    START_PEER(peer, TFakeFtpPeer::Options{});
    // A file already stands under the target name, so a failed upload that truncated, replaced or
    // deleted it would be noticed.
    QFile live(peer.Root() + QStringLiteral("/sitemap.xml"));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("live");
    live.close();
    QTemporaryDir local;
    const QString file = writeFile(local, QStringLiteral("s.xml"), pattern(2000, 9));

    struct Case {
        const char *what;
        // Edits a fresh account in each pass, so the changes of one row do not reach the next.
        std::function<void(FtpAccount &)> account;
        QString localFile;
        // CR LF ends an FTP command, so the name with a line break would send DELE as a second
        // command if it went out as it is; the check of the live file would then fail.
        QString remote;
        std::string expected; // a part of the message
    } cases[] = {
        {"wrong password", [](FtpAccount &a) { a.Password = QStringLiteral("Wrong-pass-123"); }, file, "sitemap.xml", "Access denied"},
        {"missing folder", [](FtpAccount &a) { a.Folder = QStringLiteral("/no/such"); }, file, "sitemap.xml", "directory"},
        // The client's own words in the program's language, the system's as it gives them.
        {"file gone", [](FtpAccount &) {}, local.filePath(QStringLiteral("gone.xml")), "sitemap.xml",
         qx::ProgramText(qx::str::ftp_cannot_open_file, {local.filePath(QStringLiteral("gone.xml")), QString::fromLocal8Bit(std::strerror(ENOENT))})
             .toStdString()},
        {"name with a line break", [](FtpAccount &) {}, file, "a\r\nDELE sitemap.xml", "Bad remote file name"},
        {"TLS required, server without", [](FtpAccount &a) { a.Tls = FtpTls::Require; }, file, "sitemap.xml", "TLS required"},
    };
    for (const Case &c : cases) {
        FtpAccount a = accountOf(peer);
        c.account(a);
        std::string message;
        // Connect and Upload are both inside the try because the test leaves open which of them
        // reports the error. If neither throws, the message stays empty and the search for the
        // expected text fails.
        try {
            FtpClient client;
            client.Connect(a);
            client.Upload(c.localFile, c.remote);
        } catch (const FtpError &e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
        // Checked against the account as edited, so the first row looks for the wrong password it
        // sent. The peer's own password must not be empty, because an empty string is found in any
        // message.
        EXPECT_EQ(message.find(a.Password.toStdString()), std::string::npos) << c.what;
        // A shorter piece of the wrong password, so that a message with a cut-off copy of it is
        // caught too.
        EXPECT_EQ(message.find("Wrong-pass"), std::string::npos) << c.what;
        EXPECT_EQ(readAll(live.fileName()), QByteArray("live")) << c.what;
    }
}

TEST(FtpUpload, ARefusalShowsTheServersOwnWords)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    TFakeFtpPeer::Options o;
    // The reply is worded unlike a stock one, so finding it in the message proves that the text
    // came from the server.
    o.RefuseStore = QStringLiteral("553 Quota of this account is used up.");
    START_PEER(peer, o);
    QTemporaryDir local;
    const QString file = writeFile(local, QStringLiteral("s.xml"), pattern(2000, 3));
    // The first row logs in properly and is refused at the store; the second fails at login,
    // before the store refusal can play a part.
    const struct {
        const char *what;
        QString password;
        const char *reply;
    } cases[] = {
        {"store refused", o.Password, "553 Quota of this account is used up."},
        {"login refused", QStringLiteral("Wrong-pass-123"), "530 Authentication failed."},
    };
    for (const auto &c : cases) {
        FtpAccount a = accountOf(peer);
        a.Password = c.password;
        std::string message;
        try {
            FtpClient client;
            client.Connect(a);
            client.Upload(file, QStringLiteral("sitemap.xml"));
        } catch (const FtpError &e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.reply), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find(c.password.toStdString()), std::string::npos) << c.what;
    }
}

TEST(FtpUpload, AStopEndsASlowTransferAndTheLiveFileStays)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    TFakeFtpPeer::Options o;
    // At 64 KB a second the 8 MB file would need 128 seconds, so the transfer cannot finish by
    // itself before the stop.
    o.BytesPerSecond = 64 * 1024;
    START_PEER(peer, o);
    QFile live(peer.Root() + QStringLiteral("/sitemap.xml"));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("live");
    live.close();
    QTemporaryDir local;
    const QString file = writeFile(local, QStringLiteral("big.xml"), pattern(8 * 1024 * 1024, 2));

    FtpClient client;
    client.Connect(accountOf(peer));
    // Written by the progress callback on the worker and read by this thread, hence atomic. The
    // message is a plain string because it is read only after the join.
    std::atomic<int64_t> sent{0};
    std::string message;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            client.Upload(file, QStringLiteral("sitemap.xml"), [&](int64_t n) { sent = n; });
        } catch (const FtpError &e) {
            message = e.what();
        }
        done = true;
    });
    // Waits until bytes are moving, so that Abort meets a running transfer and not one that has
    // yet to start.
    ASSERT_TRUE(qx::test::WaitFor([&] { return sent.load() > 0; }));
    client.Abort();
    // Waits on the flag before joining, since a join has no time limit and would hang the test if
    // Abort had no effect.
    ASSERT_TRUE(qx::test::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_NE(message.find("aborted"), std::string::npos) << message;
    EXPECT_EQ(readAll(live.fileName()), QByteArray("live"));
}

TEST(FtpUpload, ProgressCountsWhatTheServerHasNotWhatWasHandedToTheSocket)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer peer;
    TFakeFtpPeer::Options o;
    o.BytesPerSecond = 512 * 1024; // the server takes its time; the socket buffers would take it all at once
    START_PEER(peer, o);
    QTemporaryDir local;
    const int size = 1024 * 1024;
    const QString file = writeFile(local, QStringLiteral("big.xml"), pattern(size, 5));
    // The name under which the client stores the file until the rename; its size on disk tells how
    // much the server has written so far.
    const QString arriving = peer.Root() + QStringLiteral("/sitemap.xml.qxpart");

    FtpClient client;
    client.Connect(accountOf(peer));
    // Each report beside what the server's file held then; the server reads what its end took in, so
    // it trails by no more than its receive buffer (the peer fixes it at 256 KB, however loaded the machine),
    // one read and a write buffer.
    constexpr int64_t kServerSlack = 512 * 1024;
    // Starting at -1 lets a first report of 0 pass the check that progress does not go down. The
    // largest excess over the server's file is kept in beyond, and 0 means none was seen.
    int64_t last = -1, beyond = 0;
    int reports = 0;
    client.Upload(file, QStringLiteral("sitemap.xml"), [&](int64_t acknowledged) {
        ++reports;
        EXPECT_GE(acknowledged, last) << "never goes down";
        last = acknowledged;
        const QFileInfo part(arriving);
        // With 50000 bytes in the file the limit is 50000 + 524288 = 574288, so a report of 600000
        // would be an excess and store 550000. After the rename the part file is gone and the
        // comparison is skipped.
        if (part.exists() && acknowledged > part.size() + kServerSlack)
            beyond = std::max<int64_t>(beyond, acknowledged - part.size());
    });
    EXPECT_EQ(beyond, 0) << "reported bytes the server did not have";
    // At 512 KB a second the file takes about two seconds. Asking for several reports rules out a
    // client that reports just the start and the end.
    EXPECT_GT(reports, 2);
    EXPECT_EQ(last, size) << "the whole file once the server confirmed it";
    EXPECT_EQ(QFileInfo(peer.Root() + QStringLiteral("/sitemap.xml")).size(), size);
}

class FtpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer and openssl are child processes
        QString why;
        ASSERT_TRUE(TFakeFtpPeer::MakeTestCa(m_dir.path(), &m_ca, &why)) << why.toStdString();
        TFakeFtpPeer::Options o;
        o.CertFile = m_ca.CertFile;
        o.KeyFile = m_ca.KeyFile;
        ASSERT_TRUE(m_peer.Start(o, &why)) << why.toStdString();
    }
    // Declared before the peer and so destroyed after it: the certificate and key files the peer
    // was started with stay on disk while it exists.
    QTemporaryDir m_dir;
    TFakeFtpPeer::TestCa m_ca;
    TFakeFtpPeer m_peer;
};

TEST_F(FtpsTest, UploadsOverTlsWhenOfferedOrRequiredAndRefusesAnUntrustedServer)
{
    QTemporaryDir local;
    const QByteArray bytes = pattern(70000, 4);
    const QString file = writeFile(local, QStringLiteral("s.xml"), bytes);
    // With an untrusted certificate even Try must fail: falling back to a plain login would give
    // the password away. Off fails for a different reason, as this server refuses a login without
    // TLS.
    struct Case {
        FtpTls tls;
        bool trusted;
        const char *error; // nullptr: stored
    } cases[] = {
        {FtpTls::Try, true, nullptr},
        {FtpTls::Require, true, nullptr},
        {FtpTls::Require, false, "TLS required"},
        {FtpTls::Try, false, "TLS when offered"},
        {FtpTls::Off, true, "Access denied"}, // the server wants TLS: no plain login
    };
    int n = 0;
    for (const Case &c : cases) {
        FtpAccount a = accountOf(m_peer);
        a.Tls = c.tls;
        a.CaFile = c.trusted ? m_ca.CaFile : m_ca.OtherCaFile;
        // Each row uploads under its own name, so a file stored by an earlier row cannot be taken
        // for the result of a later one.
        const QString name = QStringLiteral("sitemap%1.xml").arg(++n);
        std::string message;
        try {
            FtpClient client;
            client.Connect(a);
            client.Upload(file, name);
        } catch (const FtpError &e) {
            message = e.what();
        }
        if (!c.error) {
            EXPECT_EQ(message, "") << n;
            EXPECT_EQ(md5(readAll(m_peer.Root() + QLatin1Char('/') + name)), md5(bytes)) << n;
        } else {
            EXPECT_NE(message.find(c.error), std::string::npos) << n << ": " << message;
            // A failed row must leave nothing under the target name.
            EXPECT_FALSE(QFile::exists(m_peer.Root() + QLatin1Char('/') + name)) << n;
        }
    }
}
