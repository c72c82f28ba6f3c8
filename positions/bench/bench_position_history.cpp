// Position history speed: the history rows, the chart points and the workbook of one site with 10,000
// to 100,000 checks in two engine columns over 100 queries, each through its worker; all should grow
// linearly. python3-openpyxl writes the workbook's cells (a sheet per query, a row per date, the date and
// both positions as texts) in the same run: x_openpyxl is our time over its time.
#include "positions/history/PositionHistory.h"
#include "positions/history/PositionMonitorGraphScaner.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/report/ExcelPositionMonitorReporter.h"
#include "foundation/testsupport/ChildProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times three workers over the same kind of made-up check history: one fills the history model,
// one feeds a chart sink, one writes a workbook. A Fixture builds the site and its checks once per
// benchmark run, outside the timed loop, and each pass makes a fresh worker, starts it with
// ProcessAction and blocks in WaitFor before looking at the result. The workbook run then has a
// Python script write a comparable book and reports the ratio of the two times.
constexpr int kQueries = 100;

// The members depend on their order: sites needs the path of dir, and site is a pointer into
// sites. The checks are owned by the checks vector, while site->History only has raw pointers to
// them.
struct Fixture {
    QTemporaryDir dir;
    TPositionURLListElements sites{dir.path() + QStringLiteral("/engines/"), QString()};
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    std::vector<std::unique_ptr<TPositionURLListHistoryElement>> checks;

    explicit Fixture(int n)
    {
        for (int q = 0; q < kQueries; ++q)
            site->AddNewQuery(QStringLiteral("query %1").arg(q));
        const QDate first(2020, 1, 1);
        checks.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<TPositionURLListHistoryElement>();
            // Odd i go to G and even i to Y, so an even n gives n / 2 checks to each;
            // BM_GraphPoints counts on that half.
            c->ColumnId = i % 2 ? QStringLiteral("G") : QStringLiteral("Y");
            c->Query = QStringLiteral("query %1").arg(i % kQueries);
            // Integer division gives 200 checks in a row the same date, then steps one day back.
            // With n = 10,000, checks 0 to 199 lie 10,000 days after the first date, check 200
            // lies 9,999 days after it and the last check 9,951: 50 dates in all.
            c->Date = first.addDays(n - i / (2 * kQueries)).toString(QStringLiteral("dd.MM.yyyy"));
            c->Position = i % 50;
            c->RecNo = i + 1;
            // The raw pointer is taken before the move below empties c; moving a unique_ptr leaves
            // the element at its address, so the pointer in History stays good.
            site->History.append(c.get()); // newest first
            checks.push_back(std::move(c));
        }
    }
    // Members are destroyed in reverse order, so the checks go before sites. Emptying History
    // first keeps the site from holding pointers to freed checks while it is destroyed.
    ~Fixture() { site->History.clear(); }
};

// Counts the points and draws nothing, so the time measured is that of the worker and not of a
// chart.
struct CountingChart : qx::HistoryChartSink {
    int64_t points = 0;
    void SetDateGroupLimit(int) override {}
    void AddData(const QString &, const QString &, int64_t, TColor, TColor, int, bool) override { ++points; }
};

void BM_HistoryRows(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        qx::PositionHistoryModel model;
        qx::ScanProgress progress;
        // The worker is declared after the model and the progress object it points to, so it is
        // destroyed before them at the end of each pass.
        auto worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(&progress, &model, nullptr, f.site);
        worker->ProcessAction();
        worker->WaitFor();
        if (model.CheckCount() != state.range(0))
            state.SkipWithError("rows lost");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryRows)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_GraphPoints(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    std::vector<qx::PositionGraphRecord> records;
    // One record for each of the 100 queries, with its second member left empty; the worker gets
    // the same list in each pass.
    for (const auto &q : f.site->Queries)
        records.push_back({q.get(), {}});
    for (auto _ : state) {
        CountingChart chart;
        qx::ScanProgress wait;
        auto worker = qx::MakeWorker<TPositionMonitorGraphScaner>(&wait, QStringLiteral("G"), &chart, records, f.site);
        worker->FInterval = 0;
        worker->ProcessAction();
        worker->WaitFor();
        // Only column G is asked for, which has every second check: 10,000 checks must give 5,000
        // points.
        if (chart.points != state.range(0) / 2)
            state.SkipWithError("points lost");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GraphPoints)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Takes the number of sheets, the number of dates and the output path. The clock starts after the
// imports, so the printed seconds leave out the start of the interpreter and the loading of
// openpyxl. In write-only mode rows can only be appended, hence the dates run from the newest
// down, in the order they are to stand.
const char *kOpenpyxl = R"(
import sys, time, datetime, openpyxl
queries, dates, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
start = time.perf_counter()
book = openpyxl.Workbook(write_only=True)
first = datetime.date(2020, 1, 1)
for q in range(queries):
    sheet = book.create_sheet("query %d" % q)
    sheet.append(["", "Date", "Y", "G"])
    for d in range(dates, 0, -1):
        day = (first + datetime.timedelta(days=d)).strftime("%d.%m.%Y")
        sheet.append(["", day, " %d +1 " % (d % 50), " %d -1 " % (d % 50)])
book.save(out)
print(time.perf_counter() - start)
)";

struct QuietReport : qx::ReportStatusView {
    void Status(const QString &, int) override {}
};

void BM_Report(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture f(n);
    TPositionColumnListElements columns(f.dir.path() + QStringLiteral("/engines/"), QString());
    TPositionColumnListElement *y = columns.AddColumn(QStringLiteral("Y"), true);
    TPositionColumnListElement *g = columns.AddColumn(QStringLiteral("G"), true);
    // The fixture marks its checks with the letters G and Y. They are replaced by the ids of the
    // two columns just added, so that the checks and FPositionColumns speak of the same columns.
    for (const auto &c : f.checks)
        c->ColumnId = c->ColumnId == QLatin1String("G") ? g->ColumnId() : y->ColumnId();
    double ours = 0;
    for (auto _ : state) {
        QuietReport view;
        auto worker = qx::MakeWorker<TExcelPositionMonitorReporter>(&view, std::vector{f.site});
        worker->FPositionColumns = {y, g};
        worker->FReportFile = f.dir.path() + QStringLiteral("/ours.xlsx");
        worker->Creater().FOpenAfterSave = false;
        // A timer of its own, because the benchmark's clock also covers making and setting up the
        // worker. This one spans only the start of the work to its end, which compares better with
        // the script's own figure.
        QElapsedTimer timer;
        timer.start();
        worker->ProcessAction();
        worker->WaitFor();
        ours += double(timer.nsecsElapsed()) / 1e9;
        // An empty result text means success; otherwise it holds the message to show.
        if (!worker->ResultText().isEmpty())
            state.SkipWithError(qPrintable(worker->ResultText()));
    }
    ours /= double(state.iterations());
    // Run once, after the loop. With n = 10,000 the script gets 100 sheets of 50 dates: 5,000 rows
    // with two positions each, so 10,000 positions, as many as there are checks.
    const auto py = qx::test::RunChild(QStringLiteral("/usr/bin/python3"),
                                       {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxl), QString::number(kQueries),
                                        QString::number(n / (2 * kQueries)), f.dir.path() + QStringLiteral("/theirs.xlsx")},
                                       {}, 3600000);
    const double theirs = py.out.trimmed().toDouble();
    // Seconds to microseconds per check: 0.5 s for 10,000 checks is 50.
    state.counters["us_per_check"] = ours * 1e6 / n;
    if (theirs > 0)
        state.counters["x_openpyxl"] = ours / theirs;
    state.SetComplexityN(n);
}
BENCHMARK(BM_Report)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
