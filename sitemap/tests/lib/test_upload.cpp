// Site uploads against a real pyftpdlib server on loopback, the names generated files get on the
// server, the account's storage, and the completion dispatch with its queue step.
#include "sitemap/lib/SiteMapFTPActioner.h"
#include "foundation/testsupport/Sanitizers.h"
#include "sitemap/tests/lib/TestFiles.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewCompleteAction.h"
#include "sitemap/lib/SitemapStrings.h"

#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeFtpPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(m_site->Modified);
    EXPECT_EQ(readAll(m_site->BinFileName()), bin);
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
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
