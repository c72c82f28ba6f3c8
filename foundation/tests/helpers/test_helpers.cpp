/*
 * Checks the shared helpers by fixed input and output pairs where they transform text, and against
 * real surroundings where they touch the system. File and program helpers work in temporary
 * folders, with a generated shell script reporting the arguments it received. The URL probes talk
 * to a small HTTP server that runs on its own thread, publishes its port once it is listening, and
 * records the user agent of the requests for the test to compare.
 */
#include "foundation/helpers/SharedHelpers.h"
#include "foundation/testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

TEST(SqlText, EncodingsInOrder)
{
    const QString text = "it's \"q\"\r\nnext";
    // The apostrophe becomes #68, the double quote &quot;, and the CR LF pair #13#10.
    EXPECT_EQ(qx::StringToSQL(text), "it#68s &quot;q&quot;#13#10next");
    // The flag decides whether #13#10 turns back into a line break; the other two escapes are
    // undone either way.
    EXPECT_EQ(qx::StringFromSQL(qx::StringToSQL(text), true), text);
    EXPECT_EQ(qx::StringFromSQL(qx::StringToSQL(text), false), "it's \"q\"#13#10next");
    // This pair of functions handles the apostrophe alone: quotes and line break codes pass
    // through unchanged.
    EXPECT_EQ(qx::EncodeToSQL("a'b\"c"), "a#68b\"c");
    EXPECT_EQ(qx::EncodeFromSQL("a#68b#13#10"), "a'b#13#10");
    // No escape of its own: a stored "#68" comes back as an apostrophe.
    EXPECT_EQ(qx::StringFromSQL("#68 &quot;", false), "' \"");
    EXPECT_EQ(qx::StringToSQL("a\rb\nc"), "a\rb\nc"); // only the CR LF pair
}

TEST(TextFormats, Tables)
{
    // With a single hyphen the part after it serves as both day and month, so 2024-03 gives
    // 03.03.2024. Everything behind the second hyphen is the day, even "15-x". Text with an empty
    // part or without hyphens is returned unchanged.
    struct { const char *in, *out; } dates[] = {
        {"2024-03-15", "15.03.2024"}, {"2024-03", "03.03.2024"}, {"20240315", "20240315"},
        {"2024--15", "2024--15"},     {"-03-15", "-03-15"},     {"2024-03-", "2024-03-"},
        {"2024-03-15-x", "15-x.03.2024"},
    };
    for (const auto &c : dates)
        EXPECT_EQ(qx::GetWinFormatdate(c.in), c.out) << c.in;

    // Units change at powers of 1024: 1572864 / 1048576 = 1.50 MB. GB is the largest unit, so 5 <<
    // 40 gives 5120.00 GB, and negative numbers stay in bytes.
    struct { int64_t n; const char *out; } sizes[] = {
        {0, "0 Byte (s)"},        {1023, "1023 Byte (s)"},         {1024, "1.00 KB"},
        {1572864, "1.50 MB"},     {int64_t(1) << 30, "1.00 GB"},   {-5000, "-5000 Byte (s)"},
        {int64_t(5) << 40, "5120.00 GB"},
    };
    for (const auto &c : sizes)
        EXPECT_EQ(qx::BytesToStr(c.n), c.out) << c.n;

    // An ampersand is escaped even where it already begins an entity, so running the function
    // twice changes the text again.
    EXPECT_EQ(qx::GetEcranedURL("a&b'c\"d>e<f&amp;"), "a&amp;b&apos;c&quot;d&gt;e&lt;f&amp;amp;");
}

TEST(TextFormats, DateIdentifierIsUniqueAndUnpadded)
{
    // The fields are year, month, day, hour, minute, second and a last number up to 999, none with
    // a leading zero. Identifiers therefore do not sort by time as plain text.
    static const QRegularExpression shape(R"(^\d{4}\.[1-9]\d?\.[1-9]\d? (0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d{0,2})$)");
    QSet<QString> seen;
    // The last field has a thousand values per second, so a tight loop of 2000 calls would soon
    // repeat itself if the function merely formatted the current time.
    for (int i = 0; i < 2000; ++i) {
        const QString id = qx::GetNewDateIdentifier();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
    // Also across threads.
    auto other = std::async(std::launch::async, [] {
        QStringList ids;
        for (int i = 0; i < 500; ++i)
            ids << qx::GetNewDateIdentifier();
        return ids;
    });
    QStringList mine;
    for (int i = 0; i < 500; ++i)
        mine << qx::GetNewDateIdentifier();
    for (const QString &id : mine + other.get()) {
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
    }
}

TEST(FileHelpers, SizesDatesAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("f.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
    EXPECT_EQ(qx::GetFileSizeInt64(file), 1234);
    // A missing file and a folder both give 0, so the result cannot tell them from an empty file.
    EXPECT_EQ(qx::GetFileSizeInt64(dir.filePath("missing")), 0);
    EXPECT_EQ(qx::GetFileSizeInt64(dir.path()), 0);
    EXPECT_TRUE(qx::GetFileDateTime(file).isValid());
    EXPECT_FALSE(qx::GetFileDateTime(dir.filePath("missing")).isValid());

    // Missing parent folders are created as well, and a trailing slash is accepted.
    EXPECT_TRUE(qx::MakeDir(dir.filePath("a/b/c/")));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_TRUE(qx::MakeDir(dir.filePath("a/b/c"))); // already there
    EXPECT_FALSE(qx::MakeDir(""));
    EXPECT_FALSE(qx::MakeDir(file + "/sub")); // a file stands in the way
}

// Parameters reach the program one by one, with no shell reading them.
TEST(FileHelpers, OpenProgramPassesArgumentList)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("echoargs.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes one argument per line to a temporary name and then renames it. The
        // test waits for the final name, so it cannot pick up a half-written result.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // If a shell read these, the second would create the file "pwned" and the first would fall
    // into two words. None contains a line break, because the result is split by lines.
    const QStringList args = {"two words", "$(touch " + dir.filePath("pwned") + ")", "; rm -rf x", "'q'"};
    ASSERT_TRUE(qx::OpenProgram(script, args));
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFileInfo::exists(script + ".out"); }));
    QFile result(script + ".out");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()).split('\n', Qt::SkipEmptyParts), args);
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    EXPECT_FALSE(qx::OpenProgram(""));
}

namespace {

// How long either side of a local exchange may take at most: only a hang comes near it.
constexpr int kPeerBoundMs = 30000;

// A small HTTP server on 127.0.0.1: /ok 200 with a body, /moved 302, /gone 301, anything else 404.
struct LocalHttp {
    // Zero means that the server is not listening yet; the constructor waits for another value.
    std::atomic<quint16> port{0};
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    // Not atomic: the server thread sets it before it sends the answer, so the test should read it
    // after the request has returned.
    QByteArray lastAgent;
    std::future<void> done;
    LocalHttp()
    {
        done = std::async(std::launch::async, [this] {
            // The server and its sockets are created and used on this one thread. The blocking
            // waitFor calls replace an event loop.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port = server.serverPort();
            while (!stop) {
                // The short wait lets the loop look at stop about every 20 ms, so the destructor
                // is not held up for long.
                if (!server.waitForNewConnection(20))
                    continue;
                QTcpSocket *s = server.nextPendingConnection();
                QByteArray req;
                // A TLS hello (0x16) gets the plain answer at once instead of waiting for a blank line.
                while (!req.contains("\r\n\r\n") && !req.startsWith('\x16') && s->waitForReadyRead(kPeerBoundMs))
                    req += s->readAll();
                ++requests;
                // From "GET /ok HTTP/1.1" the second word is the path. value() gives an empty
                // array when there is no second word, which leads to the 404 answer.
                const QByteArray path = req.split(' ').value(1);
                for (const QByteArray &line : req.split('\n'))
                    if (line.toLower().startsWith("user-agent:"))
                        lastAgent = line.mid(11).trimmed();
                QByteArray answer;
                if (path == "/ok")
                    answer = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nhello world";
                else if (path == "/moved")
                    answer = "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                else if (path == "/gone")
                    answer = "HTTP/1.1 301 Moved\r\nLocation: /ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                else
                    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: close\r\n\r\nno!";
                s->write(answer);
                s->waitForBytesWritten(kPeerBoundMs);
                s->disconnectFromHost();
                // The socket may already be unconnected after the call above, and then there is no
                // disconnect to wait for.
                if (s->state() != QAbstractSocket::UnconnectedState)
                    s->waitForDisconnected(kPeerBoundMs);
                delete s;
            }
        });
        // Without this wait, url() could hand out port 0.
        while (!port)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalHttp()
    {
        stop = true;
        // The thread uses the members of this object, so it has to end before they are destroyed.
        done.wait();
    }
    // The scheme is left out so that tests can add their own or leave it to the function under
    // test.
    QString url(const char *path) const { return QString("127.0.0.1:%1%2").arg(port.load()).arg(path); }
};

} // namespace

TEST(InternetProbes, UrlChecksAgainstLocalServer)
{
    // Keeps a proxy set in the environment from taking the local requests. The setting stays in
    // place for the rest of the process.
    qputenv("no_proxy", "127.0.0.1");
    LocalHttp http;
    struct { QString url; bool exists; } cases[] = {
        {http.url("/ok"), true},            // no scheme: http:// is put in front
        {"http://" + http.url("/ok"), true},
        {"HTTP://" + http.url("/ok"), true},
        {"http://" + http.url("/moved"), true},
        {"http://" + http.url("/gone"), false},
        {"http://" + http.url("/missing"), false},
        {"https://" + http.url("/ok"), false}, // keeps its scheme: TLS against a plain server fails
        {"http://127.0.0.1:1/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::CheckUrlExists(c.url, kPeerBoundMs), c.exists) << c.url.toStdString();
    // The value comes from the /missing request: the TLS attempt sends no readable header line,
    // and the last address does not reach this server.
    EXPECT_EQ(http.lastAgent, "InetURL:/1.0");

    // The expected 11 is the Content-Length of "hello world". This probe names itself differently
    // from the existence check, and a failed connection gives 0.
    EXPECT_EQ(qx::GetUrlSize("http://" + http.url("/ok"), kPeerBoundMs), 11);
    EXPECT_EQ(http.lastAgent, "Mozilla");
    EXPECT_EQ(qx::GetUrlSize("http://127.0.0.1:1/", kPeerBoundMs), 0);
}

TEST(InternetProbes, SchemeIsAddedOnlyWhenMissing)
{
    struct { const char *in, *out; } cases[] = {
        {"example.com", "http://example.com"},   {"https://x", "https://x"},
        {" http://x/a ", "http://x/a"},           {"ftp://host/", "ftp://host/"},
        {"example.com/http://y", "http://example.com/http://y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::UrlWithScheme(c.in), c.out) << c.in;
}
