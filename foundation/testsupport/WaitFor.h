#pragma once
// How a test waits: until the condition it needs holds (a signal seen, a state reached, a file written),
// serving the Qt event loop and the hand-over queue meanwhile, so that queued signals, timers,
// deleteLater and workers' GUI-thread steps all go on while the test waits.
//
// The bound only turns a hang into a failure: it is far longer than anything a test waits for on the
// busiest machine, and it is never the thing waited for. Never wait a fixed time instead.
//
//     ASSERT_TRUE(qx::test::WaitFor([&] { return model.rowCount() == 3; }));
#include <chrono>
#include <functional>

namespace qx::test {

inline constexpr std::chrono::milliseconds kWaitBound{60000};

// True once `condition` holds; false when `bound` passed first. In the GUI thread (the application's, or
// the thread that first used the hand-over queue when there is none) it serves while it waits; in any
// other thread (a peer's handler, a helper thread of the test) it only asks the condition again.
bool WaitFor(const std::function<bool()> &condition, std::chrono::milliseconds bound = kWaitBound);

} // namespace qx::test
