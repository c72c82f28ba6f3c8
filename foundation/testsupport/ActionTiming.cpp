#include "ActionTiming.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace qx::test {

namespace {
// Nanoseconds of parts timed on their own so far.
qint64 g_separateNs = 0;
} // namespace

double TimeSeparately(const std::function<void()> &part)
{
    QElapsedTimer clock;
    clock.start();
    part();
    const qint64 ns = clock.nsecsElapsed();
    g_separateNs += ns;
    return double(ns) / 1e6;
}

ActionTiming TimeAction(const std::function<void()> &act, const std::function<bool()> &done,
                        std::chrono::milliseconds bound)
{
    QElapsedTimer clock;
    qint64 lastTurn = 0, longest = 0, started = -1, separateAtLastTurn = g_separateNs;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn - (g_separateNs - separateAtLastTurn));
        lastTurn = now;
        separateAtLastTurn = g_separateNs;
    });
    QObject guard;
    clock.start();
    turn.start();
    QTimer::singleShot(0, &guard, [&] {
        started = clock.nsecsElapsed();
        lastTurn = started;
        separateAtLastTurn = g_separateNs;
        act();
    });
    ActionTiming t;
    t.finished = WaitFor([&] { return started >= 0 && done(); }, bound);
    const qint64 end = clock.nsecsElapsed();
    turn.stop();
    longest = std::max(longest, end - lastTurn - (g_separateNs - separateAtLastTurn));
    t.ms = double(end - std::max<qint64>(started, 0)) / 1e6;
    t.longestGapMs = double(longest) / 1e6;
    return t;
}

} // namespace qx::test
