/*
 * Runs one row's worker as a pull loop: a GUI-thread step asks the runner for an item, the worker
 * thread processes it, and the loop ends on a null item, a stop or a failed fetch. Fetching and
 * row removal are both asked again while the runner answers 1. Fields such as FFetchPending and
 * FIcon pass between the threads without a lock, because the worker is blocked while the step that
 * uses them runs. Posted status lines are not awaited, so they have a lock.
 */
#include "MultiThreadObject.h"

#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "MultiThreadItem.h"
#include "ThreadsListAction.h"

TMultiThreadObject::TMultiThreadObject(TMultiThreadItem *row)
    : TThreadObject(row ? row->Form : nullptr)
    , FRow(row)
{
}

void TMultiThreadObject::DoPersent(int64_t position, int64_t total)
{
    if (total <= 0)
        total = 1;
    // Position 1 of 3 stores 33.33 and a bit; position 0 of total 0 stores 0, as the total was
    // raised to 1.
    FRow->Percent.store(double(position) * 100.0 / double(total));
}

void TMultiThreadObject::OnStatusPage(const QString &text)
{
    if (!Running())
        return;
    FStatusText = text;
    // Lines can come many times per item, far faster than a screen shows them: each one would wake the
    // GUI thread. The queued step shows whichever line is the newest when it runs.
    {
        std::lock_guard lock(FStatusLock);
        FPostedPage = FPageText;
        FPostedStatus = text;
        if (FStatusPosted)
            return;
        FStatusPosted = true;
    }
    DoPost([this] {
        QString page, status;
        {
            std::lock_guard lock(FStatusLock);
            page = std::move(FPostedPage);
            status = std::move(FPostedStatus);
            // Cleared under the lock that takes the texts: a line arriving later finds false and
            // queues its own step, so the newest line is not lost.
            FStatusPosted = false;
        }
        ShowPageStatus(page, status);
    });
}

void TMultiThreadObject::OnAddTrafic(int64_t position)
{
    // A position below the last one means a new transfer has begun.
    const int64_t growth = position < FLastPosition ? 0 : position - FLastPosition;
    // From 0, the positions 100, 250 and 40 add 100, 150 and 0; the next growth is then counted
    // from 40.
    FLastPosition = position;
    if (FRow->CurrentItem.load())
        FRow->Form->AddTraffic(growth);
}

int TMultiThreadObject::GetIconIndex(const QVariant &icon)
{
    if (!icon.isValid() || icon.isNull())
        return -1;
    FIcon = icon;
    DoSynchronize([this] { DoGetIcon(); });
    const int index = FIconIndex;
    // Back to -1, so that a callback which leaves the index alone next time does not return this
    // one.
    FIconIndex = -1;
    FIcon = QVariant();
    return index;
}

void TMultiThreadObject::Execute()
{
    TThreadObject::Execute();
    if (JobStarted())
        return;
    // Stopped between its release and the start of its job: no step ran, but the row must still go,
    // or the run would wait for it for ever.
    try {
        WaitAndDeleteThread();
        // A job that did start reports this from FinishedAction instead; a worker takes only one
        // of the two paths.
        DoSynchronize([this] { FRow->Form->WorkerFinished(); });
    } catch (...) {
        qx::LogCurrentException();
    }
}

void TMultiThreadObject::PrepereToAction()
{
    if (!Running())
        return;
    FRow->PageText = QStringLiteral("-");
    FRow->ActionText.clear();
    DoInvalidateThreadsList();
}

void TMultiThreadObject::FinishedAction()
{
    // The runner's own list of failures says what went wrong; the worker shows nothing itself.
    SetResultText(QString());
    FRow->Form->WorkerFinished();
}

void TMultiThreadObject::DoActionDataList()
{
    FHasProcessed = false;
    try {
        WaitAndGetNextPage();
        while (void *item = FRow->CurrentItem.load()) {
            if (!Running())
                break;
            try {
                DoProcess();
                // Inside the try as well: if this call throws, the item is recorded as failed.
                FRow->Form->ItemDone();
            } catch (...) {
                qx::LogCurrentException();
                FRow->Form->ItemFailed(item, FPageText, qx::CurrentExceptionText());
            }
            if (!Running())
                break;
            // Set after a failed item too, so it tells the runner that an item was handled, not
            // that it succeeded.
            FHasProcessed = true;
            WaitAndGetNextPage();
        }
    } catch (...) {
        qx::LogCurrentException();
    }
    WaitAndDeleteThread();
}

void TMultiThreadObject::WaitAndGetNextPage()
{
    try {
        DoSynchronize([this] { GetNextPage(); });
        while (FFetchPending) {
            DoSynchronize([this] { DoInvalidateThreadsList(); });
            // The worker sleeps here, between the steps, so the GUI thread stays free while the
            // runner is busy.
            QThread::msleep(RetryMs);
            DoSynchronize([this] { GetNextPage(); });
        }
    } catch (...) {
        qx::LogCurrentException();
        // A null item ends the loop in DoActionDataList; otherwise a failed fetch would process
        // the previous item again.
        FRow->CurrentItem.store(nullptr);
    }
}

void TMultiThreadObject::WaitAndDeleteThread()
{
    try {
        DoSynchronize([this] { DeleteThread(); });
        while (FDeletePending) {
            DoSynchronize([this] { DoInvalidateThreadsList(); });
            QThread::msleep(RetryMs);
            DoSynchronize([this] { DeleteThread(); });
        }
    } catch (...) {
        qx::LogCurrentException();
    }
}

void TMultiThreadObject::DeleteThread()
{
    // On an answer of 1 the row stays and is shown as idle until WaitAndDeleteThread asks again.
    FDeletePending = FRow->Form->DeleteThreadItem(FRow) == 1;
    if (FDeletePending) {
        FRow->PageText = QStringLiteral("-");
        FRow->ActionText.clear();
        FRow->Percent.store(0.0);
    }
}

void TMultiThreadObject::DoInvalidateThreadsList()
{
    FRow->Form->DoInvalided();
}

void TMultiThreadObject::GetNextPage()
{
    void *item = nullptr;
    FFetchPending = FRow->Form->GetNextPage(item, FHasProcessed) == 1;
    FRow->CurrentItem.store(item);
    if (FFetchPending)
        FRow->ActionText.clear();
}

void TMultiThreadObject::ShowPageStatus(const QString &pageText, const QString &statusText)
{
    // A posted line may run after its item is gone; without this test it would write old text over
    // the cleared row.
    if (!FRow->CurrentItem.load())
        return;
    FRow->PageText = pageText;
    FRow->ActionText = statusText;
    FRow->Form->DoInvalided();
}

void TMultiThreadObject::DoGetIcon()
{
    FRow->Form->DoGetIcon(FIcon, FIconIndex);
}
