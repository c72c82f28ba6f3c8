// The crawler against wget, wget2 and linkchecker on the same loopback site: a generated site of 10,000
// pages (and a few broken links, links to pages robots.txt closes, and links to addresses that redirect
// to pages whose links are relative, so that only their final address resolves them) served by
// lighttpd on 127.0.0.1. Every side is timed the same way, as a
// whole process from its start to its exit: our console driver (`qxsitemap crawl --restart`, 1 and 5
// threads, a fresh data root each run holding only the project, no database), `wget -r -l inf
// --delete-after` and `wget2 -r -l inf --max-threads=5 --delete-after` (recursive: one GET a page and no
// HEAD, the pages saved and deleted, the log to a file), and linkchecker with 10 threads. The sides run
// in turns (ours 1, wget, ours 5, wget2, linkchecker in the first three rounds, then a bare client over 1
// and 5 connections, which asks for as many pages and does nothing else: the floor), so that a busy
// stretch of the machine falls on all alike; each reports the median of its runs (QX_BENCH_RUNS, 7 by
// default) with the CPU time it used (user + system); items_per_s counts the pages and broken links
// visited; server_cpu_s and server_busiest_worker_s say what lighttpd spent on the run, in all and in its
// busiest worker (a worker busy for most of a run's time is what bounds that run). Before the rounds one
// crawl of ours makes the data root (and warms the server's file cache for every side).
//
// Run it with the timed sides on cores of their own, the server on others:
//   taskset -c 4,5 env QX_BENCH_CPUS=6,7 build/release/sitemap/lib/bench_sitemap_crawl
// (lighttpd stays on the benchmark's cores 4,5; every timed side runs under `taskset -c 6,7`).
// Where the server runs changes every side's figure alike: on a virtual machine a wake-up on another
// core is dear, and with a side on the server's cores its pages per second can double or triple. Only
// ratios taken with the same layout for every side compare.
//
// BM_Ratios reports ratios of the medians: 1 thread against wget (goal at least 3), 5 threads against
// our 1 thread (goal at least 3.5), 5 threads against wget2 (goal at least 3) and 1 thread against
// linkchecker (goal at least 5), and bare5_vs_bare1, what 5 connections gain on this machine when the
// client costs nothing. Every run checks its URL set: ours (the link database), wget's (its log)
// and wget2's (its site statistics, all GET) must each find exactly the site's pages and broken links,
// and linkchecker the broken links; each crawl of ours then writes its sitemap (untimed), which must
// name exactly the pages that answer 200 (no redirect, no broken link, nothing robots.txt closes). A
// run that differs fails the benchmark, and url_sets_equal says they all agreed.
//
// BM_Generate writes the sitemap of 10,000 and 100,000 rows (split, gzip): time per row should be flat.
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewScaner.h"

#include "web/bench/TimedProcess.h"
#include "web/tests/http/ProxyPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPages = 10000;
constexpr int kChildren = 8;
constexpr int kBrokenEvery = 500;
// Page n links /old/n.html, which redirects to /moved/n/ (its relative link "child.html" is /moved/n/child.html)
// and /private/n.html, which robots.txt closes.
constexpr int kRedirectEvery = 50;
constexpr int kPrivateEvery = 250;

struct Site {
    QTemporaryDir dir;
    std::unique_ptr<WebServerPeer> server;
    int port = 0;
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QString base() const { return QStringLiteral("http://") + host(); }
    QSet<QString> pages;  // every page a crawl must find (as absolute URLs): the site's answers 200
    QSet<QString> broken; // the missing pages linked
    int redirects = 0;    // the addresses linked that redirect
};
Site *g_site = nullptr;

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
    if (n % kRedirectEvery == 0)
        links += "<a href=\"/old/" + QByteArray::number(n) + ".html\">moved</a>\n";
    if (n % kPrivateEvery == 0)
        links += "<a href=\"/private/" + QByteArray::number(n) + ".html\">private</a>\n";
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
    for (int n = 0; n < kPages; n += kRedirectEvery)
        if (!writeFile(root + QStringLiteral("/moved/%1/index.html").arg(n),
                       "<html><body><a href=\"child.html\">child</a> <a href=\"../../p/" + QByteArray::number(n) +
                           ".html\">back</a></body></html>\n") ||
            !writeFile(root + QStringLiteral("/moved/%1/child.html").arg(n), "<html><body>child</body></html>\n"))
            return false;
    for (int n = 0; n < kPages; n += kPrivateEvery)
        if (!writeFile(root + QStringLiteral("/private/%1.html").arg(n), "<html><body>private</body></html>\n"))
            return false;
    if (!writeFile(root + "/robots.txt", "User-agent: *\nDisallow: /private/\n"))
        return false;
    // The "LinkChecker" header lets linkchecker go above 10 requests a second on this host; several
    // server processes keep the server from being what five crawl threads measure.
    s.server = std::make_unique<WebServerPeer>(
        root, "server.modules = (\"mod_setenv\", \"mod_redirect\")\n"
              "setenv.add-response-header = (\"LinkChecker\" => \"benchmark\")\n"
              "url.redirect = (\"^/old/([0-9]+)\\.html$\" => \"/moved/$1/\")\n"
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
    for (int n = 0; n < kPages; n += kRedirectEvery) {
        s.pages.insert(s.base() + QStringLiteral("/moved/%1/").arg(n));
        s.pages.insert(s.base() + QStringLiteral("/moved/%1/child.html").arg(n));
        ++s.redirects;
    }
    return true;
}

// The CPU time (user + system, in seconds) of each process of the server's group, by process id.
std::map<int, double> serverCpu()
{
    std::map<int, double> out;
    const pid_t group = g_site->server->ProcessGroup();
    static const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !f.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ..."; utime and stime are the 12th and 13th fields after the name.
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && fields[2].toInt() == group)
            out[pid] = (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return out;
}

// A side's run with what the server spent on it: its CPU in all and that of its busiest worker (a worker
// busy for most of the run's time is what bounds it).
SideRun withServerCpu(const std::function<SideRun()> &run)
{
    const std::map<int, double> before = serverCpu();
    SideRun r = run();
    double total = 0, busiest = 0;
    for (const auto &[pid, cpu] : serverCpu()) {
        const auto it = before.find(pid);
        const double spent = cpu - (it == before.end() ? 0 : it->second);
        total += spent;
        busiest = std::max(busiest, spent);
    }
    r.counters["server_cpu_s"] = total;
    r.counters["server_busiest_worker_s"] = busiest;
    return r;
}

QString setProblem(const QString &who, const QSet<QString> &pages, const QSet<QString> *broken)
{
    if (pages == g_site->pages && (!broken || *broken == g_site->broken))
        return {};
    return QStringLiteral("%1 found %2 pages (the site has %3) and %4 broken links (%5)")
        .arg(who).arg(pages.size()).arg(g_site->pages.size()).arg(broken ? broken->size() : -1)
        .arg(g_site->broken.size());
}

QSet<QString> column(const QString &database, const char *sql)
{
    QSet<QString> out;
    QProcess q;
    q.start("sqlite3", {database, QString::fromLatin1(sql)});
    q.waitForFinished(-1);
    for (const QString &l : QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QString u = l.trimmed();
        out.insert(u == g_site->base() ? u + "/" : u);
    }
    return out;
}

// The data root every crawl of ours starts from: the project of the site, with its scan parameters and
// without a link database. Made by one untimed crawl.
struct OurRoot {
    QTemporaryDir dir;
    QString template_, problem;
    QString databaseRelative; // the project's link database, relative to the data root
};

QString runLine(const QByteArray &output, const QString &name)
{
    for (const QString &l : QString::fromUtf8(output).split('\n'))
        if (l.startsWith(name + QStringLiteral(": ")))
            return l.mid(name.size() + 2).trimmed();
    return {};
}

QStringList crawlArgs(int threads, bool firstRun)
{
    QStringList args = {QStringLiteral("crawl"), g_site->host(), QStringLiteral("--restart"), QStringLiteral("--threads"),
                        QString::number(threads)};
    if (firstRun)
        args << QStringLiteral("--set") << QStringLiteral("UseOnlyWorkLinks=0");
    return args;
}

bool copyTree(const QString &from, const QString &to)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    return cp.waitForFinished(-1) && cp.exitCode() == 0;
}

const OurRoot &ourRoot()
{
    static OurRoot root;
    static const bool made = [] {
        root.template_ = root.dir.filePath(QStringLiteral("template"));
        const TimedProcess first = RunTimedProcess(QStringLiteral(QX_SITEMAP_TOOL), crawlArgs(1, true), {},
                                                   {QStringLiteral("QUORVEX_HOME=") + root.template_ + "/"});
        const QString database = runLine(first.output, QStringLiteral("database"));
        if (first.exitCode != 0 || database.isEmpty()) {
            root.problem = QStringLiteral("the first crawl failed: ") + QString::fromUtf8(first.output);
            return false;
        }
        root.databaseRelative = QDir(root.template_).relativeFilePath(database);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(database + suffix);
        return true;
    }();
    (void)made;
    return root;
}

// The URLs of the sitemap a crawl's data root gives (untimed): the generation dialog's one XML file.
QSet<QString> sitemapOf(const QString &home)
{
    const QString file = home + QStringLiteral("/sitemap.xml");
    QProcess gen;
    gen.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEX_HOME"), home + "/");
        return env;
    }());
    gen.start(QStringLiteral(QX_SITEMAP_TOOL), {QStringLiteral("generate"), g_site->host(), QStringLiteral("--target"), file});
    gen.waitForFinished(-1);
    QSet<QString> out;
    QFile f(file);
    if (gen.exitCode() != 0 || !f.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression loc(QStringLiteral("<loc>([^<]*)</loc>"));
    for (auto it = loc.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) {
        const QString u = it.next().captured(1);
        out.insert(u == g_site->base() ? u + "/" : u);
    }
    return out;
}

SideRun crawlOurs(int threads)
{
    SideRun r;
    const OurRoot &root = ourRoot();
    if (!root.problem.isEmpty()) {
        r.problem = root.problem;
        return r;
    }
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    if (!copyTree(root.template_, home)) {
        r.problem = QStringLiteral("cannot copy the data root");
        return r;
    }
    const TimedProcess p = RunTimedProcess(QStringLiteral(QX_SITEMAP_TOOL), crawlArgs(threads, false), {},
                                           {QStringLiteral("QUORVEX_HOME=") + home + "/"});
    if (p.exitCode != 0) {
        r.problem = QStringLiteral("qxsitemap failed: ") + QString::fromUtf8(p.output);
        return r;
    }
    const QString database = home + "/" + root.databaseRelative;
    const QSet<QString> found = column(database, "select url from dumptable where isbreakurl=0 and redirecturl is null");
    const QSet<QString> broken = column(database, "select url from dumptable where isbreakurl=1");
    const QString who = QStringLiteral("the crawl with %1 threads").arg(threads);
    QString problem = setProblem(who, found, &broken);
    if (problem.isEmpty())
        problem = setProblem(who + QStringLiteral(" (its sitemap)"), sitemapOf(home), nullptr);
    return SideRunOf(p, problem);
}

SideRun crawlWget()
{
    QTemporaryDir work;
    const QString log = work.filePath(QStringLiteral("wget.log"));
    const TimedProcess p = RunTimedProcess(QStringLiteral("wget"),
                                           {"-r", "-l", "inf", "-nv", "--no-proxy", "--delete-after", "-o", log,
                                            "-P", work.filePath("out"), g_site->base() + "/"});
    QFile f(log);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // "... URL:http://host/p/1.html [83/83] -> ..." for a page; "http://host/missing/0.html:" and then
    // "... ERROR 404: Not Found." for a broken link.
    QSet<QString> pages, broken;
    static const QRegularExpression ok(QStringLiteral("URL:\\s*(\\S+) \\["));
    static const QRegularExpression missing(QStringLiteral("(?m)^(http\\S+):\\n\\S+ \\S+ ERROR 404"));
    for (auto it = ok.globalMatch(text); it.hasNext();) {
        const QString u = it.next().captured(1);
        if (!u.endsWith(QLatin1String("/robots.txt")))
            pages.insert(u);
    }
    for (auto it = missing.globalMatch(text); it.hasNext();) {
        const QString u = it.next().captured(1);
        if (!u.endsWith(QLatin1String("/robots.txt")))
            broken.insert(u);
    }
    const QString problem = setProblem(QStringLiteral("wget"), pages, &broken);
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", text.left(2000).toUtf8().constData());
    return SideRunOf(p, problem);
}

SideRun crawlWget2()
{
    QTemporaryDir work;
    const QString stats = work.filePath("site.csv");
    const TimedProcess p = RunTimedProcess(QStringLiteral("wget2"),
                                           {"-r", "-l", "inf", "-q", "--no-proxy", "--max-threads=5", "--delete-after",
                                            "-P", work.filePath("out"), "--stats-site=csv:" + stats,
                                            g_site->base() + "/"});
    QFile f(stats);
    const QString csv = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // ID,ParentID,URL,Status,Link,Method,...: the pages answered 200, the links answered 404; Method 1 is GET.
    QSet<QString> pages, broken;
    bool onlyGet = true;
    for (const QString &line : csv.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        if (fields.size() < 6 || fields[0] == QLatin1String("ID") || fields[2].endsWith(QLatin1String("/robots.txt")))
            continue;
        onlyGet = onlyGet && fields[5] == QLatin1String("1");
        if (fields[3] == QLatin1String("200"))
            pages.insert(fields[2]);
        else if (fields[3] == QLatin1String("404"))
            broken.insert(fields[2]);
    }
    const QString problem = setProblem(QStringLiteral("wget2"), pages, &broken);
    return SideRunOf(p, problem.isEmpty() && !onlyGet ? QStringLiteral("wget2 sent another method than GET") : problem);
}

SideRun crawlLinkchecker()
{
    QTemporaryDir work;
    const QString rc = work.filePath("linkcheckerrc");
    writeFile(rc, "[checking]\nthreads=10\nmaxrequestspersecond=100000\n[output]\nlog=text\n");
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const TimedProcess p = RunTimedProcess(QStringLiteral("linkchecker"),
                                           {"-f", rc, "-t", "10", "--no-status", "--no-warnings", g_site->base() + "/"},
                                           work.path());
    const QString out = QString::fromUtf8(p.output);
    QSet<QString> broken;
    static const QRegularExpression url(QStringLiteral("(?m)^Real URL\\s+(\\S+)"));
    for (auto it = url.globalMatch(out); it.hasNext();)
        broken.insert(it.next().captured(1));
    if (broken == g_site->broken)
        return SideRunOf(p);
    std::fprintf(stderr, "%s\n", out.right(3000).toUtf8().constData());
    return SideRunOf(p, QStringLiteral("linkchecker reports %1 broken links, the site has %2")
                            .arg(broken.size()).arg(g_site->broken.size()));
}

// The floor: as many requests as a crawl of ours makes, for the site's pages, by a client that does
// nothing else (sitemap/bench/bare_http_client.cpp), over 1 and 5 connections.
SideRun bareClient(int connections)
{
    const int requests = int(g_site->pages.size() + g_site->broken.size()) + g_site->redirects + 1; // and robots.txt
    const TimedProcess p = RunTimedProcess(QStringLiteral(QX_BARE_CLIENT),
                                           {QString::number(g_site->port), QString::number(connections),
                                            QString::number(requests), QString::number(kPages)});
    return SideRunOf(p, p.exitCode == 0 ? QString() : QStringLiteral("bare_http_client: ") + QString::fromUtf8(p.output));
}

enum Crawler { Ours1, Wget, Ours5, Wget2, Linkchecker, Bare1, Bare5 };
constexpr int kLinkcheckerRounds = 3;

const SideSeries &series()
{
    static const SideSeries all = [] {
        (void)ourRoot(); // its untimed first crawl is no side's server time
        return RunInTurns({{Ours1, [] { return withServerCpu([] { return crawlOurs(1); }); }},
                           {Wget, [] { return withServerCpu(crawlWget); }},
                           {Ours5, [] { return withServerCpu([] { return crawlOurs(5); }); }},
                           {Wget2, [] { return withServerCpu(crawlWget2); }},
                           {Linkchecker, [] { return withServerCpu(crawlLinkchecker); }, kLinkcheckerRounds},
                           {Bare1, [] { return withServerCpu([] { return bareClient(1); }); }},
                           {Bare5, [] { return withServerCpu([] { return bareClient(5); }); }}},
                          BenchRuns(7));
    }();
    return all;
}

void BM_Crawl(benchmark::State &state, Crawler side)
{
    // Items are the pages, broken links and redirects each crawl visits.
    ReportSide(state, series(), side, double(g_site->pages.size() + g_site->broken.size() + g_site->redirects));
}

void BM_Ratios(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const SideSeries &s = series();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(s.problem.toUtf8().constData());
        return;
    }
    const double ours1 = s.median(Ours1), ours5 = s.median(Ours5);
    state.counters["threads1_vs_wget"] = s.median(Wget) / ours1;        // goal >= 3
    state.counters["threads5_vs_threads1"] = ours1 / ours5;             // goal >= 3.5
    state.counters["threads5_vs_wget2"] = s.median(Wget2) / ours5;      // goal >= 3
    state.counters["threads1_vs_linkchecker"] = s.median(Linkchecker) / ours1; // goal >= 5
    // What the round trips alone allow: the bare client's 5 connections against its 1.
    if (s.runs.count(Bare1) && s.runs.count(Bare5))
        state.counters["bare5_vs_bare1"] = s.median(Bare1) / s.median(Bare5);
    state.counters["url_sets_equal"] = 1;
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

#define QX_CRAWL_SIDE(name, side) \
    BENCHMARK_CAPTURE(BM_Crawl, name, side)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()
QX_CRAWL_SIDE(ours_1_thread, Ours1);
QX_CRAWL_SIDE(wget, Wget);
QX_CRAWL_SIDE(ours_5_threads, Ours5);
QX_CRAWL_SIDE(wget2_5_threads, Wget2);
QX_CRAWL_SIDE(linkchecker_10_threads, Linkchecker);
QX_CRAWL_SIDE(bare_client_1_connection, Bare1);
QX_CRAWL_SIDE(bare_client_5_connections, Bare5);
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
