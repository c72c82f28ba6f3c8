// The mass-check grid's work that grows with the list: 1k/5k/20k rows of 10 columns made into a loaded
// grid, 20,000 URL lines added (blanks, capitals and duplicates among them), 20,000 rows sorted by a
// number column, and the cell function over 100,000 cells. Each reports its complexity fit.
#include "audits/masscheck/MassCheckCells.h"
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckRows.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The folder is declared before the list, so it is destroyed after it, and the list still has its
// path on disk while it is torn down. `all` holds plain pointers to the columns that the list
// handed out, in the order they were added.
struct Columns {
    QTemporaryDir dir;
    std::unique_ptr<TMassCheckParamsColumns> list;
    QList<TMassCheckParamsColumn *> all;
    Columns()
    {
        list = std::make_unique<TMassCheckParamsColumns>(dir.path() + "/", QString());
        // Column 0 is the page URL, columns 3, 6 and 9 are strings and 1, 2, 4, 5, 7 and 8 are
        // numbers. Column 3 alone gets string action 3, the one that fill() gives date-like texts;
        // column 4 alone gets numeric action 4.
        for (int c = 0; c < 10; ++c) {
            TMassCheckParamsColumn *col = list->AddColumn(QString("C%1").arg(c), true);
            col->FType = c == 0 ? TMassCheckParamsColumn::TypePageUrl
                                : (c % 3 == 0 ? TMassCheckParamsColumn::TypeString : TMassCheckParamsColumn::TypeNumber);
            col->FAction = col->FType == TMassCheckParamsColumn::TypeNumber ? uint8_t(c == 4 ? 4 : 2) : 0;
            col->FStringAction = col->FType == TMassCheckParamsColumn::TypeString ? uint8_t(c == 3 ? 3 : 2) : 0;
            all << col;
        }
    }
};

// Built on the first call and then shared by the benchmarks, so the models they make use the same
// column pointers.
Columns &columns()
{
    static Columns c;
    return c;
}

QStringList urlLines(int n)
{
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i % 50 == 0)
            lines << QString();
        else if (i % 7 == 0)
            lines << QString(" HTTP://SITE%1.EXAMPLE/Page ").arg(i - 7);
        else
            lines << QString("http://site%1.example/page").arg(i);
    }
    return lines;
}

// Expects an empty model. The host number differs on each line, so that there is a row for each
// index the second loop asks for.
void fill(qx::MassCheckGridModel &model, int rows)
{
    model.SetColumns(columns().all);
    QStringList lines;
    for (int i = 0; i < rows; ++i)
        lines << QString("http://site%1.example/").arg(i);
    model.AddNewUrlToList(lines);
    // Row 13 gets "2027-05-13" in column 3 and 13 * 7919 % 100000 = 2947 in the others. 7919
    // shares no factor with 100000, so the numbers do not repeat within 100,000 rows and come out
    // of order, which gives the sort real work.
    for (int r = 0; r < rows; ++r) {
        TMassCheckParamsRow *row = model.Row(r);
        for (TMassCheckParamsColumn *c : columns().all)
            if (c->FType != TMassCheckParamsColumn::TypePageUrl)
                row->AddData(c->Identifier(), c->FType,
                             c->FStringAction == 3 ? QString("2027-0%1-1%2").arg(1 + r % 9).arg(r % 10)
                                                   : QString::number((r * 7919) % 100000));
    }
}

void BM_LoadedGrid(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        qx::MassCheckGridModel model;
        fill(model, rows);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetComplexityN(rows);
}
BENCHMARK(BM_LoadedGrid)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_AddUrls(benchmark::State &state)
{
    const QStringList lines = urlLines(int(state.range(0)));
    for (auto _ : state) {
        // A fresh model each round, so that the lines are added to an empty grid and not to the
        // rows of the round before.
        qx::MassCheckGridModel model;
        benchmark::DoNotOptimize(model.AddNewUrlToList(lines));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddUrls)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SortByNumber(benchmark::State &state)
{
    qx::MassCheckGridModel model;
    fill(model, int(state.range(0)));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.SortBy(1, order);
        // Turning the order round keeps later rounds from being asked for the order the rows
        // already have.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortByNumber)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_CellFunction(benchmark::State &state)
{
    const int cells = int(state.range(0));
    qx::MassCheckGridModel model;
    // Nine columns are read per row, the URL column being left out. 100,000 cells give 100000 / 9
    // + 1 = 11112 rows, or 100,008 cells, so Row(r) stays inside the grid.
    fill(model, cells / 9 + 1);
    // A fixed day keeps the cell contents the same whenever the benchmark is run.
    const QDate today(2026, 12, 15);
    // Replaces font measuring by 7 units a character: 8 characters take 56 of the 60 units passed
    // below, 9 take 63.
    auto width = [](const QString &t, bool) { return int(t.size()) * 7; };
    for (auto _ : state) {
        int done = 0;
        for (int r = 0; done < cells; ++r) {
            TMassCheckParamsRow *row = model.Row(r);
            for (int c = 1; c < 10 && done < cells; ++c, ++done) {
                const TMassCheckParamsColumn *col = columns().all[c];
                QString text;
                const auto value = row->GetData(col->Identifier(), col->FType, text);
                const qx::MassCheckCell cell =
                    qx::MassCheckCellContent({col->FType, col->FAction, col->FStringAction}, value, text, true, today);
                benchmark::DoNotOptimize(qx::FitMassCheckCell(cell, 60, width));
            }
        }
    }
    state.SetComplexityN(cells);
}
BENCHMARK(BM_CellFunction)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
