#pragma once
// Benchmarks of windows: how long a user's action took, and how long the window went without answering
// meanwhile: the longest interval between two turns of the event loop (the nested loops of the modal
// windows the action opens included), as a timer of 0 ms sees it.
//
//     const qx::test::ActionTiming t = qx::test::TimeAction([&] { deleteAction->trigger(); },
//                                                           [&] { return model.rowCount() == 0; });
#include "WaitFor.h"

#include <functional>

namespace qx::test {

struct ActionTiming {
    double ms = 0;           // from the action's start until `done` held
    double longestGapMs = 0; // the longest the event loop was not turned meanwhile
    bool finished = false;   // `done` held within the bound
};

// Runs `act` from the event loop (as a click is), then serves the loop until `done()` holds.
ActionTiming TimeAction(const std::function<void()> &act, const std::function<bool()> &done,
                        std::chrono::milliseconds bound = kWaitBound);

} // namespace qx::test
