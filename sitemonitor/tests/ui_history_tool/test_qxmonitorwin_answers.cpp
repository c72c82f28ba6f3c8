// qxmonitorwin's --answer reaches every message box a command brings up: an update of every site in
// several threads, where most values fail (the fake service knows one), ends with the runner window's
// notice, which the driver prints and answers, and the program ends. A box the driver cannot answer leaves it waiting
// for ever: the run is bounded, so that shows as a failure here.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// QUORVEX_HOME for the programs this test starts, the old value back at the end.
class RunnerAnswersHome {
public:
    explicit RunnerAnswersHome(const QString &path) : m_old(qgetenv("QUORVEX_HOME")), m_had(qEnvironmentVariableIsSet("QUORVEX_HOME"))
    {
        qputenv("QUORVEX_HOME", path.toUtf8());
    }
    ~RunnerAnswersHome()
    {
        if (m_had)
            qputenv("QUORVEX_HOME", m_old);
        else
            qunsetenv("QUORVEX_HOME");
    }
    RunnerAnswersHome(const RunnerAnswersHome &) = delete;
    RunnerAnswersHome &operator=(const RunnerAnswersHome &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(QxMonitorWinAnswers, AThreadedUpdateEndsWithTheRunnersNoticeAnswered)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const RunnerAnswersHome env(home.path());
    // Three threads; the whois server of .ru refuses on loopback (the other services are the fake one).
    const qx::test::ClosedPort whois;
    ASSERT_NE(whois.Port(), 0);
    {
        QFile ini(home.path() + "/dataparam.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[FullSeoAnalizMonitorParams]\nSleepConnect=0\nUseMultiThredsData=1\nThreadsCount=3\n"
                  "[Endpoints]\nwhois.ru=127.0.0.1:" + QByteArray::number(whois.Port()) + "\n");
    }
    qx::TFakeHttpService service;
    service.routeBody("~/u\\?ver=2&url=.*a\\.ru.*", "text/xml",
                      "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"42\"/></urlinfo>");
    for (const QStringList &args : {QStringList{"init"}, QStringList{"add", "a.ru"}, QStringList{"add", "b.ru"},
                                    QStringList{"add", "c.ru"}}) {
        const auto r = qx::test::RunChild(QX_MONITOR_TOOL, args);
        ASSERT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // Minutes on a loaded machine at worst; a box nobody answers would wait for ever.
    const auto run = qx::test::RunChild(QX_MONITOR_WIN_TOOL,
                                        {"grid", home.path() + "/grid.tsv", "--service-base", service.address(),
                                         "--answer", "ok", "--run", "UpdateB2Click:-3"},
                                        {}, 180000);
    ASSERT_EQ(run.exitCode, 0) << "stdout: " << run.out.toStdString() << "\nstderr: " << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    // The runner's notice, once, with what could not be measured; the measured value is kept.
    EXPECT_TRUE(out.startsWith("message\t")) << out.toStdString();
    EXPECT_EQ(out.count("message\t"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("404")) << out.toStdString();
    QFile grid(home.path() + "/grid.tsv");
    ASSERT_TRUE(grid.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(grid.readAll()).split('\n').filter("a.ru").value(0).split('\t').contains("42"));
}
