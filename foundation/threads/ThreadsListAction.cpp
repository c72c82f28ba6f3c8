/*
 * Feeds a caller's queue to a growing set of workers and closes the run when the last row leaves
 * the screen. GetNextPage moves the read position FHead over the queue and may call
 * CreateNewThreadItem, so one fetch can bring in one more worker. FNodes holds the rows on screen,
 * while FRows owns the rows that got a worker until the destructor. Boolean flags turn away nested
 * calls, and only the traffic sum and the results, which workers report from their own threads,
 * are atomic or locked.
 */
#include "ThreadsListAction.h"

#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "MultiThreadItem.h"
#include "MultiThreadObject.h"
#include "foundation/locale/CommonStrings.h"
#include "ThreadsStrings.h"

#include <stdexcept>

namespace {

// How many failed items the closing message lists by name; the rest are counted only.
constexpr int kListedFailures = 20;

} // namespace

TThreadsListAction::TThreadsListAction(TObjList *queue, int maxThreads, TObject *proxyList,
                                       TObjList *extraList, QObject *parent)
    : QObject(parent)
    , FQueue(queue)
    , FExtraList(extraList)
    , FProxyList(proxyList)
    , FMaxThreads(maxThreads)
{
    // A null queue counts as empty. The destructor does not run after this throw, so it never
    // meets a null FQueue.
    if (!queue || queue->Count() == 0)
        throw std::runtime_error("No data for process..");
}

TThreadsListAction::~TThreadsListAction()
{
    // Nothing is shown or added any more; workers still running may come here through their steps
    // while the others are awaited, so the members stay intact until every worker has ended.
    FDestroying = true;
    // These flags make CreateNewThreadItem and WorkerFinished return at once when a late step
    // calls them.
    FAborted = true;
    FAllDone = true;
    FCloseAllowed = true;
    OnInvalidateList = nullptr;
    OnShowMessage = nullptr;
    OnGetIcon = nullptr;
    blockSignals(true);
    // Every worker is told to stop before the first wait, so they wind down side by side instead
    // of one after another.
    for (uint32_t i = 0; i < FRows.Count(); ++i)
        static_cast<TMultiThreadItem *>(FRows.GetItem(i))->Stop();
    for (uint32_t i = 0; i < FRows.Count(); ++i)
        if (auto *row = static_cast<TMultiThreadItem *>(FRows.GetItem(i)); row->Thread)
            row->Thread->WaitFor();
    for (uint32_t i = 0; i < FRows.Count(); ++i)
        delete static_cast<TMultiThreadItem *>(FRows.GetItem(i));
    FRows.Clear();
    DropHandedOut();
}

void TThreadsListAction::Start()
{
    CreateNewThreadItem();
    // CreateNewThreadItem reports failure only by leaving no row; a maximum of 0 ends here as
    // well.
    if (FNodes.isEmpty()) {
        // Not even the first row got a worker: no worker's end could close the run, so it ends here.
        FAllDone = true;
        ShowMessage(qx::str::threadsnoworkerstarted);
        FCloseAllowed = true;
        emit RunFinished();
    }
}

void TThreadsListAction::Abort()
{
    if (FAborted)
        return;
    // Set before the stops, so a worker's step that asks for another row gets none.
    FAborted = true;
    for (TMultiThreadItem *row : FNodes) {
        row->Stop();
        row->ActionText = qx::str::stopedlinkrtextmessage;
    }
    DoInvalided();
}

int TThreadsListAction::GetNextPage(void *&item, bool addRow)
{
    item = nullptr;
    if (FFetching || FDeleting)
        return 1;
    FFetching = true;
    try {
        for (uint32_t i = FHead; i < FQueue->Count(); ++i) {
            void *candidate = FQueue->GetItem(i);
            // Example: with FHead 2 and a, b, c, d, e queued, if only e passes the check, c and d
            // move up one place, e lands at 2 and FHead becomes 3: a, b, e, c, d.
            if (!OnCheckValidData || OnCheckValidData(candidate)) {
                // Items passed over stay in the queue, in their order, behind the read position.
                for (uint32_t j = i; j > FHead; --j)
                    FQueue->SetItem(j, FQueue->GetItem(j - 1));
                FQueue->SetItem(FHead++, candidate);
                item = candidate;
                break;
            }
        }
        // Compacted once the handed-out part is the larger one: each item moves a bounded number of
        // times on average.
        if (FHead >= 1024 && FHead * 2 >= FQueue->Count())
            DropHandedOut();
        // FFetching is still set here, so a fetch arriving while the row is built gets 1 and
        // leaves FHead alone.
        if (addRow && item)
            CreateNewThreadItem();
    } catch (...) {
        // Left set, the flag would answer every later fetch with "busy".
        FFetching = false;
        throw;
    }
    FFetching = false;
    return 0;
}

int TThreadsListAction::DeleteThreadItem(TMultiThreadItem *row)
{
    if (FDeleting || FListBusy)
        return 1;
    if (!row || !FNodes.contains(row))
        return 2;
    FDeleting = FListBusy = true;
    // The row only leaves the screen list; FRows keeps it alive, since its worker may still be
    // running.
    FNodes.removeOne(row);
    row->Node = false;
    FDeleting = FListBusy = false;
    emit RowsChanged();
    return 0;
}

void TThreadsListAction::CreateNewThreadItem()
{
    if (FAborted || FCloseAllowed || FAllDone)
        return;
    // Counts rows on screen, so a removed row makes room for a new one.
    if (FMaxThreads <= FNodes.size())
        return;
    auto *row = new TMultiThreadItem(this);
    // Tells the handler below who owns the row: false means it must be deleted there, true means
    // FRows frees it in the destructor.
    bool stored = false;
    try {
        FNodes.append(row);
        row->Node = true;
        // The position at creation; with rows 1, 2, 3 and the first removed, the next row gets 3
        // again.
        row->Number = FNodes.size();
        row->ExtraList = FExtraList;
        row->ProxyList = FProxyList;
        TMultiThreadObject *worker = nullptr;
        if (OnCreateThread)
            OnCreateThread(worker, row);
        if (worker) {
            row->Thread.reset(worker);
            FRows.Add(row);
            stored = true;
            FPeakRows = std::max(FPeakRows, int(FNodes.size()));
            emit RowsChanged();
            // Started last, when the row is already listed and owned, so the worker's steps find
            // it in place.
            row->Start();
        } else {
            FNodes.removeOne(row);
            delete row;
        }
    } catch (...) {
        // The run goes on with the rows it has.
        qx::LogCurrentException();
        FNodes.removeOne(row);
        row->Node = false;
        if (!stored)
            delete row;
        emit RowsChanged();
    }
}

void TThreadsListAction::DoInvalided()
{
    // A refresh asked for by one of the handlers below is dropped, which stops endless recursion;
    // DeleteThreadItem answers 1 meanwhile.
    if (FListBusy)
        return;
    FListBusy = true;
    try {
        emit RowsChanged();
        if (OnInvalidateList)
            OnInvalidateList(FListControl);
    } catch (...) {
        FListBusy = false;
        throw;
    }
    FListBusy = false;
}

void TThreadsListAction::DoGetIcon(const QVariant &icon, int &imageIndex)
{
    if (OnGetIcon)
        OnGetIcon(icon, imageIndex);
}

void TThreadsListAction::AddTraffic(int64_t bytes)
{
    FTraffic.fetch_add(bytes);
}

uint32_t TThreadsListAction::Remaining() const
{
    return FQueue->Count() - FHead;
}

void TThreadsListAction::DropHandedOut()
{
    // The deletion and the reset belong together: a stale FHead would skip items not yet handed
    // out.
    FQueue->DeleteFirst(FHead);
    FHead = 0;
}

void TThreadsListAction::ItemDone()
{
    std::lock_guard<std::mutex> lock(FResultsLock);
    ++FDone;
}

void TThreadsListAction::ItemFailed(void *item, const QString &pageText, const QString &message)
{
    std::lock_guard<std::mutex> lock(FResultsLock);
    FFailures.append({item, pageText, message});
}

int TThreadsListAction::DoneCount() const
{
    std::lock_guard<std::mutex> lock(FResultsLock);
    return FDone;
}

QList<TThreadsListAction::Failure> TThreadsListAction::Failures() const
{
    std::lock_guard<std::mutex> lock(FResultsLock);
    // Returns a copy made under the lock, so the caller can walk it while workers add more.
    return FFailures;
}

void TThreadsListAction::WorkerFinished()
{
    // Only the end that finds no row on screen closes the run; earlier ones return here.
    if (!FNodes.isEmpty() || FCloseAllowed)
        return;
    FAllDone = true;
    FinishRun();
}

void TThreadsListAction::FinishRun()
{
    if (FAborted && !FAbortNoticeShown) {
        FAbortNoticeShown = true;
        ShowMessage(qx::str::excecstopedbyuseract);
    }
    const QList<Failure> failures = Failures();
    if (!failures.isEmpty()) {
        QStringList lines;
        lines << qx::threads::FillPlaceholders(qx::str::threadsfaileditemscount, {QString::number(failures.size())});
        // 25 failures give 22 lines: the count, 20 items and the dots.
        for (int i = 0; i < failures.size() && i < kListedFailures; ++i)
            lines << qx::threads::FillPlaceholders(qx::str::threadsfaileditemline,
                                                   {failures[i].pageText, failures[i].message});
        if (failures.size() > kListedFailures)
            lines << QStringLiteral("...");
        ShowMessage(lines.join('\n'));
    }
    if (OnRunSummary) {
        const QString summary = OnRunSummary();
        if (!summary.isEmpty())
            ShowMessage(summary);
    }
    // Done before RunFinished, so its receivers find only items that were never handed out, such
    // as those OnCheckValidData refused.
    DropHandedOut();
    FCloseAllowed = true;
    emit RunFinished();
}

void TThreadsListAction::ShowMessage(const QString &text)
{
    if (FDestroying)
        return;
    // Recorded before the handler is called, so the text is kept even when none is set.
    FMessages << text;
    if (OnShowMessage)
        OnShowMessage(text);
}

QString TThreadsListAction::TrafficLine() const
{
    return qx::threads::FillPlaceholders(qx::str::traffstattextaction, {qx::BytesToText(FTraffic.load())});
}
