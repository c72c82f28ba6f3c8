// Filling the proxy list window's model from a loaded list: every cell a view reads, linear in the
// number of proxies.
#include "web/proxy/ProxySwitcher.h"
#include "web/ui/proxy/ProxyListModel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Writes an ini file of n proxies and loads it into a list once, outside the timing. Each
// iteration then builds a new model over that list and reads the display, check, font and
// foreground roles of its cells, so the figure covers model construction as well as reading.
static void BM_ProxyModelFill(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("px.ini");
    {
        // The inner scope closes the file, which flushes it, before the list reads the same path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray text = "[GeneralSectionInfo]\nGetType=0\n";
        for (int i = 0; i < n; ++i)
            text += "[p" + QByteArray::number(i) + "]\nHost=10.0." + QByteArray::number(i / 250) + "."
                    + QByteArray::number(i % 250) + "\nPort=8080\nUser=u\nPass=p\nActive=" + QByteArray::number(i % 2)
                    + "\nType=" + QByteArray::number(i % 3) + "\n";
        f.write(text);
    }
    TProxySwitcherList list(path, true);
    for (auto _ : state) {
        qx::ProxyListModel model(&list);
        qint64 chars = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex i = model.index(r, c);
                chars += model.data(i, Qt::DisplayRole).toString().size();
                benchmark::DoNotOptimize(model.data(i, Qt::CheckStateRole));
                benchmark::DoNotOptimize(model.data(i, Qt::FontRole));
                benchmark::DoNotOptimize(model.data(i, Qt::ForegroundRole));
            }
        benchmark::DoNotOptimize(chars);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ProxyModelFill)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
