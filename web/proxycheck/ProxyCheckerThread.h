#pragma once
// A check run: the given proxies, several at once (each thread with its own checker, a pause between
// one thread's checks), skipping those already tested; counts of working and failed proxies by type;
// each checked proxy appended to its result file. Progress goes to the owner through the status
// callback in the GUI thread, a few times a second. A result file that cannot be written ends the run
// with the file and the cause as its result text. A stop aborts every check under way at once.
#include "ProxyCheckRun.h"
#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <QVector>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TProxyCheckerItem;
class TProxyCheckerList;

namespace qx {
class ProxyChecker;
}

class TProxyCheckerThread : public TThreadObject {
    Q_OBJECT
public:
    struct Status {
        QString text;
        int percent = 0;
        std::array<int, 3> good{}; // HTTP, SOCKS4, SOCKS5
        std::array<int, 3> bad{};
    };
    using StatusFn = std::function<void(const Status &)>;
    using StepFn = std::function<void()>;

    TProxyCheckerThread(QObject *form, QVector<TProxyCheckerItem *> items, TProxyCheckerList *checkerList,
                        const qx::ProxyCheckRunOptions &options);
    ~TProxyCheckerThread() override;

    // GUI-thread hooks of the owner dialog: the run starts, shows its state, ends.
    void SetOnPrepare(StepFn fn) { m_onPrepare = std::move(fn); }
    void SetOnStatus(StatusFn fn) { m_onStatus = std::move(fn); }
    void SetOnFinished(StepFn fn) { m_onFinished = std::move(fn); }

    void Stop(bool normal) override;
    // False (with the result text set) when the item's result file could not take its line. Under the
    // run's lock.
    bool WriteToFile(TProxyCheckerItem *item);

    // The run's state; read them in GUI-thread steps or after the run.
    const Status &CurrentStatus() const { return m_status; }
    QString FOutputFolder;
    QString FLineTemplate;
    bool FRemoveEmptySeparators = true;
    int32_t FDelay = 200;
    int FThreads = 1;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void show();
    // One thread of the run: takes the next proxy until none is left or the run ends.
    void checkLoop(qx::ProxyChecker &checker);
    // The pause between one thread's checks; false when the run ended in it.
    bool pause();

    QVector<TProxyCheckerItem *> FItems;
    TProxyCheckerList *FCheckerList;
    qx::ProxyCheckRunOptions m_options;
    Status m_status;
    StepFn m_onPrepare, m_onFinished;
    StatusFn m_onStatus;

    std::mutex m_lock; // the status, the result files, the checkers, the end of a thread
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<qx::ProxyChecker>> m_checkers;
    std::atomic<int> m_next{0};
    int m_taken = 0;
    int m_working = 0; // threads still checking
    bool m_failed = false;
};
