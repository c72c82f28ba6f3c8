// qxparams over a data root: a value written on day D is read on D+2 and gone on D+3, and iData.db
// then holds no record of it (read back with python3-dbfread).
#include "SpawnTool.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ToolRun = qx::test::SpawnResult;

ToolRun qxparams(const QString &home, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home);
    return qx::test::SpawnAndWait(QX_PARAMS_TOOL, args, env);
}

QString dbfRecords(const QString &table)
{
    const ToolRun r = qx::test::SpawnAndWait(
        "/usr/bin/python3",
        {"-c", "import sys, dbfread\n"
               "for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):\n"
               "    print('|'.join(str(v) for v in r.values()))\n",
         table},
        QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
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
