// qxbacklink against python's http.server: rules 1 to 6 with their texts, three workers for twelve
// pages, a saved template that reloads to the same lines, and bad arguments.
#include "audits/tests/backlink/BackLinkTestText.h"
#include "audits/tests/common/PythonSite.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/http/ProxyPeers.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the command-line tool as a child process against pages that python3 serves from a temporary
// folder, and checks its output lines and exit code. SetUp writes the pages first, most of them
// holding one link in different surroundings, then starts the server and builds the base address
// from its port. tool() gives each run a home folder under the same temporary directory, so a
// template saved by one run is there for the next run of that test. The proxy test serves its page
// from an in-process site instead, because it has to look at request headers.
class BackLinkTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
        ASSERT_TRUE(m_tmp.isValid());
        m_site = m_tmp.path() + "/site";
        ASSERT_TRUE(QDir().mkpath(m_site));
        const QByteArray link = kLink;
        write("meta.html", "<html><head><meta name=\"robots\" content=\"noindex\"></head><body>" + link + "</body></html>");
        write("hidden.html", "<div style=\"display:none\">" + link + "</div>");
        write("noindex.html", "<noindex>" + link + "</noindex>");
        // 900 filler characters put the link's first character at 901, close to the end of the
        // page and so outside a 5-70 percent range.
        write("late.html", QByteArray(900, 'x') + link);
        write("plain.html", "<div>" + link + "</div>");
        write("private/p.html", "<div>" + link + "</div>");
        write("robots.txt", "User-agent: *\nDisallow: /private\n");
        for (int i = 0; i < 12; ++i)
            write(QString("many%1.html").arg(i), "<p>" + link + "</p>");

        m_server = std::make_unique<qx::test::PythonSite>(m_site);
        ASSERT_GT(m_server->Port(), 0) << m_server->Problem().toStdString();
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server->Port());
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        // QFile does not create folders, so a name such as private/p.html needs its parent made
        // first.
        QDir().mkpath(QFileInfo(m_site + "/" + name).path());
        QFile f(m_site + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Runs the tool; its standard output lines.
    QStringList tool(const QStringList &args, int *code = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_HOME", m_tmp.path() + "/home");
        // Proxy variables set in the shell that runs the tests must not reach the child, whose
        // requests are meant to go straight to loopback.
        env.remove("http_proxy");
        env.remove("https_proxy");
        p.setProcessEnvironment(env);
        p.start(QX_BACKLINK_TOOL, args);
        EXPECT_TRUE(p.waitForFinished(600000));
        if (code)
            *code = p.exitCode();
        // Dropping empty parts removes the piece after the final newline, so line counts are
        // exact: twelve pages and the closing line give 13.
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // serving it.
    QTemporaryDir m_tmp;
    QString m_site, m_base;
    std::unique_ptr<qx::test::PythonSite> m_server;
};

TEST_F(BackLinkTool, RulesOneToSixWithTheirTexts)
{
    struct Case {
        const char *rule;
        const char *page;
        QString line;
    };
    // The first output field is 2 when the rule is broken and 3 when it holds. plain.html appears
    // twice: it has no robots tag, so 3:NOINDEX fails, while its link does sit in a div, so 4:div
    // passes.
    const Case cases[] = {
        {"1", "meta.html", ru("2\t%1\t%2\tЗапрет индексации страницы в мета тэге Robots")},
        {"2", "private/p.html", ru("2\t%1\t%2\tЗапрет индексации страницы в файле Robots.txt")},
        {"3:NOINDEX", "plain.html", ru("2\t%1\t%2\tПараметры мета тэга Robots не соответствуют правилу!")},
        {"4:div", "hidden.html", ru("2\t%1\t%2\tТекст ссылки НЕ размещен в тэге [div]")},
        {"5:noindex", "noindex.html", ru("2\t%1\t%2\tТекст ссылки размещен в запрещенном тэге [noindex]")},
        {"6:5-70", "late.html", ru("2\t%1\t%2\tНе входит в рамки процентной позиции: от: 5% , до: 70%")},
        {"4:div", "plain.html", ru("3\t%1\t%2\tСсылка найдена!")},
    };
    for (const Case &c : cases) {
        const QStringList lines = tool({"--link", kLink, "--rule", c.rule, m_base + c.page});
        ASSERT_EQ(lines.size(), 2) << c.rule << " " << lines.join("|").toStdString();
        // The position is copied from the actual line into the expected one, so this loop checks
        // the rest; the number itself is checked once, below.
        const QString position = lines[0].section('\t', 1, 1);
        EXPECT_EQ(lines[0], c.line.arg(position, m_base + c.page)) << c.rule;
        EXPECT_EQ(lines[1], "peak threads: 1");
    }
    // The position: 901st character of 930.
    const QStringList late = tool({"--link", kLink, m_base + "late.html"});
    // 90100 / 930 gives 96.88 with two decimals.
    EXPECT_EQ(late[0].section('\t', 1, 1), QString::number(901 * 100.0 / 930, 'f', 2));
}

TEST_F(BackLinkTool, TwelvePagesOnThreeThreadsAndATemplate)
{
    QStringList args = {"--link", kLink, "--threads", "3", "--rule", "5:noindex", "--save-template", "Twelve"};
    for (int i = 0; i < 12; ++i)
        args << m_base + QString("many%1.html").arg(i);
    const QStringList first = tool(args);
    ASSERT_EQ(first.size(), 13);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(first[i].startsWith("3\t")) << first[i].toStdString();
    EXPECT_EQ(first[12], "peak threads: 3");
    // Neither link, rule nor pages are passed, so equal output means they came from the template.
    // The name is saved as "Twelve" and asked for as "twelve", so the lookup has to ignore case.
    const QStringList again = tool({"--template", "twelve", "--threads", "3"});
    EXPECT_EQ(again, first);
}

TEST_F(BackLinkTool, UseProxyTakesTheCheckersProxyList)
{
    qx::TFakeHttpService site;
    site.routeBody("/p.html", "text/html", kLink);
    ProxyPeer peer(ProxyPeer::Http, site.url("/p.html"));
    ASSERT_TRUE(peer.Ready()) << peer.Problem().toStdString();
    const QString list = m_tmp.path() + "/home/projects/list/ow_addspglist_pr.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).path()));
    {
        // The inner scope ends the list object before the tool opens the same file.
        TProxySwitcherList proxies(list);
        ASSERT_NE(proxies.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true),
                  nullptr);
    }
    // A forwarding proxy adds a Via header, which tells its requests from direct ones.
    auto viaProxy = [&] {
        int n = 0;
        for (const auto &r : site.requests())
            n += r.path == "/p.html" && !r.header("Via").isEmpty() ? 1 : 0;
        return n;
    };
    // Requests the proxy peer may have passed on while starting are counted here, so the checks
    // below compare with this number and not with zero.
    const int probes = viaProxy();
    // The list is already filled, yet without the switch the count must not move; with it exactly
    // one more request arrives.
    EXPECT_TRUE(tool({"--link", kLink, site.url("/p.html")})[0].startsWith("3\t"));
    EXPECT_EQ(viaProxy(), probes);
    EXPECT_TRUE(tool({"--link", kLink, "--use-proxy", site.url("/p.html")})[0].startsWith("3\t"));
    EXPECT_EQ(viaProxy(), probes + 1);
}

TEST_F(BackLinkTool, BadArgumentsExitTwo)
{
    // One fault per list: a rule number out of range, a range with one bound, a thread count that
    // is no number, an unknown robots word, brackets in a template name, an unknown option, and an
    // option lacking its value.
    for (const QStringList &args : {QStringList{"--rule", "13"}, QStringList{"--rule", "6:5"}, QStringList{"--threads", "x"},
                                    QStringList{"--rule", "3:SOMETIMES"}, QStringList{"--save-template", "a[b]"},
                                    QStringList{"--bogus"}, QStringList{"--link"}}) {
        int code = 0;
        tool(args, &code);
        EXPECT_EQ(code, 2) << args.join(' ').toStdString();
    }
}

} // namespace
