// qxbacklinkwin against a loopback site: the checker opened from the main menu, pages added with a rule,
// checked, dumped, saved as a template and reloaded in a second run; bad arguments exit 2.
#include "web/tests/fakes/FakeHttpService.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct DriverRun {
    int code = -1;
    QString out;
};

DriverRun driver(const QString &home, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("http_proxy");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QX_BACKLINKWIN_TOOL), args);
    // The upper bound only turns a hang into a failure.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(BackLinkWindowDriver, AddCheckDumpTemplateAndBadArguments)
{
    qx::TFakeHttpService site;
    site.routeBody("/a.html", "text/html", "<div><a href=\"http://my.ru/\">my</a></div>");
    site.routeBody("/b.html", "text/html", "<p>none</p>");
    QTemporaryDir home;
    const DriverRun first = driver(home.path(), {"--link", "<a href=\"http://my.ru/\">My</a>", "--threads", "2", "--rule", "4:div",
                                           "--add", site.url("/a.html") + "\n" + site.url("/b.html"), "--check",
                                           "--dump", "--save-template", "Shop", "--save-template", "x[y"});
    EXPECT_EQ(first.code, 0) << first.out.toStdString();
    const QStringList lines = first.out.split('\n');
    ASSERT_GE(lines.size(), 4) << first.out.toStdString();
    EXPECT_EQ(lines[0], "link: <a href=\"http://my.ru/\">My</a>");
    EXPECT_TRUE(lines[1].startsWith(site.url("/a.html") + QString::fromUtf8("\tДа\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(site.url("/b.html") + QString::fromUtf8("\tНет\t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("Должно находиться в указанном тэге [div]")));
    EXPECT_TRUE(first.out.contains(QString::fromUtf8("status:\tВсего страниц: 2\tНайденно: 1\tОтсутствует: 1\tОшибки доступа: 0\tDone")));
    EXPECT_TRUE(first.out.contains("disabled: --save-template OK"));

    // A second start reads the template back (case ignored): the pages, not checked, and the link.
    const DriverRun second = driver(home.path(), {"--load-template", "shop", "--dump"});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.startsWith("link: <a href=\"http://my.ru/\">My</a>\n")) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(site.url("/a.html") + "\t\t")) << second.out.toStdString();

    EXPECT_EQ(driver(home.path(), {"--threads", "6"}).code, 2);
    EXPECT_EQ(driver(home.path(), {"--rule", "6:5-101"}).code, 2);
    EXPECT_EQ(driver(home.path(), {"--bogus"}).code, 2);
}
