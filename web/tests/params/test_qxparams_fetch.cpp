// qxparams fetch against qxfakes: every id gets its fixture figure, a second run asks nobody, and the
// update line comes from the fake update server.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the tool to its end with home as its data root and returns its standard output. The exit
// code is stored only when the caller passes a pointer.
QString run(const QString &home, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEX_HOME", home);
    p.setProcessEnvironment(env);
    p.start(QX_PARAMS_TOOL, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts finished lines only; a missing log reads as 0, the same as an empty one.
int logLines(const QString &log)
{
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

} // namespace

TEST(QxParamsFetch, FixtureFiguresThenTheCache)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/projects/cash"));
    const QString log = home.filePath("requests.log");
    // Declared after home, so it is destroyed first and the fakes are gone before their folder is
    // removed.
    QProcess fakes;
    fakes.start(QX_FAKES_TOOL, {"--fixtures", QX_SOURCE_DIR "/web/tests/fakes/fixtures", "--endpoints",
                                home.filePath("dataparam.ini"), "--log", log});
    // Started means only that the process exists. Its listeners may not be up yet, which is why
    // the loop below waits for the endpoints file.
    ASSERT_TRUE(fakes.waitForStarted(30000));
    for (int i = 0; i < 30000 && !QFile::exists(home.filePath("dataparam.ini")); ++i)
        QThread::msleep(1);
    // The loop also ends after 30000 tries of about 1 ms, so the file has to be checked once more.
    ASSERT_TRUE(QFile::exists(home.filePath("dataparam.ini")));

    QStringList args{"--today", "2024-03-10", "--resolve", "www.example.ru=192.0.2.1", "fetch", "http://www.example.ru/"};
    for (int id = 2; id <= 27; ++id)
        args << QString::number(id);
    args << "t2" << "t3" << "t4" << "t0";
    int code = -1;
    const QString first = run(home.path(), args, &code);
    EXPECT_EQ(code, 0);
    const QStringList expected{
        "2\t120\tok", "3\t4\tok", "4\t17\tok", "5\t12000\tok", "6\t345\tok", "7\t1234\tok", "8\t4\tok",
        "9\t1230\tok", "10\t5600\tok", "11\t1234\tok", "12\t5678\tok", "13\t910\tok", "14\t3000\tok",
        "15\t42\tok", "16\t1234\tok", "17\t12\tok", "18\t15\tok", "19\t8\tok", "20\t25\tok", "21\t300\tok",
        "22\t2345\tok", "23\t67\tok", "24\t4321\tok", "25\t99\tok", "26\t11\tok", "27\t11000\tok",
        "t2\t192.0.2.1\tok", "t3\t2031-05-15\tok", "t4\t2004-05-14\tok", "t0\t\tfailed: no value"};
    EXPECT_EQ(first.split('\n', Qt::SkipEmptyParts), expected);
    // Taken between the two runs, so any request made by the second one would raise the later
    // count above it.
    const int asked = logLines(log);
    EXPECT_GT(asked, 20);
    EXPECT_EQ(run(home.path(), args, &code), first);
    EXPECT_EQ(logLines(log), asked); // all from the cache

    EXPECT_TRUE(run(home.path(), {"updates"}).contains("<B>?</B>")); // no update server set
    run(home.path(), {"fetch", "http://www.example.ru/", "28"}, &code);
    EXPECT_NE(code, 0);
    // The fakes run until told to stop, so they are ended here and given time to exit before the
    // folder goes.
    fakes.terminate();
    EXPECT_TRUE(fakes.waitForFinished(30000));
}
