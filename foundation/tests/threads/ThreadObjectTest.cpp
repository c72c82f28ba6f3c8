// The worker base: the order and threads of the three steps, exceptions of any type, stopping, and the
// GUI thread waiting for a worker that is itself waiting for the GUI thread.
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/ThreadObject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QStringList>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Only a hang comes near it; the guards of the event loops below are the same.
constexpr int kEnds = int(qx::test::kWaitBound.count());

struct CustomError {};

// A worker that records which steps ran and in which thread.
class ProbeWorker : public TThreadObject {
public:
    std::function<void(ProbeWorker &)> job;
    std::function<void(ProbeWorker &)> finish; // more of the finishing step (GUI thread)
    std::atomic<int> prepared{0}, jobs{0}, finished{0};
    std::atomic<bool> stepsInMainThread{true}, jobInWorkerThread{true};
    QString resultSeenByFinish;

    using TThreadObject::TThreadObject;
    ~ProbeWorker() override
    {
        Stop(true);
        WaitFor();
    }

protected:
    void PrepereToAction() override
    {
        ++prepared;
        stepsInMainThread = stepsInMainThread && TMainThreadQueue::Instance().IsMainThread();
    }
    void DoActionDataList() override
    {
        ++jobs;
        jobInWorkerThread = !TMainThreadQueue::Instance().IsMainThread();
        if (job)
            job(*this);
    }
    void FinishedAction() override
    {
        ++finished;
        stepsInMainThread = stepsInMainThread && TMainThreadQueue::Instance().IsMainThread();
        resultSeenByFinish = ResultText();
        if (finish)
            finish(*this);
    }
};

// Runs a nested event loop (what a modal window runs) until `done` holds.
void RunNestedLoopUntil(const std::function<bool()> &done)
{
    QEventLoop nested;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
        if (done())
            nested.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &nested, &QEventLoop::quit);
    poll.start(5);
    guard.start(kEnds);
    nested.exec();
}

// A worker whose job uses its own members and whose destructor does not stop it: let go of while its
// job runs, the handle stops and awaits the job before any member goes.
class MemberWorker : public TThreadObject {
public:
    MemberWorker(std::atomic<bool> *alive, std::atomic<bool> *inJob, std::atomic<bool> *sawAlive)
        : FAlive(alive), FInJob(inJob), FSawAlive(sawAlive)
    {
        *FAlive = true;
    }
    ~MemberWorker() override
    {
        *FAlive = false;
    }

protected:
    void DoActionDataList() override
    {
        *FInJob = true;
        while (Running()) {
            FSamples.push_back(int(FSamples.size()));
            DoSynchronize([this] { FSteps += FSamples.back(); });
            DoPost([this] { FSteps += 1; });
        }
        *FSawAlive = FAlive->load() && !FSamples.empty();
        // Posted after the stop: runs before the worker goes, and finds its members intact.
        DoPost([this] { *FSawAlive = *FSawAlive && FAlive->load() && !FSamples.empty(); });
    }

private:
    std::atomic<bool> *FAlive, *FInJob, *FSawAlive;
    std::vector<int> FSamples;
    int64_t FSteps = 0;
};

TEST(ThreadObjectTest, LettingGoOfARunningWorkerStopsAndAwaitsItBeforeItsMembersGo)
{
    std::atomic<bool> alive{false}, inJob{false}, sawAlive{false};
    auto w = qx::MakeWorker<MemberWorker>(&alive, &inJob, &sawAlive);
    w->ProcessAction();
    ASSERT_TRUE(TMainThreadQueue::Instance().ServeUntil([&] { return inJob.load(); }, 10000));
    EXPECT_EQ(qx::LiveWorkers(), 1);
    w.reset();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(sawAlive) << "the job ran on a destroyed worker";
    EXPECT_EQ(qx::LiveWorkers(), 0);
}

// What the program does before it exits: every running worker, whoever owns it, is stopped and
// awaited while the GUI thread serves their steps.
TEST(ThreadObjectTest, DrainingStopsAndAwaitsEveryRunningWorker)
{
    std::vector<qx::WorkerPtr<ProbeWorker>> workers;
    std::atomic<int> looping{0};
    for (int i = 0; i < 4; ++i) {
        workers.push_back(qx::MakeWorker<ProbeWorker>());
        workers.back()->job = [&](ProbeWorker &self) {
            ++looping;
            while (self.Running())
                self.DoSynchronize([] {});
        };
        workers.back()->ProcessAction();
    }
    ASSERT_TRUE(TMainThreadQueue::Instance().ServeUntil([&] { return looping.load() == 4; }, 10000));
    EXPECT_EQ(qx::LiveWorkers(), 4);
    EXPECT_TRUE(qx::DrainWorkers(30000));
    EXPECT_EQ(qx::LiveWorkers(), 0);
    for (auto &w : workers) {
        EXPECT_TRUE(w->Ended());
        EXPECT_EQ(w->finished, 1);
    }
}

// Posted steps run in the GUI thread in the order they were queued, between the blocking ones, and
// all of them have run when WaitFor returns; a posted step's exception goes no further.
TEST(ThreadObjectTest, PostedStepsRunInOrderAndBeforeWaitForReturns)
{
    auto w = qx::MakeWorker<ProbeWorker>();
    std::vector<int> order;
    bool allInMainThread = true;
    w->job = [&](ProbeWorker &self) {
        for (int i = 0; i < 200; ++i) {
            auto step = [&, i] {
                order.push_back(i);
                allInMainThread = allInMainThread && TMainThreadQueue::Instance().IsMainThread();
            };
            if (i % 10 == 0)
                self.DoSynchronize(step);
            else
                self.DoPost(step);
        }
        self.DoPost([] { throw std::runtime_error("a posted step failed"); });
    };
    w->ProcessAction();
    ASSERT_TRUE(w->WaitFor(10000));
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(allInMainThread);
    EXPECT_EQ(w->ResultText(), QString());
}

TEST(ThreadObjectTest, GetPosXRoundsHalfToEvenAndTreatsBadTotalsAsOne)
{
    TThreadObject w;
    struct Case {
        int64_t pos, total, expected;
    };
    for (const Case c : {Case{5, 0, 500}, Case{1, 3, 33}, Case{1, 8, 12}, Case{3, 8, 38}, Case{0, 0, 0},
                         Case{5, -2, 500}, Case{1, 200, 0}, Case{3, 200, 2}, Case{100, 100, 100}})
        EXPECT_EQ(w.GetPosX(c.pos, c.total), c.expected) << c.pos << " of " << c.total;
}

TEST(ThreadObjectTest, StepsRunOnceInTheirThreadsAndASecondReleaseDoesNothing)
{
    ProbeWorker w;
    w.ProcessAction(); // before the thread could reach its wait
    ASSERT_TRUE(w.WaitFor(kEnds));
    EXPECT_EQ(w.prepared, 1);
    EXPECT_EQ(w.jobs, 1);
    EXPECT_EQ(w.finished, 1);
    EXPECT_TRUE(w.stepsInMainThread);
    EXPECT_TRUE(w.jobInWorkerThread);
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.ResultText(), QString()); // the closing Stop leaves a clean run clean
    w.ProcessAction();
    ASSERT_TRUE(w.WaitFor(kEnds));
    EXPECT_EQ(w.jobs, 1);
}

TEST(ThreadObjectTest, AnyExceptionOfTheJobBecomesTheResultAndFinishingStillRuns)
{
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString expected;
    };
    const Case cases[] = {
        {"runtime_error", [] { throw std::runtime_error("page not found"); }, QStringLiteral("page not found")},
        {"logic_error", [] { throw std::logic_error("bad row"); }, QStringLiteral("bad row")},
        {"int", [] { throw 42; }, QStringLiteral("Unknown exception")},
        {"custom", [] { throw CustomError{}; }, QStringLiteral("Unknown exception")},
    };
    for (const Case &c : cases) {
        ProbeWorker w;
        w.job = [&](ProbeWorker &) { c.raise(); };
        w.ProcessAction();
        ASSERT_TRUE(w.WaitFor(kEnds)) << c.name;
        EXPECT_EQ(w.finished, 1) << c.name;
        EXPECT_EQ(w.resultSeenByFinish, c.expected) << c.name;
        EXPECT_EQ(w.ResultText(), c.expected) << c.name;
    }
}

TEST(ThreadObjectTest, ExceptionOfAGuiThreadStepTravelsBackToTheWorker)
{
    ProbeWorker w;
    QString caught;
    w.job = [&](ProbeWorker &self) {
        try {
            self.DoSynchronize([] { throw std::runtime_error("window is gone"); });
        } catch (const std::runtime_error &e) {
            caught = QString::fromUtf8(e.what());
        }
    };
    w.ProcessAction();
    ASSERT_TRUE(w.WaitFor(kEnds));
    EXPECT_EQ(caught, QStringLiteral("window is gone"));
    EXPECT_EQ(w.ResultText(), QString());
}

TEST(ThreadObjectTest, StopDuringTheJobLeavesTheForcedStopTextOrNone)
{
    for (const bool normal : {false, true}) {
        ProbeWorker w;
        std::atomic<bool> inJob{false};
        w.job = [&](ProbeWorker &self) {
            inJob = true;
            while (self.Running())
                QThread::msleep(1);
        };
        w.ProcessAction();
        ASSERT_TRUE(qx::test::WaitFor([&] { return inJob.load(); }));
        w.Stop(normal);
        ASSERT_TRUE(w.WaitFor(kEnds));
        EXPECT_EQ(w.resultSeenByFinish, normal ? QString() : QStringLiteral("Выполнение прервано по принуждению.."));
        EXPECT_EQ(w.finished, 1);
    }
}

TEST(ThreadObjectTest, AWorkerStoppedOrFreedBeforeReleaseRunsNoStep)
{
    {
        ProbeWorker w;
        w.Stop(false);
        w.ProcessAction();
        EXPECT_TRUE(w.WaitFor(kEnds));
        EXPECT_EQ(w.prepared + w.jobs + w.finished, 0);
    }
    QElapsedTimer t;
    t.start();
    { ProbeWorker never; }
    EXPECT_LT(t.elapsed(), kEnds);
}

// The GUI thread waits for the worker to end without running its event loop; the worker meanwhile asks
// the GUI thread for steps (its preparation, a step of its own that lasts, its finishing step). The
// wait serves them, so neither side blocks the other.
TEST(ThreadObjectTest, GuiThreadWaitingForAWorkerServesTheWorkersSteps)
{
    ProbeWorker w;
    std::atomic<int> stepsRun{0};
    w.job = [&](ProbeWorker &self) {
        for (int i = 0; i < 20; ++i)
            self.DoSynchronize([&] { ++stepsRun; });
    };
    w.ProcessAction();
    ASSERT_TRUE(w.WaitFor(kEnds)) << "the GUI thread and the worker waited for each other";
    EXPECT_EQ(stepsRun, 20);
    EXPECT_EQ(w.finished, 1);
}

TEST(ThreadObjectTest, DestroyingAWorkerBlockedInAGuiThreadStepDoesNotDeadlock)
{
    std::atomic<bool> stepRan{false};
    auto *w = new ProbeWorker;
    std::atomic<bool> asking{false};
    w->job = [&](ProbeWorker &self) {
        asking = true;
        self.DoSynchronize([&] { stepRan = true; });
        while (self.Running())
            QThread::msleep(1);
    };
    // Release; the preparation step is served by the wait loop below.
    w->ProcessAction();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(qx::test::WaitFor([&] { return asking.load(); }));
    delete w; // the owner forgot Stop: the destructor ends the job and serves its steps meanwhile
    EXPECT_LT(t.elapsed(), kEnds);
    EXPECT_TRUE(stepRan);
}

TEST(ThreadObjectTest, StepsAreServedByTheEventLoopAndFreeOnTerminateDeletesTheWorker)
{
    QPointer<ProbeWorker> w = new ProbeWorker;
    w->SetFreeOnTerminate(true);
    w->ProcessAction();
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(w.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    guard.start(kEnds);
    loop.exec();
    EXPECT_TRUE(w.isNull());
}

TEST(ThreadObjectTest, TheApplicationsEventLoopListensForStepsFromTheStart)
{
    EXPECT_TRUE(TMainThreadQueue::Instance().NotifierReady());
}

// A worker built and awaited by another thread: its steps still reach the GUI thread's event loop.
TEST(ThreadObjectTest, AWorkerOwnedOutsideTheGuiThreadHasItsStepsServedByTheEventLoop)
{
    std::atomic<bool> ownerDone{false};
    bool stepsInMainThread = false;
    int finished = 0;
    std::thread owner([&] {
        ProbeWorker w;
        w.ProcessAction();
        w.WaitFor();
        stepsInMainThread = w.stepsInMainThread;
        finished = w.finished;
        ownerDone = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ownerDone)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(kEnds, &loop, &QEventLoop::quit);
    loop.exec();
    owner.join();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(stepsInMainThread);
}

// A step that opens a modal window runs a nested event loop; other workers' steps go through meanwhile.
TEST(ThreadObjectTest, ANestedEventLoopInAStepServesOtherWorkersSteps)
{
    ProbeWorker modal, other;
    std::atomic<bool> otherStepRan{false}, modalSawOther{false};
    modal.job = [&](ProbeWorker &self) {
        self.DoSynchronize([&] {
            QEventLoop nested;
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &nested, &QEventLoop::quit);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                if (otherStepRan)
                    nested.quit();
            });
            other.ProcessAction();
            guard.start(kEnds);
            poll.start(5);
            nested.exec();
            modalSawOther = otherStepRan.load();
        });
    };
    other.job = [&](ProbeWorker &self) { self.DoSynchronize([&] { otherStepRan = true; }); };
    modal.ProcessAction();
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &loop, [&] {
        if (modal.Ended() && other.Ended())
            loop.quit();
    });
    done.start(5);
    QTimer::singleShot(kEnds, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(modalSawOther);
    EXPECT_TRUE(modal.WaitFor(kEnds));
    EXPECT_TRUE(other.WaitFor(kEnds));
}

TEST(ThreadObjectTest, StopClickedDisablesTheControlAndStopsTheJob)
{
    ProbeWorker w;
    std::atomic<bool> inJob{false};
    w.job = [&](ProbeWorker &self) {
        inJob = true;
        while (self.Running())
            QThread::msleep(1);
    };
    QObject control;
    control.setProperty("enabled", true);
    w.ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return inJob.load(); }));
    w.StopClicked(&control);
    EXPECT_FALSE(control.property("enabled").toBool());
    ASSERT_TRUE(w.WaitFor(kEnds));
    EXPECT_EQ(w.resultSeenByFinish, QStringLiteral("Выполнение прервано по принуждению.."));
}

// What froze the text windows: the finishing step queues the reset of the window's worker and opens a
// message box; the box's event loop runs the reset, which waits for the worker, which waits for the
// step. The reset now only stops the worker, which goes once the step has returned; the event loop of
// the finishing step is reported.
TEST(ThreadObjectTest, LettingGoOfAWorkerInsideItsFinishingStepFreesItAfterTheStep)
{
    qx::test::RecordOrderFaults recorded;
    bool destroyed = false;
    auto owner = qx::MakeWorker<ProbeWorker>();
    QObject context;
    owner->finish = [&](ProbeWorker &self) {
        QObject::connect(&self, &QObject::destroyed, [&] { destroyed = true; });
        QMetaObject::invokeMethod(&context, [&] { owner.reset(); }, Qt::QueuedConnection);
        RunNestedLoopUntil([&] { return !owner; });
        EXPECT_FALSE(destroyed) << "freed while its step still ran";
    };
    owner->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return destroyed; }));
    EXPECT_EQ(qx::LiveWorkers(), 0);
    ASSERT_EQ(recorded.faults.size(), 1);
    EXPECT_TRUE(recorded.faults[0].contains("finishing step runs an event loop")) << recorded.faults[0].toStdString();

    // Reset right inside the step (no event loop there): nothing to report, the worker goes after it.
    recorded.faults.clear();
    destroyed = false;
    owner = qx::MakeWorker<ProbeWorker>();
    owner->finish = [&](ProbeWorker &self) {
        QObject::connect(&self, &QObject::destroyed, [&] { destroyed = true; });
        owner.reset();
        EXPECT_FALSE(destroyed);
    };
    owner->ProcessAction();
    ASSERT_TRUE(qx::test::WaitFor([&] { return destroyed; }));
    EXPECT_EQ(recorded.faults, QStringList());
}

// A wait that could never end is reported and given up at once: the GUI thread waiting for a worker (or
// draining all workers) inside a step that worker waits for. A nested event loop in a step of the job
// (a question to the user) is no fault.
TEST(ThreadObjectTest, WaitingForAWorkerInsideItsOwnStepIsReportedAtOnce)
{
    qx::test::RecordOrderFaults recorded;
    ProbeWorker w;
    bool waited = true, drained = true;
    w.job = [&](ProbeWorker &self) {
        self.DoSynchronize([&] {
            RunNestedLoopUntil([] { return true; });
            waited = self.WaitFor();
            drained = qx::DrainWorkers();
        });
    };
    w.ProcessAction();
    ASSERT_TRUE(w.WaitFor(kEnds));
    EXPECT_FALSE(waited);
    EXPECT_FALSE(drained);
    ASSERT_EQ(recorded.faults.size(), 2);
    EXPECT_TRUE(recorded.faults[0].contains("waits for a worker inside one of that worker's own steps"));
    EXPECT_TRUE(recorded.faults[1].contains("drains the workers inside a step"));
}

// The job's exception is also written into the program's exception log where the worker caught it.
TEST(ThreadObjectTest, TheJobsExceptionGoesToTheExceptionLog)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvex.log"));
    qx::InstallExceptionLog(path);
    ASSERT_TRUE(qx::ExceptionLog());
    const QString logPath = qx::ExceptionLog()->LogFile(); // the first installation in this process wins
    ProbeWorker w;
    w.job = [](ProbeWorker &) { throw std::invalid_argument("row 12 has no URL"); };
    w.ProcessAction();
    ASSERT_TRUE(w.WaitFor(kEnds));
    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exception: std::invalid_argument, [row 12 has no URL]\r\n>> List info\r\n"));
}

} // namespace
