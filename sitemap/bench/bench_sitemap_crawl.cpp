// The crawler against wget, wget2 and linkchecker on the same loopback site, in one run: a generated site
// of 10,000 pages (and a few broken links) served by lighttpd on 127.0.0.1, crawled with 1 and 5 threads
// (five crawls of each, taken in turns, a fresh data root each; the median counts), then by `wget --spider
// -r -l inf`, by `wget2 --spider -r -l inf --max-threads=5` and by linkchecker with 10 threads. Each reports
// pages per second; BM_Ratios reports 1 thread against wget (goal at least 3), 5 threads against 1 (goal at
// least 3), 5 threads against wget2 (goal at least 1) and 1 thread against linkchecker (goal at least 5).
// A crawl whose URL set differs from wget's, or whose broken links differ from linkchecker's, fails; so
// does a peer that finds another set. The crawls also report the most crawl threads alive at once and how
// many were made.
//
// BM_Generate writes the sitemap of 10,000 and 100,000 rows (split, gzip): time per row should be flat.
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewScaner.h"

#include "foundation/threads/MainThreadQueue.h"
#include "web/tests/http/ProxyPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 10000;
constexpr int kChildren = 8;
constexpr int kBrokenEvery = 500;

struct Site {
    QTemporaryDir dir;
    std::unique_ptr<WebServerPeer> server;
    int port = 0;
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QSet<QString> pages;  // every page a crawl must find (as absolute URLs)
    QSet<QString> broken; // the missing pages linked
};
Site *g_site = nullptr;

// Figures of the run, for the ratios.
double g_ours1 = 0, g_ours5 = 0, g_wget = 0, g_wget2 = 0, g_linkchecker = 0;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray page(int n)
{
    QByteArray links = "<a href=\"/\">home</a>\n";
    for (int c = kChildren * n + 1; c <= kChildren * n + kChildren && c < kPages; ++c)
        links += "<a href=\"/p/" + QByteArray::number(c) + ".html\">page " + QByteArray::number(c) + "</a>\n";
    links += "<a href=\"/p/" + QByteArray::number((n * 7919 + 13) % kPages) + ".html\">see also</a>\n";
    if (n % kBrokenEvery == 0)
        links += "<a href=\"/missing/" + QByteArray::number(n) + ".html\">gone</a>\n";
    return "<!DOCTYPE html>\n<html><head><title>Page " + QByteArray::number(n) + "</title></head><body>\n" + links +
           "</body></html>\n";
}

bool startSite(Site &s)
{
    const QString root = s.dir.filePath("www");
    if (!writeFile(root + "/index.html", "<html><body><a href=\"/p/0.html\">start</a></body></html>\n"))
        return false;
    for (int n = 0; n < kPages; ++n)
        if (!writeFile(root + QStringLiteral("/p/%1.html").arg(n), page(n)))
            return false;
    // The "LinkChecker" header lets linkchecker go above 10 requests a second on this host; several
    // server processes keep the server from being what five crawl threads measure.
    s.server = std::make_unique<WebServerPeer>(
        root, "server.modules = (\"mod_setenv\")\nsetenv.add-response-header = (\"LinkChecker\" => \"benchmark\")\n"
              "server.max-worker = 4\n");
    if (!s.server->Ready()) {
        std::fprintf(stderr, "%s\n", s.server->Problem().toUtf8().constData());
        return false;
    }
    s.port = s.server->Port();
    s.pages.insert(s.base() + "/");
    for (int n = 0; n < kPages; ++n)
        s.pages.insert(s.base() + QStringLiteral("/p/%1.html").arg(n));
    for (int n = 0; n < kPages; n += kBrokenEvery)
        s.broken.insert(s.base() + QStringLiteral("/missing/%1.html").arg(n));
    return true;
}

QSet<QString> column(TSiteMapItemNew *p, const char *sql, const QString &base)
{
    QSet<QString> out;
    p->CloseDb();
    QProcess q;
    q.start("sqlite3", {p->GetDbFileName(), QString::fromLatin1(sql)});
    q.waitForFinished(-1);
    for (const QString &l : QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QString u = l.trimmed();
        out.insert(u == base ? base + "/" : u);
    }
    return out;
}

// One crawl of the site with a fresh data root: its pages per second, or why it failed.
struct Crawl {
    double pagesPerSecond = 0;
    QString problem;
    int peakThreads = 0, handOffs = 0, threadsMade = 0, threadsAlivePeak = 0;
};

Crawl crawl(int threads)
{
    Crawl c;
    QTemporaryDir root;
    TSiteMapItemsNew list(root.path() + "/");
    list.Options.MaxScanThreads = threads;
    list.Options.TimeoutMs = 60000;
    TSiteMapItemNew *p = list.AddURL(QStringLiteral("127.0.0.1:%1").arg(g_site->port));
    p->Params.UseOnlyWorkLinks = false;
    QElapsedTimer t;
    t.start();
    p->Scanner()->StartScaning(true);
    p->Scanner()->WaitForEnd();
    const double seconds = t.nsecsElapsed() / 1e9;
    const QSet<QString> found = column(p, "select url from dumptable where isbreakurl=0", g_site->base());
    const QSet<QString> broken = column(p, "select url from dumptable where isbreakurl=1", g_site->base());
    if (found != g_site->pages || broken != g_site->broken) {
        c.problem = QStringLiteral("URL set differs with %1 threads: %2 pages (want %3), %4 broken (want %5)")
                        .arg(threads).arg(found.size()).arg(g_site->pages.size()).arg(broken.size())
                        .arg(g_site->broken.size());
        return c;
    }
    c.pagesPerSecond = double(g_site->pages.size() + g_site->broken.size()) / seconds;
    c.peakThreads = p->Scanner()->PeakThreads.load();
    c.handOffs = p->Scanner()->HandOffs.load();
    c.threadsMade = p->Scanner()->WorkersMade.load();
    c.threadsAlivePeak = p->Scanner()->PeakWorkers.load();
    return c;
}

// The crawls of both thread counts, taken in turns (1, 5, 1, 5, ...) so that a busy stretch of the machine
// falls on both alike; each count reports the median of its runs.
constexpr int kCrawlRuns = 5;

struct CrawlSeries {
    QString problem;
    std::map<int, std::vector<Crawl>> runs;
};

const CrawlSeries &crawlSeries()
{
    static const CrawlSeries series = [] {
        CrawlSeries s;
        for (int i = 0; i < kCrawlRuns && s.problem.isEmpty(); ++i)
            for (int threads : {1, 5}) {
                Crawl c = crawl(threads);
                if (!c.problem.isEmpty()) {
                    s.problem = c.problem;
                    break;
                }
                s.runs[threads].push_back(c);
            }
        return s;
    }();
    return series;
}

void BM_CrawlThreads(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const CrawlSeries &series = crawlSeries();
    if (!series.problem.isEmpty()) {
        state.SkipWithError(series.problem.toUtf8().constData());
        return;
    }
    std::vector<Crawl> runs = series.runs.at(threads);
    std::sort(runs.begin(), runs.end(),
              [](const Crawl &a, const Crawl &b) { return a.pagesPerSecond < b.pagesPerSecond; });
    const double median = runs[runs.size() / 2].pagesPerSecond;
    for (auto _ : state)
        state.SetIterationTime(double(g_site->pages.size() + g_site->broken.size()) / median);
    // The thread counters: the most any run reached.
    const auto most = [&](int Crawl::*field) {
        int m = 0;
        for (const Crawl &c : runs)
            m = std::max(m, c.*field);
        return m;
    };
    state.counters["peak_threads"] = most(&Crawl::peakThreads);
    state.counters["hand_offs"] = most(&Crawl::handOffs);
    state.counters["threads_made"] = most(&Crawl::threadsMade);
    state.counters["threads_alive_peak"] = most(&Crawl::threadsAlivePeak);
    state.counters["runs"] = double(runs.size());
    state.counters["pages_per_s"] = median;
    state.counters["pages_per_s_min"] = runs.front().pagesPerSecond;
    state.counters["pages_per_s_max"] = runs.back().pagesPerSecond;
    (threads == 1 ? g_ours1 : g_ours5) = median;
}

void BM_Wget(benchmark::State &state)
{
    double seconds = 0;
    QString log;
    for (auto _ : state) {
        QTemporaryDir work;
        QProcess wget;
        wget.setWorkingDirectory(work.path());
        wget.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer t;
        t.start();
        wget.start("wget", {"--spider", "-r", "-l", "inf", "-nv", "--no-proxy", g_site->base() + "/"});
        wget.waitForFinished(-1);
        seconds += t.elapsed() / 1000.0;
        log = QString::fromUtf8(wget.readAll());
    }
    QSet<QString> pages;
    static const QRegularExpression ok(QStringLiteral("URL:\\s*(\\S+) (?:\\[|200)"));
    for (auto it = ok.globalMatch(log); it.hasNext();)
        pages.insert(it.next().captured(1));
    if (pages != g_site->pages) {
        state.SkipWithError(QStringLiteral("wget found %1 pages, the site has %2")
                                .arg(pages.size()).arg(g_site->pages.size()).toUtf8().constData());
        std::fprintf(stderr, "%s\n", log.left(2000).toUtf8().constData());
        return;
    }
    g_wget = double(g_site->pages.size() + g_site->broken.size()) * state.iterations() / seconds;
    state.counters["pages_per_s"] = g_wget;
}

void BM_Wget2(benchmark::State &state)
{
    double seconds = 0;
    QString csv;
    for (auto _ : state) {
        QTemporaryDir work;
        QProcess wget2;
        wget2.setWorkingDirectory(work.path());
        wget2.setProcessChannelMode(QProcess::MergedChannels);
        const QString stats = work.filePath("site.csv");
        QElapsedTimer t;
        t.start();
        wget2.start("wget2", {"--spider", "-r", "-l", "inf", "-q", "--no-proxy", "--max-threads=5",
                              "--stats-site=csv:" + stats, g_site->base() + "/"});
        wget2.waitForFinished(-1);
        seconds += t.elapsed() / 1000.0;
        QFile f(stats);
        csv = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // ID,ParentID,URL,Status,...: the pages answered 200, the links answered 404.
    QSet<QString> pages, broken;
    for (const QString &line : csv.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(',');
        if (f.size() < 4 || f[2].endsWith(QLatin1String("/robots.txt")))
            continue;
        if (f[3] == QLatin1String("200"))
            pages.insert(f[2]);
        else if (f[3] == QLatin1String("404"))
            broken.insert(f[2]);
    }
    if (pages != g_site->pages || broken != g_site->broken) {
        state.SkipWithError(QStringLiteral("wget2 found %1 pages and %2 broken links, the site has %3 and %4")
                                .arg(pages.size()).arg(broken.size()).arg(g_site->pages.size())
                                .arg(g_site->broken.size()).toUtf8().constData());
        return;
    }
    g_wget2 = double(g_site->pages.size() + g_site->broken.size()) * state.iterations() / seconds;
    state.counters["pages_per_s"] = g_wget2;
}

void BM_Linkchecker(benchmark::State &state)
{
    double seconds = 0;
    QString out;
    for (auto _ : state) {
        QTemporaryDir work;
        const QString rc = work.filePath("linkcheckerrc");
        writeFile(rc, "[checking]\nthreads=10\nmaxrequestspersecond=100000\n[output]\nlog=text\n");
        QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QProcess lc;
        lc.setProcessChannelMode(QProcess::MergedChannels);
        lc.setWorkingDirectory(work.path());
        QElapsedTimer t;
        t.start();
        lc.start("linkchecker", {"-f", rc, "-t", "10", "--no-status", "--no-warnings", g_site->base() + "/"});
        lc.waitForFinished(-1);
        seconds += t.elapsed() / 1000.0;
        out = QString::fromUtf8(lc.readAll());
    }
    QSet<QString> broken;
    static const QRegularExpression url(QStringLiteral("(?m)^Real URL\\s+(\\S+)"));
    for (auto it = url.globalMatch(out); it.hasNext();)
        broken.insert(it.next().captured(1));
    if (broken != g_site->broken) {
        state.SkipWithError(QStringLiteral("linkchecker reports %1 broken links, the site has %2")
                                .arg(broken.size()).arg(g_site->broken.size()).toUtf8().constData());
        std::fprintf(stderr, "%s\n", out.right(3000).toUtf8().constData());
        return;
    }
    g_linkchecker = double(g_site->pages.size() + g_site->broken.size()) * state.iterations() / seconds;
    state.counters["pages_per_s"] = g_linkchecker;
}

void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    if (g_wget > 0)
        state.counters["threads1_vs_wget"] = g_ours1 / g_wget; // goal >= 3
    if (g_ours1 > 0)
        state.counters["threads5_vs_threads1"] = g_ours5 / g_ours1; // goal >= 3
    if (g_wget2 > 0)
        state.counters["threads5_vs_wget2"] = g_ours5 / g_wget2; // goal >= 1
    if (g_linkchecker > 0)
        state.counters["threads1_vs_linkchecker"] = g_ours1 / g_linkchecker; // goal >= 5
}

void BM_Generate(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir root;
    TSiteMapItemsNew list(root.path() + "/");
    TSiteMapItemNew *p = list.AddURL(QStringLiteral("site.test"));
    p->InitDB();
    qx::LinkDatabase &db = p->Database();
    (void)db.PrepareTables(true);
    for (int i = 0; i < rows; ++i) {
        qx::LinkPageRow r;
        r.url = r.lowerUrl = QStringLiteral("http://site.test/section-%1/page-%2.html?a=1&b=2").arg(i % 97).arg(i);
        r.dateLostUpdate = "2026-12-01";
        r.freqUpdate = "weekly";
        r.priority = "0.6";
        db.InsertPage(r);
    }
    db.Commit();
    TSiteMapGenerateFileObj &g = p->Generator;
    g.OutputFolder = root.path() + "/out/";
    g.Split = true;
    g.Gzip = true;
    g.EntriesPerPart = 10000;
    for (auto _ : state) {
        if (!g.StartGenerate(nullptr, false) || !g.WaitForRun() || !g.CurrentRun()->ResultText().isEmpty()) {
            state.SkipWithError("generation failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["ns_per_row"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CrawlThreads)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Wget)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Wget2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Linkchecker)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ratios)->Iterations(1);
BENCHMARK(BM_Generate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Site site;
    if (!startSite(site)) {
        std::fprintf(stderr, "cannot start lighttpd on the generated site\n");
        return 1;
    }
    g_site = &site;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
