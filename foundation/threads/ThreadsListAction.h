#pragma once
// The thread runner: hands a queue of work items to up to MaxThreads workers at once. It runs without
// a window (tests drive it under QCoreApplication); TThreadsListActionForm shows it.
//
// Every method runs in the GUI thread; workers reach it only through their GUI-thread steps. Start adds
// the first row; each worker that finished an item may add one more row when it takes its next, up to
// the maximum. Rows whose worker found the queue empty are removed; when the last is gone the run is
// over (RunFinished). Failed items are kept with their texts and the end of the run says how many.
#include "foundation/core/ObjList.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class TMultiThreadItem;
class TMultiThreadObject;

class TThreadsListAction : public QObject {
    Q_OBJECT
public:
    using InvalidateListFn = std::function<void(QObject *sender)>;
    using CheckValidDataFn = std::function<bool(void *item)>;
    using CreateThreadFn = std::function<void(TMultiThreadObject *&worker, TMultiThreadItem *row)>;
    using GetIconFn = std::function<void(const QVariant &icon, int &imageIndex)>;
    using ShowMessageFn = std::function<void(const QString &text)>;

    struct Failure {
        void *item;
        QString pageText;
        QString message;
    };

    // Throws std::runtime_error "No data for process.." when the queue is empty. The queue and the two
    // lists stay the caller's. Items are handed out from a read position; the handed-out ones leave the
    // caller's queue in batches and all of them by the end of the run (RunFinished) or the runner's end,
    // so handing out stays cheap however long the queue is. Remaining() counts what is left.
    TThreadsListAction(TObjList *queue, int maxThreads, TObject *proxyList, TObjList *extraList,
                       QObject *parent = nullptr);
    // Stops every worker, waits for them all and frees the rows.
    ~TThreadsListAction() override;

    InvalidateListFn OnInvalidateList;
    CheckValidDataFn OnCheckValidData;
    CreateThreadFn OnCreateThread; // required
    GetIconFn OnGetIcon;
    // How a message reaches the user; unset: kept in Messages() only.
    ShowMessageFn OnShowMessage;
    // What the run's owner adds to the notice at the run's end (what its items could not do); empty
    // text adds nothing.
    std::function<QString()> OnRunSummary;

    // The sender that OnInvalidateList receives: the list control on screen; the runner itself without
    // a window.
    void SetListControl(QObject *control) { FListControl = control; }

    // The first row. When not even that one gets a worker the run ends at once with a message.
    void Start();
    // The user's abort: every worker is stopped; no row is added any more.
    void Abort();

    // 0: done (the item may be null); 1: busy, ask again.
    int GetNextPage(void *&item, bool addRow);
    // 0 deleted, 1 busy, 2 no such row on screen.
    int DeleteThreadItem(TMultiThreadItem *row);
    void CreateNewThreadItem();
    void DoInvalided();
    void DoGetIcon(const QVariant &icon, int &imageIndex);

    // Items not handed out yet.
    uint32_t Remaining() const;

    // Worker side (GUI-thread steps, or any thread where noted):
    void AddTraffic(int64_t bytes); // any thread
    void ItemDone(); // any thread
    void ItemFailed(void *item, const QString &pageText, const QString &message); // any thread
    void WorkerFinished(); // a worker's FinishedAction

    // The rows on screen, in order.
    const QList<TMultiThreadItem *> &Rows() const { return FNodes; }
    int64_t Traffic() const { return FTraffic.load(); }
    bool CloseAllowed() const { return FCloseAllowed; }
    bool AllDone() const { return FAllDone; }
    bool Aborted() const { return FAborted; }
    int MaxThreads() const { return FMaxThreads; }
    int PeakRows() const { return FPeakRows; }
    int DoneCount() const;
    QList<Failure> Failures() const;
    const QStringList &Messages() const { return FMessages; }
    // The traffic line as shown ("Учтено трафика: <B>1.00 KB</B>").
    QString TrafficLine() const;

signals:
    void RowsChanged();
    void RunFinished();

private:
    void ShowMessage(const QString &text);
    void FinishRun();
    // Takes the handed-out items out of the caller's queue.
    void DropHandedOut();

    std::atomic<int64_t> FTraffic{0};
    uint32_t FHead = 0; // the queue's items before it are handed out
    bool FCloseAllowed = false;
    TObjList *FQueue;
    TObjList *FExtraList;
    TObjList FRows; // every row ever made; owned
    QList<TMultiThreadItem *> FNodes;
    TObject *FProxyList;
    QObject *FListControl = this;
    bool FListBusy = false;
    bool FAbortNoticeShown = false;
    bool FAborted = false;
    bool FDeleting = false;
    bool FFetching = false;
    bool FAllDone = false;
    bool FDestroying = false;
    int FMaxThreads;
    int FPeakRows = 0;
    QStringList FMessages;

    mutable std::mutex FResultsLock;
    int FDone = 0;
    QList<Failure> FFailures;
};
