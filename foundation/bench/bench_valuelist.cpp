// Value lists look keys up linearly and renumber on every change; these figures show where that
// starts to hurt.
#include "foundation/core/ValList.h"

#include <benchmark/benchmark.h>

// Times appending, key lookup, deletion from the front and sorting on TValList at several sizes.
// Each benchmark passes its size to SetComplexityN; where Complexity() is registered, the library
// fits a growth curve to the times, so a change in scaling shows as well as a change in speed.
static void BM_Append(benchmark::State &state)
{
    for (auto _ : state) {
        TValList list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.GetZVal(QString())->SetData(int32_t(i));
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Append)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

static void BM_LookupByKey(benchmark::State &state)
{
    TValList list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.AddVal(QString::number(i));
    // The key added last is the worst case for a search from the front: with 100000 values it is
    // 99999.
    const QString last = QString::number(state.range(0) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.GetVal(last));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LookupByKey)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

static void BM_DeleteFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled with the clock paused, because each pass takes 100 values off. The smallest
        // registered size, 1000, leaves enough for all of them.
        TValList list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.AddVal(QString::number(i));
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            list.DeleteVal(0);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteFirst)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();

// Sorting by text: every value's text is made once, then a stable sort.
static void BM_SortByText(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TValList list;
        // 7919 and 100003 share no factor, so up to 100003 values are all distinct and arrive out
        // of order: i = 12 gives 95028, i = 13 wraps to 2944. A fresh list each pass keeps the
        // sort from meeting its own sorted result.
        for (int64_t i = 0; i < state.range(0); ++i)
            list.GetZVal(QString())->SetData(int32_t((i * 7919) % 100003));
        state.ResumeTiming();
        list.Sort(true, false);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortByText)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
