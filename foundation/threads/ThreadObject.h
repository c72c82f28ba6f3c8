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
//
// A worker's end never waits for a window. FinishedAction only brings the window up to date; a message
// it has to show is shown after the step has returned (from the event loop), never inside it: a modal
// window there keeps the worker from ending, and an owner that waits for the worker in that window's
// event loop waits for ever. The order is kept here: a finishing step that runs an event loop (a modal
// window, a menu) and a wait for a worker inside that worker's own GUI-thread step are reported at once
// (qx::WorkerOrderFault); letting go of a worker (WorkerPtr) inside one of its own GUI-thread steps
// frees it once that step has returned.
#include "MainThreadQueue.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TAutoResetEvent;
namespace qx {
struct WorkerDeleter;

// What a worker's job is to a user about to quit: the question names the runs going (none for the short
// jobs that end by themselves).
enum class RunKind { None, Scan, Crawl, ProxyCheck, PositionCheck, MassCheck, BackLinkCheck };
}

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
    // GUI thread: one of the worker's steps that it waits for is on the GUI thread's stack now.
    bool AwaitedGuiStepRunning() const { return FAwaitedGuiSteps > 0; }
    // Set by the owner before the release.
    void SetRunKind(qx::RunKind kind) { FRunKind = kind; }
    qx::RunKind RunKind() const { return FRunKind.load(); }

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
    class GuiStep;
    void Synchronize(const std::function<void()> &method, bool finishing);
    // Whether the owner's let-go has to wait until the worker's steps on the GUI thread's stack return.
    bool DeferDeletion();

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
    std::atomic<qx::RunKind> FRunKind{qx::RunKind::None};
    QMetaObject::Connection FFreeConnection;
    // GUI thread only: the worker's steps now on the GUI thread's stack, those of them the worker waits
    // for, and whether its owner let go of it meanwhile.
    int FGuiSteps = 0;
    int FAwaitedGuiSteps = 0;
    bool FDeleteAfterSteps = false;

    friend struct qx::WorkerDeleter;
};

namespace qx {

// Lets go of a worker the safe way: Stop(true), WaitFor() (serving the worker's GUI-thread steps), delete.
// Called inside one of the worker's own GUI-thread steps (its finishing step hides the window's controls
// and resets the window's worker, say), it stops the worker and frees it once that step has returned.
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

// Runs `action` in the GUI thread from its event loop, after the step running now has returned; dropped
// when `context` goes first. What a worker's finishing step has to show (a message box) goes here.
void AfterWorkerStep(QObject *context, std::function<void()> action);

// A worker and the GUI thread used in an order that would freeze the program: a finishing step that
// runs an event loop (a modal window opened inside it), or the GUI thread waiting for a worker inside
// one of that worker's own GUI-thread steps (such a wait returns false at once). Debug builds stop at
// it; other builds write it to the error output and the exception log. `report` replaces that (a test
// that looks for the fault); an empty one restores it.
using WorkerOrderFaultReport = std::function<void(const QString &what)>;
void SetWorkerOrderFaultReport(WorkerOrderFaultReport report);
void WorkerOrderFault(const QString &what);
// The kinds of the released workers that have not ended, each once, None left out.
std::vector<RunKind> LiveRunKinds();
// Asks every running worker to stop (as their stop commands do) and returns at once.
void StopWorkers();
// The program's quit as its Exit command does it: with `ask`, a question first while runs go; without
// (a termination signal), none. The main window sets it; a run's progress window passes its quit keys
// on to it. RequestQuit is false when nobody took it.
void SetQuitRequest(std::function<void(bool ask)> request);
bool RequestQuit(bool ask);
// Stops every running worker and waits until all have ended, serving their GUI-thread steps when
// called in the GUI thread. False when `timeoutMs` (>= 0) ran out first.
bool DrainWorkers(int timeoutMs = -1);

} // namespace qx
