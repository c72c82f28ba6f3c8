// The link-database editor's lists: the loader reading a site's pages into the list model (1,000 to
// 100,000 rows) beside the sqlite3 program printing the same table ("select * from dumptable", goal:
// within 3x of it), and sorting the list by each column (n log n in the row count).
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "EditBenchSite.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void load(TSiteMapItemNew *site, qx::SiteMapDBEditor &editor)
{
    auto loader = qx::MakeWorker<TSiteMapDBLoaderNew>(nullptr, site, &editor);
    loader->ProcessAction();
    loader->WaitFor();
}

void BM_LoadIntoModels(benchmark::State &state)
{
    EditBenchSite s(int(state.range(0)));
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
    EditBenchSite s(int(state.range(0)));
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
    static std::unique_ptr<EditBenchSite> site;
    static std::unique_ptr<qx::SiteMapDBEditor> editor;
    const int rows = int(state.range(1));
    if (!editor || editor->List(0).TotalCount() != rows) {
        editor.reset();
        site = std::make_unique<EditBenchSite>(rows);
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
