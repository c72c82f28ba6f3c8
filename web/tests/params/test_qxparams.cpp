// qxparams over a data root: a value written on day D is read on D+2 and gone on D+3, and iData.db
// then holds no record of it (read back with python3-dbfread).
#include "SpawnTool.h"
#include "web/cache/CashClass.h"
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ToolRun = qx::test::SpawnResult;

// Runs the tool with the caller's environment plus QUORVEX_HOME, so the data root is the test's
// temporary folder and not the user's.
ToolRun qxparams(const QString &home, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home);
    return qx::test::SpawnAndWait(QX_PARAMS_TOOL, args, env);
}

// Hands the exit code out separately, for callers that compare the output as one string.
QString qxparamsOut(const QString &home, const QStringList &args, int *code)
{
    const ToolRun r = qxparams(home, args);
    *code = r.code;
    return r.out;
}

QString qxparamsOut(const QString &home, const QStringList &args)
{
    return qxparams(home, args).out;
}

// Counts line ends, so a last line still without one is not counted; a log that can't be opened
// gives 0.
int logLines(const QString &log)
{
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

// Reads the table with an independent DBF reader, so a mistake shared by the cache's own reading
// and writing would still show. Gives one line per record with fields joined by "|". Records
// marked as deleted are skipped by dbfread, and text that does not decode makes the script fail,
// which the exit code check reports.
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
    // Run before the cash folder exists: a missing folder is exit code 2 with the fatal path
    // message, distinct from code 1 for a value not found.
    const ToolRun noFolder = qxparams(home.path(), {"cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_TRUE(noFolder.err.contains(TCashClass::FatalPathMessage())) << noFolder.err.toStdString();

    ASSERT_TRUE(QDir().mkpath(home.path() + "/projects/cash"));
    // --today sets the tool's date, so three days pass without waiting or touching the system
    // clock.
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-01", "cache-write", "yandex_cy", "KEY", "150"}).code, 0);
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-01", "cache-write", "whois_domain", "KEY", "Owner: X", "--long"}).code, 0);
    // Only the short value is in iData.db; the one written with --long is kept elsewhere. The date
    // is stored as day.month.year.
    EXPECT_EQ(dbfRecords(home.path() + "/projects/cash/iData.db"), "yandex_cy|KEY|150|01.05.2024\n");

    // Written on 1 May, so 3 May is D+2, the last day the value is read.
    const ToolRun d2 = qxparams(home.path(), {"--today", "2024-05-03", "cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(d2.code, 0);
    EXPECT_EQ(d2.out, "150\n");
    EXPECT_EQ(qxparams(home.path(), {"--today", "2024-05-03", "cache-read", "whois_domain", "KEY", "--long"}).out,
              "Owner: X\n");
    const ToolRun d3 = qxparams(home.path(), {"--today", "2024-05-04", "cache-read", "yandex_cy", "KEY"});
    EXPECT_EQ(d3.code, 1);
    EXPECT_TRUE(d3.out.isEmpty());
    // The only call since the last good read was the failed one on D+3, so running the tool that
    // day is what removes the expired record.
    EXPECT_EQ(dbfRecords(home.path() + "/projects/cash/iData.db"), "");
}

} // namespace

// qxparams fetch against qxfakes: every id gets its fixture figure, a second run asks nobody.
TEST(QxParamsFetch, FixtureFiguresThenTheCache)
{
    // Comes before any set-up because the test depends on child processes throughout.
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/projects/cash"));
    const QString log = home.filePath("requests.log");
    // The fakes write their endpoints (atomically) once every listener is up.
    qx::test::LocalPeer fakes;
    // Start returns once ReadyWhen holds, so the endpoints file is in the home folder before the
    // tool runs and looks for its servers there.
    ASSERT_TRUE(fakes.Start({.Program = QX_FAKES_TOOL,
                             .Args = [&](int) {
                                 return QStringList{"--fixtures", QX_SOURCE_DIR "/web/tests/fakes/fixtures", "--endpoints",
                                                    home.filePath("dataparam.ini"), "--log", log};
                             },
                             .ReadyWhen = [&] { return QFile::exists(home.filePath("dataparam.ini")); }}))
        << fakes.Problem().toStdString();

    QStringList args{"--today", "2024-03-10", "--resolve", "www.example.ru=192.0.2.1", "fetch", "http://www.example.ru/"};
    for (int id = 2; id <= 27; ++id)
        args << QString::number(id);
    // t0 has no value to give. It is reported as failed on its own line, yet the run still ends
    // with code 0.
    args << "t2" << "t3" << "t4" << "t0";
    int code = -1;
    const QString first = qxparamsOut(home.path(), args, &code);
    EXPECT_EQ(code, 0);
    const QStringList expected{
        "2\t120\tok", "3\t4\tok", "4\t17\tok", "5\t12000\tok", "6\t345\tok", "7\t1234\tok", "8\t4\tok",
        "9\t1230\tok", "10\t5600\tok", "11\t1234\tok", "12\t5678\tok", "13\t910\tok", "14\t3000\tok",
        "15\t42\tok", "16\t1234\tok", "17\t12\tok", "18\t15\tok", "19\t8\tok", "20\t25\tok", "21\t300\tok",
        "22\t2345\tok", "23\t67\tok", "24\t4321\tok", "25\t99\tok", "26\t11\tok", "27\t11000\tok",
        "t2\t192.0.2.1\tok", "t3\t2031-05-15\tok", "t4\t2004-05-14\tok", "t0\t\tfailed: no value"};
    EXPECT_EQ(first.split('\n', Qt::SkipEmptyParts), expected);
    const int asked = logLines(log);
    // Guards the comparison below: with an empty log, two equal counts would prove nothing. The
    // count stays under the 30 ids asked, since some share an answer.
    EXPECT_GT(asked, 20);
    // The whole output must repeat, including the failed t0 line, and t0 may not cause a request
    // either.
    EXPECT_EQ(qxparamsOut(home.path(), args, &code), first);
    EXPECT_EQ(logLines(log), asked); // all from the cache

    EXPECT_TRUE(qxparamsOut(home.path(), {"updates"}).contains("<B>?</B>")); // no update server set
    qxparamsOut(home.path(), {"fetch", "http://www.example.ru/", "28"}, &code);
    // An id outside the catalogue makes the run fail, unlike t0, which only fails its own line.
    EXPECT_NE(code, 0);
}
