// Site uploads against a real pyftpdlib server on loopback, the names generated files get on the
// server, the account's storage, and the completion dispatch with its queue step.
#include "sitemap/lib/SiteMapFTPActioner.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/secrets/SecretStrings.h"
#include "foundation/testsupport/Sanitizers.h"
#include "sitemap/tests/lib/TestFiles.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewCompleteAction.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SitemapStrings.h"

#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeFtpPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using qx::TFakeFtpPeer;

namespace {

QByteArray md5(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex(); }

class SitemapUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        m_list = std::make_unique<TSiteMapItemsNew>(m_dir.path() + "/");
        m_site = m_list->AddURL("example.test");
        m_out = m_dir.path() + "/out/";
        m_site->Generator.OutputFolder = m_out;
    }
    void TearDown() override
    {
        m_list.reset();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    bool startPeer(const TFakeFtpPeer::Options &o = {})
    {
        QString why;
        if (!m_peer.Start(o, &why)) {
            m_peerProblem = why;
            return false;
        }
        TSiteMapFTPInfo &a = m_site->FTPInfo;
        a.UseFTP = true;
        a.Host = "127.0.0.1";
        a.Port = QString::number(m_peer.Port());
        a.UserName = o.User;
        a.Password = o.Password;
        a.RemoteFolder = "/";
        a.Tls = 0;
        return true;
    }
    // Uploads and waits for its end; gives the error text.
    QString upload(const QStringList *files = nullptr)
    {
        EXPECT_TRUE(m_site->FTPInfo.StartUpload(files, false));
        EXPECT_TRUE(qx::test::WaitFor([this] { return !m_site->FTPInfo.Busy; }));
        EXPECT_TRUE(m_site->FTPInfo.WaitForUpload(60000));
        return m_site->FTPInfo.CurrentUpload()->ResultText();
    }
    QString remote(const QString &name) const { return m_peer.Root() + "/" + name; }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    std::unique_ptr<TSiteMapItemsNew> m_list;
    TSiteMapItemNew *m_site = nullptr;
    QString m_out;
    TFakeFtpPeer m_peer;
    QString m_peerProblem;
};

#define PEER(...)                                                                                                \
    do {                                                                                                         \
        ASSERT_TRUE(startPeer(__VA_ARGS__)) << m_peerProblem.toStdString();                                      \
    } while (0)

} // namespace

TEST_F(SitemapUpload, ReplacedFileNames)
{
    struct Case {
        const char *file;
        bool index;
        const char *remoteName, *indexName, *expected;
    } cases[] = {
        {"example.test_sitemap3.xml.gz", false, "sitemap", "sitemap-index", "sitemap3.xml.gz"},
        {"/some/dir/example.test_sitemap-index.xml", true, "sitemap", "sitemap-index", "sitemap-index.xml"},
        {"example.test_sitemap.xml", false, "map", "sitemap-index", "map.xml"},
        {"example.test_sitemap-index.xml", true, "map", "idx", "idx.xml"},
        {"Example.Test_Sitemap12.XML", false, "sitemap", "sitemap-index", "sitemap12.xml"},
        {"other.test_sitemap.xml", false, "map", "idx", "other.test_sitemap.xml"},
        {"example.test_list.csv", false, "sitemap", "i", "sitemap.csv"},
        {"example.test_", false, "sitemap", "i", "sitemap"},
        {"notes.txt", false, "sitemap", "i", "notes.txt"},
    };
    for (const Case &c : cases) {
        m_site->FTPInfo.RemoteFileName = c.remoteName;
        m_site->FTPInfo.IndexFileName = c.indexName;
        EXPECT_EQ(m_site->FTPInfo.GetReplacedFileName(c.file, c.index), QString(c.expected)) << c.file;
    }
}

TEST_F(SitemapUpload, GeneratedFilesOfTheSiteAloneGoUpUnderTheirServerNames)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    PEER();
    m_site->Generator.Gzip = true;
    const QByteArray part1(1000, 'a'), index(3000, 'b');
    writeFile(m_out + "example.test_sitemap1.xml.gz", part1);
    writeFile(m_out + "example.test_sitemap-index.xml.gz", index);
    writeFile(m_out + "example.test_sitemap1.xml", "not packed");
    writeFile(m_out + "other.test_sitemap1.xml.gz", "other site");
    m_site->Stats.LinksFound = 77;
    m_site->Stats.LinksProcessed = 55;

    EXPECT_EQ(upload(), "");
    EXPECT_EQ(md5(readAll(remote("sitemap1.xml.gz"))), md5(part1));
    EXPECT_EQ(md5(readAll(remote("sitemap-index.xml.gz"))), md5(index));
    EXPECT_EQ(QDir(m_peer.Root()).entryList(QDir::Files), QStringList({"sitemap-index.xml.gz", "sitemap1.xml.gz"}));
    EXPECT_EQ(m_site->FTPInfo.BytesSent.load(), 4000);
    EXPECT_EQ(m_site->FTPInfo.TotalSize.load(), 4000);
    // The window's counters come back; the status is cleared; nothing was critical.
    EXPECT_EQ(m_site->Stats.LinksFound.load(), 77);
    EXPECT_EQ(m_site->Stats.LinksProcessed.load(), 55);
    EXPECT_EQ(m_site->StatusText(), "");
    EXPECT_TRUE(m_site->CriticalErrors().isEmpty());
    EXPECT_EQ(m_list->RunningCount.load(), 0);
}

// A set whose placement is marked and stays so (a generation places it now, or what a killed one left
// cannot be put back) is not uploaded, and the user is told why; files picked from elsewhere still go.
TEST_F(SitemapUpload, ASetStillMarkedAsBeingPlacedIsRefused)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    PEER();
    writeFile(m_out + "example.test_sitemap1.xml", "part");
    writeFile(m_out + "example.test_sitemap-index.xml", "index");
    const QString journal = qx::FileSetPlacement::JournalPath(m_out, "example.test_sitemap");
    const QString part = m_out + "example.test_sitemap1.xml";
    struct Case {
        const char *what;
        bool locked;      // held by a placement under way
        QByteArray entry; // what the journal says it replaced
        QString cause;    // what the message says of it
    } cases[] = {
        {"under way", true, "r " + QFile::encodeName(part) + " -", QString(qx::str::set_being_placed).replace("%s", m_out)},
        // Its old file was kept beside it, but a folder now holds the name: it cannot go back.
        {"cannot be put back", false, "r " + QFile::encodeName(m_out + "example.test_sitemap2.xml") + " -",
         "example.test_sitemap2.xml"},
    };
    writeFile(m_out + ".example.test_sitemap2.xml.kept", "old part 2");
    ASSERT_TRUE(QDir().mkpath(m_out + "example.test_sitemap2.xml/inside"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(journal, "quorvex file set\n" + c.entry + "\nend\nkept\n");
        const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (c.locked)
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const QString error = upload();
        ::close(fd);
        EXPECT_TRUE(error.startsWith(qx::SmFormat(qx::str::sm_ftp_set_not_whole, {m_out, ""}))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.cause)) << error.toStdString();
        EXPECT_EQ(QDir(m_peer.Root()).entryList(QDir::Files), QStringList());
        EXPECT_TRUE(m_site->StatusText().contains(error)) << m_site->StatusText().toStdString();
        // Files picked from elsewhere are no part of the set.
        writeFile(m_dir.path() + "/a.xml", "A");
        const QStringList picked{m_dir.path() + "/a.xml"};
        EXPECT_EQ(upload(&picked), "");
        EXPECT_EQ(readAll(remote("a.xml")), "A");
        QFile::remove(remote("a.xml"));
    }
}

TEST_F(SitemapUpload, ExplicitListKeepsNamesAndLeavesOutMissingFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    PEER();
    writeFile(m_dir.path() + "/a.xml", "A");
    writeFile(m_dir.path() + "/b.xml", "BB");
    const QStringList lines{m_dir.path() + "/a.xml", "  " + m_dir.path() + "/b.xml <<||>> renamed.xml ",
                            m_dir.path() + "/missing.xml<<||>>x.xml"};
    EXPECT_EQ(upload(&lines), "");
    EXPECT_EQ(readAll(remote("a.xml")), "A");
    EXPECT_EQ(readAll(remote("renamed.xml")), "BB");
    EXPECT_FALSE(QFile::exists(remote("x.xml")));

    const QStringList none{m_dir.path() + "/missing.xml"};
    EXPECT_EQ(upload(&none), qx::str::sm_ftp_no_files.Text());
}

TEST_F(SitemapUpload, FailuresAreOneCriticalErrorWithoutThePasswordAndLeaveTheLiveFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    TFakeFtpPeer::Options o;
    o.BytesPerSecond = 128 * 1024;
    PEER(o);
    writeFile(m_out + "example.test_sitemap.xml", QByteArray(2000, 'x'));
    writeFile(m_dir.path() + "/big.xml", QByteArray(4 * 1024 * 1024, 'y'));
    // Eight seconds of throttled transfer: the removal below lands while it runs even on a busy machine.
    writeFile(m_dir.path() + "/mid.xml", QByteArray(1024 * 1024, 'm'));
    writeFile(m_dir.path() + "/second.xml", "second");
    writeFile(remote("sitemap.xml"), "live");
    writeFile(remote("big.xml"), "live");
    const QString password = o.Password;
    m_list->CompliteAction = 5; // does nothing after an upload: the session log stays to be read

    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::function<void()> during; // while the upload runs, once the first bytes went
        const char *expected;
        QStringList files;
    } cases[] = {
        // First, while the account's client is new: it keeps its port 21.
        {"port no integer keeps 21", [&] { m_site->FTPInfo.Port = "21a"; }, {}, "port 21", {}},
        {"wrong password", [&] { m_site->FTPInfo.Password = "Wrong-" + password; }, {}, "Access denied", {}},
        {"missing folder", [&] { m_site->FTPInfo.RemoteFolder = "/nowhere"; }, {}, "directory", {}},
        {"TLS required, server without", [&] { m_site->FTPInfo.Tls = 2; }, {}, "TLS required", {}},
        {"file removed after listing", {}, [&] { QFile::remove(m_dir.path() + "/second.xml"); }, "second.xml",
         {m_dir.path() + "/mid.xml", m_dir.path() + "/second.xml"}},
        {"stop in a slow transfer", {}, [&] { m_site->FTPInfo.StopUpload(); }, "aborted", {m_dir.path() + "/big.xml"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(startPeer(o)); // a fresh account each time
        writeFile(remote("sitemap.xml"), "live");
        writeFile(remote("big.xml"), "live");
        m_site->ClearCriticalErrors();
        m_list->DeleteLogs();
        m_site->Stats.LinksFound = 10;
        m_site->Stats.LinksProcessed = 5;
        if (c.arrange)
            c.arrange();
        QStringList statuses;
        ASSERT_TRUE(m_site->FTPInfo.StartUpload(c.files.isEmpty() ? nullptr : &c.files, false));
        if (c.during) {
            ASSERT_TRUE(qx::test::WaitFor([&] {
                statuses << m_site->StatusText();
                return m_site->FTPInfo.CurrentFileSent.load() > 0 || !m_site->FTPInfo.Busy;
            }));
            ASSERT_TRUE(m_site->FTPInfo.Busy) << "the upload ended before the step meant to happen during it";
            c.during();
        }
        ASSERT_TRUE(qx::test::WaitFor([&] {
            statuses << m_site->StatusText();
            return !m_site->FTPInfo.Busy;
        }));
        ASSERT_TRUE(m_site->FTPInfo.WaitForUpload(60000));
        const QString status = m_site->StatusText();
        EXPECT_TRUE(status.contains("<b>FTP, Error:</b>")) << status.toStdString();
        EXPECT_TRUE(status.contains(c.expected)) << status.toStdString();
        const QStringList errors = m_site->CriticalErrors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("[Загрузка, FTP] Время: ")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.expected)) << errors[0].toStdString();
        m_list->AddStringToLog("end"); // flushes; the log holds the error line before it
        const QString log = QString::fromUtf8(readAll(m_list->SessionLogFile()));
        EXPECT_TRUE(log.startsWith("example.test: [Загрузка, FTP]")) << log.toStdString();
        for (const QString &text : statuses + errors + QStringList{log})
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        EXPECT_EQ(m_site->Stats.LinksFound.load(), 10);
        EXPECT_EQ(m_site->Stats.LinksProcessed.load(), 5);
        EXPECT_EQ(readAll(remote("sitemap.xml")), "live");
        EXPECT_EQ(readAll(remote("big.xml")), "live");
        EXPECT_FALSE(QFile::exists(remote("second.xml")));
        EXPECT_EQ(m_list->RunningCount.load(), 0);
    }
}

TEST_F(SitemapUpload, ANewSiteUploadsOnlyOverTlsUnlessPlainFtpIsChosen)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer and openssl are child processes
    EXPECT_EQ(m_site->FTPInfo.Tls, 2); // as the site was made
    writeFile(m_out + "example.test_sitemap.xml", "<urlset/>");
    m_list->CompliteAction = 5;

    // A server without TLS gets nothing from a new site, its password included.
    PEER();
    m_site->FTPInfo.Tls = 2;
    EXPECT_TRUE(upload().contains("TLS required"));
    EXPECT_FALSE(QFile::exists(remote("sitemap.xml")));
    // Plain FTP goes only where the user chose it.
    m_site->FTPInfo.Tls = 0;
    EXPECT_EQ(upload(), "");
    EXPECT_EQ(readAll(remote("sitemap.xml")), "<urlset/>");

    // A server with TLS takes the new site's upload.
    TFakeFtpPeer::TestCa ca;
    QString why;
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/ca"));
    ASSERT_TRUE(TFakeFtpPeer::MakeTestCa(m_dir.path() + "/ca", &ca, &why)) << why.toStdString();
    TFakeFtpPeer::Options tls;
    tls.CertFile = ca.CertFile;
    tls.KeyFile = ca.KeyFile;
    m_peer.Stop();
    PEER(tls);
    ASSERT_TRUE(QFile::remove(remote("sitemap.xml"))); // the plain upload's
    writeFile(m_out + "example.test_sitemap.xml", "<urlset>tls</urlset>");
    m_site->FTPInfo.Tls = 2;
    m_site->FTPInfo.CaFile = ca.CaFile;
    EXPECT_EQ(upload(), "");
    EXPECT_EQ(readAll(remote("sitemap.xml")), "<urlset>tls</urlset>");
}

TEST_F(SitemapUpload, StoredSitesKeepTheirEncryptionSetting)
{
    const int stored[] = {0, 1, 2};
    for (int tls : stored) {
        TSiteMapItemNew *s = m_list->AddURL(QString("tls%1.test").arg(tls));
        ASSERT_NE(s, nullptr);
        s->FTPInfo.Tls = tls;
        ASSERT_TRUE(s->SaveParams());
        ASSERT_TRUE(s->SaveData());
    }
    // A site stored before the setting existed went out as it may: TLS when the server offers it.
    TSiteMapItemNew *older = m_list->AddURL("older.test");
    ASSERT_NE(older, nullptr);
    ASSERT_TRUE(older->SaveParams());
    ASSERT_TRUE(older->SaveData());
    const QString iniPath = m_dir.path() + "/projects/sitemap/mUlList.ini";
    QString text = QString::fromUtf8(readAll(iniPath));
    const qsizetype section = text.indexOf("[" + older->Id() + "]");
    ASSERT_GE(section, 0);
    const qsizetype key = text.indexOf("FtpTls=", section);
    ASSERT_GE(key, 0);
    text.remove(key, text.indexOf('\n', key) - key + 1);
    writeFile(iniPath, text.toUtf8());

    TSiteMapItemsNew again(m_dir.path() + "/");
    again.LoadAll();
    for (int tls : stored) {
        TSiteMapItemNew *s = again.GetURL(QString("tls%1.test").arg(tls), -1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FTPInfo.Tls, tls);
    }
    ASSERT_NE(again.GetURL("older.test", -1), nullptr);
    EXPECT_EQ(again.GetURL("older.test", -1)->FTPInfo.Tls, 1);
}

TEST_F(SitemapUpload, TheAccountIsStoredProtectedAndASaveThatCannotProtectItFails)
{
    TSiteMapFTPInfo &a = m_site->FTPInfo;
    a.UseFTP = true;
    a.Host = "ftp.example.test";
    a.UserName = "owner";
    a.Password = "S3cret-pass";
    a.Tls = 2;
    ASSERT_TRUE(m_site->SaveParams());
    ASSERT_TRUE(m_site->SaveData());
    const QByteArray bin = readAll(m_site->BinFileName());
    EXPECT_FALSE(bin.contains("S3cret-pass"));
    EXPECT_FALSE(bin.contains("owner"));
    {
        TSiteMapItemsNew again(m_dir.path() + "/");
        again.LoadAll();
        TSiteMapItemNew *s = again.GetURL("example.test", -1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FTPInfo.Password, "S3cret-pass");
        EXPECT_EQ(s->FTPInfo.UserName, "owner");
        EXPECT_EQ(s->FTPInfo.Tls, 2);
    }
    // Without a usable key the password cannot be protected: the save fails and keeps the old file.
    qputenv("XDG_CONFIG_HOME", "/dev/null/no-config");
    a.Password = "An0ther-pass";
    m_site->Modified = true;
    QString why;
    EXPECT_FALSE(m_site->SaveData(&why));
    // In the program's language, with the cause after it.
    const QString says = QString(qx::str::sm_ftp_login_unprotected).section(QStringLiteral("%s"), 0, 0);
    EXPECT_TRUE(why.startsWith(says) && why.size() > says.size()) << why.toStdString();
    EXPECT_TRUE(m_site->Modified);
    EXPECT_EQ(readAll(m_site->BinFileName()), bin);
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
}

// A stored login that cannot be read back (no key, another installation's key, a key cut short): the
// upload ends before it connects, with an error naming the site and the cause, and never logs in with an
// empty user name. A save meanwhile keeps the stored login, which opens again once the key is back.
TEST_F(SitemapUpload, ALoginThatCannotBeReadStopsTheUploadNamingTheSite)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the FTP peer is a python3 child process
    PEER();
    writeFile(m_out + "example.test_sitemap.xml", "<urlset/>");
    ASSERT_TRUE(m_site->SaveParams());
    ASSERT_TRUE(m_site->SaveData());
    const QString keyPath = qx::SecretBox::KeyFilePath();
    const QByteArray key = readAll(keyPath);
    ASSERT_EQ(key.size(), 32);
    const QByteArray bin = readAll(m_site->BinFileName());
    m_list.reset();

    const struct {
        const char *what;
        QByteArray key; // empty: no key file
        QString cause;
    } cases[] = {
        {"no key", {}, qx::ProgramText(qx::str::secret_no_key_file, {keyPath})},
        {"another key", QByteArray(32, 'o'), qx::ProgramText(qx::str::secret_value_other_key, {keyPath})},
        {"a key cut short", QByteArray(5, 'k'), qx::ProgramText(qx::str::secret_key_damaged, {keyPath, "5", "32"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(keyPath);
        if (!c.key.isEmpty())
            writeFile(keyPath, c.key);
        TSiteMapItemsNew list(m_dir.path() + "/");
        list.LoadAll();
        TSiteMapItemNew *site = list.GetURL("example.test", -1);
        ASSERT_NE(site, nullptr);
        list.CompliteAction = 5;
        QStringList statuses;
        ASSERT_TRUE(site->FTPInfo.StartUpload(nullptr, false));
        ASSERT_TRUE(qx::test::WaitFor([&] {
            statuses << site->StatusText();
            return !site->FTPInfo.Busy;
        }));
        ASSERT_TRUE(site->FTPInfo.WaitForUpload(60000));
        const QString error = site->FTPInfo.CurrentUpload()->ResultText();
        EXPECT_TRUE(error.startsWith(qx::SmFormat(qx::str::sm_ftp_login_unreadable, {"example.test", ""})))
            << qPrintable(error);
        EXPECT_TRUE(error.contains("example.test") && error.contains(c.cause)) << qPrintable(error);
        EXPECT_TRUE(site->StatusText().contains(error)) << qPrintable(site->StatusText());
        ASSERT_EQ(site->CriticalErrors().size(), 1);
        EXPECT_TRUE(site->CriticalErrors()[0].contains(error));
        EXPECT_FALSE(statuses.contains(qx::str::sm_ftp_connect.Text())) << "the upload went on to connect";
        EXPECT_EQ(readAll(m_peer.Root() + "/sitemap.xml"), "<missing>");

        site->Modified = true;
        QString why;
        ASSERT_TRUE(site->SaveData(&why)) << qPrintable(why);
        EXPECT_EQ(readAll(site->BinFileName()), bin);
    }
    writeFile(keyPath, key);
    TSiteMapItemsNew list(m_dir.path() + "/");
    list.LoadAll();
    EXPECT_EQ(list.GetURL("example.test", -1)->FTPInfo.UserName, m_peer.Opts().User);
    EXPECT_EQ(list.GetURL("example.test", -1)->FTPInfo.Password, m_peer.Opts().Password);
}

// The dispatch --------------------------------------------------------------------------------------------

TEST(SitemapCompletion, DecisionTable)
{
    using K = qx::TSiteMapJobKind;
    using P = qx::TCompletionPlan;
    auto facts = [](int code, K kind, bool idle) {
        qx::TCompletionFacts f;
        f.Code = code;
        f.Kind = kind;
        f.AllIdle = idle;
        f.FtpInUse = true;
        return f;
    };
    auto plan = [](auto change) {
        P p;
        change(p);
        return p;
    };
    struct Case {
        const char *what;
        qx::TCompletionFacts facts;
        P expected;
    } cases[] = {
        {"0: end session when idle, then the queue", facts(0, K::Upload, true),
         plan([](P &p) { p.EndSessionFirst = true; p.QueueNext = true; })},
        {"0 while others run: the queue only", facts(0, K::Crawl, false), plan([](P &p) { p.QueueNext = true; })},
        {"1 after the last crawl: queue, else sound", facts(1, K::Crawl, true),
         plan([](P &p) { p.QueueNext = true; p.Then = P::Sound; p.EndSessionAfter = true; })},
        {"1 while other crawls run: nothing", facts(1, K::Crawl, false), P{}},
        {"3 after an upload: nothing", facts(3, K::Upload, true), P{}},
        {"4 starts the run at once, others running", facts(4, K::Crawl, false),
         plan([](P &p) { p.StartJob = P::Generate; })},
        {"4 after the run", facts(4, K::SiteRun, true), plan([](P &p) { p.QueueNext = true; p.EndSessionIfIdle = true; })},
        {"5-8 with a queue: the queue first, else power", facts(6, K::Crawl, true),
         plan([](P &p) { p.QueueNext = true; p.PowerCode = 6; })},
        {"5-8 after a site run: nothing", facts(5, K::SiteRun, true), P{}},
        {"9 crawl generates", facts(9, K::Crawl, false), plan([](P &p) { p.StartJob = P::Generate; })},
        {"9 manual run ends there", [&] { auto f = facts(9, K::SiteRun, true); f.Manual = true; return f; }(),
         plan([](P &p) { p.EndSessionIfIdle = true; })},
        {"9 generation off, upload on: crawl uploads", [&] { auto f = facts(9, K::Crawl, true); f.GenerateAfterCrawl = false; return f; }(),
         plan([](P &p) { p.StartJob = P::Upload; })},
        {"9 run of a site without FTP ends its chain", [&] { auto f = facts(9, K::SiteRun, true); f.FtpInUse = false; return f; }(),
         plan([](P &p) { p.QueueNext = true; p.EndSessionAfter = true; })},
        {"9 upload, last: queue, sound, power",
         [&] { auto f = facts(9, K::Upload, true); f.PlaySoundAtEnd = true; f.PowerOffAtEnd = true; return f; }(),
         plan([](P &p) { p.QueueNext = true; p.Then = P::ChainEnd; p.PowerCode = 9; })},
        {"9 upload while others run: nothing", facts(9, K::Upload, false), P{}},
        // A site run that failed or was stopped: nothing follows it, and the user hears why when
        // something was due.
        {"9 failed run: no upload", [&] { auto f = facts(9, K::SiteRun, true); f.Failed = true; return f; }(),
         plan([](P &p) { p.Halted = true; })},
        {"9 failed run of a site without FTP: no queue, sound or power",
         [&] { auto f = facts(9, K::SiteRun, true); f.Failed = true; f.FtpInUse = false; f.PowerOffAtEnd = true; return f; }(),
         plan([](P &p) { p.Halted = true; })},
        {"4 failed run: no queue step", [&] { auto f = facts(4, K::SiteRun, true); f.Failed = true; f.QueueShown = true; return f; }(),
         plan([](P &p) { p.Halted = true; })},
        {"0 failed run, queue shown", [&] { auto f = facts(0, K::SiteRun, true); f.Failed = true; f.QueueShown = true; return f; }(),
         plan([](P &p) { p.Halted = true; })},
        {"0 failed run, no queue: nothing was due", [&] { auto f = facts(0, K::SiteRun, true); f.Failed = true; return f; }(), P{}},
        {"9 failed manual run: nothing was due", [&] { auto f = facts(9, K::SiteRun, true); f.Failed = true; f.Manual = true; return f; }(),
         P{}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(qx::DecideCompletion(c.facts) == c.expected) << c.what;
}

namespace {

class FakeQueue : public TSiteMapScanQueue {
public:
    bool QueueShown() const override { return shown; }
    QVector<Entry> QueueEntries() const override { return entries; }
    bool shown = true;
    QVector<Entry> entries;
};

class RecordingDesktop : public TSiteMapDesktop {
public:
    void Beep(int32_t kind) override { calls << QStringLiteral("beep %1").arg(kind); }
    void PlaySoundFile(const QString &file, std::function<void()> finished) override
    {
        calls << "sound " + QFileInfo(file).fileName();
        pending = std::move(finished);
    }
    void OpenPath(const QString &path, int32_t mode) override { calls << QStringLiteral("open %1 %2").arg(QFileInfo(path).fileName()).arg(mode); }
    void Power(int32_t code, std::function<void()> cancelled) override
    {
        calls << QStringLiteral("power %1").arg(code);
        cancel = std::move(cancelled);
    }
    QStringList calls;
    std::function<void()> pending, cancel;
};

} // namespace

TEST_F(SitemapUpload, QueueStepStartsTheNextCheckedIdleSiteAfterTheEndedOne)
{
    FakeQueue queue;
    m_list->Window = &queue;
    TSiteMapItemNew *b = m_list->AddURL("127.0.0.1:1"); // nothing listens: its crawl ends at once
    TSiteMapItemNew *c = m_list->AddURL("127.0.0.1:2");
    TSiteMapItemNew *d = m_list->AddURL("127.0.0.1:3");
    struct Case {
        const char *what;
        QVector<TSiteMapScanQueue::Entry> entries;
        bool shown;
        TSiteMapItemNew *started;
    } cases[] = {
        {"next checked", {{m_site->Id(), true}, {b->Id(), false}, {c->Id(), true}, {d->Id(), true}}, true, c},
        {"only after the ended site", {{c->Id(), true}, {m_site->Id(), true}, {d->Id(), true}}, true, d},
        {"a deleted site is passed over", {{m_site->Id(), true}, {"gone", true}, {b->Id(), true}}, true, b},
        {"queue hidden", {{m_site->Id(), true}, {b->Id(), true}}, false, nullptr},
        {"ended site not queued", {{b->Id(), true}, {c->Id(), true}}, true, nullptr},
        {"none checked", {{m_site->Id(), true}, {b->Id(), false}}, true, nullptr},
    };
    for (const Case &k : cases) {
        for (TSiteMapItemNew *s : {b, c, d})
            s->Stats.SetLastStart(QString());
        queue.entries = k.entries;
        queue.shown = k.shown;
        EXPECT_EQ(m_list->RunNextItem(m_site), k.started != nullptr) << k.what;
        queue.shown = false; // the started crawl's own end goes no further along the queue
        for (TSiteMapItemNew *s : {b, c, d}) {
            ASSERT_TRUE(qx::test::WaitFor([s] { return !s->FInProcess(); }));
            EXPECT_EQ(!s->Stats.LastStart().isEmpty(), s == k.started) << k.what << " " << s->URL.toStdString();
        }
    }
    m_list->Window = nullptr;
}

namespace {

// A site run of the chain that stops itself after `stopAfter` rows (never when negative).
class ChainRun : public TSiteMapNewFileCreaterSuspend {
public:
    ChainRun(TSiteMapItemNew *site, int stopAfter) : TSiteMapNewFileCreaterSuspend(site), m_stopAfter(stopAfter)
    {
        StartedByChain = true;
        OutputFolder = site->Generator.GetRealPath();
    }

protected:
    bool GetNextItem(TSiteMapDataBaseEditItem &e) override
    {
        if (m_taken++ == m_stopAfter)
            Stop(true);
        return TSiteMapNewFileCreaterSuspend::GetNextItem(e);
    }

private:
    int m_stopAfter, m_taken = 0;
};

} // namespace

// The chain after a site run that did not make its sitemap: no upload, no next queued site, no sound,
// no power action; the site's status line and the console driver's hook say why.
TEST_F(SitemapUpload, AFailedOrStoppedSiteRunEndsTheChainAndSaysWhy)
{
    qx::LinkDatabase &db = m_site->Database();
    m_site->InitDB();
    (void)db.PrepareTables(true);
    for (int i = 0; i < 30; ++i) {
        qx::LinkPageRow r;
        r.url = QStringLiteral("http://example.test/p%1").arg(i);
        r.lowerUrl = r.url;
        db.InsertPage(r);
    }
    db.Commit();
    TSiteMapFTPInfo &a = m_site->FTPInfo;
    a.UseFTP = true;
    a.Host = "127.0.0.1";
    a.Port = "1";
    TSiteMapItemNew *next = m_list->AddURL("127.0.0.1:1");
    FakeQueue queue;
    queue.entries = {{m_site->Id(), true}, {next->Id(), true}};
    m_list->Window = &queue;
    RecordingDesktop desktop;
    m_list->SetDesktop(&desktop);
    QStringList halted;
    m_list->OnChainHalted = [&](TSiteMapItemNew *site, const QString &why) { halted << site->URL + ": " + why; };
    m_list->CompleteAction().PlaySound = true;
    m_list->CompleteAction().SoundFile = m_dir.filePath("end.wav");
    writeFile(m_list->CompleteAction().SoundFile, "RIFF");
    m_list->CompleteAction().PowerOffSystem = true;
    QFile blocker(m_dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        const char *what;
        QString folder;
        int stopAfter;
        QString why;
    } cases[] = {
        {"failed", blocker.fileName() + "/sub/", -1, "Directory not found [" + blocker.fileName() + "/sub/]!"},
        {"stopped", m_out, 10, qx::str::sm_gen_stopped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        halted.clear();
        m_list->SetFCompliteAction(9);
        m_site->Generator.OutputFolder = c.folder;
        auto run = qx::MakeWorker<ChainRun>(m_site, c.stopAfter);
        m_site->Generator.Busy = true;
        run->ProcessAction();
        ASSERT_TRUE(run->WaitFor(60000));
        EXPECT_NE(run->Outcome(), TSiteMapNewFileCreater::RunOutcome::Done);
        EXPECT_EQ(run->ResultText(), c.why);
        EXPECT_EQ(a.CurrentUpload(), nullptr);
        EXPECT_FALSE(a.Busy);
        EXPECT_TRUE(next->Stats.LastStart().isEmpty());
        EXPECT_FALSE(next->FInProcess());
        EXPECT_TRUE(desktop.calls.isEmpty()) << desktop.calls.join(", ").toStdString();
        EXPECT_EQ(halted, QStringList{"example.test: " + c.why});
        EXPECT_EQ(m_site->StatusText(), qx::SmFormat(qx::str::sm_chain_halted, {c.why}));
    }
    // A run that ends well goes on along the chain: the upload starts (and fails: nothing listens).
    halted.clear();
    m_site->Generator.OutputFolder = m_out;
    auto run = qx::MakeWorker<ChainRun>(m_site, -1);
    m_site->Generator.Busy = true;
    run->ProcessAction();
    ASSERT_TRUE(run->WaitFor(60000));
    EXPECT_EQ(run->Outcome(), TSiteMapNewFileCreater::RunOutcome::Done);
    EXPECT_NE(a.CurrentUpload(), nullptr);
    ASSERT_TRUE(a.WaitForUpload(60000));
    // The chain goes on past the upload to the next queued site, whose crawl (nothing listens there
    // either) a busy machine may have ended, and halted the chain on, by now: the site whose run ended
    // well halted nothing.
    for (const QString &h : halted)
        EXPECT_FALSE(h.startsWith("example.test: ")) << halted.join("\n").toStdString();
    m_list->OnChainHalted = nullptr;
    m_list->SetDesktop(nullptr);
    m_list->Window = nullptr;
    m_list->RestoreCompliteAvtion();
}
