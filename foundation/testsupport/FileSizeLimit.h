#pragma once
// A disk that fills up in the middle of a save: `body` runs in a forked child in which no file may grow
// past `maxFileBytes`; a write past it fails (EFBIG) instead of killing the process. Returns the child's
// exit code (body's result; 98 when it threw), or -1 when the child did not end normally.
//
//     EXPECT_EQ(qx::test::RunWithFileSizeLimit(4000, [&] { return Save() ? 1 : 0; }), 0);
#include <functional>
#include <sys/resource.h>

namespace qx::test {

// Runs `prepare` and then `body` in a forked child and returns body's result (98 when either threw), or
// -1 when the child did not end normally or within five minutes (it is killed). The fork waits until
// this process has no other thread, so the child inherits no lock another thread held.
int RunInForkedChild(const std::function<void()> &prepare, const std::function<int()> &body);

int RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<int()> &body);

// The same full disk in this process, while the object lives: for a save a window makes, which cannot
// run in a forked child. It holds for every thread, so nothing else may write a larger file meanwhile.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t maxFileBytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace qx::test
