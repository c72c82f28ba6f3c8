/*
 * Lets a test start a child process with its own arguments and environment and read back the exit
 * code and both output streams, which SpawnAndWait returns together in a SpawnResult.
 */
#pragma once
// Runs a program with posix_spawn (not fork, so the ThreadSanitizer build can run it too) and waits
// for it; its output and error output are collected through files.
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace qx::test {

struct SpawnResult {
    // Stays -1 when the program could not be started or was ended by a signal.
    int code = -1;
    QString out;
    QString err;
};

inline SpawnResult SpawnAndWait(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QTemporaryDir dir;
    const QByteArray outPath = (dir.path() + "/out").toLocal8Bit();
    const QByteArray errPath = (dir.path() + "/err").toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv and envp hold bare pointers into these byte arrays, so the arrays must stay alive and
    // unchanged until posix_spawn has returned.
    std::vector<QByteArray> argBytes{program.toLocal8Bit()};
    for (const QString &a : args)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    // posix_spawn finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString &e : env.toStringList())
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    SpawnResult r;
    pid_t pid = 0;
    // The program is taken as a path; PATH is not searched, unlike with posix_spawnp.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            r.code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    // Read after the wait, when the child has finished writing; a file that cannot be opened
    // leaves its string empty.
    QFile out(QString::fromLocal8Bit(outPath)), err(QString::fromLocal8Bit(errPath));
    if (out.open(QIODevice::ReadOnly))
        r.out = QString::fromUtf8(out.readAll());
    if (err.open(QIODevice::ReadOnly))
        r.err = QString::fromUtf8(err.readAll());
    return r;
}

} // namespace qx::test
