// What a GUI-thread step costs a worker: the round trip through the hand-over queue while the GUI
// thread serves it (by waiting, and through its event loop), and a whole runner item.
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/MultiThreadObject.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

// The worker asks for `n` steps; the GUI thread waits for it, serving them.
static void BM_StepRoundTripServedByWaiting(benchmark::State &state)
{
    for (auto _ : state) {
        std::atomic<int> served{0};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int64_t i = 0; i < state.range(0); ++i)
                TMainThreadQueue::Instance().Run([&] { ++served; });
            done = true;
            TMainThreadQueue::Instance().Wake();
        });
        TMainThreadQueue::Instance().ServeUntil([&] { return done.load(); });
        worker.join();
        benchmark::DoNotOptimize(served.load());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRoundTripServedByWaiting)->Arg(1000)->Unit(benchmark::kMillisecond);

// `n` workers ask for steps at once while the GUI thread waits for them all, serving: the cost of a
// step must not grow with the number of workers waiting for theirs.
static void BM_StepRoundTripManyWorkers(benchmark::State &state)
{
    const int workers = int(state.range(0));
    constexpr int kSteps = 2000; // a worker
    for (auto _ : state) {
        std::atomic<int> served{0};
        std::atomic<int> ended{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                for (int i = 0; i < kSteps; ++i)
                    TMainThreadQueue::Instance().Run([&] { ++served; });
                ++ended;
                TMainThreadQueue::Instance().Wake();
            });
        TMainThreadQueue::Instance().ServeUntil([&] { return ended.load() == workers; });
        for (std::thread &t : threads)
            t.join();
        benchmark::DoNotOptimize(served.load());
    }
    // The GUI thread serves one step at a time: wall time over all steps, in microseconds.
    state.counters["us_per_step"] = benchmark::Counter(double(state.iterations()) * workers * kSteps * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * workers * kSteps);
}
BENCHMARK(BM_StepRoundTripManyWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same steps served by the GUI thread's event loop.
static void BM_StepRoundTripServedByEventLoop(benchmark::State &state)
{
    TMainThreadQueue::Instance().EnsureNotifier();
    for (auto _ : state) {
        QEventLoop loop;
        std::thread worker([&] {
            for (int64_t i = 0; i < state.range(0); ++i)
                TMainThreadQueue::Instance().Run([] {});
            TMainThreadQueue::Instance().Run([&] { loop.quit(); });
        });
        loop.exec();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRoundTripServedByEventLoop)->Arg(1000)->Unit(benchmark::kMillisecond);

namespace {
class EmptyWorker : public TMultiThreadObject {
public:
    using TMultiThreadObject::TMultiThreadObject;
    ~EmptyWorker() override
    {
        Stop(true);
        WaitFor();
    }
};
} // namespace

// A runner over `n` items that do nothing on 5 workers: the runner's own cost an item.
static void BM_RunnerItems(benchmark::State &state)
{
    std::vector<int> items(size_t(state.range(0)));
    for (auto _ : state) {
        TObjList queue;
        for (int &item : items)
            queue.Add(&item);
        TThreadsListAction runner(&queue, 5, nullptr, nullptr);
        runner.OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) { worker = new EmptyWorker(row); };
        QEventLoop loop;
        QObject::connect(&runner, &TThreadsListAction::RunFinished, &loop, &QEventLoop::quit);
        runner.Start();
        if (!runner.CloseAllowed())
            loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunnerItems)->Arg(1000)->Unit(benchmark::kMillisecond);

// The runner hands out `n` items from one queue (the GUI thread's part of every item).
static void BM_RunnerHandsOutItems(benchmark::State &state)
{
    std::vector<int> items(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TObjList queue;
        for (int &item : items)
            queue.Add(&item);
        state.ResumeTiming();
        TThreadsListAction runner(&queue, 1, nullptr, nullptr);
        void *item = nullptr;
        int64_t handed = 0;
        while (runner.GetNextPage(item, false) == 0 && item)
            ++handed;
        benchmark::DoNotOptimize(handed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunnerHandsOutItems)->Arg(200000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
