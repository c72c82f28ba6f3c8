// The text windows' loads: a 5 MB page through TContSourceLoader against a loopback service, with
// x_curl comparing it with `curl` fetching the same page in the same process run (goal: at most 1.5);
// and filling the content window's body list with 1,000 to 50,000 rows (goal: linear in the rows,
// ns_per_row about constant).
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "texttools/content/ContentAnalizModel.h"
#include "texttools/keygen/KeyGenWorkers.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

// Times two loads: a page fetched by a loader worker from a fake HTTP service in this process, and
// a list model filled and read back row by row. PageView is the loader's view: it hands over the
// address, keeps only the length of the text, and raises finished, which BM_LoadPage waits for
// before it reads the clock and lets curl fetch the same address. BM_FillBodyList needs neither
// service nor worker.
struct PageView : qx::KeyGenLoaderView {
    qsizetype length = 0;
    bool finished = false;
    QString address;
    QString LoaderStarts(TContSourceLoader *) override { return address; }
    void LoaderProgress(int64_t, int) override {}
    void LoaderText(const QString &text) override { length = text.size(); }
    void LoaderFinished(const QString &) override { finished = true; }
};

void BM_LoadPage(benchmark::State &state)
{
    // A proxy set in the environment could come between a client and the loopback service; curl
    // gets --noproxy for the same reason.
    for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        qunsetenv(v);
    qx::TFakeHttpService service;
    QByteArray page = "<html><body>";
    while (page.size() < 5 * 1024 * 1024)
        page += "<p>Слон и кот идут по дороге, a quick brown fox jumps over the lazy dog.</p>\n";
    page += "</body></html>";
    service.routeBody("/", "text/html; charset=utf-8", page);
    double ours = 0, theirs = 0;
    qsizetype length = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        PageView view;
        view.address = service.url("/");
        {
            // The inner scope ends the worker before the clock is read, so its teardown counts in
            // our time; view is declared outside it because the worker is given a pointer to it.
            auto loader = qx::MakeWorker<TContSourceLoader>(&view, QStringList());
            loader->ProcessAction();
            qx::test::WaitFor([&] { return view.finished; }, std::chrono::minutes(10));
        }
        ours += timer.nsecsElapsed() / 1e9;
        length = view.length;
        state.PauseTiming();
        timer.restart();
        QProcess curl;
        curl.start("curl", {"-s", "--noproxy", "*", "-o", "/dev/null", service.url("/")});
        curl.waitForFinished(600000);
        theirs += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["chars"] = double(length);
    // Both are sums over the rounds, so this is a ratio of totals: 0.3 s against 0.2 s gives 1.5.
    state.counters["x_curl"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FillBodyList(benchmark::State &state)
{
    std::vector<qx::ContentRow> rows;
    for (int64_t i = 0; i < state.range(0); ++i)
        rows.push_back(qx::ContentRow{QStringLiteral("слово%1").arg(i), int32_t(i % 7 + 1), 0.001L, i % 2 == 0});
    qx::ContentListModel model(qx::ContentListModel::Kind::Body);
    for (auto _ : state) {
        model.SetRows(rows);
        // What a view asks of every row it shows.
        for (int r = 0; r < model.rowCount(); ++r)
            benchmark::DoNotOptimize(model.CellText(r, 0));
    }
    // The rate is rows per second, and the inversion turns it into seconds per row: 10,000 rows in
    // 1 ms give 1e-7, that is 100 ns.
    state.counters["ns_per_row"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillBodyList)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
