// Complex-analysis window models: a loaded set of 1k/5k/20k items to the parameter tree and its model
// (every row's text, font and tick read once, as a view does); 500/2,000/8,000 values appended to the
// results model one notice at a time; and a real scan of a loopback site whose 500/2,000/8,000 cached
// items are all answered from the parameter cache into the results and log models through the
// worker's GUI-thread steps. All should grow linearly.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckScaner.h"
#include "audits/complex/ComplexParamsTree.h"
#include "audits/complex/ComplexTreeModels.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/params/ValParameterClass.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

// Visits the tree depth first, taking children from column 0 only. The running sum depends on the
// text and tick of every row, which gives the caller a result to keep so that the reads are not
// optimised away.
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
        // Neighbouring items fall into different sections: 1,000 items give 25 sections of 40,
        // with items 0, 25 and 50 in the first.
        item->FSection = QString("Section %1").arg(i % 25);
        // Items 0, 3, 6 and so on get -1 while the others keep their own index, so the tree
        // builder meets both kinds mixed together.
        item->FPosition = i % 3 == 0 ? -1 : i; // remembered positions among appended items
        item->FChecked = i % 2;
    }
    for (auto _ : state) {
        QList<qx::ComplexTreeNode> tree = qx::RecreatParamsTree(items);
        // The model is given the tree's address, so the tree is declared first and destroyed last.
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
        // Every insertion follows the same order: announce the parent and row, change the tree,
        // then close the notice. The announced row must be the place where the node really lands,
        // so it is taken from the child count before Add.
        model.BeginAdd(nullptr, 0);
        auto site = std::make_unique<qx::ComplexResultNode>();
        site->name = "http://a.test";
        qx::ComplexResultNode *s = results.AddSite(std::move(site));
        model.EndAdd();
        qx::ComplexResultNode *section = nullptr;
        for (int i = 0; i < n; ++i) {
            // A section starts at every multiple of 100, so 500 values make S0 to S4. The first
            // pass through the loop creates S0, which means the section pointer is set before any
            // value uses it.
            if (i % 100 == 0) {
                auto sec = std::make_unique<qx::ComplexResultNode>();
                sec->level = 1;
                sec->name = QString("S%1").arg(i / 100);
                model.BeginAdd(s, qsizetype(s->children.size()));
                section = s->Add(std::move(sec));
                model.EndAdd();
            }
            auto v = std::make_unique<qx::ComplexResultNode>();
            // Values are attached directly to a section although their level is 3 and the
            // section's is 1.
            v->level = 3;
            v->name = QString("Value %1").arg(i);
            v->value = QString::number(i);
            model.BeginAdd(section, qsizetype(section->children.size()));
            qx::ComplexResultNode *added = section->Add(std::move(v));
            model.EndAdd();
            // Each new value is looked up and its parent resolved at once. If either call walked
            // all earlier rows, the total would grow with the square of n, and the complexity fit
            // would show it.
            const QModelIndex at = model.IndexOf(added, 2);
            benchmark::DoNotOptimize(at.data(Qt::ForegroundRole));
            benchmark::DoNotOptimize(model.parent(at));
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ResultsAppend)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// The window's side of a scan: the notices go to the item models, a focused value is looked up as the
// window focuses it.
class ModelView : public qx::ComplexScanView {
public:
    // The models work directly on the window's result and log trees, so the window must outlive
    // this view.
    explicit ModelView(qx::ComplexScanWindow &window) : m_results(&window.results), m_log(&window.log) {}
    void ResultAdding(qx::ComplexResultNode *parent, qsizetype row) override { m_results.BeginAdd(parent, row); }
    void ResultAdded() override { m_results.EndAdd(); }
    void ResultChanged(qx::ComplexResultNode *node) override { m_results.NodeChanged(node); }
    void FocusNode(qx::ComplexResultNode *node) override
    {
        const QModelIndex at = m_results.IndexOf(node, 2);
        benchmark::DoNotOptimize(at.data(Qt::ForegroundRole));
        benchmark::DoNotOptimize(m_results.parent(at));
    }
    void TreesChanged() override
    {
        // No row is named in this notice, so both models are reset as a whole.
        m_results.Reset();
        m_log.Reset();
    }
    void LogAdding(qsizetype site, qsizetype row) override { m_log.BeginAdd(site, row); }
    void LogAdded() override { m_log.EndAdd(); }
    void ScanFinished() override { finished = true; }
    // Polled by the benchmark's wait; being atomic, it may be set and read on different threads.
    std::atomic<bool> finished{false};

private:
    qx::ComplexResultsModel m_results;
    qx::ComplexLogModel m_log;
};

void BM_ScanFromCache(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir root;
    // The home folder and its subfolders are set up before the store, cache and items that work
    // inside it are created.
    qputenv("QUORVEX_HOME", root.path().toUtf8());
    for (const char *folder : {"/projects/cash", "/projects/freeTemp", "/projects/icons", "/projects/full_c_analiz"})
        QDir().mkpath(root.path() + folder);
    qx::TSettingsStore store(root.path() + "/dataparam.ini");
    qx::TSettingsStore::SetInstance(&store);
    // A fixed date makes the cache's idea of today the same on every run.
    TCashClass cache(root.path() + "/projects/cash/", [] { return QDate(2024, 3, 10); });
    cache.LoadOptList();
    cache.LoadCash();
    // Loading may still be going on when LoadCash returns, so it is awaited before the cache is
    // published and values are written to it.
    cache.WaitLoaded();
    TCashClass::SetInstance(&cache);
    qx::TFakeHttpService site;
    site.routeBody("/", "text/html", "<html><head><title>t</title></head><body>x</body></html>");
    const QString url = site.url();
    // The cached values are stored under this key, taken from the same address that is scanned
    // later.
    const QString hostMd5 = TValParameterClass(url).HostMd5;

    // Numeric catalogue items in sections of 100, each with its own cached value for the site.
    TComplexCheckItems items(root.path() + "/projects/full_c_analiz/", "");
    for (int i = 0; i < n; ++i) {
        TComplexCheckItem *item = items.AddComplexItem(QString("Item %1").arg(i), false);
        item->FNumeric = true;
        item->FAction = 2;
        item->FSection = QString("Section %1").arg(i / 100);
        item->FChecked = true;
        // Each item has a cache key of its own, BENCH0, BENCH1 and so on, so n items need n
        // separate lookups.
        item->FCash = QString("BENCH%1").arg(i);
        cache.WriteToCash(hostMd5, item->FCash, QString::number(i * 7), false);
    }
    qx::ComplexScanSettings settings;
    settings.sleepConnect = "0";
    qx::ComplexScanWindow window;
    window.params = qx::RecreatParamsTree(items);
    for (auto _ : state) {
        state.PauseTiming();
        // Results of the previous iteration must go first, or the count below would no longer
        // describe a single scan.
        window.results.Clear();
        window.log.sites.clear();
        ModelView view(window);
        window.view = &view;
        state.ResumeTiming();
        auto *scan = new TComplexCheckScaner(url, window.params.size(), nullptr, &window, settings);
        scan->ProcessAction();
        // The finish notice alone is not enough: the worker count must also reach zero before the
        // result tree is read here.
        if (!qx::test::WaitFor([&] { return view.finished.load() && qx::LiveWorkers() == 0; })) {
            state.SkipWithError("the scan did not end");
            break;
        }
        state.PauseTiming();
        const qx::ComplexResultNode *done = window.results.FindSite(qx::ComplexSiteName(url));
        size_t values = 0;
        if (done)
            for (const auto &section : done->children)
                values += section->children.size();
        if (values != size_t(n)) {
            state.SkipWithError("not every value was answered");
            break;
        }
        // The view dies at the end of this iteration, so the window must not keep pointing at it.
        window.view = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    // Both global instances point at local objects of this function and are cleared before those
    // are destroyed.
    TCashClass::SetInstance(nullptr);
    qx::TSettingsStore::SetInstance(nullptr);
}
BENCHMARK(BM_ScanFromCache)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is created, so it must be set before
    // that. With it the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
