#include "ConsoleOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qx {

namespace {

void checkOutput()
{
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int err = flushFailed ? errno : 0;
    if (!failedBefore && !flushFailed)
        return;
    if (err != 0)
        std::fprintf(stderr, "the output could not be written: %s\n", std::strerror(err));
    else
        std::fprintf(stderr, "the output could not be written\n");
    std::fflush(stderr);
    // Not exit(): the handlers still to run would flush the same failing output again.
    std::_Exit(1);
}

} // namespace

void CheckOutputAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(checkOutput); });
}

} // namespace qx
