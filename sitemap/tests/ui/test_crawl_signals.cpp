// A crawl in the window of a real program process (qxsitemapwin holding the main window's event loop),
// against a loopback site too big to finish, ended by SIGTERM and by SIGKILL; the link database is counted
// before the end, after it and after the window opened again.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemap/tests/lib/SqliteCli.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

using qx::TFakeHttpService;
using qx::test::WaitFor;

// The most pages a SIGKILL may lose: one commit step (300 pages) and the pages in flight.
constexpr int kOneStep = 300 + 64;

class CrawlSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        m_env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        // Page N links to pages 10N+1..10N+10 up to page 200,000: a site of five levels that no crawl here
        // finishes, whose pages are each done soon after they are fetched (a page is a row once its links
        // are). The start page links nowhere until the site grows (the console's first crawl only makes
        // the project).
        TFakeHttpService::Route pages;
        pages.method = "GET";
        pages.target = "~^/p/[0-9]+$";
        pages.handler = [](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
            const qint64 n = r.path.mid(3).toLongLong();
            QByteArray body = "<html><body>";
            for (qint64 k = 10 * n + 1; k <= 10 * n + 10 && 10 * n + 10 <= 200000; ++k)
                body += "<a href=\"/p/" + QByteArray::number(k) + "\">" + QByteArray::number(k) + "</a> ";
            body += "</body></html>";
            send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n" + body);
        };
        m_site.addRoute(pages);
        TFakeHttpService::Route start;
        start.method = "GET";
        start.target = "/";
        start.handler = [this](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
            const QByteArray body = m_grown ? "<a href=\"/p/0\">0</a>" : "x";
            send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n" + body);
        };
        m_site.addRoute(start);
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_site.port());
        QProcess make;
        make.setProcessEnvironment(m_env);
        make.start(QStringLiteral(QX_SITEMAP_TOOL), {"crawl", m_host, "--set", "UseFileRobots=0"});
        ASSERT_TRUE(make.waitForFinished(300000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        TMemIniFile ini(m_home.path() + "/projects/sitemap/mUlList.ini");
        for (const QString &id : ini.ReadSections())
            if (ini.ReadString(id, "URL", QString()) == m_host)
                m_db = m_home.path() + "/projects/sitemap/mDb/" + id + ".db";
        ASSERT_FALSE(m_db.isEmpty());
        m_grown = true;
    }

    // The window restarts the site's crawl (confirming the question) and holds.
    void startCrawl()
    {
        m_window.setProcessEnvironment(m_env);
        m_window.start(QStringLiteral(QX_SITEMAPWIN_TOOL), {"--select", m_host, "--run", "1", "--hold"});
        ASSERT_TRUE(m_window.waitForStarted());
    }
    int pagesServed() const
    {
        int n = 0;
        for (const auto &r : m_site.requests())
            n += r.path.startsWith("/p/") ? 1 : 0;
        return n;
    }
    // What another program reads in the file: the committed rows only.
    int committedRows() const { return cli(m_db, "select count(*) from dumptable").toInt(); }
    // The site's counters as the window shows them after a new start.
    qint64 shownProcessed()
    {
        QProcess again;
        again.setProcessEnvironment(m_env);
        again.start(QStringLiteral(QX_SITEMAPWIN_TOOL), {"--dump"});
        EXPECT_TRUE(again.waitForFinished(300000));
        const QString out = QString::fromUtf8(again.readAllStandardOutput());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("counts: %1\t(\\d+)\t").arg(QRegularExpression::escape(m_host))).match(out);
        EXPECT_TRUE(m.hasMatch()) << out.toStdString();
        return m.captured(1).toLongLong();
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    TFakeHttpService m_site;
    std::atomic<bool> m_grown{false};
    QString m_host, m_db;
    QProcess m_window;
};

TEST_F(CrawlSignals, SigtermEndsTheProgramAsItsQuitDoesKeepingEveryPage)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    startCrawl();
    ASSERT_TRUE(WaitFor([&] { return pagesServed() >= 500; }));
    ::kill(pid_t(m_window.processId()), SIGTERM);
    ASSERT_TRUE(m_window.waitForFinished(120000));
    const int served = pagesServed();
    const QString out = QString::fromUtf8(m_window.readAllStandardOutput());
    EXPECT_EQ(m_window.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(m_window.exitCode(), 0);
    EXPECT_TRUE(out.endsWith("quit\n")) << out.toStdString();
    // Every page fetched is a row (a page stopped half-way, at most one a thread, waits in the pending
    // table); the shown counters are the rows'.
    const int rows = committedRows();
    const int pending = cli(m_db, "select count(*) from templisturl").toInt();
    EXPECT_GE(rows, served - 64) << served;
    EXPECT_GT(pending, 0);
    const qint64 shown = shownProcessed();
    EXPECT_GE(shown, rows);
    EXPECT_LE(shown, rows + 64);
    EXPECT_EQ(committedRows(), rows);
}

TEST_F(CrawlSignals, SigkillLosesOneCommitStepAtMost)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    startCrawl();
    // Rows are committed while the crawl goes, in steps: killed a few steps in, it keeps all but the last.
    ASSERT_TRUE(WaitFor([&] { return pagesServed() >= 3 * kOneStep; }));
    ::kill(pid_t(m_window.processId()), SIGKILL);
    ASSERT_TRUE(m_window.waitForFinished(120000));
    const int served = pagesServed();
    const int rows = committedRows();
    EXPECT_GE(rows, served - kOneStep) << served;
    // The window opened again shows the saved counters, which are never ahead of the committed rows by
    // more than the pages open then, nor behind them by more than a step; the rows stay.
    const qint64 shown = shownProcessed();
    EXPECT_GE(shown, rows - kOneStep);
    EXPECT_LE(shown, rows + 64);
    EXPECT_EQ(committedRows(), rows);
}

} // namespace
