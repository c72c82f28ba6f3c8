#pragma once
// Small helpers of the format tests: scratch folders, whole-file reads, and running a piece of code in
// a child process whose files may not grow past a limit (a disk that fills up in the middle of a save).
#include "foundation/testsupport/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fmt_test {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs `body` in a child whose files may not grow past `maxFileBytes`; its exit code.
inline int runWithFileSizeLimit(rlim_t maxFileBytes, const std::function<int()> &body)
{
    return qx::test::RunWithFileSizeLimit(maxFileBytes, body);
}

// Runs `body` in a forked child that dies (as in a crash or a power cut) when `body` returns.
inline void runAndDie(const std::function<void()> &body)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0); // no destructors, no commits: the process is simply gone
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace fmt_test
