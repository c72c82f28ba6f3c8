#pragma once
// Long work of the GUI thread over tens of thousands of rows, done in slices: between two steps of the
// work (each leaving the lists and models it touches whole), once a slice's time is up, the event loop
// turns for everything but the user's input, so that the windows repaint and timers and the workers'
// hand-overs go on; the user's clicks and keys wait until the work is done, as they would for a modal
// step. Elsewhere than in the GUI thread it does nothing.
//
//     qx::KeepAnswering answering;
//     for (const Row &row : rows) {
//         add(row);
//         answering.Step();
//     }
//
// One long step that cannot be cut (a file of tens of megabytes written and synced) runs in a thread of
// its own while the event loop turns the same way: qx::AnswerWhile([&] { ok = file.Save(bytes); }).
#include <QElapsedTimer>
#include <chrono>
#include <functional>

namespace qx {

class KeepAnswering {
public:
    explicit KeepAnswering(std::chrono::milliseconds slice = std::chrono::milliseconds(40));
    void Step()
    {
        if (Due())
            turn();
    }
    // Whether the next Step turns the loop: work that must close something first (an edit block) asks.
    bool Due() const { return m_guiThread && m_clock.elapsed() >= m_slice; }

private:
    void turn();

    QElapsedTimer m_clock;
    qint64 m_slice;
    bool m_guiThread;
};

// Runs `work` in a thread of its own and, in the GUI thread, turns the event loop for everything but
// the user's input until it has run; what `work` throws is thrown again here. `work` touches nothing
// the event loop's handlers touch (its own files and data). Elsewhere than in the GUI thread it runs
// `work` at once.
void AnswerWhile(const std::function<void()> &work);

} // namespace qx
