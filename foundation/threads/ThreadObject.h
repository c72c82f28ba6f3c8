#pragma once
// The base of every background worker. A worker runs exactly one job: its owner creates it and
// releases it (ProcessAction); the worker then runs PrepereToAction in the GUI thread, its job
// (DoActionDataList) in its own thread and FinishedAction in the GUI thread. Windows are touched only in
// GUI-thread steps (DoSynchronize). The job stops when Running() turns false; its loops test it.
//
// Whatever the job throws (of any type) is caught; its text becomes ResultText() and FinishedAction
// runs all the same.
//
// The thread starts when the worker is released, not when it is built, so it never sees a half-built
// subclass. A worker is owned through qx::WorkerPtr (qx::MakeWorker): letting go of it stops the job,
// waits for the thread (serving its GUI-thread steps) and only then destroys the worker, so the job
// never runs on a half-destroyed subclass. Destroying a worker whose thread still runs is a fault that
// debug and sanitizer builds stop at. Every running worker is listed; qx::DrainWorkers stops and
// awaits them all (the program calls it before it exits).
#include "MainThreadQueue.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TAutoResetEvent;

class TThreadObject : public QThread {
    Q_OBJECT
public:
    explicit TThreadObject(QObject *ownerForm = nullptr);
    ~TThreadObject() override;

    // Releases the job. Only the first call has an effect; none after a stop.
    void ProcessAction();
    // Asks the job to end and returns at once. normal = false leaves the forced-stop text as result.
    virtual void Stop(bool normal);
    // Marks the worker terminated and wakes a thread still waiting for its release.
    void ShutDown();
    // Handler of an abort control: hourglass, the control disabled, Stop(false).
    virtual void StopClicked(QObject *sender);
    // The percentage of position in total, rounded half to even; a total <= 0 counts as 1.
    virtual int64_t GetPosX(int64_t position, int64_t total);
    // Runs `method` in the GUI thread and returns when it has run; its exception is raised here.
    virtual void DoSynchronize(const std::function<void()> &method);
    // Queues `step` for the GUI thread and goes on at once (results, status lines). The worker's posted
    // steps have all run when WaitFor returns, so a step may use the worker.
    void DoPost(std::function<void()> step);

    // Waits for the thread to end, serving the worker's GUI-thread steps when called in the GUI thread.
    // A worker never released has nothing to wait for. False when `timeoutMs` (>= 0) ran out.
    bool WaitFor(int timeoutMs = -1);
    // The worker deletes itself (in the GUI thread's event loop) once its thread has ended.
    void SetFreeOnTerminate(bool free);

    bool Running() const { return FRunning.load(); }
    bool Terminated() const { return FTerminated.load(); }
    bool Ended() const { return FEnded.load(); }
    QString ResultText() const;
    void SetResultText(const QString &text);
    int32_t Progress() const { return FProgress.load(); }
    QObject *OwnerForm() const { return FOwnerForm; }
    // The job got past its release: its steps ran or are running.
    bool JobStarted() const { return FJobStarted.load(); }

protected:
    // The life of the job, in the worker thread.
    virtual void Execute();
    virtual void PrepereToAction() {}
    virtual void FinishedAction() {}
    virtual void DoActionDataList() {}

    QObject *const FOwnerForm;
    // Filled by subclasses in the worker thread, shown in a GUI-thread step.
    QString FStatusText;
    std::atomic<int32_t> FProgress{0};

private:
    void run() final;

    TAutoResetEvent *FStartEvent;
    mutable std::mutex FResultLock;
    QString FResultText;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FEnded{false};
    std::atomic<bool> FJobDone{false};
    std::atomic<bool> FJobStarted{false};
    std::atomic<bool> FPosted{false};
    QMetaObject::Connection FFreeConnection;
};

namespace qx {

// Lets go of a worker the safe way: Stop(true), WaitFor() (serving the worker's GUI-thread steps), delete.
struct WorkerDeleter {
    void operator()(TThreadObject *worker) const;
};

// The owner of a worker. Moving it moves the ownership; reset() or its end stops, awaits and frees.
template <class T>
using WorkerPtr = std::unique_ptr<T, WorkerDeleter>;

template <class T, class... Args>
WorkerPtr<T> MakeWorker(Args &&...args)
{
    return WorkerPtr<T>(new T(std::forward<Args>(args)...));
}

// How many workers have been released and not yet ended.
int LiveWorkers();
// Stops every running worker and waits until all have ended, serving their GUI-thread steps when
// called in the GUI thread. False when `timeoutMs` (>= 0) ran out first.
bool DrainWorkers(int timeoutMs = -1);

} // namespace qx
