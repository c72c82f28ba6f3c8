// Long link lists in the sitemap's link-database editor, driven offscreen as a user drives it: n page
// addresses pasted into the add dialog, all selected, the selection inverted and made again, the
// selected links changed (priority, frequency and date through the change dialog), then deleted. Time
// against rows should be linear, and no step may keep the window from answering (longest_gap_ms).
#include "EditBenchSite.h"
#include "EditBenchWindow.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/testsupport/ListWindowBench.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableView>
#include <Qsci/qsciscintilla.h>

namespace {

void BM_SiteMapLinkEditor(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        EditBenchSite s(1);
        s.site->Stats.LinksFound = 1;
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        const TSiteMapNewEditDBForm::THooks hooks = EditBenchHooks();
        TSiteMapNewEditDBForm editor(s.site, nullptr, hooks, s.root);
        editor.resize(900, 500);
        editor.show();
        editor.StartLoad();
        qx::test::ListWindowRun run(state);
        if (!qx::test::WaitFor([&] { return editor.Model().List(0).TotalCount() == 1; })) {
            run.Fail("the editor did not load");
            break;
        }
        QTableView *view = editor.GetActiveList();
        const auto command = [&](const char *name) { return editor.findChild<QAction *>(QLatin1String(name)); };
        QString lines;
        lines.reserve(n * 40);
        for (int i = 0; i < n; ++i)
            lines += QStringLiteral("http://bench.test/added/page-%1.html\n").arg(i);
        run.Step("add", [&] {
            QApplication::clipboard()->setText(lines);
            qx::test::WhenModalOfTypeShows<TAddLinksToSiteMapNewDBForm>([&run](TAddLinksToSiteMapNewDBForm *dialog) {
                run.PasteThenClick([dialog] { dialog->Memo1->paste(); }, dialog->Button1);
            });
            command("AddLinks")->trigger();
        }, [&] { return editor.Model().List(0).TotalCount() == n + 1 && !QApplication::activeModalWidget(); });
        run.Step("select_all", [&] { command("SelectAllItem")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == n + 1, "all selected");
        run.Step("invert", [&] { command("InvertItem")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == 0, "none selected");
        run.Step("select_all_again", [&] { command("SelectAllItem")->trigger(); }, [] { return true; });
        bool changed = false;
        run.Step("check", [&] {
            qx::test::WhenModalOfTypeShows<TAddLinksToSiteMapNewDBForm>([&](TAddLinksToSiteMapNewDBForm *dialog) {
                dialog->ComboBox2->setCurrentIndex(dialog->ComboBox2->count() - 1);
                dialog->Button1->click();
                changed = true;
            });
            command("ModifyLinks")->trigger();
        }, [&] { return changed && !QApplication::activeModalWidget(); });
        // Deleting every row is the delete-all command; one row stays out so that the selected rows go.
        view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        run.Step("remove", [&] { command("N23")->trigger(); },
                 [&] { return editor.Model().List(0).TotalCount() == 1 && !QApplication::activeModalWidget(); });
        run.Finish();
        s.site->CloseDb();
    }
}
BENCHMARK(BM_SiteMapLinkEditor)->Apply(qx::test::ListRowCounts);

} // namespace

int main(int argc, char **argv)
{
    qx::FixNumericLocale();
    return qx::test::RunListWindowBenchmarks(argc, argv);
}
