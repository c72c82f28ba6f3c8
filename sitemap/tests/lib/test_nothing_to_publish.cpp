// A crawl that found nothing never costs the sitemap published before: a start page that does not load
// ends the crawl as failed with its cause (keeping the links of the last crawl unless a restart was
// asked), and a generation with no page to publish refuses, naming the site, and leaves the published
// files byte for byte; the completion chain stops there.
#include "sitemap/lib/SiteMapItemsNew.h"
#include "web/http/HttpStrings.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewScaner.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/tests/lib/SqliteCli.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows of the link database: `count` pages, the first `broken` of them broken.
void fillLinks(TSiteMapItemNew *site, int count, int broken = 0)
{
    site->InitDB();
    qx::LinkDatabase &db = site->Database();
    (void)db.PrepareTables(true);
    for (int i = 0; i < count; ++i) {
        qx::LinkPageRow r;
        r.url = QStringLiteral("http://%1/p%2.html").arg(site->URL).arg(i);
        r.lowerUrl = r.url;
        r.broken = i < broken ? 1 : 0;
        r.dateLostUpdate = "2026-11-30";
        db.InsertPage(r);
    }
    db.Commit();
}

QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        out[name] = readAll(folder + name);
    return out;
}

// A site whose server is down: nothing listens at its address.
class SitemapServerDown : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_GT(m_closed.Port(), 0);
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_closed.Port());
        m_out = m_home.path() + "/projects/sitemap/sitemapstemp/";
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    qx::test::ChildResult tool(const QStringList &args)
    {
        return qx::test::RunChild("env",
                                  QStringList{"QUORVEX_HOME=" + m_home.path(), "XDG_CONFIG_HOME=" + m_home.path() + "/config",
                                              QX_SITEMAP_TOOL} + args,
                                  {}, 120000);
    }
    QString pages() { return cli(m_home.path() + "/projects/sitemap/mDb/" + m_id + ".db", "select count(*) from dumptable"); }

    QTemporaryDir m_home;
    qx::test::ClosedPort m_closed;
    QByteArray m_oldConfig;
    QString m_host, m_out, m_id;
};

} // namespace

// The console driver, as the user met it: a crawl and a generation published 5 files, then the server
// went down.
TEST_F(SitemapServerDown, TheCrawlFailsWithItsCauseAndTheEmptyTableLeavesThePublishedFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    {
        TSiteMapItemsNew list(m_home.path() + "/");
        TSiteMapItemNew *site = list.AddURL(m_host);
        ASSERT_NE(site, nullptr);
        m_id = site->Id();
        fillLinks(site, 35);
        site->Modified = true;
        ASSERT_TRUE(site->SaveParams());
        ASSERT_TRUE(site->SaveData());
        site->CloseDb();
    }
    const qx::test::ChildResult made = tool({"generate", m_host, "--split", "10"});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    const QMap<QString, QByteArray> published = filesOf(m_out);
    ASSERT_EQ(published.size(), 5);

    // A continued crawl and a restart: both fail, say why, and only the restart empties the table.
    const QString startPage = "http://" + m_host;
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "continued");
        const qx::test::ChildResult crawl = tool(restart ? QStringList{"crawl", m_host, "--restart"} : QStringList{"crawl", m_host});
        EXPECT_EQ(crawl.exitCode, 1) << crawl.out.constData();
        const QString err = QString::fromUtf8(crawl.err);
        EXPECT_TRUE(err.contains(startPage)) << err.toStdString();
        EXPECT_TRUE(err.contains(qx::str::http_query_failed.Text())) << err.toStdString();
        EXPECT_EQ(pages(), restart ? "0" : "35");
    }

    // Nothing to publish: refused with the site's name, the published files as they were.
    const qx::test::ChildResult empty = tool({"generate", m_host, "--split", "10"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(empty.err).trimmed(), qx::SmFormat(qx::str::sm_gen_no_pages, {m_host}));
    EXPECT_TRUE(empty.out.isEmpty()) << empty.out.constData();
    EXPECT_EQ(filesOf(m_out), published);
}

// In the program: the window's status line of the failed crawl, and the chain that does not go on to a
// generation (nor, after a generation with nothing to publish, to an upload).
TEST_F(SitemapServerDown, TheChainStopsAfterAFailedCrawlAndAfterAnEmptyGeneration)
{
    TSiteMapItemsNew list(m_home.path() + "/");
    list.Options.TimeoutMs = 60000;
    TSiteMapItemNew *site = list.AddURL(m_host);
    site->FTPInfo.UseFTP = true;
    site->FTPInfo.Host = "127.0.0.1";
    site->FTPInfo.Port = QString::number(m_closed.Port());
    QStringList jobs, halted;
    list.OnJobEvent = [&](qx::TSiteMapJobKind kind, TSiteMapItemNew *, bool started, const QString &) {
        jobs << QStringLiteral("%1 %2").arg(started ? "start" : "end").arg(int(kind));
    };
    list.OnChainHalted = [&](TSiteMapItemNew *, const QString &why) { halted << why; };
    list.SetFCompliteAction(9);

    site->Scanner()->StartScaning(true);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !site->FInProcess(); }));
    const QString crawl = QString::number(int(qx::TSiteMapJobKind::Crawl));
    EXPECT_EQ(jobs, QStringList({"start " + crawl, "end " + crawl}));
    ASSERT_EQ(halted.size(), 1);
    EXPECT_TRUE(halted[0].contains("http://" + m_host)) << halted[0].toStdString();
    EXPECT_EQ(site->CriticalErrors().size(), 1);
    EXPECT_TRUE(site->StatusText().contains("http://" + m_host)) << site->StatusText().toStdString();

    // An empty table and a table of broken rows only: the chain's generation refuses, no upload follows.
    for (const int broken : {0, 12}) {
        SCOPED_TRACE(broken);
        fillLinks(site, broken, broken);
        jobs.clear();
        halted.clear();
        list.SetFCompliteAction(9);
        QDir(m_out).removeRecursively();
        writeFile(m_out + m_host + "_sitemap.xml", "published before");
        ASSERT_TRUE(site->Generator.StartGenerate(nullptr, true));
        ASSERT_TRUE(qx::test::WaitFor([&] { return !site->FInProcess(); }));
        const QString why = qx::SmFormat(qx::str::sm_gen_no_pages, {m_host});
        EXPECT_EQ(site->Generator.CurrentRun()->ResultText(), why);
        EXPECT_EQ(halted, QStringList{why});
        EXPECT_EQ(site->FTPInfo.CurrentUpload(), nullptr);
        EXPECT_EQ(filesOf(m_out), (QMap<QString, QByteArray>{{m_host + "_sitemap.xml", "published before"}}));
    }
    list.OnJobEvent = nullptr;
    list.OnChainHalted = nullptr;
    site->CloseDb();
}
