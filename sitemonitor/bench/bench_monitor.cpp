// Site monitor speed: scans of 50, 200 and 800 sites x 4 columns (pause 0) with 1 and 4 threads against
// one loopback service answering after 1 ms (two columns pass the engine gates, two do not), and
// LoadHistory / PackHistory of a 100,000-row table against python3-dbfread reading the same table, and
// a column's deletion over 2,000 sites whose history tables hold 125, 250 or 500 rows (a quarter of
// them the column's).
#include "ScanWorld.h"
#include "foundation/formats/Dbf.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/scan/FullParamsMonitorMultiScaner.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/whois/NameLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
    double pythonSeconds = 0;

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
        }
        t.Close();
        QFile::copy(table, dir.path() + "/original.db");
        QElapsedTimer timer;
        timer.start();
        QProcess py;
        py.start("/usr/bin/python3", {"-c", "import dbfread,sys\nn=0\nfor r in dbfread.DBF(sys.argv[1]): n+=1\nprint(n)",
                                      table});
        py.waitForFinished(-1);
        pythonSeconds = timer.nsecsElapsed() / 1e9;
    }
    void restore()
    {
        QFile::remove(table);
        QFile::copy(dir.path() + "/original.db", table);
    }
};

HistoryWorld &History()
{
    static HistoryWorld world;
    return world;
}

void BM_LoadHistory(benchmark::State &state)
{
    HistoryWorld &w = History();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        w.site->LoadHistory();
    const double ours = timer.nsecsElapsed() / 1e9 / double(state.iterations());
    state.counters["rows"] = w.site->HistoryList().GetCount();
    state.counters["x_dbfread"] = ours / w.pythonSeconds;
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond);

void BM_PackHistory(benchmark::State &state)
{
    HistoryWorld &w = History();
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.restore();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        w.site->PackHistory();
        ours += timer.nsecsElapsed() / 1e9;
    }
    state.counters["x_dbfread"] = ours / double(state.iterations()) / w.pythonSeconds;
}
BENCHMARK(BM_PackHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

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
