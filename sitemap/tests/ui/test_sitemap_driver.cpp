// The sitemap window as the user reaches it: qxsitemap crawls two loopback sites into a data root,
// then qxsitemapwin opens "Управление SiteMap" inside the main window and plays the user's steps.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qx::TFakeHttpService;

// Each test works in its own temporary data root. The tools run as separate processes, so one run
// passes its state to the next through the files under m_home, and the tests read those same files
// to check what was saved.
class SitemapDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no tool is started with a root
        // that does not exist.
        ASSERT_TRUE(m_home.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        m_env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    // Runs one tool to its end and returns its standard output. Without `code` a non-zero exit
    // fails the test and prints the tool's standard error; with `code` the caller judges the exit
    // itself. The wait is limited to five minutes.
    QString run(const char *tool, const QStringList &args, int *code = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QString::fromUtf8(tool), args);
        EXPECT_TRUE(p.waitForFinished(300000));
        if (code)
            *code = p.exitCode();
        else
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString crawl(TFakeHttpService &site)
    {
        site.routeBody("/", "text/html", "<a href=\"/a\">a</a> <a href=\"/b\">b</a>");
        site.routeBody("/a", "text/html", "<a href=\"/\">home</a>");
        site.routeBody("/b", "text/html", "x");
        const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
        run(QX_SITEMAP_TOOL, {"crawl", host, "--set", "UseFileRobots=0"});
        return host;
    }
    // The ini file's section names are the site ids, so the search compares each section's URL
    // with the host. The file is read anew on every call and so shows what the last process wrote;
    // an empty result means the site is not stored.
    QString idOf(const QString &host)
    {
        TMemIniFile ini(m_home.path() + "/projects/sitemap/mUlList.ini");
        for (const QString &id : ini.ReadSections())
            if (ini.ReadString(id, "URL", QString()) == host)
                return id;
        return QString();
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

TEST_F(SitemapDriver, UserChangesSettingsOfTwoSitesAndDeletesOneWithItsFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService one, two;
    const QString a = crawl(one), b = crawl(two);
    const QString idA = idOf(a), idB = idOf(b);
    ASSERT_FALSE(idA.isEmpty());
    ASSERT_FALSE(idB.isEmpty());

    // The steps are played in the order given: the first dump shows the rows unselected, the
    // second shows them selected and after both quick changes.
    QString out = run(QX_SITEMAPWIN_TOOL, {"--dump", "--select", a + "," + b, "--quick", "4", "0", "--quick", "1", "7",
                                           "--dump"});
    EXPECT_TRUE(out.startsWith("state: 2\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("row: %1\t150\t100.00 %\t-\n").arg(a))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("row: %1\t150\t100.00 %\tselected\n").arg(a))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("row: %1\t150\t100.00 %\tselected\n").arg(b))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("panel: Текущий сайт:\t2 selected\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("panel: Только рабочие ссылки:\tНет\n"))) << out.toStdString();
    {
        // The window's process has ended by now, so these values were really written to disk, and
        // for both selected sites.
        TMemIniFile ini(m_home.path() + "/projects/sitemap/mUlList.ini");
        for (const QString &id : {idA, idB}) {
            EXPECT_EQ(ini.ReadString(id, "UseOnlyWorkLinks", QString()), "0");
            EXPECT_EQ(ini.ReadString(id, "ChangeFreq", QString()), "never");
        }
    }

    // Cancelled, then confirmed; a second delete with nothing selected is disabled.
    out = run(QX_SITEMAPWIN_TOOL, {"--select", a, "--answer", "cancel", "--command", "deleteurl", "--answer", "ok",
                                   "--command", "deleteurl", "--select", "none", "--command", "deleteurl", "--dump"});
    // Two questions for three delete commands: the cancelled one and the confirmed one ask, the
    // third is reported as disabled and asks nothing.
    EXPECT_EQ(out.count(QStringLiteral("message: Вы действительно хотите удалить [1] сайт(ов)?\n")), 2) << out.toStdString();
    EXPECT_TRUE(out.contains("disabled: deleteurl\n")) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("row: %1\t").arg(a))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("tab: Все сайты [1]\tselected\n"))) << out.toStdString();
    EXPECT_TRUE(idOf(a).isEmpty());
    // idA was looked up before the deletion; idOf(a) is empty now and could not name the files.
    EXPECT_FALSE(QFile::exists(m_home.path() + "/projects/sitemap/mDb/" + idA + ".db"));
    EXPECT_FALSE(QFile::exists(m_home.path() + "/projects/sitemap/mUl/" + idA + ".bin"));
    EXPECT_TRUE(QFile::exists(m_home.path() + "/projects/sitemap/mDb/" + idB + ".db"));

    // Collapsing is remembered for the next opening.
    run(QX_SITEMAPWIN_TOOL, {"--collapse", b});
    out = run(QX_SITEMAPWIN_TOOL, {"--dump"});
    EXPECT_TRUE(out.contains(QStringLiteral("row: %1\t50\t").arg(b))) << out.toStdString();
}

TEST_F(SitemapDriver, UserAddsSitesReadsRobotsQueuesThemRunsThemInTurnAndCloses)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService one, two;
    for (TFakeHttpService *s : {&one, &two}) {
        s->routeBody("/", "text/html", "<a href=\"/a\">a</a>");
        s->routeBody("/a", "text/html", "x");
        s->routeBody("/robots.txt", "text/plain", "User-agent: *\nDisallow: /private/\n");
    }
    const QString a = QStringLiteral("127.0.0.1:%1").arg(one.port());
    const QString b = QStringLiteral("127.0.0.1:%1").arg(two.port());
    // Three additions with two successes: the first address is cut down to its host, "localhost"
    // is refused, and b is taken as typed.
    QString out = run(QX_SITEMAPWIN_TOOL, {"--add", "HTTP://" + a + "/page", "--add", "localhost", "--add", b,
                                           "--select", a, "--command", "Action_get_robotsfile"});
    EXPECT_EQ(out.count("dialog: TAddSiteMapURLNewForm ok\n"), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("message: Укажите только хост сайта.\ndialog: TAddSiteMapURLNewForm cancelled\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("window: Просмотр файла [http://%1/robots.txt]\nUser-agent: *\nDisallow: /private/\n").arg(a)))
        << out.toStdString();
    EXPECT_FALSE(idOf(a).isEmpty());
    EXPECT_FALSE(idOf(b).isEmpty());

    out = run(QX_SITEMAPWIN_TOOL, {"--queue", a + "," + b, "--select", a, "--run", "0", "--wait-idle", "--dump", "--close"});
    EXPECT_TRUE(out.contains(QStringLiteral("queue: %1\nqueue: %2\n").arg(a, b))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("row: %1\t150\t100.00 %").arg(b))) << out.toStdString();
    EXPECT_TRUE(out.endsWith("closed\n")) << out.toStdString();
    // Counts one page of the second site. The total number of requests would also include the
    // start page and others, while one request for "/a" shows that the queue reached b and crawled
    // it once.
    int asked = 0;
    for (const auto &r : two.requests())
        asked += r.path == "/a" ? 1 : 0;
    EXPECT_EQ(asked, 1);
}

TEST_F(SitemapDriver, BadArgumentsExitWithTwo)
{
    int code = 0;
    // Passing &code keeps run() from treating the expected non-zero exit as a failure. The three
    // cases are an option without its value, a value that is not accepted and an unknown option.
    run(QX_SITEMAPWIN_TOOL, {"--tab"}, &code);
    EXPECT_EQ(code, 2);
    run(QX_SITEMAPWIN_TOOL, {"--answer", "maybe"}, &code);
    EXPECT_EQ(code, 2);
    run(QX_SITEMAPWIN_TOOL, {"--frobnicate"}, &code);
    EXPECT_EQ(code, 2);
}

} // namespace
