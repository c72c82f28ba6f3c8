#include "ThreadObject.h"

#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "AutoResetEvent.h"
#include "BusyCursor.h"
#include "foundation/core/DelphiNumbers.h"
#include "ThreadsStrings.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <openssl/crypto.h>

namespace {

// The workers released and not yet ended. A worker leaves the list when its job is over, before its
// owner may destroy it, so the list only ever names whole workers.
struct LiveWorkerList {
    std::mutex lock;
    std::condition_variable changed;
    std::set<TThreadObject *> workers;
};

LiveWorkerList &Live()
{
    // Never destroyed: a worker may still end while the program's statics go.
    static auto *list = new LiveWorkerList;
    return *list;
}

void Unlist(TThreadObject *worker)
{
    LiveWorkerList &live = Live();
    {
        std::lock_guard<std::mutex> lock(live.lock);
        live.workers.erase(worker);
    }
    live.changed.notify_all();
}

// The fault report: debug builds stop, the others write it down.
void DefaultOrderFaultReport(const QString &what)
{
    std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
    if (TAppGlobalExceptionLog *log = qx::ExceptionLog())
        log->AddToLog({QStringLiteral("Worker order fault: ") + what});
#ifndef NDEBUG
    std::abort();
#endif
}

std::mutex &OrderFaultLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

qx::WorkerOrderFaultReport &OrderFaultReport()
{
    static auto *report = new qx::WorkerOrderFaultReport(DefaultOrderFaultReport);
    return *report;
}

// GUI thread only: the finishing steps now on its stack, and whether the event loop one of them runs has
// been reported already (once per outermost step is enough).
int g_finishingSteps = 0;
bool g_finishingLoopReported = false;

// An event loop about to wait for events while a finishing step runs: a modal window (a message box, a
// dialog, a menu) opened inside the step. The worker cannot end before the window closes.
void WatchEventLoopsOfFinishingSteps()
{
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher)
        return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        if (g_finishingSteps == 0 || g_finishingLoopReported)
            return;
        g_finishingLoopReported = true;
        qx::WorkerOrderFault(QStringLiteral(
            "A worker's finishing step runs an event loop (a modal window?): the worker cannot end until it "
            "returns. Show the window after the step instead."));
    });
}

} // namespace

// One of the worker's steps on the GUI thread's stack, for as long as it runs there.
class TThreadObject::GuiStep {
public:
    GuiStep(TThreadObject &worker, bool awaited, bool finishing)
        : m_worker(worker), m_awaited(awaited), m_finishing(finishing)
    {
        ++m_worker.FGuiSteps;
        if (m_awaited)
            ++m_worker.FAwaitedGuiSteps;
        if (m_finishing) {
            if (g_finishingSteps++ == 0)
                g_finishingLoopReported = false;
            WatchEventLoopsOfFinishingSteps();
        }
    }
    ~GuiStep()
    {
        if (m_finishing)
            --g_finishingSteps;
        if (m_awaited)
            --m_worker.FAwaitedGuiSteps;
        if (--m_worker.FGuiSteps == 0 && m_worker.FDeleteAfterSteps) {
            // The owner let go of the worker inside this step: it goes once the step has returned (and
            // the worker, no longer waiting for it, has ended).
            TThreadObject *worker = &m_worker;
            TMainThreadQueue::Instance().Post([worker] { qx::WorkerDeleter()(worker); });
        }
    }
    GuiStep(const GuiStep &) = delete;
    GuiStep &operator=(const GuiStep &) = delete;

private:
    TThreadObject &m_worker;
    const bool m_awaited;
    const bool m_finishing;
};

TThreadObject::TThreadObject(QObject *ownerForm)
    : FOwnerForm(ownerForm)
    , FStartEvent(new TAutoResetEvent)
{
    // The first user fixes the GUI thread when no application exists.
    TMainThreadQueue::Instance().EnsureNotifier();
}

TThreadObject::~TThreadObject()
{
    if (FStarted.load()) {
        if (!FEnded.load()) {
#ifndef NDEBUG
            // The subclass is already gone while its job may still use it: own workers through
            // qx::WorkerPtr, or stop and await them in the subclass's destructor.
            std::fprintf(stderr, "A running worker was destroyed; its job may use what is already freed.\n");
            std::abort();
#endif
            // An owner that forgot to stop its worker must not wait for the whole job.
            FRunning.store(false);
            ShutDown();
        }
        WaitFor();
    }
    Unlist(this);
    delete FStartEvent;
}

void TThreadObject::ProcessAction()
{
    if (FTerminated.load())
        return;
    bool expected = false;
    if (FStarted.compare_exchange_strong(expected, true)) {
        {
            std::lock_guard<std::mutex> lock(Live().lock);
            Live().workers.insert(this);
        }
        start();
    }
    FStartEvent->Set();
}

void TThreadObject::Stop(bool normal)
{
    // Terminated first: a job that sets its running flag at this moment sees it and clears the flag
    // again, so no stop is lost.
    FTerminated.store(true);
    FRunning.store(false);
    {
        std::lock_guard<std::mutex> lock(FResultLock);
        // After the job the result stays what the job left; the closing Stop must not turn a clean
        // run into a forced stop.
        if (!FJobDone.load())
            FResultText = normal ? QString() : qx::str::excecstopedbyuseract.Text();
    }
    ShutDown();
}

void TThreadObject::ShutDown()
{
    FTerminated.store(true);
    requestInterruption();
    FStartEvent->Set();
}

void TThreadObject::StopClicked(QObject *sender)
{
    qx::BusyCursor busy;
    if (sender)
        sender->setProperty("enabled", QVariant(false));
    Stop(false);
}

int64_t TThreadObject::GetPosX(int64_t position, int64_t total)
{
    if (total <= 0)
        total = 1;
    return qx::RoundHalfEven(static_cast<long double>(position) * 100.0L / static_cast<long double>(total));
}

void TThreadObject::DoSynchronize(const std::function<void()> &method)
{
    Synchronize(method, false);
}

void TThreadObject::Synchronize(const std::function<void()> &method, bool finishing)
{
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    // Called in the GUI thread the step simply runs: no worker waits for it.
    const bool awaited = !queue.IsMainThread();
    queue.Run([&] {
        GuiStep step(*this, awaited, finishing);
        method();
    });
}

void TThreadObject::DoPost(std::function<void()> step)
{
    FPosted.store(true);
    TMainThreadQueue::Instance().Post([this, step = std::move(step)] {
        GuiStep running(*this, false, false);
        step();
    });
}

bool TThreadObject::DeferDeletion()
{
    if (!TMainThreadQueue::Instance().IsMainThread() || FGuiSteps == 0)
        return false;
    FDeleteAfterSteps = true;
    return true;
}

bool TThreadObject::WaitFor(int timeoutMs)
{
    if (!FStarted.load())
        return true;
    if (QThread::currentThread() == this)
        return FEnded.load();
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        if (FAwaitedGuiSteps > 0) {
            // The worker waits for a step below this very call: neither side could ever go on.
            qx::WorkerOrderFault(QStringLiteral("The GUI thread waits for a worker inside one of that worker's own "
                                                "steps: the wait could never end."));
            return false;
        }
        if (!queue.ServeUntil([this] { return FEnded.load(); }, timeoutMs))
            return false;
        wait();
        queue.Sync();
        // What the worker posted before it ended is queued by now: run it while the worker exists.
        queue.Serve();
        return true;
    }
    if (timeoutMs >= 0 && !wait(QDeadlineTimer(timeoutMs)))
        return false;
    if (timeoutMs < 0)
        wait();
    // QThread::wait orders nothing that the sanitizers can see; the end flag, stored last by the
    // thread, does: everything the worker did happens before what its owner does next.
    (void)FEnded.load(std::memory_order_acquire);
    queue.Sync();
    // Steps run in order: once an empty step has run, so has everything the worker posted.
    if (FPosted.load())
        queue.Run([] {});
    return true;
}

void TThreadObject::SetFreeOnTerminate(bool free)
{
    if (free && !FFreeConnection) {
        // The worker's posted steps run before it goes.
        FFreeConnection = connect(this, &QThread::finished, this, [this] {
            if (TMainThreadQueue::Instance().IsMainThread())
                TMainThreadQueue::Instance().Serve();
            deleteLater();
        });
    } else if (!free && FFreeConnection) {
        disconnect(FFreeConnection);
        FFreeConnection = {};
    }
}

QString TThreadObject::ResultText() const
{
    std::lock_guard<std::mutex> lock(FResultLock);
    return FResultText;
}

void TThreadObject::SetResultText(const QString &text)
{
    std::lock_guard<std::mutex> lock(FResultLock);
    FResultText = text;
}

void TThreadObject::run()
{
    Execute();
    // The thread's OpenSSL state (a fetch client's, a signature check's) goes with the job, not when the
    // thread winds down after its owner stopped waiting: a program that ends right after a run (a console
    // driver) would otherwise have it reported as leaked.
    OPENSSL_thread_stop();
    // Ended before it leaves the list: whoever sees the list empty (a drain) sees every worker ended.
    // An owner that sees the end first and destroys the worker joins this thread before anything goes,
    // so the list still only ever names whole workers.
    FEnded.store(true);
    Unlist(this);
    TMainThreadQueue::Instance().Wake();
}

void TThreadObject::Execute()
{
    if (FTerminated.load())
        return;
    FStartEvent->Wait();
    if (FTerminated.load())
        return;
    FRunning.store(true);
    if (FTerminated.load()) {
        FRunning.store(false);
        return;
    }
    FJobStarted.store(true);
    try {
        DoSynchronize([this] { PrepereToAction(); });
        DoActionDataList();
    } catch (...) {
        SetResultText(qx::CurrentExceptionText());
        qx::LogCurrentException();
    }
    try {
        Synchronize([this] { FinishedAction(); }, true);
    } catch (...) {
        qx::LogCurrentException();
    }
    FJobDone.store(true);
    try {
        Stop(false);
    } catch (...) {
        qx::LogCurrentException();
    }
}

void qx::WorkerDeleter::operator()(TThreadObject *worker) const
{
    if (!worker)
        return;
    worker->Stop(true);
    if (worker->DeferDeletion())
        return;
    worker->WaitFor();
    delete worker;
}

void qx::AfterWorkerStep(QObject *context, std::function<void()> action)
{
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

void qx::SetWorkerOrderFaultReport(WorkerOrderFaultReport report)
{
    std::lock_guard<std::mutex> lock(OrderFaultLock());
    OrderFaultReport() = report ? std::move(report) : WorkerOrderFaultReport(DefaultOrderFaultReport);
}

void qx::WorkerOrderFault(const QString &what)
{
    WorkerOrderFaultReport report;
    {
        std::lock_guard<std::mutex> lock(OrderFaultLock());
        report = OrderFaultReport();
    }
    report(what);
}

int qx::LiveWorkers()
{
    std::lock_guard<std::mutex> lock(Live().lock);
    return int(Live().workers.size());
}

std::vector<qx::RunKind> qx::LiveRunKinds()
{
    std::vector<RunKind> kinds;
    std::lock_guard<std::mutex> lock(Live().lock);
    for (const TThreadObject *worker : Live().workers) {
        const RunKind kind = worker->RunKind();
        if (kind != RunKind::None && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

void qx::StopWorkers()
{
    // Listed workers have not ended, so their owners may not destroy them yet: Stop is safe here.
    std::lock_guard<std::mutex> lock(Live().lock);
    for (TThreadObject *worker : Live().workers)
        worker->Stop(true);
}

namespace {

std::function<void(bool)> &QuitRequest()
{
    static std::function<void(bool)> request;
    return request;
}

} // namespace

void qx::SetQuitRequest(std::function<void(bool ask)> request) { QuitRequest() = std::move(request); }

bool qx::RequestQuit(bool ask)
{
    if (!QuitRequest())
        return false;
    QuitRequest()(ask);
    return true;
}

bool qx::DrainWorkers(int timeoutMs)
{
    LiveWorkerList &live = Live();
    StopWorkers();
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        bool insideAStep = false;
        {
            std::lock_guard<std::mutex> lock(live.lock);
            for (TThreadObject *worker : live.workers)
                insideAStep = insideAStep || worker->AwaitedGuiStepRunning();
        }
        if (insideAStep) {
            qx::WorkerOrderFault(QStringLiteral("The GUI thread drains the workers inside a step one of them waits "
                                                "for: the wait could never end."));
            return false;
        }
        const bool drained = queue.ServeUntil([] { return qx::LiveWorkers() == 0; }, timeoutMs);
        queue.Serve();
        return drained;
    }
    std::unique_lock<std::mutex> lock(live.lock);
    auto empty = [&] { return live.workers.empty(); };
    if (timeoutMs < 0) {
        live.changed.wait(lock, empty);
        return true;
    }
    return live.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), empty);
}
