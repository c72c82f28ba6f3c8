#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using qx::TFakeHttpService;

TEST(QxSitemapTool, CrawlsAndStopsCleanlyOnSigterm)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService site;
    std::atomic<bool> asked{false}, release{false};
    site.routeBody("/", "text/html", "<a href=\"/fast\">f</a> <a href=\"/slow\">s</a> <a href=\"/later\">l</a>");
    site.routeBody("/fast", "text/html", "x");
    site.routeBody("/later", "text/html", "x");
    TFakeHttpService::Route slow;
    slow.target = "/slow";
    slow.handler = [&](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        asked = true;
        qx::test::WaitFor([&] { return release.load(); });
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", "x"));
    };
    site.addRoute(slow);

    QTemporaryDir home;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    tool.setProcessEnvironment(env);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
    tool.start(QX_SITEMAP_TOOL, {"crawl", host, "--restart", "--set", "UseFileRobots=0"});
    ASSERT_TRUE(tool.waitForStarted(60000));
    ASSERT_TRUE(qx::test::WaitFor([&] { return asked.load(); }));
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(60000));
    release = true;
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(out.contains("stopped: yes")) << out.toStdString();
    EXPECT_TRUE(out.contains("links processed: 2")) << out.toStdString();

    const QStringList dbs = QDir(home.path() + "/projects/sitemap/mDb").entryList({"*.db"});
    ASSERT_EQ(dbs.size(), 1);
    QProcess sql;
    sql.start("sqlite3", {home.path() + "/projects/sitemap/mDb/" + dbs[0], "select url from templisturl order by urlid"});
    ASSERT_TRUE(sql.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(sql.readAllStandardOutput()).trimmed(),
              site.url("/slow") + "\n" + site.url("/later"));
}
