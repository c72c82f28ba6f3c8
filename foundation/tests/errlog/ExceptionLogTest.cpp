// The exception log: header, entries, the size rule, failures that must stay silent, threads, and
// fatal signals recorded before the process ends.
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/errlog/FatalSignals.h"
#include "foundation/core/ProgramVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A file that cannot be opened reads as empty text, so a missing log fails the content checks
// instead of stopping the test.
QString ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Each test gets its own temporary folder, so the log does not exist until the test itself creates
// it.
struct ExceptionLogTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("quorvex.log")); }
};

// Has no what(), so its entry can show the type name but no bracketed message.
struct NotAStdException {};

TEST_F(ExceptionLogTest, FirstEntryStartsTheFileWithTheHeader)
{
    TAppGlobalExceptionLog log(path());
    log.LogException(std::make_exception_ptr(std::runtime_error("disk is full")));
    const QStringList lines = ReadAll(path()).split(QStringLiteral("\r\n"));
    // Stops the test here if lines are missing, because indexes up to 6 are read below.
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Log exceptions, created: ")));
    EXPECT_TRUE(lines[0].endsWith(", by " + qx::ProgramNameVersion()));
    EXPECT_EQ(lines[1], QStringLiteral("--------------"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].startsWith('[') && lines[4].endsWith(']'));
    EXPECT_EQ(lines[5], QStringLiteral("Exception: std::runtime_error, [disk is full]"));
    EXPECT_EQ(lines[6], QStringLiteral(">> List info"));
    EXPECT_TRUE(ReadAll(path()).endsWith(QStringLiteral("\r\n\r\n========================\r\n\r\n")));
}

TEST_F(ExceptionLogTest, EntryLinesByKindOfException)
{
    TAppGlobalExceptionLog log(path());
    log.LogException(std::make_exception_ptr(NotAStdException{}));
    // The second argument marks the entry as an "(OS Exception)"; the type name and message stay
    // the same.
    log.LogException(std::make_exception_ptr(std::out_of_range("index 7")), true);
    const QString msg = QStringLiteral("Access violation");
    log.LogException(QStringLiteral("SIGSEGV"), &msg, true);
    log.LogException(std::exception_ptr{}); // ignored
    const QString text = ReadAll(path());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nException: (anonymous namespace)::NotAStdException\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nException: std::out_of_range (OS Exception), [index 7]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nException: SIGSEGV (OS Exception), [Access violation]\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("Log exceptions, created")), 1);
    // Three separators for four calls: the null exception pointer wrote nothing, and the header
    // was written just once.
    EXPECT_EQ(text.count(QStringLiteral("========================")), 3);
}

// The two sizes are one byte apart, 6394879 and 6394880, so the limit lies exactly at 6245 KiB:
// below it the entry is appended, from there on the file is begun again with a header.
TEST_F(ExceptionLogTest, SizeRuleKeepsOrStartsAnew)
{
    struct Case {
        qint64 size;
        bool startsAnew;
    };
    for (const Case c : {Case{6244 * 1024 + 1023, false}, Case{6245 * 1024, true}}) {
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Resizing gives the file its length without writing megabytes of text.
            ASSERT_TRUE(f.resize(c.size));
        }
        TAppGlobalExceptionLog log(path());
        log.AddToLog({QStringLiteral("entry")});
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (c.startsAnew) {
            EXPECT_LT(f.size(), 100000) << c.size;
            EXPECT_TRUE(f.readLine().startsWith("Log exceptions, created: "));
        } else {
            EXPECT_GT(f.size(), c.size);
            // The new entry must start right at the old end, with no second header before it.
            f.seek(c.size);
            EXPECT_TRUE(f.readAll().startsWith("entry\r\n"));
        }
    }
}

// The folder does not exist, so opening the log fails each time and the entry is dropped quietly.
TEST_F(ExceptionLogTest, UnwritableFileNeitherThrowsNorBlocksTheNextEntry)
{
    TAppGlobalExceptionLog bad(dir.filePath(QStringLiteral("no/such/folder/x.log")));
    EXPECT_NO_THROW(bad.LogException(std::make_exception_ptr(std::runtime_error("lost"))));
    EXPECT_NO_THROW(bad.AddToLog({QStringLiteral("again")})); // the lock was released
}

// Every entry is a pair of lines from one call. If two threads mixed their writes, an "a" line
// would be followed by something other than its own "b" line.
TEST_F(ExceptionLogTest, ThreadsWriteWholeEntries)
{
    TAppGlobalExceptionLog log(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 25; ++i)
                log.AddToLog({QStringLiteral("T%1 #%2 a").arg(t).arg(i), QStringLiteral("T%1 #%2 b").arg(t).arg(i)});
        });
    for (auto &th : threads)
        th.join();
    const QStringList lines = ReadAll(path()).split(QStringLiteral("\r\n"));
    int entries = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QStringLiteral(" a"))) {
            ++entries;
            ASSERT_LT(i + 1, lines.size());
            // Swaps the last letter: "T2 #7 a" must be followed by "T2 #7 b".
            EXPECT_EQ(lines[i + 1], lines[i].chopped(1) + QStringLiteral("b"));
        }
    // 4 threads with 25 entries each, none lost.
    EXPECT_EQ(entries, 100);
    EXPECT_EQ(ReadAll(path()).count(QStringLiteral("Log exceptions, created")), 1);
}

TEST_F(ExceptionLogTest, CurrentExceptionTextByKind)
{
    try {
        throw std::logic_error("bad state");
    } catch (...) {
        EXPECT_EQ(qx::CurrentExceptionText(), QStringLiteral("bad state"));
    }
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(qx::CurrentExceptionText(), QStringLiteral("Unknown exception"));
    }
    // Outside a handler there is no current exception, and the text is empty.
    EXPECT_EQ(qx::CurrentExceptionText(), QString());
}

TEST_F(ExceptionLogTest, FatalSignalIsRecordedWithItsStackBeforeTheProcessEnds)
{
    // Forked, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString file = path();
    // The handlers are installed in the child, so the test process keeps its own signal handling.
    // The child must still die after writing, and the parent then reads the finished file.
    EXPECT_DEATH(
        {
            qx::InstallFatalSignalHandlers(file);
            std::raise(SIGSEGV);
        },
        "");
    const QString text = ReadAll(file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Log exceptions, created: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nException: SIGSEGV (OS Exception), [Access violation]\r\n>> List info\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("========================\r\n\r\n")));
}

} // namespace
