#include "foundation/core/AtomicFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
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

TEST(QxSitemapTool, CrawlsWithThreadsThenGeneratesTheSitesFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService site;
    QByteArray links;
    for (int i = 0; i < 30; ++i)
        links += "<a href=\"/p" + QByteArray::number(i) + "\">p</a> ";
    site.routeBody("/", "text/html", links);
    TFakeHttpService::Route pages;
    pages.target = "~/p[0-9]+";
    pages.handler = [](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", "<a href=\"/\">home</a>"));
    };
    site.addRoute(pages);

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
    auto run = [&](const QStringList &args, QString *out) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QX_SITEMAP_TOOL, args);
        if (!tool.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(tool.readAllStandardOutput());
        return tool.exitCode();
    };
    QString out;
    ASSERT_EQ(run({"crawl", host, "--restart", "--threads", "4"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("links processed: 31")) << out.toStdString();

    ASSERT_EQ(run({"generate", host, "--split", "20", "--gzip"}, &out), 0) << out.toStdString();
    const QString folder = home.path() + "/projects/sitemap/sitemapstemp/";
    QStringList expected;
    for (const char *name : {"_sitemap1.xml.gz", "_sitemap-index.xml.gz", "_sitemap2.xml.gz"})
        expected << folder + host + name;
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts), expected);

    const QString target = home.path() + "/one.xml";
    ASSERT_EQ(run({"generate", host, "--target", target}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), target);
    QProcess lint;
    lint.start("xmllint", {"--noout", "--schema", QX_SOURCE_DIR "/sitemap/tests/fixtures/xsd/sitemap.xsd", target});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
}

TEST(QxSitemapTool, LinksListsTheCrawledRowsAndAddsLinesOfAFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService site;
    site.routeBody("/", "text/html", "<a href=\"/it's\">a</a> <a href=\"http://elsewhere.invalid/x\">b</a>");
    site.routeBody("/it's", "text/html", "x");
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
    const auto run = [&](const QStringList &args, const QByteArray &input = {}) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QX_SITEMAP_TOOL, args);
        EXPECT_TRUE(tool.waitForStarted(60000));
        tool.write(input);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    run({"crawl", host, "--restart", "--set", "UseFileRobots=0"});
    const QStringList pages = run({"links", host, "list"}).split(QLatin1Char(10), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << pages.join('\n').toStdString();
    const QStringList second = pages[1].split('\t');
    ASSERT_EQ(second.size(), 11);
    EXPECT_EQ(second[1], site.url("/it's")); // decoded
    EXPECT_EQ(second[2], "/it's");
    EXPECT_EQ(second[3], "http://" + host); // the page it stands on
    EXPECT_EQ(run({"links", host, "add", "--freq", "4", "--priority", "8", "--date", "2026-12-05"},
                  (site.url("/new") + "\n" + site.url("/it's") + "\nhttp://elsewhere.invalid/y\n\n").toUtf8())
                  .trimmed(),
              QString::fromUtf8("Добавлено ссылок [1]"));
    const QStringList added = run({"links", host, "list"}).split(QLatin1Char(10), Qt::SkipEmptyParts).last().split('\t');
    EXPECT_EQ(added.mid(1, 8), QStringList({site.url("/new"), site.url("/new"), "", "0", "2026-12-05", "weekly",
                                            "0.8", QDate::currentDate().toString("dd.MM.yyyy")}));
    EXPECT_EQ(run({"links", host, "--tab", "outside", "add"}, "http://elsewhere.invalid/y\n").trimmed(),
              QString::fromUtf8("Добавлено ссылок [1]"));
}

// A project the list file cannot take: the driver says so with the system's reason.
TEST(QxSitemapTool, AProjectThatCannotBeSavedGivesTheCause)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const QString list = home.path() + "/projects/sitemap/mUlList.ini";
    const auto ftp = [&] {
        return qx::test::RunChild("env", {"QUORVEX_HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
                                          QX_SITEMAP_TOOL, "ftp", "example.test", "--server", "127.0.0.1", "--folder", "/"});
    };
    ASSERT_EQ(ftp().exitCode, 0);
    // The list file is written whole beside itself and renamed over the old one: a folder in the way of
    // the new file's name is a failure as real as a full disk, also for root.
    QByteArray bytes;
    ASSERT_TRUE(qx::ReadWholeFile(list, bytes));
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list + "/inside"));
    const qx::test::ChildResult r = ftp();
    EXPECT_EQ(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err).trimmed();
    EXPECT_TRUE(err.startsWith("cannot write the project: ")) << err.toStdString();
    EXPECT_GT(err.size(), QString("cannot write the project: ").size()) << err.toStdString();
}

// What a save cut short leaves in the list: a site whose file is missing, one whose file is empty, an
// entry without an address. Each load names them on stderr with their files; nothing of them leaves
// the list file when another site is saved.
TEST(QxSitemapTool, ListedSitesWithoutTheirFileAreNamedAndKept)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const QString folder = home.path() + "/projects/sitemap/";
    const auto ftp = [&](const QString &host) {
        return qx::test::RunChild("env", {"QUORVEX_HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
                                          QX_SITEMAP_TOOL, "ftp", host, "--server", "127.0.0.1", "--folder", "/"});
    };
    for (const char *host : {"gone.test", "empty.test", "whole.test"})
        ASSERT_EQ(ftp(host).exitCode, 0) << host;
    QMap<QString, QString> bins;
    QString cut = "0123456789ABCDEF0123456789ABCDEF";
    {
        TMemIniFile ini(folder + "mUlList.ini");
        for (const QString &id : ini.ReadSections())
            if (const QString url = ini.ReadString(id, "URL", ""); !url.isEmpty())
                bins[url] = folder + "mUl/" + id + ".bin";
        ini.WriteInteger(cut, "FtpTls", 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_TRUE(QFile::remove(bins["gone.test"]));
    {
        QFile empty(bins["empty.test"]);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const qx::test::ChildResult r = ftp("whole.test");
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QString err = QString::fromUtf8(r.err);
    const QString said = "Файл сайта %1 отсутствует или пуст: сайт показан без сохранённых данных (%2).\n";
    EXPECT_TRUE(err.contains(said.arg("gone.test", bins["gone.test"]))) << err.toStdString();
    EXPECT_TRUE(err.contains(said.arg("empty.test", bins["empty.test"]))) << err.toStdString();
    EXPECT_TRUE(err.contains(QString("%1 [%2]: у сайта нет адреса").arg(folder + "mUlList.ini", cut))) << err.toStdString();
    TMemIniFile ini(folder + "mUlList.ini");
    QStringList urls;
    for (const QString &id : ini.ReadSections())
        urls << ini.ReadString(id, "URL", "");
    urls.sort();
    EXPECT_EQ(urls, QStringList({"", "empty.test", "gone.test", "whole.test"}));
    EXPECT_EQ(ini.ReadInteger(cut, "FtpTls", -1), 1);
}

// The key of stored passwords cannot be opened once while a site's FTP account is saved (too many open
// files): the save fails with the cause, the key stays, and every other site's login still opens.
TEST(QxSitemapTool, AKeyThatCannotBeOpenedOnceIsNeverReplaced)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // strace and the driver are child programs
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    const QString keyPath = config + "/quorvex/secret.key";
    const QString passwordFile = home.path() + "/pw";
    ASSERT_TRUE(qx::SaveFileAtomic(passwordFile, "s3cret\n"));
    auto ftp = [&](const QString &site, const QString &user, const QStringList &trace = {}) {
        QStringList line{"QUORVEX_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config};
        if (!trace.isEmpty())
            line << "ASAN_OPTIONS=detect_leaks=0" << "strace" << "-qq" << "-o" << "/dev/null" << trace;
        line << QX_SITEMAP_TOOL << "ftp" << site << "--server" << "127.0.0.1" << "--user" << user << "--password-file"
             << passwordFile << "--folder" << "/" << "--tls" << "off";
        return qx::test::RunChild("env", line, {}, 120000);
    };
    const qx::test::ChildResult first = ftp("a.test", "alice");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    QByteArray key;
    ASSERT_TRUE(qx::ReadWholeFile(keyPath, key));

    const qx::test::ChildResult second =
        ftp("b.test", "bob", {"-P", keyPath, "-e", "trace=openat", "-e", "inject=openat:error=EMFILE"});
    EXPECT_EQ(second.exitCode, 1) << second.out.toStdString();
    const QString err = QString::fromLocal8Bit(second.err);
    EXPECT_TRUE(err.contains(keyPath) && err.contains(QString::fromLocal8Bit(strerror(EMFILE)))) << err.toStdString();
    QByteArray after;
    ASSERT_TRUE(qx::ReadWholeFile(keyPath, after));
    EXPECT_EQ(after, key);

    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    {
        TSiteMapItemsNew list(home.path() + "/");
        list.LoadAll();
        const TSiteMapItemNew *a = list.GetURL("a.test", -1);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->FTPInfo.UserName, "alice");
        EXPECT_EQ(a->FTPInfo.Password, "s3cret");
        EXPECT_EQ(a->FTPInfo.LoginProblem(), "");
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
