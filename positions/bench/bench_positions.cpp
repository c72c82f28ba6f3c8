// Position monitor speed: each extraction rule over a result page of 1,000 results (about 1 MB), with
// python3-lxml's XPath over the same page as the yardstick; and scans of 50, 200 and 800 queries in two
// engine columns, two pages each, without pause, on 1 and 4 threads, for a gated engine (Google: one
// request at a time across threads) and for ungated ones (Bing, Mail). BM_ScanRatios reports what four
// threads gain over one on the 800-query scans of the same run (`threads4_vs_threads1`). The data folder
// is in memory, and for the 800-query Bing+Mail scans also on disk (last argument 1).
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "positions/check/DefEngineExtractor.h"
#include "positions/check/PositionScaners.h"
#include "settings/SettingsStore.h"
#include "positions/tests/check/LxmlRules.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using qx::test::kRules;
using qx::test::Rule;

const QString kFiller = QString(820, u'x');

QString resultPage(const Rule &rule, int n)
{
    QString page = QStringLiteral("<html><body>");
    const auto href = [](int i) { return QStringLiteral("http://site%1.example/page").arg(i); };
    switch (rule.code) {
    case 3: page += QStringLiteral("<div class=\"med\" id=\"res\">"); break;
    case 6: page += QStringLiteral("<ul class=\"sb_results\" id=\"wg0\">"); break;
    case 8: page += QStringLiteral("<div class=\"entries\"></div><div class=\"entries\">"); break;
    default: break;
    }
    if (rule.xml)
        page = QStringLiteral("<yandexsearch><response><results><grouping>");
    for (int i = 0; i < n; ++i) {
        const QString a = QStringLiteral("<a href=\"") + href(i) + QStringLiteral("\">Title ") + QString::number(i) +
                          QStringLiteral("</a>");
        const QString p = QStringLiteral("<p>") + kFiller + QStringLiteral("</p>");
        switch (rule.code) {
        case 3: page += QStringLiteral("<div class=g><h3 class=\"r\">") + a + QStringLiteral("</h3>") + p + QStringLiteral("</div>"); break;
        case 2:
            page += rule.xml ? QStringLiteral("<group><doc><url>") + href(i) + QStringLiteral("</url><passage>") + kFiller +
                                   QStringLiteral("</passage></doc></group>")
                             : QStringLiteral("<li class=\"b-serp-item\"><h2>") + a + QStringLiteral("</h2>") + p +
                                   QStringLiteral("</li>");
            break;
        case 6: page += QStringLiteral("<li><div class=\"sb_tlst\">") + a + QStringLiteral("</div>") + p + QStringLiteral("</li>"); break;
        case 7: page += QStringLiteral("<li class=\"num\">") + a + p + QStringLiteral("</li>"); break;
        case 4:
            page += QStringLiteral("<div><a class=\"title n_title_%1\" href=\"").arg(i + 1) + href(i) +
                    QStringLiteral("\">t</a>") + p + QStringLiteral("</div>");
            break;
        case 5:
            page += QStringLiteral("<div class=\"res\"><div class=\"abstr\">About</div><span class=\"url\">") + href(i) +
                    QStringLiteral("</span>") + p + QStringLiteral("</div>");
            break;
        case 8: page += QStringLiteral("<span class=\"title\">") + a + QStringLiteral("</span>") + p; break;
        default: break;
        }
    }
    if (rule.xml)
        return page + QStringLiteral("</grouping></results></response></yandexsearch>");
    return page + QStringLiteral("</div></ul></body></html>");
}

// lxml's milliseconds per parse and XPath over the file (best of 3), and its link count; -1 when it failed.
double lxmlMs(const QString &file, const Rule &rule, int &count)
{
    const QString script = QStringLiteral(
        "import sys, time\n"
        "from lxml import etree, html\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "best = None\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    doc = etree.fromstring(data) if %1 else html.fromstring(data)\n"
        "    links = %2\n"
        "    e = time.perf_counter() - t\n"
        "    best = e if best is None else min(best, e)\n"
        "print(best * 1000.0, len(links))\n")
                               .arg(rule.xml ? QStringLiteral("True") : QStringLiteral("False"),
                                    QString::fromUtf8(rule.xpath));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    count = parts.value(1).trimmed().toInt();
    return parts.value(0).toDouble();
}

void BM_ExtractionRule(benchmark::State &state)
{
    const Rule &rule = kRules[state.range(0)];
    state.SetLabel(rule.name);
    const QString page = resultPage(rule, 1000);
    TdefEngineExtractor ex;
    int ours = 0;
    for (auto _ : state) {
        ex.SetText(page);
        (void)ex.ExtractByEngine(rule.code, rule.xml);
        ours = ex.Count();
        benchmark::DoNotOptimize(ours);
    }
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/page.html");
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(page.toUtf8());
        f.close();
    }
    int theirs = 0;
    const double ms = lxmlMs(file, rule, theirs);
    state.counters["links"] = ours;
    state.counters["lxml_links"] = theirs;
    state.counters["lxml_ms"] = ms;
    state.counters["page_kb"] = double(page.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_ExtractionRule)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(5);

// The data folder's place: in memory unless `onDisk`. Every checked query rewrites its site's file and
// syncs it; on disk those syncs wait for the file system's journal commits, which run one at a time for
// the whole machine, so a disk row measures the disk's commits as much as the scan.
QString dataFolderTemplate(bool onDisk)
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = !onDisk && QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/bench_positions-XXXXXX");
}

// A data folder, the settings store and an engine stand-in answering every result page with ten
// other sites, so each unit reads two pages at depth 20.
struct ScanWorld {
    QTemporaryDir dir;
    std::unique_ptr<qx::TSettingsStore> store;
    qx::TFakeHttpService engine;
    std::unique_ptr<TPositionColumnListElements> columns;
    std::unique_ptr<TPositionURLListElements> sites;
    std::vector<TPositionQueryElement *> queries;

    ScanWorld(int n, bool gated, bool onDisk) : dir(dataFolderTemplate(onDisk))
    {
        qputenv("QUORVEX_HOME", dir.path().toUtf8());
        store = std::make_unique<qx::TSettingsStore>(dir.path() + QStringLiteral("/dataparam.ini"));
        qx::TSettingsStore::SetInstance(store.get());
        store->SetValueOf(QStringLiteral("Edit15"), QStringLiteral("0"));
        for (const char *name : {"google.search", "bing.search", "mail.search"})
            store->SetEndpoint(QString::fromLatin1(name), engine.url());
        // Engines keep their connections, as the real ones do.
        engine.setKeepAlive(true);
        engine.on("/search", [](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
            QByteArray page = "<html><body><div class=\"med\" id=\"res\"><ul class=\"sb_results\" id=\"wg0\">";
            for (int i = 0; i < 10; ++i) {
                const QByteArray a = "<a href=\"http://other" + QByteArray::number(i) + ".example/\">t</a>";
                page += "<h3 class=\"r\">" + a + "</h3><div class=\"sb_tlst\">" + a + "</div><li class=\"num\">" + a +
                        "</li>";
            }
            send(qx::TFakeHttpService::response(200, "Content-Type: text/html\r\nConnection: keep-alive\r\n",
                                                page + "</ul></div></body></html>"));
        });
        const QString folder = dir.path() + QStringLiteral("/projects/engines/");
        columns = std::make_unique<TPositionColumnListElements>(folder, QString());
        sites = std::make_unique<TPositionURLListElements>(folder, QString());
        const int engines[2] = {gated ? 3 : 6, gated ? 3 : 7};
        for (int k = 0; k < 2; ++k) {
            TPositionColumnListElement *c = columns->AddColumn(QStringLiteral("E%1").arg(k), true);
            c->ColumnType = qx::pctEngine;
            c->EngineType = uint8_t(engines[k]);
        }
        for (int i = 0; i < n; ++i) {
            const QString host = QStringLiteral("site%1.example").arg(i % 10);
            TPositionURLListElement *site = i < 10 ? sites->AddURL(host, QString(), false) : sites->GetURL(host, -1);
            TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("query %1").arg(i));
            for (int k = 0; k < 2; ++k)
                q->AddRegion(columns->GetColumn(k)->ID, QString(), 20, QString());
            queries.push_back(q);
        }
    }
    ~ScanWorld() { qx::TSettingsStore::SetInstance(nullptr); }
    std::vector<TPositionColumnListElement *> columnList() const
    {
        return {columns->GetColumn(0), columns->GetColumn(1)};
    }
};

// Seconds of each scan row, by queries, threads and gating, for the ratios below.
std::map<std::tuple<int, int, bool, bool>, std::vector<double>> g_scanSeconds;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void BM_Scan(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int threads = int(state.range(1));
    const bool gated = state.range(2) != 0;
    const bool onDisk = state.range(3) != 0;
    state.SetLabel(std::string(gated ? "google (gated)" : "bing+mail") + (onDisk ? ", on disk" : ""));
    for (auto _ : state) {
        // Only the scan is timed: the world's making and its removal (hundreds of files) are not.
        state.PauseTiming();
        auto world = std::make_unique<ScanWorld>(n, gated, onDisk);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (threads == 1) {
            auto worker = qx::MakeWorker<TPositionMonitorScaner>(nullptr, nullptr, world->columnList(), world->queries);
            worker->ProcessAction();
            (void)worker->WaitFor();
        } else {
            TObjList queue, extra;
            for (TPositionQueryElement *q : world->queries)
                queue.Add(static_cast<TObject *>(q));
            for (TPositionColumnListElement *c : world->columnList())
                extra.Add(c);
            TThreadsListAction runner(&queue, threads, nullptr, &extra);
            runner.OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) {
                worker = new TPositionMonitorMultiScaner(row);
            };
            bool finished = false;
            QObject::connect(&runner, &TThreadsListAction::RunFinished, &runner, [&] { finished = true; });
            runner.Start();
            (void)qx::test::WaitFor([&] { return finished; }, std::chrono::minutes(30));
        }
        g_scanSeconds[{n, threads, gated, onDisk}].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        state.counters["requests"] = world->engine.requestCount();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["units"] = double(n) * 2;
    state.counters["ms_per_page"] = benchmark::Counter(double(n) * 4, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scan)
    ->ArgsProduct({{50, 200, 800}, {1, 4}, {1, 0}, {0}})
    ->Args({800, 1, 0, 1})
    ->Args({800, 4, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// How much four threads gain over one on the 800-query scans of this run (medians over repetitions):
// ungated engines with the data in memory (`threads4_vs_threads1`, goal >= 3) and on disk, and the gated
// engine, where one request at a time is the engine's rule.
void BM_ScanRatios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const auto ratio = [](bool gated, bool onDisk) {
        const double one = median(g_scanSeconds[{800, 1, gated, onDisk}]);
        const double four = median(g_scanSeconds[{800, 4, gated, onDisk}]);
        return one > 0 && four > 0 ? one / four : 0.0;
    };
    const std::pair<const char *, double> ratios[] = {
        {"threads4_vs_threads1", ratio(false, false)}, // goal >= 3
        {"threads4_vs_threads1_on_disk", ratio(false, true)},
        {"gated_threads4_vs_threads1", ratio(true, false)},
    };
    for (const auto &[name, value] : ratios)
        if (value > 0)
            state.counters[name] = value;
}
BENCHMARK(BM_ScanRatios)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
