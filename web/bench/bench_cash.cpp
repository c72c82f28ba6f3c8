// The parameter cache: loading a 100,000-record iData.db (with python3-dbfread reading the same table
// in the same run, as the yardstick: the "ratio" counter is our load time over its read time), and
// GetFromCash over 100,000 rows.
#include "foundation/formats/Dbf.h"
#include "web/cache/CashClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

double dbfreadSeconds(const QString &table)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import sys, time, dbfread\n"
                                       "t = time.perf_counter()\n"
                                       "n = sum(1 for _ in dbfread.DBF(sys.argv[1]))\n"
                                       "print(time.perf_counter() - t)\n",
                                 table});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_LoadCash100k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = makeTable(dir, int(state.range(0)));
    double ours = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TCashClass cache(folder, [] { return kToday; });
        cache.LoadOptList();
        cache.LoadCash();
        cache.WaitLoaded();
        ours += timer.nsecsElapsed() / 1e9;
        ++runs;
        benchmark::DoNotOptimize(cache.RowCount());
    }
    const double theirs = dbfreadSeconds(folder + "iData.db");
    state.counters["dbfread_s"] = theirs;
    state.counters["ratio"] = theirs > 0 ? (ours / runs) / theirs : 0;
}
BENCHMARK(BM_LoadCash100k)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
