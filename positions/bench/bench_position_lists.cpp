// Long lists in the position monitor and the competitor search, driven offscreen as a user drives them.
// The position monitor: n queries pasted into a site's dialog, all selected after Ctrl+Shift+End and
// again from the first (Ctrl+A on the tree), a
// region set for all of them, then deleted. The competitor search: a list of n engines imported, all
// selected, all unticked and ticked again, then all deleted at once. Time against
// rows should be linear, and no step may keep the window from answering (longest_gap_ms).
#include "BenchEngines.h"
#include "foundation/testsupport/ListWindowBench.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "settings/SettingsStore.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/ui/ServiceWindow.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

// Drives two list windows through the actions a user would take: key presses sent to the views,
// clicks on buttons and triggered menu actions. Each action is a step of a ListWindowRun, given as
// the work to do and a condition that tells when it is finished; checks between the steps confirm
// that the work really happened. The steps build on each other, since a selection made in one is
// what the next one changes or deletes. Dialogs and message boxes are answered by hooks set up
// beforehand, because a modal dialog would otherwise wait for a person.
void pressKey(QWidget *view, int key, Qt::KeyboardModifiers modifiers)
{
    view->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
}

void pressCtrlA(QWidget *view)
{
    pressKey(view, Qt::Key_A, Qt::ControlModifier);
}

// Counts the rows under the first top-level row, which is the only site here; an empty model gives
// 0.
int queryRows(const QTreeView *view)
{
    const QAbstractItemModel *m = view->model();
    return m->rowCount() ? m->rowCount(m->index(0, 0)) : 0;
}

// A query column, a Google column and the site a.ru with one query.
QString seedMonitor(const QString &home)
{
    // The lists made here live only until the return, so what the window later shows comes from
    // the files saved in this folder.
    const QString folder = home + QStringLiteral("/projects/engines/");
    QDir().mkpath(folder);
    TPositionColumnListElements columns(folder, QString());
    TPositionColumnListElement *q = columns.AddColumn(QStringLiteral("Поисковый запрос"), true);
    q->ColumnType = qx::pctQuery;
    q->Position = 0;
    TPositionColumnListElement *g = columns.AddColumn(QStringLiteral("Google"), true);
    g->ColumnType = qx::pctEngine;
    g->EngineType = 3;
    g->Position = 1;
    // The one region of the Google column, and so the choice that the region dialog has to offer
    // later.
    g->AddNewRegion(QStringLiteral("Москва"), QStringLiteral("213"), true);
    (void)columns.SaveList();
    columns.MarkDefaultsMade();
    TPositionURLListElements sites(folder, QString(), nullptr);
    TPositionURLListElement *a = sites.AddURL(QStringLiteral("a.ru"), QString(), true);
    a->AddNewQuery(QStringLiteral("первый запрос"));
    a->SetModified();
    (void)a->SaveData();
    (void)sites.FlushIni();
    return folder;
}

// Each pass has a data home, a settings store and a window of its own, so it starts again from the
// one seeded query. The steps go from adding through selecting and setting a region to deleting.
void BM_PositionMonitorQueries(benchmark::State &state)
{
    const int n = int(state.range(0));
    qx::RegisterPositionDialogs();
    for (auto _ : state) {
        qx::test::BenchDataHome home;
        qx::TSettingsStore store(home.Path(QStringLiteral("dataparam.ini")));
        qx::TSettingsStore::SetInstance(&store);
        seedMonitor(home.Path(QString()));
        qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
        QStringList errors;
        // The hook writes into errors by reference, so it is taken away again before errors goes
        // out of scope.
        qx::SetPositionMonitorErrorHook([&](QWidget *, const QString &text) { errors << text; });
        {
            TPositionMonitorForm window;
            // The window is a local object; if closing it also deleted it, it would be destroyed
            // twice.
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.resize(1000, 600);
            window.show();
            qx::test::ListWindowRun run(state);
            if (!qx::test::WaitFor([&] { return window.LoadState() == TServiceWindow::Loaded; })) {
                run.Fail("the window did not load");
                break;
            }
            QTreeView *view = window.uList();
            view->setCurrentIndex(view->model()->index(0, 0));
            QString lines;
            for (int i = 0; i < n; ++i)
                lines += QStringLiteral("купить товар номер %1\n").arg(i);
            run.Step("add", [&] {
                QApplication::clipboard()->setText(lines);
                // Has to be set up before the click below, because the dialog opened by the click
                // runs its own event loop and must be filled in from there.
                qx::test::WhenModalOfTypeShows<TAddNewURLInPositionFrorm>([&run](TAddNewURLInPositionFrorm *dialog) {
                    run.PasteThenClick([dialog] { dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->paste(); },
                                       dialog->findChild<QPushButton *>(QStringLiteral("Button2")));
                });
                window.findChild<QToolButton *>(QStringLiteral("AddQuery"))->click();
            }, [&] { return queryRows(view) == n + 1 && !QApplication::activeModalWidget(); });
            // Starts from the first query under the site, so that Ctrl+Shift+End stretches the
            // selection from there to the last one.
            view->setCurrentIndex(view->model()->index(0, 0, view->model()->index(0, 0)));
            // To the last query with the selection (the tree places every row above it), then all.
            run.Step("end_select_all", [&] {
                pressKey(view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
                pressCtrlA(view);
            }, [] { return true; });
            // The n pasted queries and the seeded one: for n = 1,000 that is 1,001.
            run.Expect(qx::test::SelectedRowCount(view) == n + 1, "every query selected after Ctrl+Shift+End");
            // Back to a single selected row; otherwise Ctrl+A would find everything selected
            // already and the step would measure nothing.
            view->setCurrentIndex(view->model()->index(0, 0, view->model()->index(0, 0)));
            run.Step("select_all", [&] { pressCtrlA(view); }, [] { return true; });
            // The site row leaves the selection: rows of one level only.
            run.Expect(qx::test::SelectedRowCount(view) == n + 1 && !view->selectionModel()->isRowSelected(0, {}),
                       "every query selected");
            // Set only once the dialog has been handled. Without it the step could count as
            // finished when no dialog had shown at all, since then no modal window is active
            // either.
            bool regions = false;
            run.Step("check", [&] {
                qx::test::WhenModalOfTypeShows<TChangeRegionInQueryForm>([&](TChangeRegionInQueryForm *dialog) {
                    // The cast is unchecked: the dialog's list must keep a QStandardItemModel as
                    // its model.
                    auto *rows = static_cast<QStandardItemModel *>(dialog->RowList()->model());
                    rows->item(0, 0)->setCheckState(Qt::Checked);
                    dialog->Button2Click();
                    regions = true;
                });
                window.findChild<QAction *>(QStringLiteral("N11"))->trigger();
            }, [&] { return regions && !QApplication::activeModalWidget(); });
            TPositionURLListElement *site = window.Sites()->GetURL(QStringLiteral("a.ru"), -1);
            // Looks at the last query only, the far end of the selection. Calling back() is
            // allowed because the seeded query is there even before the pasted ones.
            run.Expect(site && site->Queries.back()->GetQueryData(window.Columns()->GetColumn(1)->ColumnId()),
                       "the region set");
            // The selection still covers the queries, so the action deletes them all; the step is
            // over when the site has no rows left under it.
            run.Step("remove", [&] { window.findChild<QAction *>(QStringLiteral("N9"))->trigger(); },
                     [&] { return queryRows(view) == 0 && !QApplication::activeModalWidget(); });
            // Asks the site itself and not the tree, and also requires that no step has reported
            // an error through the hook.
            run.Expect(site && site->Queries.empty() && errors.isEmpty(), "every query deleted");
            run.Finish();
            window.close();
        }
        // The inner block has ended, so the window is gone by now. Only then are the hook and the
        // settings instance withdrawn, as both refer to locals of this pass.
        qx::SetPositionMonitorErrorHook({});
        qx::TSettingsStore::SetInstance(nullptr);
    }
}
BENCHMARK(BM_PositionMonitorQueries)->Apply(qx::test::ListRowCounts);

// An engine list file of n engines, as the window exports it.
QString engineList(const QString &where, int n)
{
    // A data home just for making the list, dropped at the return; only the exported file under
    // `where` remains.
    qx::test::BenchDataHome source;
    QDir().mkpath(QFileInfo(qx::EnginesFilePath()).absolutePath());
    qx::bench::WriteEngines(QFileInfo(qx::EnginesFilePath()).absolutePath() + QLatin1Char('/'), n);
    // The name must match the one that the dialog hook in BM_CompetitorEngines returns for saving,
    // because the export goes there.
    const QString path = where + QStringLiteral("/list.engq");
    qx::test::AnswerMessageBoxes answers(QMessageBox::Ok);
    TFindConcurentForm window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    qx::test::WaitFor([&] { return window.LoadState() == TServiceWindow::Loaded; });
    pressCtrlA(window.URLLIST());
    window.N32Click();
    window.close();
    // An empty string tells the caller that nothing was exported; the benchmark then fails instead
    // of importing nothing.
    return QFileInfo::exists(path) ? path : QString();
}

// The list file is made once, ahead of the loop, and each pass imports it into a fresh data home.
void BM_CompetitorEngines(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir lists;
    QString file;
    // Stands in for the file dialogs: saving gets the export path, opening gets `file`. That
    // variable is captured by reference and still empty here; it is filled on the next statement,
    // so the imports see the finished path.
    qx::SetCompetitorWindowDialogs({{}, [&](QWidget *, bool save, const QString &, const QString &) {
                                        return save ? lists.filePath(QStringLiteral("list.engq")) : file;
                                    }, {}});
    file = engineList(lists.path(), n);
    for (auto _ : state) {
        qx::test::ListWindowRun run(state);
        if (file.isEmpty()) {
            run.Fail("no engine list to import");
            break;
        }
        qx::test::BenchDataHome home({QStringLiteral("projects/list")});
        qx::test::AnswerMessageBoxes answers(QMessageBox::Yes);
        TFindConcurentForm window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(900, 600);
        window.show();
        qx::test::WaitFor([&] { return window.LoadState() == TServiceWindow::Loaded; });
        qx::EngineTreeModel &model = *window.Model();
        // The window may already list engines of its own, so the import is finished at before + n
        // and not at n.
        const int before = model.EngineCount();
        run.Step("add", [&] { window.N31Click(); },
                 [&] { return model.EngineCount() == before + n && !QApplication::activeModalWidget(); });
        run.Step("select_all", [&] { pressCtrlA(window.URLLIST()); }, [] { return true; });
        run.Expect(qx::test::SelectedRowCount(window.URLLIST()) == model.EngineCount(), "all selected");
        run.Step("untick_all", [&] { window.findChild<QAction *>(QStringLiteral("N23"))->trigger(); }, [] { return true; });
        // A search that starts ahead of the first row and returns -1 has found no ticked engine.
        run.Expect(model.NextCheckedEngine(-1) == -1, "none ticked");
        run.Step("tick_all", [&] { window.findChild<QAction *>(QStringLiteral("N22"))->trigger(); }, [] { return true; });
        // Looks at the last engine only, as a sample for the whole list.
        run.Expect(model.IsChecked(model.EngineCount() - 1), "all ticked");
        run.Step("delete_all", [&] { window.N15Click(); },
                 [&] { return model.EngineCount() == 0 && !QApplication::activeModalWidget(); });
        run.Finish();
        window.close();
    }
    // The hook refers to lists and file, which end with this function.
    qx::SetCompetitorWindowDialogs({});
}
BENCHMARK(BM_CompetitorEngines)->Apply(qx::test::ListRowCounts);

} // namespace

int main(int argc, char **argv) { return qx::test::RunListWindowBenchmarks(argc, argv); }
