#pragma once
// The worker of one runner row: takes items from the runner one by one in GUI-thread steps, processes
// each (DoProcess, supplied by subclasses) and removes its row when the queue is empty or it was stopped.
// An item whose DoProcess throws is recorded in the run's failure list with its text; the worker goes
// on with the next item. Status lines are posted (the worker does not wait for them), one step at a time:
// a line not yet shown when the next comes is replaced by it. Progress and traffic are counters the window
// reads on its timer.
#include "ThreadObject.h"

#include <QVariant>

#include <cstdint>
#include <mutex>

class TMultiThreadItem;

class TMultiThreadObject : public TThreadObject {
    Q_OBJECT
public:
    explicit TMultiThreadObject(TMultiThreadItem *row);

    // Worker thread: the row's progress as position of total (total <= 0 counts as 1), not rounded.
    void DoPersent(int64_t position, int64_t total);
    // Worker thread: the row's action column (empty clears it), shown through a posted GUI-thread step.
    virtual void OnStatusPage(const QString &text);
    // Worker thread: the receive position of the current transfer; adds the growth to the run's traffic
    // counter.
    virtual void OnAddTrafic(int64_t position);
    // Worker thread, hooked to the HTTP client's OnBeginQuery: a new transfer begins, so its first
    // receive position counts whole.
    void OnBeginQuery() { FLastPosition = 0; }
    // Worker thread: the image index the runner's icon callback gives for `icon`; -1 for none.
    virtual int GetIconIndex(const QVariant &icon);

    TMultiThreadItem *Row() const { return FRow; }

protected:
    void Execute() override;
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

    // The work on the row's current item (worker thread).
    virtual void DoProcess() {}
    virtual void WaitAndDeleteThread();
    virtual void WaitAndGetNextPage();
    // GUI-thread steps:
    virtual void DeleteThread();
    virtual void DoInvalidateThreadsList();
    virtual void GetNextPage();
    // The page and action texts as they were when the worker posted them.
    virtual void ShowPageStatus(const QString &pageText, const QString &statusText);
    virtual void DoGetIcon();

    // The wait between two asks of a busy runner, in milliseconds.
    static constexpr int RetryMs = 500;

    QString FPageText; // what the worker is working on, set by subclasses
    TMultiThreadItem *const FRow;
    bool FDeletePending = false;
    bool FFetchPending = false;
    bool FHasProcessed = false;
    int64_t FLastPosition = 0;
    QVariant FIcon;
    int FIconIndex = -1;

private:
    // The status line waiting for its GUI-thread step, and whether that step is queued.
    std::mutex FStatusLock;
    QString FPostedPage;
    QString FPostedStatus;
    bool FStatusPosted = false;
};
