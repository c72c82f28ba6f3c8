// Long lists in the proxy checker and the proxy list window, driven offscreen as a user drives them:
// n proxies pasted into the add dialog, all selected, the window's command over them ("Check" opens the
// check-run dialog over the selection; the list window unticks and ticks them all and opens the checker
// over its ticked proxies), then deleted. Time against rows should be linear, and no step may keep the
// window from answering (longest_gap_ms).
#include "foundation/testsupport/ListWindowBench.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/proxy/AddNewProxyListForm.h"
#include "web/ui/proxy/LinkLabel.h"
#include "web/ui/proxy/ProxyListControllerForm.h"
#include "web/ui/proxy/ProxyListModel.h"
#include "web/ui/proxycheck/CheckProxyProcessForm.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

namespace {

// Drives two proxy windows through add, select, check and delete, with pasted text made here as
// the input. Each step pairs an action with a condition that tells when it is done, and an
// expectation after it checks the resulting state. Steps build on one another: the rows pasted
// first are the ones later selected, checked and deleted. Dialogs that open on the way are handled
// by callbacks armed before the command that opens them.
QString proxyLines(int n)
{
    QString text;
    text.reserve(n * 20);
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("10.%1.%2.%3:%4\n").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255).arg(3128 + i % 7);
    return text;
}

// The user's paste into the group dialog, then OK.
void pasteAndConfirm(qx::test::ListWindowRun &run, int n)
{
    // The clipboard is filled and the callback armed before the caller triggers the command that
    // opens the dialog. The callback keeps a reference to the run, which therefore has to outlive
    // the dialog.
    QApplication::clipboard()->setText(proxyLines(n));
    qx::test::WhenModalOfTypeShows<TAddNewProxyListForm>([&run](TAddNewProxyListForm *dialog) {
        run.PasteThenClick([dialog] { dialog->uList->paste(); }, dialog->Button2);
    });
}

// Delivers a left press and release straight to the widget, 2 pixels in from its top left corner.
// sendEvent returns after the event is handled, so both events can live on the stack.
void click(QWidget *label)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
}


// Each iteration starts from a new data home and a new window, so no rows carry over. The home and
// the message box answers are declared before the form and so outlive it.
void BM_ProxyCheckerWindow(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        qx::test::BenchDataHome home({QStringLiteral("projects/list")});
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        TCheckProxyServiceForm form;
        form.show();
        auto &model = form.Controller().Model();
        qx::test::ListWindowRun run(state);
        run.Step("add", [&] {
            pasteAndConfirm(run, n);
            form.Command("AddProxies")->trigger();
        }, [&] { return model.rowCount() == n && !QApplication::activeModalWidget(); });
        // The new rows come selected, the last one focused.
        run.Expect(qx::test::SelectedRowCount(form.uList) == n && form.FocusedRow() == n - 1, "the added rows selected");
        // Adding leaves the rows selected, so the selection is cleared first; otherwise select_all
        // would have nothing to change.
        run.Step("select_none", [&] { form.Command("DeselectAll")->trigger(); }, [&] { return true; });
        run.Expect(qx::test::SelectedRowCount(form.uList) == 0, "nothing selected");
        run.Step("select_all", [&] { form.Command("SelectAll")->trigger(); }, [&] { return true; });
        run.Expect(qx::test::SelectedRowCount(form.uList) == n && form.Command("DeleteSelected")->isEnabled(), "all selected");
        // -1 means the dialog has not shown yet, 0 that its Button2 was disabled, n that it was
        // enabled. The step ends on 0 as well as n, and the expectation after it tells the two
        // apart.
        int checked = -1;
        run.Step("check", [&] {
            qx::test::WhenModalOfTypeShows<TCheckProxyProcessForm>([&](TCheckProxyProcessForm *dialog) {
                checked = dialog->Button2->isEnabled() ? n : 0;
                // The dialog is rejected once its button has been looked at, which closes it and
                // lets the step's no-modal condition hold.
                dialog->reject();
            });
            form.Command("CheckSelected")->trigger();
        }, [&] { return checked >= 0 && !QApplication::activeModalWidget(); });
        run.Expect(checked == n, "the check dialog over the selection");
        // Works on the selection made by select_all; the step is done when the model is empty and
        // no modal window is left.
        run.Step("remove", [&] { form.Command("DeleteSelected")->trigger(); },
                 [&] { return model.rowCount() == 0 && !QApplication::activeModalWidget(); });
        // Exactly one message box is expected over the whole iteration, and the list behind the
        // model must be empty too.
        run.Expect(form.Controller().List().GetCount() == 0 && answers.Texts().size() == 1, "everything deleted");
        run.Finish();
    }
}
BENCHMARK(BM_ProxyCheckerWindow)->Apply(qx::test::ListRowCounts);

// Follows the same pattern for the list window, whose commands are mostly clickable labels.
// Besides the model it checks the list object, the file behind it, and that a label is disabled
// once its command has nothing left to do.
void BM_ProxyListWindow(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        qx::test::BenchDataHome home({QStringLiteral("projects/list")});
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        qx::RegisterProxyCheckerWindow();
        // The form holds a pointer to this list, so the list is declared first and destroyed after
        // it.
        TProxySwitcherList list(home.Path(QStringLiteral("px.ini")), true);
        TProxyListControllerForm form(&list);
        form.show();
        qx::ProxyListModel &model = *form.Model();
        qx::test::ListWindowRun run(state);
        run.Step("add", [&] {
            pasteAndConfirm(run, n);
            form.N15->trigger();
        }, [&] { return model.rowCount() == n && !QApplication::activeModalWidget(); });
        run.Expect(qx::test::SelectedRowCount(form.uList) == n && list.GetCount() == n, "the added rows selected");
        run.Step("select_all", [&] { click(form.Label3); }, [&] { return true; });
        run.Expect(qx::test::SelectedRowCount(form.uList) == n && !form.Label3->isEnabled(), "all selected");
        // Unticking goes first so that tick_all has n rows to change, and the check step then
        // starts with all of them ticked.
        run.Step("untick_all", [&] { click(form.Label5); }, [&] { return true; });
        run.Expect(model.CheckedCount() == 0 && !form.Label5->isEnabled(), "all unticked");
        run.Step("tick_all", [&] { click(form.Label4); }, [&] { return true; });
        run.Expect(model.CheckedCount() == n && !form.Label4->isEnabled(), "all ticked");
        // Stays at -1 until the checker window has shown, so a checker that opens with 0 rows
        // still ends the step and fails the expectation instead.
        int inChecker = -1;
        run.Step("check", [&] {
            qx::test::WhenModalOfTypeShows<TCheckProxyServiceForm>([&](TCheckProxyServiceForm *checker) {
                // The row count is copied out before the checker is closed, because the step's
                // condition and the expectation read it afterwards.
                inChecker = checker->Controller().Model().rowCount();
                checker->close();
            });
            click(form.Label10);
        }, [&] { return inChecker >= 0 && !QApplication::activeModalWidget(); });
        run.Expect(inChecker == n, "the checker over every ticked proxy");
        run.Step("remove", [&] { click(form.Label2); },
                 [&] { return model.rowCount() == 0 && !QApplication::activeModalWidget(); });
        run.Expect(list.GetCount() == 0, "everything deleted");
        // The file follows the list.
        TProxySwitcherList reread(home.Path(QStringLiteral("px.ini")), true);
        // The second list is loaded from the same path while the first still exists, so its count
        // shows what was written to disk, not what is in memory.
        run.Expect(reread.GetCount() == 0, "the file emptied");
        run.Finish();
        // Clears the checker window hook at the end of the iteration; the next one registers the
        // window again before building its form.
        qx::SetProxyCheckerWindowHook({});
    }
}
BENCHMARK(BM_ProxyListWindow)->Apply(qx::test::ListRowCounts);

} // namespace

// The shared runner supplies the start-up for both benchmarks, so no application object is created
// here.
int main(int argc, char **argv) { return qx::test::RunListWindowBenchmarks(argc, argv); }
