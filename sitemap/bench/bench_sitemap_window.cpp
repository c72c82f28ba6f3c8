// The sitemap window from creation to load state 2 plus one paint of the visible rows, over data roots
// of 1,000, 5,000 and 20,000 projects: the time should grow linearly with the count.
#include "foundation/core/DelphiNumbers.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapRowModel.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString makeRoot(QTemporaryDir &dir, int projects)
{
    const QString root = dir.path() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("projects/sitemap"));
    TMemIniFile ini(root + QStringLiteral("projects/sitemap/mUlList.ini"));
    for (int i = 0; i < projects; ++i)
        ini.WriteString(QStringLiteral("id%1").arg(i), QStringLiteral("URL"), QStringLiteral("site%1.test").arg(i));
    (void)ini.UpdateFile();
    return root;
}

void BM_SiteMapWindowLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeRoot(dir, int(state.range(0)));
    for (auto _ : state) {
        TSiteMapFormNew::THooks hooks;
        hooks.message = [](const QString &, bool) { return true; };
        TSiteMapFormNew window(nullptr, hooks, root);
        window.resize(1000, 700);
        if (!qx::test::WaitFor([&] { return !window.LoaderRunning(); }, std::chrono::minutes(5)))
            state.SkipWithError("loader did not end");
        const QPixmap shot = window.uList->viewport()->grab();
        benchmark::DoNotOptimize(shot);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SiteMapWindowLoad)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// One tick of the 600 ms refresh while 50 of the sites run: the panel's count and a repaint of the rows
// in sight (and of the queue). It should stay flat over the number of sites.
void BM_SiteMapRefreshTick(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeRoot(dir, int(state.range(0)));
    TSiteMapFormNew::THooks hooks;
    hooks.message = [](const QString &, bool) { return true; };
    TSiteMapFormNew window(nullptr, hooks, root);
    window.resize(1000, 700);
    window.show();
    if (!qx::test::WaitFor([&] { return !window.LoaderRunning(); }, std::chrono::minutes(5)))
        state.SkipWithError("loader did not end");
    window.UpdateListURLTimer.stop();
    const int rows = window.Rows()->rowCount();
    for (int i = 0; i < 50 && i < rows; ++i)
        window.Rows()->Site(rows - 1 - i * (rows / 50))->Generator.Busy = true; // spread over the list
    window.Projects()->RunningCount = 50;
    for (auto _ : state) {
        window.UpdateListURLTimerTimer();
        window.uList->viewport()->repaint();
    }
    for (int i = 0; i < rows; ++i)
        window.Rows()->Site(i)->Generator.Busy = false;
    window.Projects()->RunningCount = 0;
}

BENCHMARK(BM_SiteMapRefreshTick)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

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
