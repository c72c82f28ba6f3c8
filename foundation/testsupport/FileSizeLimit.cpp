#include "FileSizeLimit.h"

#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qx::test {

int RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<int()> &body)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxFileBytes, maxFileBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code); // no destructors of the parent's objects run twice
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
