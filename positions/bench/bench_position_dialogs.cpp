// Position dialogs' speed: the column dialog opened over a column offering 1,000, 5,000 and 20,000
// regions, and one site given 2,500 to 10,000 query lines with a region setting each (lines read,
// queries added, the site saved). Both should grow linearly.
#include "positions/dialogs/PositionDialogRules.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/dialogs/PositionColumnDialog.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures two jobs of the position dialogs, each on data built in a temporary folder. The first
// builds the column dialog over one column holding all the regions; the second turns a text of
// query lines into queries of a site and saves that site. Setup that would distort the second
// figure runs with the clock stopped, and main picks a screenless Qt platform unless the
// environment names one.
void BM_ColumnDialogOpened(benchmark::State &state)
{
    QTemporaryDir dir;
    TPositionColumnListElements columns(dir.path(), QString());
    TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
    // The third argument is true for the last region alone: with 1,000 regions, that is i = 999.
    for (int i = 0; i < state.range(0); ++i)
        c->AddNewRegion(QStringLiteral("Регион %1").arg(i), QString::number(i), i == state.range(0) - 1);
    for (auto _ : state) {
        TAddNewParamInPositionMonitorForm dialog(nullptr, &columns, c, nullptr);
        benchmark::DoNotOptimize(dialog.RegionModel()->rowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColumnDialogOpened)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SiteWithQueryLines(benchmark::State &state)
{
    QString text;
    // Each line has two blanks before the query and one after it, so SiteQueryLines gets untrimmed
    // input.
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("  запрос номер %1 \n").arg(i);
    for (auto _ : state) {
        // The site must be new in each pass, or the queries added by the pass before would still
        // be in it. Folder, columns and site are therefore rebuilt with the clock stopped.
        state.PauseTiming();
        QTemporaryDir dir;
        TPositionColumnListElements columns(dir.path(), QString());
        TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
        c->AddNewRegion(QStringLiteral("Москва"), QStringLiteral("213"), true);
        TPositionURLListElements sites(dir.path(), QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.example"), QString(), true);
        state.ResumeTiming();
        const auto added = qx::AddSiteQueries(*site, qx::SiteQueryLines(text), qx::SiteDialogRows(columns));
        QString error;
        if (!site->SaveData(&error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(added.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SiteWithQueryLines)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which loads the platform plugin in its constructor. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
