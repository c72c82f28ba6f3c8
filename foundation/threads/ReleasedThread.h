#pragma once
// A thread of its own for a window's loader: started when the loader is built, it waits for its release
// before it runs the job, and a stop before the release ends it without running the job. Built, released
// and destroyed in the GUI thread; the job's GUI-thread steps run through the hand-over queue, which the
// destructor serves until the thread has ended, so a job blocked in a step never deadlocks its owner.
//
//     class Loader : public qx::ReleasedThread {
//         Loader(...) { ...; StartThread(); }          // last, once every member is built
//         ~Loader() override { Stop(); AwaitThread(); } // first, while every member is alive
//         void Job() override { ...; EndJob([this] { view->Finished(); }); }
//     };
#include "foundation/threads/ThreadExitMark.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class TAutoResetEvent;

namespace qx {

class ReleasedThread : public QThread {
public:
    ~ReleasedThread() override;

    bool Running() const { return m_running.load(); }
    // True once the job's last step has run.
    bool Finished() const { return m_finished.load(); }
    // Lets the job run; only the first call counts, none after ShutDown.
    void Release();
    // A thread still waiting for its release ends without running the job.
    void ShutDown();

protected:
    ReleasedThread();

    // Starts the thread; the subclass's constructor calls it last.
    void StartThread();
    // The subclass's destructor, after its stop: serves the GUI-thread steps until the thread has ended
    // (then `served` runs, in the GUI thread) and waits for it.
    void AwaitThread(const std::function<void()> &served = {});
    // The job, in the thread, with Running() true; it ends with EndJob.
    virtual void Job() = 0;
    // The job's last step: `step` in the GUI thread (what it throws is dropped), then the thread is
    // finished and no longer running, and a waiting owner is woken.
    void EndJob(const std::function<void()> &step);
    // Runs `step` in the GUI thread and returns when it has run.
    static void InGuiThread(const std::function<void()> &step);

    std::atomic<bool> m_running{false};

private:
    void run() final;

    std::unique_ptr<TAutoResetEvent> m_start;
    TThreadExitMark m_exit;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
};

} // namespace qx
