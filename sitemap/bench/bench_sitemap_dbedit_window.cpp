// The link-database editor window from creation to its loaded state (the load behind the wait window,
// then one paint of the rows in sight) over a site of 1,000, 5,000 and 20,000 pages: the time should
// grow linearly with the rows. The wait window's designed 700 ms pause before its worker starts is left
// out (a constant of every wait window, not of the editor).
#include "EditBenchSite.h"
#include "EditBenchWindow.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/testsupport/WaitFor.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

void BM_EditorWindowLoad(benchmark::State &state)
{
    const int rows = int(state.range(0));
    EditBenchSite s(rows);
    s.site->Stats.LinksFound = rows;
    for (auto _ : state) {
        TSiteMapNewEditDBForm::THooks hooks = EditBenchHooks();
        hooks.message = [](const QString &, bool) { return true; };
        TSiteMapNewEditDBForm editor(s.site, nullptr, hooks, s.root);
        editor.resize(900, 500);
        editor.show();
        editor.StartLoad(); // the load timer's step at once rather than after its pause
        if (!qx::test::WaitFor([&] { return editor.Model().List(0).TotalCount() == rows; }, std::chrono::minutes(5)))
            state.SkipWithError("rows missing");
        const QPixmap shot = editor.InsideList->viewport()->grab();
        benchmark::DoNotOptimize(shot);
        s.site->CloseDb();
    }
    state.SetComplexityN(rows);
}

BENCHMARK(BM_EditorWindowLoad)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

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
