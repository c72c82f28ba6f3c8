// qxmasscheck against python's static server: the URL column, the site's IP and its name, a 404 and a
// closed port, and the column file it leaves in the data folder; SIGTERM in the middle of a run.
#include "audits/tests/common/IniOracle.h"
#include "foundation/testsupport/Sanitizers.h"
#include "audits/tests/common/PythonSite.h"
#include "foundation/testsupport/ClosedPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QProcessEnvironment loopbackEnv(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(v);
    env.insert("QUORVEX_HOME", home);
    return env;
}

QString systemName(const QString &ip)
{
    QProcess p;
    p.start("getent", {"hosts", ip});
    p.waitForFinished(60000);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    return parts.size() > 1 ? parts[1] : QString();
}

TEST(MassCheckTool, PythonServerRowsAndTheColumnFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    QTemporaryDir home, site;
    ASSERT_TRUE(home.isValid() && site.isValid());
    {
        QFile index(site.path() + "/index.html");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<html><head><title>Static</title></head><body>hello</body></html>");
    }
    qx::test::PythonSite server(site.path());
    const int port = server.Port();
    ASSERT_GT(port, 0) << server.Problem().toStdString();
    qx::test::ClosedPort closed; // held until the test ends: nobody else is given the port meanwhile
    const int closedPort = closed.Port();
    ASSERT_GT(closedPort, 0);

    const QString good = QString("http://127.0.0.1:%1/").arg(port);
    const QString missing = QString("http://127.0.0.1:%1/missing.html").arg(port);
    const QString refused = QString("http://127.0.0.1:%1/").arg(closedPort);
    QProcess tool;
    tool.setProcessEnvironment(loopbackEnv(home.path()));
    tool.start(QX_MASSCHECK_TOOL, {"--sleep", "0", "--threads", "2", "--column", "URL=2:0", "--column", "IP=1:2",
                                   "--column", "Server=1:5", good, missing, refused});
    ASSERT_TRUE(tool.waitForFinished(180000));
    server.Stop();
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << tool.readAllStandardError().toStdString();
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << output.toStdString();
    EXPECT_EQ(lines[0], good + "\t" + good + "\t127.0.0.1\t" + systemName("127.0.0.1") + "\t");
    const QStringList notFound = lines[1].split('\t');
    ASSERT_EQ(notFound.size(), 5);
    EXPECT_EQ(notFound.mid(0, 4), (QStringList{missing, missing, "-", "-"}));
    EXPECT_TRUE(notFound[4].contains("404")) << notFound[4].toStdString();
    const QStringList down = lines[2].split('\t');
    ASSERT_EQ(down.size(), 5);
    EXPECT_EQ(down.mid(0, 4), (QStringList{refused, refused, "-", "-"}));
    EXPECT_FALSE(down[4].isEmpty());
    EXPECT_EQ(lines[3], "rows: 3, errors: 2");

    // The data folder's column list was created with the defaults; the given columns were not saved.
    const QString file = home.path() + "/projects/moreut/masspcheck/mClList.ini";
    const QStringList sections = qx::test::IniSections(file);
    ASSERT_EQ(sections.size(), 4);
    for (const QString &s : sections.mid(1))
        EXPECT_NE(qx::test::IniValue(file, s, "Name"), "IP");
}

// SIGTERM while a URL's server never answers stops the run as the window's Stop does: the program
// ends by itself and prints every row, the one checked by then with its values.
TEST(MassCheckTool, SigtermStopsTheRunAndPrintsTheRows)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home, site;
    ASSERT_TRUE(home.isValid() && site.isValid());
    {
        QFile index(site.path() + "/index.html");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<html><body>hello</body></html>");
    }
    qx::test::PythonSite server(site.path());
    ASSERT_GT(server.Port(), 0) << server.Problem().toStdString();
    // Connections wait in the listening socket's queue: the request goes out and no answer ever comes.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString good = QString("http://127.0.0.1:%1/").arg(server.Port());
    const QString stalled = QString("http://127.0.0.1:%1/").arg(silent.serverPort());
    QProcess tool;
    tool.setProcessEnvironment(loopbackEnv(home.path()));
    tool.start(QX_MASSCHECK_TOOL, {"--sleep", "0", "--threads", "1", "--column", "URL=2:0",
                                   "--column", "IP=1:2", good, stalled});
    ASSERT_TRUE(tool.waitForStarted());
    // One thread: the second URL is asked (its page tested first) only once the first row is done.
    ASSERT_TRUE(silent.waitForNewConnection(120000));
    ::kill(pid_t(tool.processId()), SIGTERM);
    ASSERT_TRUE(tool.waitForFinished(120000));
    server.Stop();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    // The run's own word on the stop comes first, as the window shows it.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith("message: ")) << output.toStdString();
    ASSERT_EQ(lines.size(), 3) << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(good + "\t" + good + "\t127.0.0.1\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(stalled + "\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("rows: 2")) << lines[2].toStdString();
}

} // namespace
