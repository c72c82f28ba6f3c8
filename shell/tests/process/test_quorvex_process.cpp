// The program as a real process with its data root and runtime folder in temporary folders, and a
// python stand-in for the companion monitor program on the receiver socket.
#include "CompanionWords.h"
#include "foundation/ipc/MessagesResiver.h"
#include "foundation/core/ProgramVersion.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using qx::test::WaitFor;

// The session-bus launchers (dbus-launch) of this user that serve X display `display`.
QList<int> BusLaunchersOf(const QString &display)
{
    QList<int> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/") + entry).ownerId() != ::getuid())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid)), environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "dbus-launch" ||
            !environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains("DISPLAY=" + display.toLocal8Bit()))
            out << pid;
    }
    return out;
}

class QuorvexProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QUORVEX_HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        // The receivers this test looks for are those of the program's data folder.
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        m_log = m_runtime.path() + QStringLiteral("/words.log");
        chooseLanguage(m_home.path());
    }
    // A chosen language, so that the first start asks nothing.
    static void chooseLanguage(const QString &home)
    {
        QDir().mkpath(home + QStringLiteral("/projects/list"));
        QFile sel(home + QStringLiteral("/projects/list/language.index.bin"));
        ASSERT_TRUE(sel.open(QIODevice::WriteOnly));
        sel.write("[Type]\nL=0\n");
    }
    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(10000);
        }
    }
    void startCompanion(const QStringList &flags)
    {
        const QString path = companionSocket();
        ASSERT_TRUE(m_companion.Start(
            {.Program = QStringLiteral("/usr/bin/python3"),
             .Args = [&](int) { return QStringList{QStringLiteral(QX_TEST_DATA_DIR "/companion.py"), path, m_log} + flags; },
             .ReadyLine = QStringLiteral("^ready$")}))
            << m_companion.Problem().toStdString();
    }
    static QString companionSocket() { return qx::ipc::SocketPathForTitle(QStringLiteral("TQuorvexMonitorListener_Hwnd")); }
    void startApp(const QStringList &args) { start(m_app, m_env, args); }
    static void start(QProcess &process, const QProcessEnvironment &env, const QStringList &args = {})
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORVEX_EXE), args);
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    bool appEnded() const { return m_app.state() == QProcess::NotRunning; }

    QTemporaryDir m_home, m_runtime;
    QProcessEnvironment m_env;
    QString m_log;
    QProcess m_app;
    qx::test::LocalPeer m_companion;
};

} // namespace

TEST_F(QuorvexProcess, PassiveRunWithoutServicesEndsByItselfAndTellsTheCompanion)
{
    // A companion that answers, one that never does, and one that answers only after the program has
    // stopped waiting (a loaded machine): every word the program sent is recorded all the same.
    for (const char *flag : {"", "--mute", "--late"}) {
        QFile::remove(m_log);
        startCompanion(*flag ? QStringList{QString::fromLatin1(flag)} : QStringList{});
        startApp({QStringLiteral("run:passivemode")});
        ASSERT_TRUE(WaitFor([&] { return appEnded(); })) << flag;
        EXPECT_EQ(m_app.exitCode(), 0);
        const QStringList got = qx::test::CompanionWordsWhenDrained(companionSocket(), m_log);
        EXPECT_EQ(got.value(0), QStringLiteral("app:initmonitor")) << got.join(',').toStdString();
        EXPECT_TRUE(got.contains(QStringLiteral("app:finalmonitor"))) << got.join(',').toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("app:doexit")));
        m_companion.Stop();
    }
}

TEST_F(QuorvexProcess, NormalStartAsksARunningCompanionToExit)
{
    startCompanion({QStringLiteral("--exit-on-doexit")});
    startApp({});
    ASSERT_TRUE(WaitFor([&] { return !m_companion.Alive(); }));
    EXPECT_EQ(qx::test::CompanionWords(m_log), QStringList{QStringLiteral("app:doexit")});
    // The program comes up with its receiver; words it does not know are ignored.
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(QStringLiteral("TQuorvexAppForm_Hwnd")); }));
    // Its receiver is up before its window: under load the first answer can take longer than a send's
    // own 5 s default, so the test gives it the bound.
    const int answerBound = int(qx::test::kWaitBound.count());
    EXPECT_TRUE(SendMessageToApp(QStringLiteral("TQuorvexAppForm_Hwnd"), QStringLiteral("app:abortoperations"), answerBound));
    EXPECT_TRUE(SendMessageToApp(QStringLiteral("TQuorvexAppForm_Hwnd"), QStringLiteral("nonsense"), answerBound));
    EXPECT_FALSE(appEnded());
}

TEST_F(QuorvexProcess, OneProgramPerDataFolder)
{
    const QString title = QStringLiteral("TQuorvexAppForm_Hwnd");
    startApp({});
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(title); }));

    // A second start on the same folder hands over to the running program and ends with 0.
    QProcess second;
    start(second, m_env);
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(appEnded());

    // A program that died leaves its lock behind; the next start takes the folder over.
    m_app.kill();
    ASSERT_TRUE(m_app.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(m_home.path() + QStringLiteral("/quorvex.lock")));
    startApp({});
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(title); }));
    EXPECT_FALSE(appEnded());
}

// A second start through "su -" has no XDG_RUNTIME_DIR: it still finds the running program and hands over.
TEST_F(QuorvexProcess, ASecondStartWithoutARuntimeFolderHandsOver)
{
    const QString title = QStringLiteral("TQuorvexAppForm_Hwnd");
    startApp({});
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(title); }));
    QProcessEnvironment suEnv = m_env;
    suEnv.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess second;
    start(second, suEnv);
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_FALSE(appEnded());
}

// --help and --version print and end as a Linux program does: no window, no display needed.
TEST_F(QuorvexProcess, HelpAndVersionPrintWithoutADisplay)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QStringList noDisplay = {QStringLiteral("-u"), QStringLiteral("DISPLAY"), QStringLiteral("-u"),
                                   QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("-u"),
                                   QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QUORVEX_HOME=") + m_home.path(),
                                   QStringLiteral(QUORVEX_EXE)};
    const qx::test::ChildResult version = qx::test::RunChild(QStringLiteral("env"), noDisplay + QStringList{"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(version.out), QStringLiteral("Quorvex ") + qx::ProgramVersion() + u'\n');
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();

    for (const char *option : {"--help", "-h"}) {
        const qx::test::ChildResult help = qx::test::RunChild(QStringLiteral("env"), noDisplay + QStringList{option});
        EXPECT_EQ(help.exitCode, 0) << option << help.err.toStdString();
        const QString text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: quorvex "))) << text.toStdString();
        for (const char *named : {"run:passivemode", "--help", "--version", "$QUORVEX_HOME", "$XDG_DATA_HOME/quorvex/",
                                  "~/.local/share/quorvex/"})
            EXPECT_TRUE(text.contains(QLatin1String(named))) << named;
        EXPECT_TRUE(text.contains(QStringLiteral("This start's data folder: ") + QDir(m_home.path()).path() + u'/'))
            << text.toStdString();
    }
    // Nothing of the program ran: no data folder was filled.
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + QStringLiteral("/dataparam.ini")));
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + QStringLiteral("/quorvex.lock")));

    // The manual page names the same options and data folder rules.
    QFile man(QStringLiteral(QX_SOURCE_DIR "/app/desktop/quorvex.1"));
    ASSERT_TRUE(man.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(man.readAll()).remove(u'\\');
    for (const char *named : {"run:passivemode", "--help", "--version", "QUORVEX_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                              "~/.local/share/quorvex/", "$XDG_CONFIG_HOME/quorvex/secret.key",
                              "~/.config/quorvex/secret.key", "every stored password is lost"})
        EXPECT_TRUE(page.contains(QLatin1String(named))) << named;
}

// On an X display without a session bus (no address, no socket in the runtime folder) the program starts
// none: a run leaves no dbus-launch behind (libdbus would start one that outlives the program until the
// display closes). The passive run the companion starts ends by itself. Runs under Xvfb
// (ctest shell_process_on_a_display).
TEST_F(QuorvexProcess, ADesktopWithoutASessionBusKeepsNoneAfterTheProgram)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty() || qEnvironmentVariable("QT_QPA_PLATFORM") != u"xcb")
        GTEST_SKIP() << "runs on an X display: ctest shell_process_on_a_display (Xvfb)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        << "dbus-launch is missing (scripts/packages.txt: dbus-x11)";
    // Another test's program on an earlier display of the same number may leave its own behind a while.
    const QList<int> before = BusLaunchersOf(display);
    const qx::test::ChildResult run = qx::test::RunChild(
        QStringLiteral("env"), {QStringLiteral("-u"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QUORVEX_HOME=") + m_home.path(),
                                QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime.path(), QStringLiteral(QUORVEX_EXE),
                                QStringLiteral("run:passivemode")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QList<int> left = BusLaunchersOf(display);
    left.removeIf([&](int pid) { return before.contains(pid); });
    for (int pid : left)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(left.isEmpty()) << "a session bus outlives the program: dbus-launch " << left.size();
}

TEST_F(QuorvexProcess, TwoDataFoldersRunTwoPrograms)
{
    const QString title = QStringLiteral("TQuorvexAppForm_Hwnd");
    QTemporaryDir otherHome;
    chooseLanguage(otherHome.path());
    QProcessEnvironment otherEnv = m_env;
    otherEnv.insert(QStringLiteral("QUORVEX_HOME"), otherHome.path());

    startApp({});
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(title, m_home.path()); }));
    // A start on the other folder while the first runs: a program of its own, with its own receiver.
    QProcess other;
    start(other, otherEnv);
    ASSERT_TRUE(WaitFor([&] { return qx::ipc::FindReceiver(title, otherHome.path()); }));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(otherHome.path() + QStringLiteral("/quorvex.lock")));

    // A start on each folder again hands over to that folder's program; both keep running.
    for (const QProcessEnvironment &env : {m_env, otherEnv}) {
        QProcess again;
        start(again, env);
        ASSERT_TRUE(WaitFor([&] { return again.state() == QProcess::NotRunning; }));
        EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.exitCode(), 0);
    }
    EXPECT_FALSE(appEnded());
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(30000);
}

namespace {

// A tmpfs of its own at `folder` while alive (the test runs as root), unmounted at the end.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int bytes) : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool Mounted() const { return m_mounted; }
    bool MakeReadOnly()
    {
        return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Takes what is left, in blocks and then bytes, until the disk refuses.
    void Fill()
    {
        QFile filler(QString::fromLocal8Bit(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Every file under `folder` with its size and time of change (a save that failed may have made and
// removed its new file: the folders' own times may change).
QStringList folderState(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + u' ' + QString::number(it.fileInfo().size()) + u' ' +
                   QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

} // namespace

// A data folder that takes no writes (a full disk, a read-only file system) does not stop the start: the
// program comes up, says once why nothing will be saved, copies nothing and writes nothing there.
TEST_F(QuorvexProcess, ADataFolderThatCannotBeWrittenStillStarts)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (::getuid() != 0)
        GTEST_SKIP() << "mounts a small disk: runs as root";
    const QString shipped = QFileInfo(QStringLiteral(QUORVEX_EXE)).absolutePath() + QStringLiteral("/projects");
    const QString title = QStringLiteral("TQuorvexAppForm_Hwnd");
    struct Case {
        const char *what;
        bool readOnly;
        const char *cause;
    };
    for (const Case &c : {Case{"full disk", false, "диск заполнен"},
                          Case{"read-only", true, "файловая система доступна только для чтения"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        SmallDisk disk(home.path(), 2 * 1024 * 1024);
        ASSERT_TRUE(disk.Mounted()) << strerror(errno);
        // An earlier start's folder: the shipped files are there, but the temporary folder was emptied
        // of its note at the end of that session (a start used to copy it again) and holds a leftover.
        ASSERT_EQ(qx::test::RunChild(QStringLiteral("cp"), {QStringLiteral("-a"), shipped, home.path()}).exitCode, 0);
        ASSERT_TRUE(QFile::remove(home.path() + QStringLiteral("/projects/freeTemp/readme.txt")));
        chooseLanguage(home.path());
        QFile leftover(home.path() + QStringLiteral("/projects/freeTemp/captcha.png"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        if (c.readOnly)
            ASSERT_TRUE(disk.MakeReadOnly()) << strerror(errno);
        else
            disk.Fill();
        const QStringList before = folderState(home.path());

        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QUORVEX_HOME"), home.path());
        qputenv("QUORVEX_HOME", home.path().toLocal8Bit());
        QProcess app;
        start(app, env);
        const QString said = QStringLiteral("В папку данных программы %1/ нельзя записать: %2.")
                                 .arg(QDir::cleanPath(home.path()), QString::fromUtf8(c.cause));
        QString err;
        EXPECT_TRUE(WaitFor([&] {
            err += QString::fromUtf8(app.readAllStandardError());
            return (err.contains(said) && qx::ipc::FindReceiver(title)) || app.state() == QProcess::NotRunning;
        }));
        EXPECT_EQ(app.state(), QProcess::Running) << err.toStdString();
        app.kill();
        app.waitForFinished(30000);
        err += QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(err.count(said), 1) << err.toStdString();
        EXPECT_EQ(folderState(home.path()).join(u'\n').toStdString(), before.join(u'\n').toStdString());
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
    }
}
