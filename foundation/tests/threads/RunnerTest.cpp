// The thread runner without a window: ramp-up to the maximum, failed items kept with their texts,
// the user's abort, runs that cannot start, traffic, and no worker left behind.
#include "foundation/core/DelphiNumbers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/MultiThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The counter is atomic because workers raise it in their own threads; id and failKind are set
// before the run and only read afterwards.
struct Job {
    int id;
    int failKind; // 0 none, 1 std::runtime_error, 2 a non-standard exception
    std::atomic<int> processed{0};
};

// Goes up in the worker's constructor and down at the end of its destructor, so zero after a
// runner is gone proves that no worker was left behind.
std::atomic<int> gAliveWorkers{0};

class JobWorker : public TMultiThreadObject {
public:
    std::function<void(JobWorker &, Job &)> work;
    explicit JobWorker(TMultiThreadItem *row)
        : TMultiThreadObject(row)
    {
        ++gAliveWorkers;
    }
    // The thread must have ended before this class's members go, since DoProcess may still be
    // using the work function. Stopping first keeps the wait short for work that watches
    // Running().
    ~JobWorker() override
    {
        Stop(true);
        WaitFor();
        --gAliveWorkers;
    }
    using TMultiThreadObject::FPageText;

protected:
    void DoProcess() override
    {
        Job &job = *static_cast<Job *>(Row()->CurrentItem.load());
        // Set before anything can throw, because the runner's failure record carries this text
        // along with the message.
        FPageText = QStringLiteral("job %1").arg(job.id);
        ++job.processed;
        OnStatusPage(QStringLiteral("working"));
        if (work)
            work(*this, job);
        if (job.failKind == 1)
            throw std::runtime_error("job " + std::to_string(job.id) + " broke");
        // An int is not a std::exception, so the runner has no message to take from it and records
        // "Unknown exception".
        if (job.failKind == 2)
            throw job.id;
    }
};

// Owns the jobs, while the queue holds bare pointers to them. A fixture therefore has to be
// declared before its runner, so that it is destroyed after it.
struct Fixture {
    std::vector<std::unique_ptr<Job>> jobs;
    TObjList queue;

    explicit Fixture(int n, const std::set<int> &failing = {}, const std::set<int> &oddFailing = {})
    {
        for (int i = 0; i < n; ++i) {
            auto job = std::make_unique<Job>();
            job->id = i;
            job->failKind = failing.count(i) ? 1 : oddFailing.count(i) ? 2 : 0;
            // The pointer is queued before the move; afterwards job would be null. The job itself
            // does not move when the vector grows.
            queue.Add(job.get());
            jobs.push_back(std::move(job));
        }
    }
};

// Serves the event loop and the workers' steps until the run is over; false if it never ends.
bool RunToEnd(TThreadsListAction &runner, const std::function<void()> &afterStart = {})
{
    bool finished = false;
    // Connected before Start, as a run that gets no worker could end early and its signal would be
    // missed.
    const auto seen = QObject::connect(&runner, &TThreadsListAction::RunFinished, &runner, [&] { finished = true; });
    runner.Start();
    if (afterStart)
        afterStart();
    const bool ended = qx::test::WaitFor([&] { return finished; });
    // The handler refers to the local flag, so it must not stay connected once this function
    // returns.
    QObject::disconnect(seen);
    return ended;
}

void UseJobWorkers(TThreadsListAction &runner, std::function<void(JobWorker &, Job &)> work = {})
{
    // The worker is handed over through the reference and is not deleted by the tests. Its work
    // function is set before the runner sees it.
    runner.OnCreateThread = [work](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new JobWorker(row);
        w->work = work;
        worker = w;
    };
}

TEST(RunnerTest, ThirtyItemsOnThreeWorkersEndDoneOrFailedWithTheirTexts)
{
    // Four items throw a standard exception and item 8 a non-standard one, which makes 5 failures
    // and 25 items done.
    Fixture f(30, {3, 11, 17, 29}, {8});
    {
        TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
        std::atomic<int> alive{0}, peak{0};
        UseJobWorkers(runner, [&](JobWorker &, Job &) {
            const int now = ++alive;
            int p = peak.load();
            // Raises the peak to the current number without a lock: if another thread changed it
            // meanwhile, the failed exchange reloads p and the comparison is made again.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            // Keeps items going long enough for more than one row to open; the lower bound on
            // PeakRows below depends on it.
            QThread::msleep(5);
            --alive;
        });
        ASSERT_TRUE(RunToEnd(runner));
        EXPECT_TRUE(runner.AllDone());
        EXPECT_TRUE(runner.CloseAllowed());
        EXPECT_EQ(f.queue.Count(), 0u);
        for (const auto &job : f.jobs)
            EXPECT_EQ(job->processed, 1) << "job " << job->id;
        EXPECT_EQ(runner.DoneCount(), 25);
        const auto failures = runner.Failures();
        ASSERT_EQ(failures.size(), 5);
        std::set<int> failedIds;
        for (const auto &fail : failures) {
            const Job *job = static_cast<Job *>(fail.item);
            failedIds.insert(job->id);
            EXPECT_EQ(fail.pageText, QStringLiteral("job %1").arg(job->id));
            EXPECT_EQ(fail.message, job->failKind == 1 ? QStringLiteral("job %1 broke").arg(job->id)
                                                       : QStringLiteral("Unknown exception"));
        }
        EXPECT_EQ(failedIds, (std::set<int>{3, 8, 11, 17, 29}));
        EXPECT_LE(runner.PeakRows(), 3);
        EXPECT_LE(peak.load(), 3);
        EXPECT_GE(runner.PeakRows(), 2);
        // All failures are gathered in one closing message, not shown one by one.
        ASSERT_EQ(runner.Messages().size(), 1);
        EXPECT_TRUE(runner.Messages()[0].startsWith(QStringLiteral("Выполнение завершено. Не обработано из-за ошибок: 5\n")));
        EXPECT_TRUE(runner.Messages()[0].contains(QStringLiteral("job 3: job 3 broke")));
        EXPECT_TRUE(runner.Rows().isEmpty());
    }
    EXPECT_EQ(gAliveWorkers, 0);
}

TEST(RunnerTest, AbortFromTheGuiThreadEndsTheRunPromptly)
{
    Fixture f(200);
    {
        TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
        std::atomic<int> started{0};
        UseJobWorkers(runner, [&](JobWorker &w, Job &) {
            ++started;
            // An item that lasts until it is stopped: only the abort can end the run.
            while (w.Running())
                QThread::msleep(1);
        });
        ASSERT_TRUE(RunToEnd(runner, [&] {
            // Aborting only after an item has started makes this a stop in the middle of work. The
            // test after this one covers the earlier moment.
            ASSERT_TRUE(qx::test::WaitFor([&] { return started > 0; }));
            runner.Abort();
            // Abort marks the rows before it returns, so the text can be checked with no event
            // loop turn in between.
            for (TMultiThreadItem *row : runner.Rows())
                EXPECT_EQ(row->ActionText, QStringLiteral("Остановка.."));
        }));
        EXPECT_TRUE(runner.Aborted());
        EXPECT_GT(f.queue.Count(), 150u); // what was not handed out stays in the queue
        ASSERT_GE(runner.Messages().size(), 1);
        EXPECT_EQ(runner.Messages()[0], QStringLiteral("Выполнение прервано по принуждению.."));
        // Several workers stop, yet the abort is announced once.
        EXPECT_EQ(runner.Messages().count(QStringLiteral("Выполнение прервано по принуждению..")), 1);
    }
    EXPECT_EQ(gAliveWorkers, 0);
}

// The first worker may be stopped before its thread got past its release: its row must go all the same.
TEST(RunnerTest, AbortRightAfterTheStartStillEndsTheRun)
{
    // How far the first thread has got at the abort differs from round to round, hence the
    // repeats.
    for (int round = 0; round < 20; ++round) {
        Fixture f(5);
        TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
        UseJobWorkers(runner);
        ASSERT_TRUE(RunToEnd(runner, [&] { runner.Abort(); })) << "round " << round;
        EXPECT_TRUE(runner.Rows().isEmpty());
    }
    EXPECT_EQ(gAliveWorkers, 0);
}

TEST(RunnerTest, DestroyingTheRunnerMidRunStopsAndEndsEveryWorker)
{
    Fixture f(100);
    {
        TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
        UseJobWorkers(runner, [](JobWorker &w, Job &) {
            // The loop lasts at least two seconds if nobody stops it, but is bounded, so a missed
            // stop shows as a slow test and not as a hang.
            for (int i = 0; i < 2000 && w.Running(); ++i)
                QThread::msleep(1);
        });
        runner.Start();
        // Without a living worker the destructor would have nothing to stop and the test would
        // prove nothing.
        ASSERT_TRUE(qx::test::WaitFor([] { return gAliveWorkers.load() > 0; }));
    }
    EXPECT_EQ(gAliveWorkers, 0);
}

TEST(RunnerTest, OneItemGetsOneRowEvenWithRoomForFive)
{
    Fixture f(1);
    TThreadsListAction runner(&f.queue, 5, nullptr, nullptr);
    UseJobWorkers(runner);
    ASSERT_TRUE(RunToEnd(runner));
    EXPECT_EQ(runner.PeakRows(), 1);
    EXPECT_EQ(runner.DoneCount(), 1);
    EXPECT_TRUE(runner.Messages().isEmpty());
}

TEST(RunnerTest, RefusedItemsStayAndTheRunStillEnds)
{
    Fixture f(4);
    TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
    // True accepts the item. Only job 2 passes; the other three stay in the queue and must not
    // keep the run open.
    runner.OnCheckValidData = [](void *item) { return static_cast<Job *>(item)->id == 2; };
    UseJobWorkers(runner);
    ASSERT_TRUE(RunToEnd(runner));
    EXPECT_EQ(f.jobs[2]->processed, 1);
    EXPECT_EQ(f.queue.Count(), 3u);
    EXPECT_EQ(runner.DoneCount(), 1);
}

TEST(RunnerTest, ARunWhoseFirstRowGetsNoWorkerClosesWithAMessage)
{
    struct Case {
        const char *name;
        TThreadsListAction::CreateThreadFn create;
    };
    const Case cases[] = {
        {"no worker", [](TMultiThreadObject *&, TMultiThreadItem *) {}},
        {"throws", [](TMultiThreadObject *&, TMultiThreadItem *) { throw std::runtime_error("no memory"); }},
    };
    for (const Case &c : cases) {
        Fixture f(3);
        TThreadsListAction runner(&f.queue, 3, nullptr, nullptr);
        runner.OnCreateThread = c.create;
        QStringList shown;
        runner.OnShowMessage = [&](const QString &text) { shown << text; };
        ASSERT_TRUE(RunToEnd(runner)) << c.name;
        EXPECT_TRUE(runner.CloseAllowed()) << c.name;
        // Both cases give the same text: the exception from the callback neither escapes nor
        // appears in the message.
        EXPECT_EQ(shown, QStringList{QStringLiteral("Не удалось запустить ни одного потока обработки.")}) << c.name;
        EXPECT_EQ(f.queue.Count(), 3u) << c.name;
    }
}

TEST(RunnerTest, EmptyQueueIsRefused)
{
    TObjList empty;
    try {
        // The refusal comes from the constructor, before there is anything to start.
        TThreadsListAction runner(&empty, 3, nullptr, nullptr);
        FAIL() << "an empty queue was accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No data for process..");
    }
}

TEST(RunnerTest, TrafficCountsGrowthAndRestartsWithANewTransfer)
{
    Fixture f(1);
    TThreadsListAction runner(&f.queue, 1, nullptr, nullptr);
    UseJobWorkers(runner, [](JobWorker &w, Job &) {
        for (int64_t pos : {1000, 3000, 5000, 800, 2000})
            w.OnAddTrafic(pos);
    });
    ASSERT_TRUE(RunToEnd(runner));
    // Only growth counts: 1000 + 2000 + 2000, then the drop to 800 sets a new base and adds
    // nothing, then 1200, together 6200. Divided by 1024 that is 6.05.
    EXPECT_EQ(runner.Traffic(), 6200);
    EXPECT_EQ(runner.TrafficLine(), QStringLiteral("Учтено трафика: <B>6.05 КБ</B>"));
}

TEST(RunnerTest, TrafficOfATransferAnnouncedByTheClientCountsFromItsFirstReport)
{
    Fixture f(1);
    TThreadsListAction runner(&f.queue, 1, nullptr, nullptr);
    UseJobWorkers(runner, [](JobWorker &w, Job &) {
        for (int64_t pos : {100, 250, 400})
            w.OnAddTrafic(pos);
        // Announcing the new transfer makes its first report count in full: 400 + 50 + 70 = 520.
        // Taken as a mere drop, the 50 would only be a base and the sum 470.
        w.OnBeginQuery();
        for (int64_t pos : {50, 120})
            w.OnAddTrafic(pos);
    });
    ASSERT_TRUE(RunToEnd(runner));
    EXPECT_EQ(runner.Traffic(), 520);
}

TEST(RunnerTest, IconsGoThroughTheCallbackInTheGuiThread)
{
    Fixture f(1);
    TThreadsListAction runner(&f.queue, 1, nullptr, nullptr);
    std::vector<int> indexes;
    runner.OnGetIcon = [](const QVariant &icon, int &index) { index = icon.toString().size(); };
    UseJobWorkers(runner, [&](JobWorker &w, Job &) {
        indexes.push_back(w.GetIconIndex(QVariant(QStringLiteral("favicon"))));
        // For an empty value the callback would have set 0, the length of an empty string; the
        // expected -1 is the answer for no icon.
        indexes.push_back(w.GetIconIndex(QVariant()));
    });
    ASSERT_TRUE(RunToEnd(runner));
    EXPECT_EQ(indexes, (std::vector<int>{7, -1}));
}

// Status lines that come faster than the GUI thread shows them give way to the newest, and a burst after
// one has been shown is shown as well: a GUI-thread step of the worker sees the last line of each burst.
TEST(RunnerTest, TheRowShowsTheNewestStatusLineOfEachBurst)
{
    Fixture f(1);
    TThreadsListAction runner(&f.queue, 1, nullptr, nullptr);
    QStringList shown;
    UseJobWorkers(runner, [&](JobWorker &w, Job &) {
        for (const char *burst : {"a", "b"}) {
            for (int i = 0; i < 200; ++i)
                w.OnStatusPage(QStringLiteral("%1%2").arg(QLatin1String(burst)).arg(i));
            // Runs in the GUI thread and so sees the row as a user would. The second burst shows
            // that a new line is still taken up after an earlier one was shown.
            w.DoSynchronize([&] { shown << w.Row()->PageText + QLatin1Char(' ') + w.Row()->ActionText; });
        }
    });
    ASSERT_TRUE(RunToEnd(runner));
    EXPECT_EQ(shown, QStringList({"job 0 a199", "job 0 b199"}));
}

// Items are handed out in queue order, passed-over ones stay behind in their order, and the caller's
// queue ends with exactly the items never handed out, also across the batched removal of long runs.
TEST(RunnerTest, HandingOutKeepsTheOrderAndLeavesOnlyThePassedOverItemsInTheQueue)
{
    for (const int n : {10, 5000}) {
        // Sized once at the start, because the queue keeps the addresses of the elements.
        std::vector<int> values(static_cast<size_t>(n));
        TObjList queue;
        for (int i = 0; i < n; ++i) {
            values[size_t(i)] = i;
            queue.Add(&values[size_t(i)]);
        }
        std::vector<int> handed;
        {
            TThreadsListAction runner(&queue, 1, nullptr, nullptr);
            runner.OnCheckValidData = [](void *item) { return *static_cast<int *>(item) % 3 != 1; };
            void *item = nullptr;
            while (runner.GetNextPage(item, false) == 0 && item)
                handed.push_back(*static_cast<int *>(item));
            // The refused items are 1, 4, 7 and so on: (10 + 1) / 3 = 3 of ten and 5001 / 3 = 1667
            // of five thousand.
            EXPECT_EQ(runner.Remaining(), uint32_t((n + 1) / 3)) << n;
            // Removal may lag behind, but within bounds: for 5000 items at most 3524 may remain,
            // of which 1667 are refused ones. For 10 items the bound cannot be reached.
            EXPECT_LE(queue.Count(), uint32_t(n / 2 + 1024)) << "handed-out items pile up in the queue";
        }
        std::vector<int> expectedHanded, expectedLeft, left;
        for (int i = 0; i < n; ++i)
            (i % 3 != 1 ? expectedHanded : expectedLeft).push_back(i);
        // The exact content is checked only after the runner is gone, as handed-out items may stay
        // in the queue until then.
        for (uint32_t i = 0; i < queue.Count(); ++i)
            left.push_back(*static_cast<int *>(queue.GetItem(i)));
        EXPECT_EQ(handed, expectedHanded) << n;
        EXPECT_EQ(left, expectedLeft) << n;
    }
}

TEST(RunnerTest, PercentTextKeepsFiveDigitsThenTwoDecimals)
{
    struct Case {
        double value;
        const char *text;
    };
    // Rounding can carry into a new digit, as 99.999 gives 100.00, and two decimals are kept even
    // for whole numbers.
    for (const Case c : {Case{100.0 / 3.0, "33.33"}, Case{100.0, "100.00"}, Case{12.345, "12.35"},
                         Case{0.0, "0.00"}, Case{99.999, "100.00"}, Case{0.005, "0.01"}, Case{5.5, "5.50"},
                         Case{66.666666, "66.67"}})
        EXPECT_EQ(qx::PercentText(c.value), QString::fromLatin1(c.text)) << c.value;
    TMultiThreadItem row(nullptr);
    row.Percent = 100.0 / 3.0;
    EXPECT_EQ(row.GetStringPersent(), QStringLiteral("33.33 %"));
}

} // namespace
