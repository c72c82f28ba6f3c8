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
#include <QElapsedTimer>
#include <chrono>

namespace qx {

class KeepAnswering {
public:
    explicit KeepAnswering(std::chrono::milliseconds slice = std::chrono::milliseconds(40));
    void Step()
    {
        if (m_guiThread && m_clock.elapsed() >= m_slice)
            turn();
    }

private:
    void turn();

    QElapsedTimer m_clock;
    qint64 m_slice;
    bool m_guiThread;
};

} // namespace qx
