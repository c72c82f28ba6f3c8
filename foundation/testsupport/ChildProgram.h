#pragma once
// Runs a program to its end for a test: what it is given on standard input, what it wrote, its exit code.
// It starts with posix_spawn, not through QProcess: clang 14's ThreadSanitizer stops the test process at
// the clone() QProcess makes, while posix_spawn is safe in every build, so fixtures that make their files
// with python3, sqlite3 or sh work in the ThreadSanitizer build too.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qx::test {

struct ChildResult {
    int exitCode = -1; // -1 when it could not start, was killed by a signal or did not end in time
    QByteArray out;
    QByteArray err; // empty when MergeErrors was asked: the errors are in `out`
    bool Ok() const { return exitCode == 0; }
};

enum class ChildErrors { Separate, MergeErrors };

// `program` is a path or a name looked up in PATH. A program that has not ended within `timeoutMs` is
// killed with its process group.
ChildResult RunChild(const QString &program, const QStringList &args, const QByteArray &input = {},
                     int timeoutMs = 300000, ChildErrors errors = ChildErrors::Separate);

// Whether process `pid` has ended: gone, or a zombie its new parent has not reaped yet.
bool ProcessEnded(int pid);

} // namespace qx::test
