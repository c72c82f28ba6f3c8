// History export speed: sites x dates x 2 columns of loaded history into a workbook, from the collecting
// to the saved file; the time per value should stay flat as the values grow. python3-openpyxl writes
// the same cells (one sheet per site, a row per date, the date and both values as texts) in the same
// run: x_openpyxl is our time over its time.
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/report/ExcelFullAnalizMonitorReporter.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Ignores the progress texts and only notes the end of the export, which BM_Export's wait polls
// through `done`.
struct Quiet : qx::ReportStatusView {
    bool done = false;
    void Status(const QString &, int) override {}
    void Finished(const QString &) override { done = true; }
};

// Run with -c, so sys.argv[1] to [3] are the site count, the date count and the output path. The
// clock starts after the imports, which keeps the interpreter's start out of the printed seconds.
// Days are written from the last to the first.
const char *kOpenpyxl = R"(
import sys, time, datetime, openpyxl
sites, dates, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
start = time.perf_counter()
book = openpyxl.Workbook(write_only=True)
first = datetime.date(2020, 1, 1)
for s in range(sites):
    sheet = book.create_sheet("site%d.ru" % s)
    sheet.append(["", "Date", "A", "B"])
    for d in range(dates - 1, -1, -1):
        day = (first + datetime.timedelta(days=d)).strftime("%d.%m.%Y")
        sheet.append(["", day, " %d +1 " % (d * 3), " %d -1 " % (d * 7)])
book.save(out)
print(time.perf_counter() - start)
)";

void BM_Export(benchmark::State &state)
{
    const int sitesCount = int(state.range(0)), dates = int(state.range(1));
    QTemporaryDir dir;
    TURLListElements sites(dir.path() + "/", "", nullptr);
    TColumnListElements columns(dir.path() + "/", "");
    TColumnListElement *a = columns.AddColumn("A", 0, true);
    TColumnListElement *b = columns.AddColumn("B", 0, true);
    std::vector<TURLListElement *> list;
    const QDate first(2020, 1, 1);
    for (int s = 0; s < sitesCount; ++s) {
        TURLListElement *site = sites.AddURL(QString("site%1.ru").arg(s), QString(), false);
        // Day d holds d * 3 in column A and d * 7 in column B, so day 2 (03.01.2020) has 6 and 14;
        // the script works out the same figures.
        for (int d = 0; d < dates; ++d)
            for (auto [column, value] : {std::pair{a, d * 3}, std::pair{b, d * 7}}) {
                auto *e = new TURLListHistoryElement(site);
                e->FColumnID = column->ColumnID();
                e->FDate = first.addDays(d).toString("dd.MM.yyyy");
                e->FValue = value;
                site->HistoryList().AddItem(e);
            }
        // The history is built in memory and is never saved here, so the mark is cleared once the
        // last element is in.
        site->SetModified(false);
        list.push_back(site);
    }
    double ours = 0;
    for (auto _ : state) {
        // Declared before the reporter that holds its address, so it outlives it; each iteration
        // starts with `done` false.
        Quiet view;
        auto reporter = qx::MakeWorker<TExcelFullAnalizMonitorReporter>(&view, list);
        reporter->FReportColumns = {a, b};
        reporter->FReportFile = dir.path() + "/ours.xlsx";
        reporter->Creater().FOpenAfterSave = false;
        QElapsedTimer timer;
        timer.start();
        reporter->ProcessAction();
        // The export is over when Finished has been called, not when ProcessAction returns, so the
        // timer is read after this wait.
        qx::test::WaitFor([&] { return view.done; }, std::chrono::minutes(30));
        ours += timer.nsecsElapsed() / 1e9;
    }
    // The mean of one export, comparable with the script's single run.
    ours /= double(state.iterations());
    QProcess py;
    // Started after the benchmark loop, so the script's time doesn't enter the benchmark's own
    // time.
    py.start("/usr/bin/python3", {"-c", kOpenpyxl, QString::number(sitesCount), QString::number(dates),
                                  dir.path() + "/theirs.xlsx"});
    // -1 waits without a time limit, as the largest size may take longer than the default wait.
    py.waitForFinished(-1);
    // Output that is no number, such as the empty one of a script that failed on its import,
    // becomes 0, and the ratio below is then left out.
    const double theirs = py.readAllStandardOutput().trimmed().toDouble();
    const double values = double(sitesCount) * dates * 2;
    state.counters["values"] = values;
    state.counters["us_per_value"] = ours * 1e6 / values;
    // Below 1 our export is the faster one: 0.5 s against 2 s gives 0.25.
    if (theirs > 0)
        state.counters["x_openpyxl"] = ours / theirs;
}
// The first two sizes both make 20,000 values, as 10 long sheets and as 50 short ones; the third
// makes 100,000.
BENCHMARK(BM_Export)->Args({10, 1000})->Args({50, 200})->Args({50, 1000})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
