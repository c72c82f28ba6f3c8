#include "FileSizeLimit.h"

#include "WaitFor.h"

#include <QDir>

#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qx::test {

namespace {

int threadCount()
{
    QDir tasks(QStringLiteral("/proc/self/task"));
    return int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

int RunInForkedChild(const std::function<void()> &prepare, const std::function<int()> &body)
{
    // A child of a threaded process may only rely on what no other thread held at the fork: a worker
    // of an earlier case that is still ending (its event loop's allocator freeing under a lock) would
    // leave that lock taken in the child for ever. Fork once this process is down to its own thread.
    (void)WaitFor([] { return threadCount() <= 1; }, std::chrono::seconds(30));
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            if (prepare)
                prepare();
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code); // no destructors of the parent's objects run twice
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::minutes(5));
    if (!ended) {
        std::fprintf(stderr, "the forked child %d did not end within 300 s: killed\n", int(pid));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<int()> &body)
{
    return RunInForkedChild(
        [maxFileBytes] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{maxFileBytes, maxFileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        body);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t maxFileBytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{maxFileBytes, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
}

} // namespace qx::test
