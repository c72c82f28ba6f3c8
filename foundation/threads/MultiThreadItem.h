#pragma once
// One thread row of the thread runner: the row's worker, what it shows, and the work item the worker
// is processing. Texts and the current item belong to the GUI thread; Percent is written by the worker.
#include "foundation/core/TObject.h"
#include "foundation/threads/MultiThreadObject.h"

#include <QString>

#include <atomic>

class TThreadsListAction;
class TObjList;

class TMultiThreadItem : public TObject {
    QX_OBJECT(TMultiThreadItem, TObject)
public:
    explicit TMultiThreadItem(TThreadsListAction *form);
    // The worker's handle stops it, waits for its thread (serving its GUI-thread steps) and frees it.
    ~TMultiThreadItem() override = default;

    // Releases the worker.
    void Start();
    // The worker's Stop(true).
    void Stop();
    // The percent in fixed notation with two decimals and " %": a third reads "33.33 %".
    QString GetStringPersent() const;

    qx::WorkerPtr<TMultiThreadObject> Thread;
    TThreadsListAction *const Form;
    bool Node = false; // the row is in the list on screen
    int Number = 0;
    std::atomic<double> Percent{0.0};
    QString PageText;
    QString ActionText;
    TObjList *ExtraList = nullptr;
    TObject *ProxyList = nullptr;
    std::atomic<void *> CurrentItem{nullptr};
};

