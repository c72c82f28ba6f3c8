// The real program started by the companion with "run:passivemode": a python stand-in for the
// companion on its socket, the sites kept by qxmonitor, one loopback service for the marked column, the
// history tables read back by python3-dbfread.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ipc/MessagesResiver.h"
#include "shell/tests/process/CompanionWords.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/params/SpawnTool.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the real program against a temporary home. SetUp fills the home through qxmonitor, points
// the index endpoint at the loopback service and starts the companion; passiveRun then starts the
// program, waits for its end and returns the words of that run. Results are read from outside the
// program: monitor.ini, the history tables and the requests the service counted. The home lives
// for the whole test, so successive runs see what the earlier ones left.
class PassiveProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid() && m_runtime.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        // Lets the program's windows work on a machine without a display.
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        // SocketPathForTitle is called in this process, not in a child, so this process needs the
        // same runtime folder as the program for both to mean the same socket.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_log = m_runtime.path() + "/words.log";
        write("projects/list/language.index.bin", "[Type]\nL=0\n");
        // The endpoint is turned to the loopback service, so that the index requests reach it and
        // can be counted.
        write("dataparam.ini", "[FullSeoAnalizMonitorParams]\nSleepConnect=0\n[Endpoints]\nyandex.toolbar=" +
                                   m_service.address().toUtf8() + "\n");
        // Each site gets its own answer, 101 for s1.ru and 102 for s2.ru, so the values found in
        // the tables show which sites were measured.
        for (int i = 1; i <= 2; ++i)
            m_service.routeBody(QString("~/u\\?ver=2&url=.*s%1\\.ru.*").arg(i), "text/xml",
                                "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"" +
                                    QByteArray::number(100 + i) + "\"/></urlinfo>");
        // Two sites; of the default columns only the citation index is marked for the companion.
        for (const QStringList &args : {QStringList{"init"}, QStringList{"add", "s1.ru", "s2.ru"}}) {
            // The order matters: `init` comes before `add`, and both before the column file below
            // is edited, because the home starts out empty.
            const auto r = qx::test::SpawnAndWait(QX_MONITOR_TOOL, args, m_env);
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
        }
        // Writes UseInMonitorApp=0 into each column except the citation index and the section HSq.
        // The marks take effect only when monitor.ini restricts the columns with
        // UseAllParamsList=0.
        TIniFile columns(m_home.path() + "/projects/full_c_analiz/mClList.ini");
        for (const QString &id : columns.ReadSections())
            if (columns.ReadString(id, "Name", QString()) != "Яндекс ТиЦ" && id != "HSq")
                columns.WriteBool(id, "UseInMonitorApp", false);
        ASSERT_TRUE(columns.UpdateFile());

        m_socket = qx::ipc::SocketPathForTitle("TQuorvexMonitorListener_Hwnd", m_home.path());
        // Start waits for the line `ready`, so the companion is listening before the program is
        // launched and its first word is not lost.
        ASSERT_TRUE(m_companion.Start(
            {.Program = "/usr/bin/python3",
             .Args = [&](int) { return QStringList{QX_SOURCE_DIR "/shell/tests/process/data/companion.py", m_socket, m_log}; },
             .ReadyLine = "^ready$"}))
            << m_companion.Problem().toStdString();
    }
    void TearDown() override
    {
        // Reached with a live program only when a wait has failed; it is killed here so that it
        // does not outlive its temporary folders.
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(10000);
        }
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_home.path() + "/" + relative;
        // Creates the missing parent folders first, since opening a file for writing does not.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // One passive run to its end; the words the companion got during it.
    QStringList passiveRun()
    {
        // The log of an earlier run is removed, so that the returned words belong to this run
        // alone.
        QFile::remove(m_log);
        m_app.setProcessEnvironment(m_env);
        m_app.start(QX_QUORVEX_EXE, {"run:passivemode"});
        EXPECT_TRUE(m_app.waitForStarted(30000));
        // The program must end by itself; the words are collected after that, so those sent at the
        // very end are included.
        EXPECT_TRUE(qx::test::WaitFor([&] { return m_app.state() == QProcess::NotRunning; }));
        EXPECT_EQ(m_app.exitCode(), 0) << m_app.readAllStandardError().toStdString();
        return qx::test::CompanionWordsWhenDrained(m_socket, m_log);
    }
    QString lastRun()
    {
        return TMemIniFile(m_home.path() + "/monitor.ini").ReadString("Monitor", "LActionData", QString());
    }
    // "value column" of every history row, through python3-dbfread.
    QStringList historyValues()
    {
        // Reads the tables with a library that is not part of the program, which also checks that
        // they are valid DBF files in cp866.
        const QString script = "import dbfread, glob, sys\n"
                               "for p in sorted(glob.glob(sys.argv[1] + '/*.db')):\n"
                               "    for r in dbfread.DBF(p, encoding='cp866'):\n"
                               "        print(r['PVALUE'])\n";
        const auto r = qx::test::SpawnAndWait("/usr/bin/python3",
                                              {"-c", script, m_home.path() + "/projects/full_c_analiz/mDb"}, m_env);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QStringList values = r.out.split('\n', Qt::SkipEmptyParts);
        // Sorted, so that the result does not depend on the names of the table files.
        values.sort();
        return values;
    }

    // Members are destroyed in reverse order: the companion and the program go before the service
    // they talk to, and the two folders go last.
    QTemporaryDir m_home, m_runtime;
    QProcessEnvironment m_env;
    QString m_log, m_socket;
    qx::TFakeHttpService m_service;
    QProcess m_app;
    qx::test::LocalPeer m_companion;
};

TEST_F(PassiveProcess, MeasuresTheMarkedColumnOncePerDayAndTellsTheCompanion)
{
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    // No LActionData, so nothing has run today, and the column marks from SetUp are in force.
    write("monitor.ini", "[Monitor\\chMprt]\nUseAllParamsList=0\n");
    QStringList words = passiveRun();
    // value(0) gives an empty text for an empty list, so a companion that heard nothing fails the
    // check without a crash.
    EXPECT_EQ(words.value(0), "app:initmonitor") << words.join(',').toStdString();
    EXPECT_EQ(words.count("app:finalmonitor"), 2) << words.join(',').toStdString();
    EXPECT_FALSE(words.contains("app:doexit"));
    // Two sites times one marked column gives two rows.
    EXPECT_EQ(historyValues(), (QStringList{"101", "102"}));
    EXPECT_EQ(lastRun(), today);
    // The total, including requests other than those for the index, is the baseline: the next two
    // runs must leave it unchanged.
    const int requests = m_service.requestCount();
    int indexRequests = 0;
    for (const auto &r : m_service.requests())
        indexRequests += r.path.startsWith("/u?") ? 1 : 0;
    EXPECT_EQ(indexRequests, 2);

    // The same day again: nothing is requested; the companion is asked to end the program this time.
    write("monitor.ini", "[Monitor]\nAutoExitOnContinue=1\nLActionData=" + today.toUtf8() +
                             "\n[Monitor\\chMprt]\nUseAllParamsList=0\n");
    // monitor.ini now carries today's date, so this run has nothing left to measure.
    words = passiveRun();
    EXPECT_EQ(m_service.requestCount(), requests);
    // The exit word must be the last one, after the final words. For an empty list the index is
    // -1, for which value() gives an empty text.
    EXPECT_EQ(words.value(words.size() - 1), "app:doexit") << words.join(',').toStdString();
    EXPECT_EQ(lastRun(), today);

    // Switched off: nothing is requested and the day is written.
    write("monitor.ini", "[Monitor\\chMprt]\nEnabled=0\n");
    words = passiveRun();
    EXPECT_EQ(m_service.requestCount(), requests);
    EXPECT_TRUE(words.contains("app:finalmonitor"));
    // The file was just rewritten without a date, so the one found here was written by this run.
    EXPECT_EQ(lastRun(), today);
    // Still the two rows of the first run: neither later run added any.
    EXPECT_EQ(historyValues(), (QStringList{"101", "102"}));
}

} // namespace
