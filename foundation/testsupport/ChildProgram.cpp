/*
 * Spawns a program in a process group of its own with pipes on its standard streams, then feeds
 * and drains them in one poll loop until the outputs close. After that it waits for the exit
 * within what is left of the same time limit. The exit code stays -1 unless the program is seen to
 * exit normally.
 */
#include "foundation/testsupport/ChildProgram.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qx::test {

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the child, whose copies made by dup2 stay open.
    // Otherwise the child would hold the write end of its own input and never see it end.
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void close(int i)
    {
        if (fd[i] >= 0)
            ::close(fd[i]);
        // The -1 makes a second close harmless, so the destructor can follow the explicit closes.
        fd[i] = -1;
    }
    ~Pipe()
    {
        close(0);
        close(1);
    }
};

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

ChildResult RunChild(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs,
                     ChildErrors errors)
{
    ChildResult result;
    Pipe in, out, err;
    if (!in.open() || !out.open() || (errors == ChildErrors::Separate && !err.open()))
        return result;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&files, out.fd[1], 1);
    // When errors are merged, `err` is never opened and stays at -1, which the loop below skips.
    posix_spawn_file_actions_adddup2(&files, errors == ChildErrors::Separate ? err.fd[1] : out.fd[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's pid becomes its group id, which is what lets kill(-pid) reach its
    // descendants in that group too.
    posix_spawnattr_setpgroup(&attr, 0);

    // Owns the texts that `argv` points into, so it has to outlive the spawn call.
    std::vector<QByteArray> bytes{program.toLocal8Bit()};
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, bytes[0].constData(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (started != 0)
        return result;
    in.close(0);
    // While this process held a write end, reading the outputs would never come to an end of file.
    out.close(1);
    err.close(1);
    ::signal(SIGPIPE, SIG_IGN); // a child that stops reading its input must not end the test

    // Feed the input and drain both outputs at once: either side may fill a pipe and wait for the other.
    qsizetype written = 0;
    if (input.isEmpty())
        in.close(1);
    else
        ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK); // a blocking write of more than the pipe holds would wait for us
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        std::vector<pollfd> fds;
        if (in.fd[1] >= 0)
            fds.push_back({in.fd[1], POLLOUT, 0});
        for (int fd : {out.fd[0], err.fd[0]})
            if (fd >= 0)
                fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), int(qMin<qint64>(left, 1000))) < 0 && errno != EINTR)
            break;
        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == in.fd[1]) {
                // A write may take only a part: after 65536 of 100000 bytes the next one starts at
                // offset 65536 with 34464 left, and at 100000 the pipe is closed so the child sees
                // the end of its input.
                const ssize_t n = ::write(p.fd, input.constData() + written, size_t(input.size() - written));
                if (n > 0)
                    written += n;
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                    in.close(1);
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            QByteArray &sink = p.fd == out.fd[0] ? result.out : result.err;
            if (n > 0)
                sink.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                (p.fd == out.fd[0] ? out : err).close(0);
        }
    }
    in.close(1);

    // Both outputs are closed; the program may still be on its way out.
    int status = 0;
    if (!timedOut) {
        // A pidfd becomes readable when the program ends: wait on it for what is left of the bound.
        const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        const qint64 left = qMax<qint64>(0, timeoutMs - clock.elapsed());
        const bool ended = pidfd < 0 || ::poll(&p, 1, int(left)) > 0;
        if (pidfd >= 0)
            ::close(pidfd);
        if (ended && ::waitpid(pid, &status, 0) == pid) {
            result.exitCode = exitCodeOf(status);
            return result;
        }
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // Output read before the limit is kept, with the exit code still -1.
    return result;
}

bool ProcessEnded(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter follows the name in parentheses, as in "12 (sh) Z 1".
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

} // namespace qx::test
