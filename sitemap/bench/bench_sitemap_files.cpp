// The generated-files window of a site from creation to its loaded, painted list, over output folders of
// 1,000, 5,000 and 20,000 files (a split sitemap of a big site makes many parts): the time should grow
// linearly. And one sort of the loaded list by size: n log n.
#include "foundation/core/DelphiNumbers.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/ui/SiteMapListGeneratedFilesForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

// A site whose output folder holds `files` parts, .xml and .xml.gz, of varying sizes.
struct FilesRoot {
    explicit FilesRoot(int files)
    {
        const QString root = dir.path() + QLatin1Char('/');
        list = std::make_unique<TSiteMapItemsNew>(root);
        site = list->AddURL(QStringLiteral("big.test"));
        site->Generator.OutputFolder = root + QStringLiteral("out/");
        QDir().mkpath(site->Generator.OutputFolder);
        for (int i = 0; i < files; ++i) {
            QFile f(site->Generator.OutputFolder + QStringLiteral("big.test_sitemap%1.xml%2").arg(i).arg(i % 2 ? ".gz" : ""));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray((i * 7919) % 997 + 1, 'x'));
        }
    }
    QTemporaryDir dir;
    std::unique_ptr<TSiteMapItemsNew> list;
    TSiteMapItemNew *site = nullptr;
};

void BM_GeneratedFilesWindowLoad(benchmark::State &state)
{
    FilesRoot root(int(state.range(0)));
    for (auto _ : state) {
        TSiteMapListGeneratedFilesForm window(root.site);
        window.resize(700, 500);
        const QPixmap shot = window.uList->viewport()->grab();
        benchmark::DoNotOptimize(shot);
    }
    state.SetComplexityN(state.range(0));
}

void BM_GeneratedFilesSortBySize(benchmark::State &state)
{
    FilesRoot root(int(state.range(0)));
    TSiteMapListGeneratedFilesForm window(root.site);
    for (auto _ : state)
        window.SortByColumn(1);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_GeneratedFilesWindowLoad)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_GeneratedFilesSortBySize)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
