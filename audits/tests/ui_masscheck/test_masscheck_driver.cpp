// qxmasscheckwin against python's static server: columns made and deleted through the main menu, URLs
// added once, all rows run, sorted, dumped and saved; the column file read back by configparser; bad
// arguments exit 2.
#include "audits/tests/common/IniOracle.h"
#include "audits/tests/common/PythonSite.h"
#include "foundation/testsupport/ClosedPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Removes the proxy variables in both spellings, so that requests to the loopback sites go
// straight there. The tool gets its data folder from QUORVEX_HOME, and the offscreen platform lets
// it run without a display.
QProcessEnvironment loopbackEnv(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(v);
    env.insert("QUORVEX_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

struct DriverRun {
    int code = -1;
    QString out;
};

// Runs the tool to its end and returns the exit code with standard output only. The wait allows
// five minutes.
DriverRun driver(const QString &home, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(loopbackEnv(home));
    p.start(QStringLiteral(QX_MASSCHECKWIN_TOOL), args);
    // The upper bound only turns a hang into a failure.
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(MassCheckWindowDriver, ColumnsUrlsRunSortDumpSaveAndBadArguments)
{
    QTemporaryDir home, site;
    ASSERT_TRUE(home.isValid() && site.isValid());
    const QString folder = home.path() + "/projects/moreut/masspcheck/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/projects/list"));
    {
        // No default columns (they would ask the outside catalogues), no engine dates, no pauses.
        QFile list(folder + "mClList.ini");
        // The three files are closed at the end of this block, which flushes them before the
        // server and the tool read them.
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[HSq]\nh=1\n");
        QFile settings(home.path() + "/dataparam.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[MassCheckParamsService]\nSleep=0\nCheckUpOnLoad=0\nchexists=1\n");
        QFile index(site.path() + "/index.html");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<html><head><title>Static</title></head><body>hello</body></html>");
    }
    qx::test::PythonSite server(site.path());
    const int port = server.Port();
    ASSERT_GT(port, 0) << server.Problem().toStdString();
    qx::test::ClosedPort closed;
    const QString good = QString("http://127.0.0.1:%1/").arg(port);
    const QString missing = QString("http://127.0.0.1:%1/missing.html").arg(port);
    // On 127.0.0.2 the refused address sorts after the other two whatever the ports are.
    const QString refused = QString("http://127.0.0.2:%1/x").arg(closed.Port());
    const QString saved = home.path() + "/PagesList.txt";

    // The second IP column must be refused because the name is taken. The added text holds a
    // doubled address, one in capitals with a blank behind it, and an empty line, and must give
    // three rows. Rows 1 and 3 are picked after sorting. The first deletion is cancelled, so the
    // second still finds its column.
    const DriverRun run = driver(home.path(), {"--column", "URL=url:0", "--column", "IP=text:2", "--column", "Дубль=text:2",
                                               "--column", "IP=text:5", "--column", "Server=text:5:hidden",
                                               "--add", good + "\\n" + missing.toUpper() + " \\n\\n" + refused + "\\n" + good,
                                               "--run", "all", "--sort", "URL", "--dump", "--select", "1,3",
                                               "--save-selected", saved, "--answer", "cancel", "--delete-column", "Дубль",
                                               "--answer", "ok", "--delete-column", "Дубль", "--dump"});
    server.Stop();
    ASSERT_EQ(run.code, 0) << run.out.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("message: Секция [IP] уже существует! Выберите другое название..")) << run.out.toStdString();
    // Finds the first dump, the one that still has the Дубль column. The hidden Server column is
    // not listed.
    const qsizetype dump = lines.indexOf("columns:\tURL\tIP\tДубль");
    ASSERT_GE(dump, 0) << run.out.toStdString();
    // Guards the three row lines indexed below.
    ASSERT_GT(lines.size(), dump + 3);
    // The page-URL column sorts by its text: lower-cased, trimmed, once each.
    EXPECT_EQ(lines[dump + 1], good.chopped(1) + "\t127.0.0.1\t127.0.0.1");
    EXPECT_TRUE(lines[dump + 2].startsWith(missing + " (Error: ")) << lines[dump + 2].toStdString();
    EXPECT_TRUE(lines[dump + 2].endsWith("\t-\t-")) << lines[dump + 2].toStdString();
    EXPECT_TRUE(lines[dump + 3].startsWith(refused + " (Error: ")) << lines[dump + 3].toStdString();
    // The message breaks its lines with CR LF. Splitting the output at LF leaves the CR at the end
    // of this line.
    const qsizetype ask = lines.indexOf(
        QString::fromUtf8("message: Вы действительно хотите удалить показатель [Дубль] всех сайтов?\r"));
    EXPECT_GE(ask, 0) << run.out.toStdString();
    // One for the cancelled deletion and one for the confirmed one.
    EXPECT_EQ(lines.count(QString("Продолжить?")), 2);
    // Built from the refused row of the first dump: the text after "(Error: " up to the first tab,
    // then a single dash for IP, where the earlier row had two.
    EXPECT_EQ(lines.last(), refused + " (Error: " + lines[dump + 3].section("(Error: ", 1).section('\t', 0, 0) + "\t-")
        << "the last dump has no Дубль";
    EXPECT_TRUE(lines.contains("columns:\tURL\tIP"));

    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Rows 1 and 3 of the sorted list, each ended by CR LF, the last one too. The failed address
    // is saved without its error text.
    EXPECT_EQ(file.readAll(), (good.chopped(1) + "\r\n" + refused + "\r\n").toUtf8());

    // configparser reads the column file: positions 0..3, the hidden column, no "Дубль".
    const QString columns = qx::test::PythonIni(
        folder + "mClList.ini", "print(';'.join(sorted('%s=%s/%s/%s' % (c[s]['Name'], c[s]['Position'], c[s]['Visible'], "
                                "c[s]['Type']) for s in c.sections() if s != 'HSq')))");
    // Each entry reads name=position/visible/type, with type 1 for the text columns and 2 for the
    // URL column. Server was made after Дубль and now stands at 2, so the deletion closed the gap.
    EXPECT_EQ(columns, "IP=1/1/1;Server=2/0/1;URL=0/1/2") << columns.toStdString();

    // Rows are counted from 1, so selecting 0 is an error, and the last case lacks the value its
    // option needs.
    for (const QStringList &bad : {QStringList{"--column", "X=num"}, QStringList{"--column", "X=bool:1"},
                                   QStringList{"--run", "some"}, QStringList{"--select", "0"},
                                   QStringList{"--answer", "maybe"}, QStringList{"--bogus"}, QStringList{"--add"}})
        EXPECT_EQ(driver(home.path(), bad).code, 2) << bad.join(' ').toStdString();
}
