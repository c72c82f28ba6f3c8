// qxparams over a data root: a value written on day D is read on D+2 and gone on D+3, and iData.db
// then holds no record of it (read back with python3-dbfread).
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code;
    QString out;
    QString err;
};

ToolRun qxparams(const QString &home, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home);
    p.setProcessEnvironment(env);
    p.start(QX_PARAMS_TOOL, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString dbfRecords(const QString &table)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import sys, dbfread\n"
                                       "for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):\n"
                                       "    print('|'.join(str(v) for v in r.values()))\n",
                                 table});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(QxParams, ValueLivesFromDToDPlus2)
{
    QTemporaryDir home;
    const ToolRun noFolder = qxparams(home.path(), {"cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_TRUE(noFolder.err.contains("Fatal error! Project path not corrected!"));

    ASSERT_TRUE(QDir().mkpath(home.path() + "/projects/cash"));
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-01", "cache-write", "yandex_cy", "KEY", "150"}).code, 0);
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-01", "cache-write", "whois_domain", "KEY", "Owner: X", "--long"}).code, 0);
    EXPECT_EQ(dbfRecords(home.path() + "/projects/cash/iData.db"), "yandex_cy|KEY|150|01.05.2024\n");

    const ToolRun d2 = qxparams(home.path(), {"--today", "2024-05-03", "cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(d2.code, 0);
    EXPECT_EQ(d2.out, "150\n");
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-03", "cache-read", "whois_domain", "KEY", "--long"}).out,
              "Owner: X\n");
    const ToolRun d3 = qxparams(home.path(), {"--today", "2024-05-04", "cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(d3.code, 1);
    EXPECT_TRUE(d3.out.isEmpty());
    EXPECT_EQ(dbfRecords(home.path() + "/projects/cash/iData.db"), "");
}

} // namespace
