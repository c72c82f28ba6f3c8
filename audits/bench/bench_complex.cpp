// Complex-analysis window models: a loaded set of 1k/5k/20k items to the parameter tree and its model
// (every row's text, font and tick read once, as a view does), and 500/2,000/8,000 values appended to
// the results model one notice at a time, as a scan answering from the cache adds them. Both should
// grow linearly.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexParamsTree.h"
#include "audits/complex/ComplexTreeModels.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void walk(QAbstractItemModel &m, const QModelIndex &parent, int64_t &seen)
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        seen += i.data().toString().size() + i.data(Qt::CheckStateRole).toInt();
        (void)i.data(Qt::FontRole);
        walk(m, i, seen);
    }
}

void BM_ParamsTree(benchmark::State &state)
{
    QTemporaryDir dir;
    TComplexCheckItems items(dir.path() + "/", "");
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        TComplexCheckItem *item = items.AddComplexItem(QString("Item %1").arg(i), false);
        item->FSection = QString("Section %1").arg(i % 25);
        item->FPosition = i % 3 == 0 ? -1 : i; // remembered positions among appended items
        item->FChecked = i % 2;
    }
    for (auto _ : state) {
        QList<qx::ComplexTreeNode> tree = qx::RecreatParamsTree(items);
        qx::ComplexParamsModel model(&tree);
        int64_t seen = 0;
        walk(model, {}, seen);
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ParamsTree)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ResultsAppend(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        qx::ComplexResults results;
        qx::ComplexResultsModel model(&results);
        model.BeginAdd(nullptr, 0);
        auto site = std::make_unique<qx::ComplexResultNode>();
        site->name = "http://a.test";
        qx::ComplexResultNode *s = results.AddSite(std::move(site));
        model.EndAdd();
        qx::ComplexResultNode *section = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 100 == 0) {
                auto sec = std::make_unique<qx::ComplexResultNode>();
                sec->level = 1;
                sec->name = QString("S%1").arg(i / 100);
                model.BeginAdd(s, qsizetype(s->children.size()));
                section = s->Add(std::move(sec));
                model.EndAdd();
            }
            auto v = std::make_unique<qx::ComplexResultNode>();
            v->level = 3;
            v->name = QString("Value %1").arg(i);
            v->value = QString::number(i);
            model.BeginAdd(section, qsizetype(section->children.size()));
            qx::ComplexResultNode *added = section->Add(std::move(v));
            model.EndAdd();
            const QModelIndex at = model.IndexOf(added, 2);
            benchmark::DoNotOptimize(at.data(Qt::ForegroundRole));
            benchmark::DoNotOptimize(model.parent(at));
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ResultsAppend)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
