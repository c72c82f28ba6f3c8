// The parameter cache: loading a 100,000-record iData.db (with python3-dbfread reading the same table
// in the same run, as the yardstick: the "ratio" counter is our load time over its read time), and
// GetFromCash over 100,000 rows.
#include "web/bench/DbfReadPeer.h"
#include "web/bench/TimedProcess.h"
#include "foundation/formats/Dbf.h"
#include "web/cache/CashClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const QDate kToday(2024, 3, 10);

// A cache folder whose iData.db holds `n` fresh yandex_cy records.
QString makeTable(QTemporaryDir &dir, int n)
{
    const QString folder = dir.path() + "/cash/";
    QDir().mkpath(folder);
    {
        TCashClass cache(folder, [] { return kToday; });
    }
    TDBF t;
    t.SetTableName(folder + "iData.db");
    t.Open();
    for (int i = 0; i < n; ++i) {
        t.Append();
        t.SetFieldData(1, "yandex_cy");
        t.SetFieldData(2, QString("KEY%1").arg(i));
        t.SetFieldData(3, QString::number(i));
        t.SetFieldData(4, "10.03.2024");
        t.Post();
    }
    t.Close();
    return folder;
}

// Ours and dbfread alternate, one run each per iteration, both timed in-process: ours from the cache's
// construction to the end of its load, in this process after the heap is trimmed (so it grows its heap
// as a new process does); dbfread inside its own fresh Python process, after the interpreter's start
// and the import. Counters: the medians and their ratio (below 1: ours is faster). Each iteration checks
// that both read the same rows (count and the values' sum). Pin it to two cores to compare, e.g.
//   taskset -c 6,7 bench_cash --benchmark_filter=LoadCash
void BM_LoadCash100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const int n = int(state.range(0));
    const QString folder = makeTable(dir, n);
    const qint64 valueSum = qint64(n) * (n - 1) / 2;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        qx::bench::TrimHeap();
        QElapsedTimer timer;
        timer.start();
        TCashClass cache(folder, [] { return kToday; });
        cache.LoadOptList();
        cache.LoadCash();
        cache.WaitLoaded();
        ours.push_back(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        qint64 sum = 0;
        QString value;
        for (int i = 0; i < n; ++i)
            if (cache.GetFromCash(QString("KEY%1").arg(i), "yandex_cy", value, false))
                sum += value.toLongLong();
        const qx::bench::DbfReadRun peer = qx::bench::DbfRead(folder + "iData.db", "VALUE");
        theirs.push_back(peer.seconds);
        if (cache.RowCount() != peer.rows || sum != peer.sum || sum != valueSum)
            state.SkipWithError("the load and dbfread read different rows");
        state.ResumeTiming();
    }
    state.counters["ours_s"] = Median(ours);
    state.counters["dbfread_s"] = Median(theirs);
    state.counters["ratio"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_LoadCash100k)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_GetFromCash100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = makeTable(dir, int(state.range(0)));
    TCashClass cache(folder, [] { return kToday; });
    cache.LoadCash();
    cache.WaitLoaded();
    int i = 0;
    QString value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetFromCash(QString("KEY%1").arg(i), "yandex_cy", value, false));
        i = (i + 7919) % int(state.range(0));
    }
}
BENCHMARK(BM_GetFromCash100k)->Arg(100000);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
