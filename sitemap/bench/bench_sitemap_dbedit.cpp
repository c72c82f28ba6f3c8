// The link-database editor's lists: the loader reading a site's pages into the list model (1,000 to
// 100,000 rows) beside the sqlite3 program printing the same table ("select * from dumptable", goal:
// within 3x of it), and sorting the list by each column (n log n in the row count).
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A site whose pages the sqlite3 program wrote: many equal sizes, dates and flags, as a crawl leaves.
struct Site {
    explicit Site(int rows)
    {
        list = std::make_unique<TSiteMapItemsNew>(dir.path() + "/");
        site = list->AddURL("bench.test");
        db = site->GetDbFileName();
        QProcess p;
        p.start("sqlite3",
                {db, QStringLiteral(
                         "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] "
                         "TEXT,[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
                         "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                         "INSERT INTO dumptable SELECT i,'http://bench.test/section-'||(i%97)||'/page-'||i||'.html',"
                         "'x','/page-'||i||'.html',(i%50)*0.75,CASE WHEN i%2 THEN '01.12.2026' ELSE '02.12.2026' END,"
                         "(i%13=0),'2026-11-'||(10+i%20),'weekly','0.'||(1+i%9),CASE WHEN i%13=0 THEN '404 Not Found' "
                         "ELSE '' END,'http://bench.test/section-'||(i%97)||'/' FROM n;")
                         .arg(rows)});
        p.waitForFinished(-1);
    }
    ~Site() { site->CloseDb(); }
    QTemporaryDir dir;
    std::unique_ptr<TSiteMapItemsNew> list;
    TSiteMapItemNew *site = nullptr;
    QString db;
};

void load(TSiteMapItemNew *site, qx::SiteMapDBEditor &editor)
{
    auto loader = qx::MakeWorker<TSiteMapDBLoaderNew>(nullptr, site, &editor);
    loader->ProcessAction();
    loader->WaitFor();
}

void BM_LoadIntoModels(benchmark::State &state)
{
    Site s(int(state.range(0)));
    for (auto _ : state) {
        qx::SiteMapDBEditor editor(s.site);
        load(s.site, editor);
        if (editor.List(0).TotalCount() != state.range(0))
            state.SkipWithError("rows missing");
        s.site->CloseDb();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sqlite3SelectAll(benchmark::State &state)
{
    Site s(int(state.range(0)));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start("sqlite3", {s.db, "select * from dumptable"});
        p.waitForFinished(-1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortByColumn(benchmark::State &state)
{
    static std::unique_ptr<Site> site;
    static std::unique_ptr<qx::SiteMapDBEditor> editor;
    const int rows = int(state.range(1));
    if (!editor || editor->List(0).TotalCount() != rows) {
        editor.reset();
        site = std::make_unique<Site>(rows);
        editor = std::make_unique<qx::SiteMapDBEditor>(site->site);
        load(site->site, *editor);
    }
    const int column = int(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        editor->List(0).Sort(column, ascending);
        ascending = !ascending;
    }
    state.SetComplexityN(rows);
}

} // namespace

BENCHMARK(BM_LoadIntoModels)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3SelectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByColumn)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {5000, 20000, 80000}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
