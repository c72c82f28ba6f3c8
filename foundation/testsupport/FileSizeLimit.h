#pragma once
// A disk that fills up in the middle of a save: `body` runs in a forked child in which no file may grow
// past `maxFileBytes`; a write past it fails (EFBIG) instead of killing the process. Returns the child's
// exit code (body's result; 98 when it threw), or -1 when the child did not end normally.
//
//     EXPECT_EQ(qx::test::RunWithFileSizeLimit(4000, [&] { return Save() ? 1 : 0; }), 0);
#include <functional>
#include <sys/resource.h>

namespace qx::test {

int RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<int()> &body);

} // namespace qx::test
