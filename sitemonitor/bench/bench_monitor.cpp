// Site monitor speed: scans of 50, 200 and 800 sites x 4 columns (pause 0) with 1 and 4 threads against
// one loopback service answering after 1 ms (two columns pass the engine gates, two do not), and
// LoadHistory / PackHistory of a 100,000-row table against python3-dbfread reading the same table, and
// a column's deletion over 2,000 sites whose history tables hold 125, 250 or 500 rows (a quarter of
// them the column's).
// The history figures against dbfread: pin the program to two cores and read the counters, e.g.
//   taskset -c 6,7 bench_monitor --benchmark_filter='History'
//   taskset -c 4,5 env QX_BENCH_CPUS=6,7 bench_monitor --benchmark_filter=LoadHistoryProcess
// (how each side is timed: above BM_LoadHistory and BM_LoadHistoryProcess). Every figure comes with the
// load average ("load") and the cores it ran on ("cores", "side_cores").
#include "ScanWorld.h"
#include "web/bench/BenchMachine.h"
#include "web/bench/DbfReadPeer.h"
#include "web/bench/TimedProcess.h"
#include "foundation/formats/Dbf.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/scan/FullParamsMonitorMultiScaner.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/whois/NameLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <utility>
#include <sys/resource.h>
#include <vector>

namespace {

void BM_Scan(benchmark::State &state)
{
    static ScanWorld world;
    const int sitesCount = int(state.range(0)), threads = int(state.range(1));
    std::vector<TColumnListElement *> columns;
    for (int i = 0; i < world.columns->GetCount(); ++i)
        columns.push_back(world.columns->GetColumn_2(i));
    qx::ScanSettings settings;
    settings.pauseMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        TURLListElements sites(folder.path() + "/", "", nullptr);
        std::vector<TURLListElement *> list;
        for (int i = 0; i < sitesCount; ++i)
            list.push_back(sites.AddURL(QString("site%1.ru").arg(i), QString(), false));
        state.ResumeTiming();
        if (threads == 1) {
            qx::ScanProgress progress;
            auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, list, columns, nullptr, nullptr);
            worker->SetSettings(settings);
            worker->ProcessAction();
            qx::test::WaitFor([&] { return progress.canClose; }, std::chrono::minutes(30));
        } else {
            TObjList queue, extra;
            for (auto *s : list)
                queue.Add(s);
            for (auto *c : columns)
                extra.Add(c);
            TThreadsListAction runner(&queue, threads, nullptr, &extra);
            runner.OnCreateThread = [&](TMultiThreadObject *&worker, TMultiThreadItem *row) {
                worker = new TFullParamsMonitorMultiScaner(row, settings);
            };
            runner.Start();
            qx::test::WaitFor([&] { return runner.AllDone(); }, std::chrono::minutes(30));
        }
        state.PauseTiming();
        sites.Clear();
        state.ResumeTiming();
    }
    state.counters["values"] = benchmark::Counter(double(sitesCount) * 4, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Scan)->ArgsProduct({{50, 200, 800}, {1, 4}})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

constexpr int kRows = 100000;

struct HistoryWorld {
    QTemporaryDir dir;
    std::unique_ptr<TURLListElements> sites;
    TURLListElement *site = nullptr;
    QString table;
    qint64 valueSum = 0;

    HistoryWorld()
    {
        sites = std::make_unique<TURLListElements>(dir.path() + "/", "", nullptr);
        site = sites->AddURL("a.ru", QString(), true);
        table = site->GetDbFileName();
        TDBF t;
        t.SetTableName(table);
        t.Open();
        for (int r = 0; r < kRows; ++r) {
            t.Append();
            t.SetFieldData(1, QDate(2020, 1, 1).addDays(r / 8).toString("dd.MM.yyyy"));
            t.SetFieldData(2, QString::number(r % 1000));
            t.SetFieldData(3, QString("COLUMN%1").arg(r % 4));
            t.Post();
            valueSum += r % 1000;
        }
        t.Close();
        QFile::copy(table, dir.path() + "/original.db");
    }
    void restore()
    {
        QFile::remove(table);
        QFile::copy(dir.path() + "/original.db", table);
    }
    // The loaded rows and their values' sum, to hold against dbfread's.
    std::pair<qint64, qint64> loaded() const
    {
        const TElementsListx &list = site->HistoryList();
        qint64 sum = 0;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            sum += static_cast<const TURLListHistoryElement *>(list.GetItem(i))->FValue;
        return {list.GetCount(), sum};
    }
};

HistoryWorld &History()
{
    static HistoryWorld world;
    return world;
}

// The user's path in this process: the history run the window and qxmonitor start (the loader worker
// with its progress lines), this thread serving the hand-over queue as the window's event loop does,
// timed from the run's start to its end. The site's loaded history is dropped first, so the run loads it.
double LoadThroughRun(TURLListElement *site)
{
    site->ClearElementMemory();
    qx::ScanProgress progress;
    QElapsedTimer timer;
    timer.start();
    auto worker = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, std::vector<TURLListElement *>{site}, true);
    worker->ProcessAction();
    if (!TMainThreadQueue::Instance().ServeUntil([&] { return progress.canClose; }, 600000) ||
        !progress.resultText.isEmpty())
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Ours and dbfread alternate, one run each per iteration, both timed in-process: ours the user's path
// above, after the heap is trimmed; dbfread inside its own fresh Python process, after the interpreter's
// start and the import. Counters: the medians and their ratio (below 1: ours is faster). Each iteration
// checks that both read the same rows (count and the sum of the values). "minflt": the page faults of
// our last run (on a virtual machine each costs tens of microseconds: most of a cold load).
void BM_LoadHistory(benchmark::State &state)
{
    HistoryWorld &w = History();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        qx::bench::TrimHeap();
        struct rusage ru0, ru1;
        getrusage(RUSAGE_SELF, &ru0);
        const double seconds = LoadThroughRun(w.site);
        getrusage(RUSAGE_SELF, &ru1);
        if (seconds < 0) {
            state.SkipWithError("the history run failed");
            return;
        }
        ours.push_back(seconds);
        state.counters["minflt"] = ru1.ru_minflt - ru0.ru_minflt;
        state.PauseTiming();
        const qx::bench::DbfReadRun peer = qx::bench::DbfRead(w.table, "PVALUE");
        theirs.push_back(peer.seconds);
        if (w.loaded() != std::make_pair(peer.rows, peer.sum) || peer.sum != w.valueSum)
            state.SkipWithError("LoadHistory and dbfread read different rows");
        state.ResumeTiming();
    }
    state.counters["rows"] = w.site->HistoryList().GetCount();
    state.counters["ours_s"] = Median(ours);
    state.counters["dbfread_s"] = Median(theirs);
    state.counters["x_dbfread"] = Median(ours) / Median(theirs);
    qx::bench::NoteMachine(state);
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->Iterations(7);

// A data root whose monitor folder holds one site, a.ru, with the 100,000-row history table of
// HistoryWorld (made by qxmonitor itself, then filled).
struct ProcessWorld {
    QTemporaryDir home;
    QString table, problem;

    ProcessWorld()
    {
        QFile ini(home.filePath(QStringLiteral("dataparam.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[FullSeoAnalizMonitorParams]\n") < 0) {
            problem = QStringLiteral("cannot write dataparam.ini");
            return;
        }
        ini.close();
        const TimedProcess add = RunTimedProcess(QStringLiteral(QX_MONITOR_TOOL), {QStringLiteral("add"), QStringLiteral("a.ru")},
                                                 {}, Environment());
        const QStringList tables = QDir(home.filePath(QStringLiteral("projects/full_c_analiz/mDb")))
                                       .entryList({QStringLiteral("*.db")}, QDir::Files);
        if (add.exitCode != 0 || tables.size() != 1) {
            problem = QStringLiteral("qxmonitor add failed: ") + QString::fromUtf8(add.output);
            return;
        }
        table = home.filePath(QStringLiteral("projects/full_c_analiz/mDb/") + tables.first());
        QFile::remove(table);
        if (!QFile::copy(History().table, table))
            problem = QStringLiteral("cannot copy the history table");
    }
    QStringList Environment() const { return {QStringLiteral("QUORVEX_HOME=") + home.path()}; }
};

// `qxmonitor load` (the driver's history run over the folder: start, folder load, the table read, the
// site's values saved, exit) against python3-dbfread reading the same table into a list of rows, each a
// whole process timed from its start to its exit (pinned to QX_BENCH_CPUS when set), QX_BENCH_RUNS
// rounds (7 by default) in turns. Each run is checked: qxmonitor must print the site with 100,000 rows,
// dbfread the same count and the sum of the values. x_dbfread: dbfread's median over ours (goal: 3 or
// more on a quiet machine).
void BM_LoadHistoryProcess(benchmark::State &state)
{
    static ProcessWorld world;
    if (!world.problem.isEmpty()) {
        state.SkipWithError(qPrintable(world.problem));
        return;
    }
    const HistoryWorld &w = History();
    const QByteArray ourAnswer = "a.ru\t" + QByteArray::number(kRows) + "\n";
    const QByteArray peerAnswer = QByteArray::number(kRows) + ' ' + QByteArray::number(w.valueSum) + '\n';
    static const char *const kDbfread = "import sys, dbfread\n"
                                        "rows = list(dbfread.DBF(sys.argv[1]))\n"
                                        "print(len(rows), sum(int(r['PVALUE']) for r in rows))\n";
    enum { Ours, Dbfread };
    const SideSeries series = RunInTurns(
        {{Ours,
          [&] {
              const TimedProcess p = RunTimedProcess(QStringLiteral(QX_MONITOR_TOOL), {QStringLiteral("load")}, {},
                                                     world.Environment());
              return SideRunOf(p, p.exitCode == 0 && p.output == ourAnswer
                                      ? QString()
                                      : QStringLiteral("qxmonitor load: ") + QString::fromUtf8(p.output.left(500)));
          }},
         {Dbfread,
          [&] {
              const TimedProcess p = RunTimedProcess(QStringLiteral("/usr/bin/python3"),
                                                     {QStringLiteral("-c"), QString::fromLatin1(kDbfread), world.table});
              return SideRunOf(p, p.exitCode == 0 && p.output == peerAnswer
                                      ? QString()
                                      : QStringLiteral("dbfread: ") + QString::fromUtf8(p.output.left(500)));
          }}},
        BenchRuns(7));
    if (!ReportSide(state, series, Ours, kRows))
        return;
    state.counters["dbfread_s"] = series.median(Dbfread);
    state.counters["dbfread_cpu_s"] = series.medianCpu(Dbfread);
    state.counters["x_dbfread"] = series.median(Dbfread) / series.median(Ours);
    qx::bench::NoteMachine(state);
}
BENCHMARK(BM_LoadHistoryProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The pack (which loads the packed table again) against the same dbfread read, alternated likewise.
void BM_PackHistory(benchmark::State &state)
{
    HistoryWorld &w = History();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        state.PauseTiming();
        w.restore();
        qx::bench::TrimHeap();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        w.site->PackHistory();
        ours.push_back(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        w.restore();
        theirs.push_back(qx::bench::DbfRead(w.table, "PVALUE").seconds);
        state.ResumeTiming();
    }
    state.counters["ours_s"] = Median(ours);
    state.counters["dbfread_s"] = Median(theirs);
    state.counters["x_dbfread"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_PackHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kDeleteSites = 2000;

// 2,000 sites, each history table a copy of one of `rows` rows over four columns.
struct DeleteWorld {
    QTemporaryDir dir;
    std::unique_ptr<TURLListElements> sites;
    QString original;

    explicit DeleteWorld(int rows)
    {
        sites = std::make_unique<TURLListElements>(dir.path() + "/", "", nullptr);
        original = dir.path() + "/original.db";
        const QString first = sites->AddURL("site0.ru", QString(), true)->GetDbFileName();
        TDBF t;
        t.SetTableName(first);
        t.Open();
        for (int r = 0; r < rows; ++r) {
            t.Append();
            t.SetFieldData(1, QDate(2020, 1, 1).addDays(r / 4).toString("dd.MM.yyyy"));
            t.SetFieldData(2, QString::number(r % 1000));
            t.SetFieldData(3, QString("COLUMN%1").arg(r % 4));
            t.Post();
        }
        t.Close();
        QFile::copy(first, original);
        for (int i = 1; i < kDeleteSites; ++i)
            sites->AddURL(QString("site%1.ru").arg(i), QString(), false);
        restore();
    }
    void restore()
    {
        for (int i = 0; i < sites->GetCount(); ++i) {
            const QString table = sites->GetURL(i)->GetDbFileName();
            QFile::remove(table);
            QFile::copy(original, table);
        }
    }
};

// What the column menu's delete does to the sites: the column's rows leave every history table (one pack
// a table) and every site's data file is written again.
void BM_DeleteColumnData(benchmark::State &state)
{
    DeleteWorld world(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        world.restore();
        state.ResumeTiming();
        const QStringList failures = world.sites->DeleteHistory(QStringLiteral("COLUMN0"), 1);
        if (!failures.isEmpty())
            state.SkipWithError(qPrintable(failures.first()));
    }
    TDBF kept; // the rows left in a table: three quarters
    kept.SetTableName(world.sites->GetURL(kDeleteSites - 1)->GetDbFileName());
    kept.Open();
    state.counters["kept"] = kept.RecordCount();
    kept.Close();
    state.counters["rows"] = benchmark::Counter(double(kDeleteSites) * double(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DeleteColumnData)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
