#include "ThreadObject.h"

#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "AutoResetEvent.h"
#include "BusyCursor.h"
#include "foundation/core/DelphiNumbers.h"
#include "ThreadsStrings.h"

#include <QDeadlineTimer>
#include <QVariant>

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
            // An owner that forgot to stop its worker must not wait for the whole job.
            FRunning.store(false);
            ShutDown();
        }
        WaitFor();
    }
    delete FStartEvent;
}

void TThreadObject::ProcessAction()
{
    if (FTerminated.load())
        return;
    bool expected = false;
    if (FStarted.compare_exchange_strong(expected, true))
        start();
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
    TMainThreadQueue::Instance().Run(method);
}

bool TThreadObject::WaitFor(int timeoutMs)
{
    if (!FStarted.load())
        return true;
    if (QThread::currentThread() == this)
        return FEnded.load();
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        if (!queue.ServeUntil([this] { return FEnded.load(); }, timeoutMs))
            return false;
        wait();
        queue.Sync();
        return true;
    }
    if (timeoutMs >= 0 && !wait(QDeadlineTimer(timeoutMs)))
        return false;
    if (timeoutMs < 0)
        wait();
    queue.Sync();
    return true;
}

void TThreadObject::SetFreeOnTerminate(bool free)
{
    if (free)
        connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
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
    FEnded.store(true);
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
        DoSynchronize([this] { FinishedAction(); });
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
