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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
