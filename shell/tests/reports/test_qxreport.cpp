// The qxreport driver: exit codes and messages, and where a workbook is made.
#include <QDir>
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs the driver once per table row and compares the exit code and a part of the error output.
// Rows that expect success must also leave a workbook at the last argument.
TEST(QxReport, ExitCodesAndMessages)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    // Returns the path of the file it wrote. The QFile is closed as the lambda returns, so the
    // text is on disk before the driver starts.
    const auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // Windows line endings and a blank line between the records are accepted input.
    const QString good = write("good.txt", "P\tPages\tpages\r\n\r\nV\tpages\tsite\t01.03.2024\t5\r\n");
    const QString empty = write("empty.txt", "");
    // The value names a parameter that no P line declared, so it is not kept and the run ends with
    // the same message as an empty input.
    const QString unknown = write("unknown.txt", "P\tPages\tpages\nV\tother\tsite\t01.03.2024\t5\n");
    // The date is not in the dd.mm.yyyy form, and the message has to name the line it stands on,
    // here the second.
    const QString bad = write("bad.txt", "P\tPages\tpages\nV\tpages\tsite\t2024-03-01\t5\n");
    struct Case {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{good, dir.filePath(QStringLiteral("ok.xlsx"))}, 0, QString()},
        {{QStringLiteral("--invert"), QStringLiteral("--no-notes"), QStringLiteral("--no-deviations"),
          QStringLiteral("--oldest-first"), good, dir.filePath(QStringLiteral("ok2.xlsx"))}, 0, QString()},
        {{empty, dir.filePath(QStringLiteral("e.xlsx"))}, 1, QStringLiteral("Нет данных для создания отчета")},
        {{unknown, dir.filePath(QStringLiteral("u.xlsx"))}, 1, QStringLiteral("Нет данных для создания отчета")},
        {{bad, dir.filePath(QStringLiteral("b.xlsx"))}, 1, QStringLiteral("line 2")},
        {{good, dir.filePath(QStringLiteral("missing/x.xlsx"))}, 1, QStringLiteral("Ошибка сохранения документа")},
        {{QStringLiteral("--bogus"), good, dir.filePath(QStringLiteral("x.xlsx"))}, 1, QStringLiteral("usage")},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(QStringLiteral(QX_REPORT_TOOL), c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(u' ').toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Successful rows carry an empty message, which any text contains, so this check bears on
        // the failing rows.
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        if (c.code == 0)
            EXPECT_TRUE(QFile::exists(c.args.last()));
    }
    // A run that found no data leaves no workbook behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("e.xlsx"))));
}

// The files a traced run made (opened with O_CREAT), from strace's log.
QStringList madeFiles(const QString &log)
{
    QFile f(log);
    // An unreadable log gives an empty list, the same as a run that made nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Takes the path from calls such as openat(AT_FDCWD, "/tmp/a", O_RDWR|O_CREAT, 0600), here
    // /tmp/a. Stopping at the closing bracket keeps the search for O_CREAT inside the same call.
    static const QRegularExpression made(QStringLiteral("open(?:at)?\\((?:AT_FDCWD, )?\"([^\"]+)\", [^)]*O_CREAT"));
    QStringList out;
    for (auto m = made.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

// A workbook saved through links is made beside the file they lead to (in its folder, so that the rename
// stays on its disk), the links staying; one saved into a FIFO or a terminal device (through a link)
// is made in the temporary folder and written in place, and nothing is made beside the target. strace
// notes every file the driver makes.
TEST(QxReport, AWorkbookIsMadeBesideTheFileTheTargetLeadsToAndNeverBesideADevice)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // Tracing a trivial command tells more than finding the program: strace may be installed and
    // still be denied the right to trace.
    if (!qx::test::RunChild(QStringLiteral("strace"), {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    // The targets, the real file and the test's own input and log live in separate folders, so a
    // new file in either of the first two must come from the driver.
    QTemporaryDir dir, elsewhere, logs;
    QFile in(logs.filePath(QStringLiteral("in.txt")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write("P\tPages\tpages\r\n\r\nV\tpages\tsite\t01.03.2024\t5\r\n");
    in.close();
    const QString file = elsewhere.filePath(QStringLiteral("report.xlsx"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Two links in a row: to-to-report leads to to-report, which leads to the file in the other
    // folder.
    const QString toFile = dir.filePath(QStringLiteral("to-report.xlsx")), toToFile = dir.filePath(QStringLiteral("to-to-report.xlsx"));
    ASSERT_TRUE(QFile::link(file, toFile));
    ASSERT_TRUE(QFile::link(toFile, toToFile));
    const QString fifo = dir.filePath(QStringLiteral("fifo.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A read end must be open before the driver starts, or its opening of the FIFO for writing
    // would wait for one. O_NONBLOCK lets this open return with no writer yet. The workbook then
    // waits in the pipe until drain reads it after the run, so it has to fit there.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The test keeps the master side of a pseudo-terminal and gives the driver a link to the other
    // side. O_NOCTTY keeps it from becoming the controlling terminal of the test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(master, 0);
    struct termios raw {};
    ASSERT_TRUE(::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::tcgetattr(master, &raw) == 0);
    ::cfmakeraw(&raw);
    // Raw mode stops the terminal from changing the bytes, such as turning a newline into a
    // carriage return and newline, which would spoil a binary file.
    ASSERT_EQ(::tcsetattr(master, TCSANOW, &raw), 0);
    const QString toTerminal = dir.filePath(QStringLiteral("to-terminal.xlsx"));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(::ptsname(master)), toTerminal));
    // Reads until the end of the data or an error. Both descriptors are non-blocking, so an empty
    // one ends the loop instead of hanging the test.
    const auto drain = [](int fd) {
        QByteArray out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    };
    // Taken before the first run for comparison after each one. Hidden covers dot files, and
    // System covers the FIFO and links that lead to special files.
    const QStringList all = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &target : {toToFile, fifo, toTerminal}) {
        SCOPED_TRACE(target.toStdString());
        const QString log = logs.filePath(QStringLiteral("strace.log"));
        // Leak detection is turned off because LeakSanitizer does not work in a process that is
        // being traced. With -f the log also holds files made by child processes.
        const qx::test::ChildResult r =
            qx::test::RunChild(QStringLiteral("env"), {"ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", log, "-e",
                                                       "trace=open,openat,creat", QStringLiteral(QX_REPORT_TOOL), in.fileName(), target});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        const QStringList made = madeFiles(log);
        // The targets themselves lie in this folder, so opening the FIFO with O_CREAT would fail
        // here as well.
        EXPECT_FALSE(made.filter(dir.path()).size()) << made.join(' ').toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), all);
        if (target == toToFile) {
            EXPECT_TRUE(QFileInfo(toToFile).isSymLink() && QFileInfo(toFile).isSymLink());
            // Exactly one file is made beside the real one, which is the new workbook before it
            // takes the old name.
            EXPECT_EQ(made.filter(elsewhere.path()).size(), 1) << made.join(' ').toStdString();
            QFile placed(file);
            ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
            // An xlsx file is a ZIP archive and starts with this signature, so the text "old" has
            // been replaced.
            EXPECT_TRUE(placed.readAll().startsWith("PK\x03\x04"));
            continue;
        }
        // Nothing is stored under these two targets, so the bytes are taken from the reading end
        // the test holds.
        EXPECT_TRUE(drain(target == fifo ? reader : master).startsWith("PK\x03\x04"));
    }
    ::close(reader);
    ::close(master);
}

} // namespace
