/*
 * Runs an action from the event loop and serves the loop until a condition holds, while a
 * zero-interval timer notes the turns; times are nanoseconds of one clock, turned into
 * milliseconds at the end.
 */
#include "ActionTiming.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace qx::test {

ActionTiming TimeAction(const std::function<void()> &act, const std::function<bool()> &done,
                        std::chrono::milliseconds bound)
{
    QElapsedTimer clock;
    qint64 lastTurn = 0, longest = 0, started = -1;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    QObject guard;
    clock.start();
    turn.start();
    QTimer::singleShot(0, &guard, [&] {
        started = clock.nsecsElapsed();
        lastTurn = started;
        act();
    });
    ActionTiming t;
    t.finished = WaitFor([&] { return started >= 0 && done(); }, bound);
    const qint64 end = clock.nsecsElapsed();
    turn.stop();
    // The wait can end before the timer fires again, so the stretch since the last turn is counted
    // here.
    longest = std::max(longest, end - lastTurn);
    t.ms = double(end - std::max<qint64>(started, 0)) / 1e6;
    t.longestGapMs = double(longest) / 1e6;
    return t;
}

} // namespace qx::test
