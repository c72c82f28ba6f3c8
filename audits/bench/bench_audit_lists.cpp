// Long page lists in the back-link checker and the mass check, driven offscreen as a user drives them:
// n page addresses pasted into the add dialog, all selected, the window's command over the selection
// (the back-link check started and interrupted as soon as its run window answers; the mass check's reset
// of the selected rows, its run needing the search engines), the selection inverted and made again, then
// deleted.
// Time against rows should be linear, and no step may keep the window from answering (longest_gap_ms).
#include "audits/backlink/BackLinkPageModel.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/ui/backlink/BackLinkDialogs.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/backlink/CheckLinkSetOnUrlActionForm.h"
#include "audits/ui/masscheck/MassCheckDialogs.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/ListWindowBench.h"
#include "foundation/threads/ThreadObject.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// Numbering starts at 0, so n = 3 gives page0, page1 and page2. The lines are all different, which
// matters because the "add" steps wait for exactly n rows.
QString pageLines(int n, const QString &site)
{
    QString text;
    // A loopback site with a five-digit port and a five-digit page number needs 22 + 15 + 1 = 38
    // characters a line, so 40 avoids regrowing the string.
    text.reserve(n * 40);
    for (int i = 0; i < n; ++i)
        text += site + QStringLiteral("/page%1.html\n").arg(i);
    return text;
}

// The user's paste into a page list dialog, then a click on OK.
template <class Dialog>
void pasteAndConfirm(qx::test::ListWindowRun &run, const QString &lines)
{
    // The clipboard and the dialog hook are prepared before the caller triggers the command that
    // opens the dialog. The hook fires after this function has returned and holds the run by
    // reference, so the run must still exist then.
    QApplication::clipboard()->setText(lines);
    qx::test::WhenModalOfTypeShows<Dialog>([&run](Dialog *dialog) {
        run.PasteThenClick([dialog] { dialog->Memo1->paste(); }, dialog->Button1);
    });
}

// Each Step takes an action and the condition that marks its end; Expect then checks the state
// which the next step relies on.
void BM_BackLinkWindow(benchmark::State &state)
{
    const int n = int(state.range(0));
    qx::test::ClosedPort closed;
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(closed.Port());
    for (auto _ : state) {
        // A new data folder for each iteration keeps stored lists from carrying over. It is
        // declared before the form, so it is destroyed after it.
        qx::test::BenchDataHome home;
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        TCheckLinkSetOnURLForm form(nullptr, home.Path("blinkcheck/"), home.Path("list/"));
        form.show();
        form.Memo1->setPlainText(QStringLiteral("<a href=\"http://my.example/\">my</a>"));
        auto *view = form.findChild<QTreeView *>(QStringLiteral("uList"));
        qx::test::ListWindowRun run(state);
        run.Step("add", [&] {
            pasteAndConfirm<TAddNewPagesInCheckBackSetLinkForm>(run, pageLines(n, site));
            form.Command("N19")->trigger();
        }, [&] { return form.Model().rowCount() == n && !QApplication::activeModalWidget(); });
        // The end condition is simply true because the selection is already complete when trigger
        // returns, as the check on the next line requires.
        run.Step("select_all", [&] { form.Command("N17")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == n, "all selected");
        run.Step("invert", [&] { form.Command("N20")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == 0, "none selected");
        // Inverting a full selection leaves 0 of n rows, so the rows are selected again for the
        // check and the removal.
        run.Step("select_all_again", [&] { form.Command("N17")->trigger(); }, [] { return true; });
        bool interrupted = false;
        run.Step("check", [&] {
            // The hook must be set before the check command is triggered. It waits for the run
            // window's button to become enabled, clicks it, and records that this happened. The
            // cast is unchecked, so the hook relies on being given that window type.
            form.Hooks().runShown = [&](QDialog *window) {
                auto *runWindow = static_cast<TCheckLinkSetOnUrlActionForm *>(window);
                qx::test::WaitFor([&] { return runWindow->Button1->isEnabled(); });
                runWindow->Button1->click();
                interrupted = true;
            };
            // The step ends only when the hook has run, no modal window remains and the worker
            // count is zero. Without the last condition, the removal could start while workers of
            // the interrupted run are still alive.
            form.Command("N25")->trigger();
        }, [&] { return interrupted && !QApplication::activeModalWidget() && qx::LiveWorkers() == 0; });
        run.Expect(interrupted, "the check started over the selection");
        run.Step("remove", [&] { form.Command("N14")->trigger(); },
                 [&] { return form.Model().rowCount() == 0 && !QApplication::activeModalWidget(); });
        run.Finish();
    }
}
BENCHMARK(BM_BackLinkWindow)->Apply(qx::test::ListRowCounts);

void BM_MassCheckWindow(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        qx::test::BenchDataHome home({QStringLiteral("projects/moreut/masspcheck"), QStringLiteral("projects/list")});
        const QString folder = home.Path("projects/moreut/masspcheck/");
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        TMassCheckParamsForm form(nullptr, folder);
        form.resize(900, 500);
        form.show();
        // Workers started by opening the form finish here, so their time is not counted in the
        // "add" step.
        qx::test::WaitFor([] { return qx::LiveWorkers() == 0; });
        auto *view = form.findChild<QTreeView *>(QStringLiteral("uList"));
        // Actions are found by object name and the result is used without a null check, so each
        // name passed in must exist in the form.
        const auto command = [&](const char *name) { return form.findChild<QAction *>(QLatin1String(name)); };
        qx::test::ListWindowRun run(state);
        run.Step("add", [&] {
            pasteAndConfirm<TAddPagesListForm>(run, pageLines(n, QStringLiteral("http://site.example")));
            command("URL4")->trigger();
        }, [&] { return form.Model()->rowCount() == n && !QApplication::activeModalWidget(); });
        run.Step("select_all", [&] { command("N3")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == n, "all selected");
        run.Step("invert", [&] { command("N4")->trigger(); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(view) == 0, "none selected");
        run.Step("select_all_again", [&] { command("N3")->trigger(); }, [] { return true; });
        // Unlike the back-link check, this command opens no run window that has to be answered, so
        // nothing is awaited after the trigger.
        run.Step("check", [&] { command("N6")->trigger(); }, [] { return true; });
        run.Step("remove", [&] { command("URL3")->trigger(); },
                 [&] { return form.Model()->rowCount() == 0 && !QApplication::activeModalWidget(); });
        run.Finish();
    }
}
BENCHMARK(BM_MassCheckWindow)->Apply(qx::test::ListRowCounts);

} // namespace

int main(int argc, char **argv) { return qx::test::RunListWindowBenchmarks(argc, argv); }
