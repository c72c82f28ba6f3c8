#pragma once
// What a sanitizer build cannot run, so a test steps aside there with the reason and runs everywhere else.
#include <gtest/gtest.h>

namespace qx::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

} // namespace qx::test

// clang 14's ThreadSanitizer breaks in a child forked from a process with threads (QProcess).
#define QX_SKIP_CHILD_PROCESSES_UNDER_TSAN()                                                               \
    if (qx::test::kThreadSanitizer)                                                                        \
    GTEST_SKIP() << "clang 14's ThreadSanitizer cannot fork a child process"

// ThreadSanitizer follows at most 64 locks held at once; a deeper nest of locked lists stops it.
#define QX_SKIP_DEEP_LOCK_NESTS_UNDER_TSAN()                                                               \
    if (qx::test::kThreadSanitizer)                                                                        \
    GTEST_SKIP() << "ThreadSanitizer cannot follow more than 64 locks held at once"
