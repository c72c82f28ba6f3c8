// Back-link checker speed: 500 pages of a loopback site on 5 workers against curl fetching the same
// pages 5 at a time in the same run (x_curl: our seconds over curl's; each of our checks also probes
// robots.txt, so two requests a page against curl's one), and rules 4 and 5 over pages of growing size
// (linear).
#include "audits/backlink/BackLinkPageModel.h"
#include "audits/backlink/BackLinkRun.h"
#include "foundation/threads/ThreadsListAction.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The same text is written into the served pages and searched for by the rules, so the two cannot
// drift apart.
const char *kLink = "<a href=\"http://my.ru/\">my</a>";
constexpr int kPages = 500;

// Every page gets its own route: a div with 8,000 bytes of filler, then a div with the link.
struct Site {
    qx::TFakeHttpService service;
    QStringList urls;
    Site()
    {
        const QByteArray filler(8000, 'x');
        for (int i = 0; i < kPages; ++i) {
            const QString path = QString("/p%1.html").arg(i);
            service.routeBody(path, "text/html", "<html><body><div>" + filler + "</div><div>" + kLink + "</div></body></html>");
            urls << service.url(path);
        }
    }
};

Site &TheSite()
{
    // The 500 routes are built on the first call and reused afterwards, outside any timed loop.
    static Site site;
    return site;
}

// Returns wall-clock seconds including the start of the curl process, or 0 if the list cannot be
// written, curl cannot start, or it runs beyond ten minutes.
double CurlSeconds(const QStringList &urls)
{
    QTemporaryDir dir;
    QFile config(dir.path() + "/urls");
    if (!config.open(QIODevice::WriteOnly))
        return 0;
    for (const QString &u : urls)
        config.write("url = \"" + u.toUtf8() + "\"\noutput = \"/dev/null\"\n");
    // Closing flushes the buffered lines to disk before curl reads the file.
    config.close();
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", {"--silent", "--noproxy", "*", "--parallel", "--parallel-max", "5", "--config", config.fileName()});
    if (!curl.waitForFinished(600000))
        return 0;
    return timer.nsecsElapsed() / 1e9;
}

void BM_Run500PagesOnFiveWorkers(benchmark::State &state)
{
    Site &site = TheSite();
    qx::BackLinkRunParams params;
    params.linkText = kLink;
    double ours = 0;
    double curl = 0;
    int found = 0;
    for (auto _ : state) {
        // The first vector owns the pages and the second only points at them. Both are declared
        // before the run, so they outlive it.
        std::vector<std::unique_ptr<TBackLinkCheckListItem>> pages;
        std::vector<TBackLinkCheckListItem *> list;
        for (const QString &u : site.urls) {
            pages.push_back(std::make_unique<TBackLinkCheckListItem>(u));
            list.push_back(pages.back().get());
        }
        QElapsedTimer timer;
        timer.start();
        TCheckLinkSetOnUrlAction run(list, 5, params);
        QEventLoop loop;
        // The connection is made before Start so that the finishing signal cannot be missed. If
        // the run has already ended when Start returns, quit would have reached a loop that was
        // not yet running, and entering it would wait forever; hence the Finished test.
        QObject::connect(&run, &TCheckLinkSetOnUrlAction::RunFinished, &loop, &QEventLoop::quit);
        run.Start();
        if (!run.Finished())
            loop.exec();
        ours += timer.nsecsElapsed() / 1e9;
        found = 0;
        for (auto *p : list)
            found += p->CheckStatus() == bcsFound ? 1 : 0;
        // The curl run is kept out of the benchmark's own time; the ratio uses the two separately
        // kept sums.
        state.PauseTiming();
        curl += CurlSeconds(site.urls);
        state.ResumeTiming();
    }
    // Holds the count of the last iteration only; 500 means that the link was found on every page.
    state.counters["found"] = found;
    // If three runs take 6 s and curl's three take 3 s, the counter is 2. A zero curl sum gives 0
    // instead of a division by zero.
    state.counters["x_curl"] = curl > 0 ? ours / curl : 0;
}
BENCHMARK(BM_Run500PagesOnFiveWorkers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A page of `divs` small elements with the link in the last one.
QString TagPage(int divs)
{
    QString page;
    // An element takes 35 characters with a one-digit number and 39 with a five-digit one; the
    // extra 100 covers the last element, which has 59.
    page.reserve(divs * 40 + 100);
    for (int i = 0; i < divs; ++i)
        page += QStringLiteral("<div style=\"color:red\">text %1</div>").arg(i);
    return page + QStringLiteral("<div style=\"color:red\">") + QString::fromUtf8(kLink) + QStringLiteral("</div>");
}

// Both tags are set to div, and the type decides which check runs. Preparing the page text is
// inside the timed loop, so the figure covers preparation plus the rule.
void TagRule(benchmark::State &state, uint8_t type)
{
    TBackLinkCheckScaner scanner;
    scanner.FLinkText = kLink;
    TBackLinkCheckListRule rule;
    rule.FRuleType = type;
    rule.FHolderTag = QStringLiteral("div");
    rule.FForbiddenTag = QStringLiteral("div");
    const QString page = TagPage(int(state.range(0)));
    TBackLinkCheckListItem item;
    bool pass = false;
    for (auto _ : state) {
        scanner.PreparePageText(page);
        pass = type == blrHolderTag ? scanner.CheckForPlacedInTag(&item, rule) : scanner.CheckForNotPlacedInTag(&item, rule);
        benchmark::DoNotOptimize(pass);
    }
    // Complexity is fitted against characters, not elements: 256 divs make a page of 9,421
    // characters.
    state.SetComplexityN(page.size());
    state.counters["pass"] = pass;
}

void BM_HolderTagRule(benchmark::State &state) { TagRule(state, blrHolderTag); }
void BM_ForbiddenTagRule(benchmark::State &state) { TagRule(state, blrForbiddenTag); }
BENCHMARK(BM_HolderTagRule)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForbiddenTagRule)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// The checker's page list: a template of n pages loaded into the shown list, n lines added to n pages
// (each line looked up among the known addresses), and sorting the list by address.
std::vector<std::unique_ptr<TBackLinkCheckListItem>> ManyPages(int n, const char *prefix)
{
    std::vector<std::unique_ptr<TBackLinkCheckListItem>> pages;
    for (int i = 0; i < n; ++i) {
        // 7919 is prime and shares no factor with the sizes used, so every number from 0 to n - 1
        // occurs once, in mixed order. For n = 1000 the sequence starts 0, 919, 838, 757. The
        // product stays within int up to n of about 271,000.
        auto p = std::make_unique<TBackLinkCheckListItem>(QString("http://%1%2.example.com/page").arg(prefix).arg((i * 7919) % n));
        TBackLinkCheckListRule rule;
        rule.FRuleType = blrHolderTag;
        rule.FHolderTag = "div";
        // The display name is derived from the rule, so the type and tag must be set first.
        rule.FName = qx::BackLinkRuleDisplayName(rule);
        p->AddRuleCopy(rule);
        pages.push_back(std::move(p));
    }
    return pages;
}

void BM_TemplateToShownList(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    TBackLinkCheckTemplate t(dir.path() + "/");
    t.Name = "bench";
    qx::BackLinkWorkspace w;
    w.linkText = kLink;
    w.pages = ManyPages(n, "t");
    // After SkipWithError the loop below is not entered, so an unsaved template yields an error
    // and no timing.
    if (!t.SaveTemplate(w))
        state.SkipWithError("template not saved");
    for (auto _ : state) {
        qx::BackLinkPageModel model;
        model.Change([&](qx::BackLinkWorkspace &ws) { (void)t.LoadTemplate(ws); });
        // Reads a cell of the last row, which exists only if all n pages were loaded.
        benchmark::DoNotOptimize(model.index(n - 1, 4).data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TemplateToShownList)->Arg(1000)->Arg(5000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_AddLinesToPages(benchmark::State &state)
{
    const int n = int(state.range(0));
    QStringList lines;
    // None of these hosts occurs among the model's "p" pages, so each line is a new address and
    // its lookup finds no match.
    for (int i = 0; i < n; ++i)
        lines << QString("New%1.Example.com/page").arg(i);
    for (auto _ : state) {
        state.PauseTiming();
        qx::BackLinkPageModel model;
        model.Change([&](qx::BackLinkWorkspace &ws) { ws.pages = ManyPages(n, "p"); });
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.AddPages(lines, {}));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddLinesToPages)->Arg(1000)->Arg(5000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_SortByAddress(benchmark::State &state)
{
    const int n = int(state.range(0));
    qx::BackLinkPageModel model;
    model.Change([&](qx::BackLinkWorkspace &ws) { ws.pages = ManyPages(n, "s"); });
    bool up = true;
    for (auto _ : state) {
        // The order flips each time; otherwise every pass after the first would sort an already
        // sorted list.
        model.sort(0, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        up = !up;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SortByAddress)->Arg(1000)->Arg(5000)->Arg(20000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Proxy settings are removed before any request, since the traffic is meant for the loopback
    // service.
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
