// The sitemap window over data roots of 5,000, 20,000 and 80,000 projects of the kind a user keeps (an
// icon, notes, crawl figures and sections each): BM_SiteMapWindowOpenClose times one cold open (a new
// window up to load state 2 and one paint of the visible rows) and its close, five times at each size,
// and checks that the close wrote no project file (only changed projects are saved). The time should
// grow linearly with the count (the fit over the sizes, _BigO, with its error, _RMS); the CPU column is
// the whole process's (the loader's thread too); "load" and "cores" say what the figures were taken on.
// Run pinned on a quiet machine:
//   taskset -c 6,7 build/release/sitemap/ui/bench_sitemap_window --benchmark_filter=OpenClose
#include "foundation/core/DelphiNumbers.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/sections/SiteSections.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "web/bench/BenchMachine.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QListView>
#include <QMap>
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

// Projects with their binary files: a 16x16 icon, a note, crawl figures, and one of three sections.
QString makeFullRoot(QTemporaryDir &dir, int projects)
{
    const QString root = makeRoot(dir, 0);
    const QString folder = root + QStringLiteral("projects/sitemap/");
    QDir().mkpath(folder + QStringLiteral("mUl"));
    const QStringList sections = {QStringLiteral("Клиенты"), QStringLiteral("Свои"), QStringLiteral("Архив")};
    {
        TSiteMapNewSections list(folder + QStringLiteral("mr_sectlist.bin"));
        list.LoadList();
        for (int i = 0; i < sections.size(); ++i)
            (void)list.AddNewItem(sections[i], i + 1, 0, 0, true);
        (void)list.SaveList();
    }
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200));
    QByteArray icon;
    QBuffer buffer(&icon);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    TSiteMapItemsNew list(root);
    TMemIniFile ini(folder + QStringLiteral("mUlList.ini"));
    for (int i = 0; i < projects; ++i) {
        const QString id = QStringLiteral("id%1").arg(i);
        TSiteMapItemNew site(&list, id);
        site.URL = QStringLiteral("site%1.test").arg(i);
        site.Favicon = icon;
        site.Note = QStringLiteral("Заметка о сайте %1").arg(i);
        site.Stats.LinksFound = 1000 + i;
        site.Stats.LinksProcessed = 990 + i;
        site.Stats.BytesLoaded = 1 << 20;
        site.Modified = false;
        ini.WriteString(id, QStringLiteral("URL"), site.URL);
        ini.WriteString(id, QStringLiteral("Sections"),
                        QString::fromLatin1(qx::typed::BytesToHex(sections[i % 3].toUtf8())));
        QFile file(site.BinFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(site.WriteBinary()) < 0)
            return QString();
    }
    (void)ini.UpdateFile();
    return root;
}

// Every file under the sitemap folder with its size and time of change.
QMap<QString, QPair<qint64, QDateTime>> stamps(const QString &root)
{
    QMap<QString, QPair<qint64, QDateTime>> out;
    QDirIterator it(root + QStringLiteral("projects/sitemap"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.suffix() == QLatin1String("bin") || info.fileName() == QLatin1String("mUlList.ini"))
            out.insert(info.filePath(), {info.size(), info.lastModified()});
    }
    return out;
}

void BM_SiteMapWindowOpenClose(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeFullRoot(dir, int(state.range(0)));
    if (root.isEmpty()) {
        state.SkipWithError("fixture not written");
        return;
    }
    const auto before = stamps(root);
    for (auto _ : state) {
        TSiteMapFormNew::THooks hooks;
        hooks.message = [](const QString &, bool) { return true; };
        auto *window = new TSiteMapFormNew(nullptr, hooks, root);
        window->resize(1000, 700);
        window->show();
        if (!qx::test::WaitFor([&] { return !window->LoaderRunning() && window->LoadState() == 2; },
                               std::chrono::minutes(5)))
            state.SkipWithError("loader did not end");
        if (window->Rows()->rowCount() != state.range(0))
            state.SkipWithError("not every project is listed");
        const QPixmap shot = window->uList->viewport()->grab();
        benchmark::DoNotOptimize(shot);
        window->close();
        delete window;
    }
    if (stamps(root) != before)
        state.SkipWithError("the close wrote project files nothing had changed");
    state.SetComplexityN(state.range(0));
    qx::bench::NoteMachine(state);
}

BENCHMARK(BM_SiteMapWindowOpenClose)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime()
    ->MeasureProcessCPUTime() // the loader's thread with the GUI thread
    ->Complexity(benchmark::oN);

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
