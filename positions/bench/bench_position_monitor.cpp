// Position monitor speed: the loader reading a folder of 1,000, 5,000 and 20,000 query rows with a
// value in each of three engine columns (what the window waits for before it is loaded), and laying
// out 100,000 engine cells. Both should grow linearly.
#include "positions/cells/PositionCells.h"
#include "positions/loader/PositionMonitorLoader.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "shell/sections/SiteSections.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Measures loading and cell layout for the position monitor without opening a window. seed()
// writes columns, sites, queries and checks to a temporary folder once, and each pass of the load
// benchmark makes new empty lists and has a worker fill them from that folder. The layout
// benchmark needs no files: it makes up engine values, turns them into texts and lays these out
// with a measurer of fixed sizes. Both report rows or cells per second.
constexpr int kQueriesPerSite = 100;

// `rows` queries over rows/100 sites, each with a check in three engine columns.
void seed(const QString &folder, int rows)
{
    TPositionColumnListElements columns(folder, QString());
    TPositionColumnListElement *q = columns.AddColumn(QStringLiteral("Поисковый запрос"), true);
    q->ColumnType = qx::pctQuery;
    // Collects the ids of the three engine columns; the regions and checks added below refer to
    // their column by id.
    QStringList ids;
    for (const char *name : {"Яндекс", "Google", "Yahoo"}) {
        TPositionColumnListElement *c = columns.AddColumn(QString::fromUtf8(name), true);
        c->ColumnType = qx::pctEngine;
        ids << c->ID;
    }
    (void)columns.SaveList();
    columns.MarkDefaultsMade();
    TPositionURLListElements sites(folder, QString());
    // Whole sites only: 1,000 rows make 10 sites, while 250 would make 2 sites with 200 queries.
    // Row counts should be multiples of 100, or the rate reported for them would be too high.
    for (int s = 0; s < rows / kQueriesPerSite; ++s) {
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("site%1.example").arg(s), QString(), false);
        for (int i = 0; i < kQueriesPerSite; ++i) {
            TPositionQueryElement *query = site->AddNewQuery(QStringLiteral("запрос номер %1").arg(i));
            for (const QString &id : ids) {
                TPositionQueryRegionElement *r = query->AddRegion(id, QStringLiteral("Москва"), 30, QStringLiteral("213"));
                // Positions run from 1 to 50 and start over: i = 49 gives 50 and i = 50 gives 1.
                site->AddNewEngineData(id, query->Text, r, i % 50 + 1, 1, 1000 + i, QStringLiteral("02.12.2026"));
            }
        }
        (void)site->SaveData();
    }
    // Comes after the loop, so that the index covers every site that was added.
    sites.UpdateIndex();
    (void)sites.FlushIni();
}

void BM_LoadToLoaded(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/engines/");
    seed(folder, int(state.range(0)));
    for (auto _ : state) {
        // New lists in each pass, as the loader has to start from empty ones. They are declared
        // before the loader, which keeps pointers to them.
        TPositionMonitorSections sections(folder + QStringLiteral("mr_sectlist.bin"));
        TPositionColumnListElements columns(folder, QString());
        TPositionURLListElements sites(folder, QString(), &sections);
        auto loader = qx::MakeWorker<TPositionMonitorLoader>(nullptr, nullptr, &sites, &columns, nullptr, &sections,
                                                             false);
        loader->ProcessAction();
        (void)loader->WaitFor();
        // An empty result text means success, and the site count shows that the whole folder was
        // read: 5,000 rows must give 50 sites.
        if (!loader->ResultText().isEmpty() || sites.GetCount() != state.range(0) / kQueriesPerSite)
            state.SkipWithError("the load failed");
        // The loader goes first, while the lists it points to still exist.
        loader.reset();
        // The lists are left unmodified: their destruction writes nothing.
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadToLoaded)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Gives each character a width of 6 and each line a height of 13, whatever font is asked for: a
// text of six characters is 36 wide. No real fonts are touched, so a QCoreApplication is enough
// and the result does not depend on the machine.
struct FixedMeasurer : qx::cells::TextMeasurer {
    int Width(int, const QString &text) const override { return int(text.size()) * 6; }
    int Height(int) const override { return 13; }
};

void BM_LayoutEngineCells(benchmark::State &state)
{
    FixedMeasurer measure;
    for (auto _ : state) {
        int64_t total = 0;
        for (int i = 0; i < state.range(0); ++i) {
            qx::cells::EngineValue v;
            v.present = true;
            // Positions 0 to 119, ten to a page: position 37 is on page 37 / 10 + 1 = 4.
            v.position = i % 120;
            v.page = v.position / 10 + 1;
            v.count = 1000000 + i;
            v.date = QStringLiteral("02.12.2026");
            v.region = QStringLiteral("Москва");
            v.hasPrevious = true;
            // Seven places on, wrapping at 120, so it always differs from the current position:
            // mostly larger, but i = 115 gives 2. The layout thus meets moves in both directions.
            v.previousPosition = (i + 7) % 120;
            v.previousPage = v.previousPosition / 10 + 1;
            const qx::cells::EngineTexts t = qx::cells::EngineCellTexts(v, true, false);
            // Widths vary from 160 to 259, so the cells are not all laid out alike. The heights
            // are summed to keep the results in use; otherwise the compiler could drop the work.
            total += qx::cells::LayoutEngineCell(t, measure, 160 + i % 100, 8).height;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutEngineCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
