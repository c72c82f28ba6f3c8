// The completion chain end to end through the console driver: crawl, generation, upload to a loopback
// FTP server, the next queued site, then the power step to a stand-in logind on a private bus.
#include "sitemap/lib/LogindPower.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeFtpPeer.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using qx::TFakeFtpPeer;
using qx::TFakeHttpService;

namespace {

// A private D-Bus daemon with python3-dbusmock's logind template on it; the template logs every call.
class PrivateLogind {
public:
    bool Start(QString *why)
    {
        // The bus prints its address once it listens.
        if (!m_bus.Start({.Program = "dbus-daemon",
                          .Args = [](int) { return QStringList{"--session", "--nofork", "--print-address=1"}; },
                          .ReadyLine = "^unix:"})) {
            *why = m_bus.Problem();
            return false;
        }
        // The address is read back from the daemon's own output, since the bus picks it at start.
        for (const QString &line : QString::fromUtf8(m_bus.Log()).split('\n'))
            if (line.startsWith("unix:"))
                Address = line.trimmed();
        Log = m_dir.filePath("logind.log");
        // Qt keeps bus connections by name and hands back the existing one for a name in use. A
        // fresh name makes each PrivateLogind connect to its own bus.
        const QString name = "qx-test-" + QUuid::createUuid().toString(QUuid::Id128);
        QDBusConnection bus = QDBusConnection::connectToBus(Address, name);
        const bool ok = m_mock.Start({.Program = TFakeFtpPeer::Python(),
                                      .Args = [&](int) { return QStringList{"-m", "dbusmock", "--template", "logind", "-l", Log}; },
                                      .ReadyWhen = [&] { return bus.interface()->isServiceRegistered("org.freedesktop.login1"); },
                                      .Env = {"DBUS_SYSTEM_BUS_ADDRESS=" + Address}});
        // Only now, as the readiness check above uses the connection until Start returns.
        QDBusConnection::disconnectFromBus(name);
        if (!ok)
            *why = "python3-dbusmock's logind did not come up: " + m_mock.Problem();
        return ok;
    }
    // The power calls logged so far ("PowerOff False" ...).
    QStringList Calls() const
    {
        // Takes the text from the method name to the end of the line, so a log line ending in "
        // PowerOff False" gives "PowerOff False". The spaces around the name keep longer words
        // from matching. A log not yet written gives an empty list.
        QStringList out;
        for (const QString &line : QString::fromUtf8(readAll(Log)).split('\n'))
            for (const char *m : {"PowerOff", "Reboot", "Hibernate", "Suspend"})
                if (line.contains(QStringLiteral(" %1 ").arg(m)))
                    out << line.mid(line.indexOf(m)).trimmed();
        return out;
    }

    QString Address, Log;

private:
    QTemporaryDir m_dir;
    qx::test::LocalPeer m_bus, m_mock;
};

// A peer that cannot start fails the test with its reason.
#define START_OR_FAIL(call)                                                                                      \
    do {                                                                                                         \
        QString why;                                                                                             \
        ASSERT_TRUE(call) << why.toStdString();                                                                  \
    } while (0)

} // namespace

TEST(SitemapPower, EachCodeAsksLogindOnceAndNonInteractively)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // dbus-daemon and the logind stand-in are child processes
    PrivateLogind logind;
    START_OR_FAIL(logind.Start(&why));
    struct Case {
        int code;
        // Codes 5 and 9 both switch the power off. "False" is logind's interactive argument: it
        // must not ask the user for authorisation.
        const char *call;
    } cases[] = {{5, "PowerOff False"}, {6, "Reboot False"}, {7, "Hibernate False"}, {8, "Suspend False"}, {9, "PowerOff False"}};
    QStringList expected;
    for (const Case &c : cases) {
        QString error;
        EXPECT_TRUE(qx::LogindPower::Request(c.code, logind.Address, &error)) << c.code << error.toStdString();
        expected << c.call;
        // Waits for each call before the next request, so the log order is the order of the codes.
        // The comparison after the loop also catches a call that was logged twice.
        ASSERT_TRUE(qx::test::WaitFor([&] { return logind.Calls().size() >= expected.size(); }));
    }
    EXPECT_EQ(logind.Calls(), expected);
    QString error;
    // Code 4 is no power step, so the request is refused.
    EXPECT_FALSE(qx::LogindPower::Request(4, logind.Address, &error));
}

class SitemapChainTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both sites have the same three pages, so only the port tells their sitemaps apart.
        for (TFakeHttpService *s : {&m_one, &m_two}) {
            s->routeBody("/robots.txt", "text/plain", "User-agent: *\n");
            s->routeBody("/", "text/html", "<html><body><a href=\"/a.html\">a</a> <a href=\"/b.html\">b</a></body></html>");
            s->routeBody("/a.html", "text/html", "<html><body>a</body></html>");
            s->routeBody("/b.html", "text/html", "<html><body>b</body></html>");
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        m_env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
    }
    // Besides being the address, this text names the site on the command line, in the progress
    // lines and in the generated file's name.
    QString host(const TFakeHttpService &s) const { return QStringLiteral("127.0.0.1:%1").arg(s.port()); }
    struct Result {
        int code = -1;
        QString out, err;
    };
    Result tool(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QX_SITEMAP_TOOL, args);
        EXPECT_TRUE(p.waitForStarted(60000));
        // QProcess changes its state as events are handled, so the wait watches the state. The
        // output is read after the end, when it is complete.
        EXPECT_TRUE(qx::test::WaitFor([&] { return p.state() == QProcess::NotRunning; }, std::chrono::minutes(10)));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    bool setUpFtp(TFakeFtpPeer &peer, QString *why)
    {
        if (!peer.Start({}, why))
            return false;
        // The accounts upload into these folders, one for each site, so two files named
        // sitemap.xml do not overwrite each other.
        QDir(peer.Root()).mkpath("one");
        QDir(peer.Root()).mkpath("two");
        QFile pf(m_home.filePath("password"));
        pf.open(QIODevice::WriteOnly);
        // The password goes to the tool in a file, not as an argument. The line break ends the
        // line and is not part of the password.
        pf.write(peer.Opts().Password.toUtf8() + "\n");
        pf.close();
        int n = 0;
        // Stores an account for each site by running the tool's ftp command. n picks the folder:
        // the first pass sees 0 and takes /one, the second takes /two.
        for (const TFakeHttpService *s : {&m_one, &m_two}) {
            const Result r = tool({"ftp", host(*s), "--server", "127.0.0.1", "--port", QString::number(peer.Port()), "--user",
                                   peer.Opts().User, "--password-file", pf.fileName(), "--folder",
                                   n++ == 0 ? "/one" : "/two", "--tls", "try"});
            if (r.code != 0) {
                *why = "ftp command failed: " + r.err;
                return false;
            }
        }
        return true;
    }
    void setDefOpt(const QString &key, const QString &value)
    {
        // Appends a section to the options file. open() creates no folders, so projects/sitemap
        // must exist; in the chain test the ftp commands have run before this.
        QFile ini(m_home.path() + "/projects/sitemap/mUlList.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[DEFOPTLIST]\r\n%1=%2\r\n").arg(key, value).toUtf8());
    }

    TFakeHttpService m_one, m_two;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

TEST_F(SitemapChainTool, CrawlGenerateUploadThenTheNextQueuedSiteThenOnePowerOff)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeFtpPeer peer;
    PrivateLogind logind;
    START_OR_FAIL(setUpFtp(peer, &why));
    START_OR_FAIL(logind.Start(&why));
    setDefOpt("PowerOffSystem", "1");

    const Result r = tool({"chain", "--countdown", "0", "--power-bus", logind.Address, host(m_one), host(m_two)});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    QStringList expected;
    // Three stages for each site with a start and an end line make 12 lines, and the power step
    // adds two. The whole list is compared, so a second site that starts early or a second power
    // step fails the test.
    for (const TFakeHttpService *s : {&m_one, &m_two})
        for (const char *kind : {"crawl", "generate", "upload"})
            expected << QStringLiteral("start %1 %2").arg(kind, host(*s)) << QStringLiteral("end %1 %2").arg(kind, host(*s));
    expected << "action: PowerOff in 0 s" << "action: PowerOff sent";
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), expected) << r.out.toStdString();
    EXPECT_FALSE((r.out + r.err).contains(peer.Opts().Password));

    // What arrived is what was generated, under the name the account gives it.
    const QString out = m_home.path() + "/projects/sitemap/sitemapstemp/";
    // Digests are compared so that a mismatch prints two short values and not two whole files. The
    // generated file's name starts with host and port, while the uploaded one has the plain name.
    EXPECT_EQ(QCryptographicHash::hash(readAll(peer.Root() + "/one/sitemap.xml"), QCryptographicHash::Md5),
              QCryptographicHash::hash(readAll(out + host(m_one) + "_sitemap.xml"), QCryptographicHash::Md5));
    EXPECT_TRUE(readAll(peer.Root() + "/two/sitemap.xml").contains(host(m_two).toUtf8() + "/a.html"));
    // The log is written by another process and may lag behind the tool's exit.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !logind.Calls().isEmpty(); }));
    EXPECT_EQ(logind.Calls(), QStringList{"PowerOff False"});
    // The stored account holds no readable password.
    for (const QString &f : QDir(m_home.path() + "/projects/sitemap/mUl").entryList(QDir::Files))
        EXPECT_FALSE(readAll(m_home.path() + "/projects/sitemap/mUl/" + f).contains(peer.Opts().Password.toUtf8()));
}

TEST_F(SitemapChainTool, APowerStepCancelledDuringItsCountdownNeverReachesLogind)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    PrivateLogind logind;
    START_OR_FAIL(logind.Start(&why));
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QX_SITEMAP_TOOL, {"chain", "--action", "5", "--countdown", "600", "--power-bus", logind.Address, host(m_one)});
    ASSERT_TRUE(p.waitForStarted(60000));
    QString out;
    // Each read empties the process's buffer, so the pieces are added up. The wait also ends when
    // the tool exits early, and the later checks then report it.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        out += QString::fromUtf8(p.readAllStandardOutput());
        return out.contains("action: PowerOff in 600 s") || p.state() == QProcess::NotRunning;
    }, std::chrono::minutes(10)));
    // Sends SIGTERM, which the tool takes as a cancel: it says so and exits with 0. The countdown
    // of 600 s leaves time for this.
    p.terminate();
    ASSERT_TRUE(qx::test::WaitFor([&] { return p.state() == QProcess::NotRunning; }));
    // Collects what was printed after the last read in the wait, which is where the cancel line
    // comes.
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(out.contains("action: PowerOff cancelled")) << out.toStdString();
    EXPECT_TRUE(logind.Calls().isEmpty());
}
