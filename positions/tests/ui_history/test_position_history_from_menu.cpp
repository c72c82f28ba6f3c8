// From the main window's menu, in English, as a user goes: the position monitor opens, a site's check
// history opens from its "History" button and loses a check, the positions chart opens from "Graph",
// draws, opens the history again through its link and closes. Every window text is English; each
// window is pictured (QX_DIALOG_SHOTS names a folder for the pictures).
#include "positions/tests/ui_history/HistoryWindowFixture.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Does nothing unless the variable is set. The result of saving is dropped, so a picture that
// cannot be written does not fail the test.
void picture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("QX_DIALOG_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    (void)window->grab().save(folder + "/" + name + ".png");
}

// The texts a user reads in a window.
QStringList texts(QWidget *window)
{
    QStringList out{window->windowTitle()};
    // findChildren goes through the whole tree of children and does not skip hidden ones, so texts
    // not on screen at the moment are collected too.
    for (auto *w : window->findChildren<QLabel *>())
        out << w->text();
    for (auto *w : window->findChildren<QAbstractButton *>())
        out << w->text();
    for (auto *w : window->findChildren<QGroupBox *>())
        out << w->title();
    for (auto *w : window->findChildren<QAction *>())
        out << w->text();
    // Only the headers are taken: the cells hold the seeded Russian queries, which would be
    // reported as untranslated.
    for (auto *w : window->findChildren<QTreeView *>())
        for (int c = 0; c < w->model()->columnCount(); ++c)
            out << w->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

using PositionHistoryFromMenu = PositionHistoryWindow;

TEST_F(PositionHistoryFromMenu, HistoryAndChartInEnglish)
{
    // The program reads its own lists from the folder, so the fixture's copies are dropped. `site`
    // pointed into them and must not be used from here on.
    sites.reset();
    columns.reset();
    {
        // The chart draws Google.
        TPositionColumnListElements c(folder(), "");
        c.LoadList();
        c.GetColumn("Google", -1)->ActiveInGraphPaint = true;
        // Unlike markForCharts, the mark has to reach the disk, because the monitor loads a list
        // of its own. Modified is set by hand along with the flag, before SaveList.
        c.GetColumn("Google", -1)->Modified = true;
        ASSERT_TRUE(c.SaveList());
    }
    // The English program keeps its own site and column lists.
    for (const char *list : {"mUlList", "mClList"})
        ASSERT_TRUE(QFile::copy(folder() + list + ".ini", folder() + list + "_en.ini"));
    QTemporaryDir runtime;
    // Set before the main window exists, so that what it keeps in the runtime folder stays apart
    // from the user's session.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Has to exist before the windows are built and stay until their texts are collected.
    qx::test::Language english(TLacaleAppObject::English);
    TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &text) { messages << text; });
    qx::RegisterPositionMonitorWindow();
    qx::RegisterPositionHistoryWindow();
    qx::RegisterPositionGraphWindow();
    QStringList seen;
    int histories = 0;
    // Runs each dialog without a blocking exec() and returns its result. It is entered again from
    // inside itself: Label7Click in the graph branch opens the history a second time.
    qx::SetPositionMonitorDialogRunner([&](QDialog *dialog) {
        if (auto *h = qobject_cast<TPositionHistoryForm *>(dialog)) {
            h->show();
            // Texts are read and the check deleted only after the history worker has finished.
            EXPECT_TRUE(qx::test::WaitFor([&] { return h->CanClose(); }));
            seen << texts(h);
            picture(h, QStringLiteral("history%1").arg(++histories));
            // Just the first opening deletes a check; the second, through the graph's link, leaves
            // the history as it is.
            if (histories == 1) {
                const QModelIndex column = h->uList->model()->index(0, 0);
                // Descends from the first engine column to its first query and that query's first
                // check, which becomes the current row for N4Click. The fixture's asker answers
                // the question.
                const QModelIndex check = h->uList->model()->index(0, 0, h->uList->model()->index(0, 0, column));
                h->uList->selectionModel()->setCurrentIndex(check, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                h->N4Click();
            }
            h->close();
            return h->result();
        }
        if (auto *g = qobject_cast<THistoryPositionGraphWindowForm *>(dialog)) {
            g->show();
            EXPECT_TRUE(qx::test::WaitFor([&] { return g->Shown(); }));
            // Button2 rebuilds the chart with the interval changed to 0, so the texts, picture and
            // hover points below belong to that second build.
            g->Edit1->setText("0");
            g->Button2->click();
            seen << texts(g);
            picture(g, "graph");
            EXPECT_GT(g->Chart().HoverPoints().size(), 0u);
            g->Label7Click();
            g->close();
            return g->result();
        }
        return dialog->exec(); // the history loader's progress window
    });
    {
        TQuorvexAppForm main;
        // Reports success without starting a program.
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        main.findChild<QAction *>("N90")->trigger();
        auto *w = qobject_cast<TPositionMonitorForm *>(main.ServiceWindow(qx::kServicePositionMonitor));
        ASSERT_NE(w, nullptr);
        // The site rows are looked up only after loading is done.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
        const QAbstractItemModel *m = w->uList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == "a.ru")
                w->uList()->selectionModel()->setCurrentIndex(m->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Called directly so that the buttons match the new selection before they are checked.
        w->UpdateButtonState();
        auto *history = w->findChild<QToolButton *>("HistoryB");
        auto *graph = w->findChild<QToolButton *>("GraphURL");
        ASSERT_NE(history, nullptr);
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(history->isEnabled());
        history->click();
        TPositionURLListElement *a = w->Sites()->GetURL("a.ru", -1);
        ASSERT_TRUE(qx::test::WaitFor([&] {
            // The history is shared with a background thread, so it is read under the site's lock.
            // The guard lasts for one attempt, which lets the loader in between tries. Five seeded
            // checks less the deleted one make 4.
            std::lock_guard guard(a->Lock());
            return a->HistoryLoaded && a->History.size() == 4;
        }));
        ASSERT_TRUE(graph->isEnabled());
        graph->click();
        // click() returns after the runner has finished with the chart, so the nested history
        // opening is already counted.
        EXPECT_EQ(histories, 2);
        EXPECT_EQ(qx::test::RussianOf(seen), QStringList());
        EXPECT_TRUE(seen.contains("Query check history [a.ru]")) << seen.join("|").toStdString();
        EXPECT_EQ(messages.size(), 1) << messages.join("|").toStdString(); // the delete question
        w->close();
        // The service window goes away some time after close(), so its end is awaited while the
        // main window still exists.
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServicePositionMonitor) == nullptr; }));
    }
    // The runner refers to locals of this test and the notice to the fixture. These hooks outlast
    // the test, so they are cleared before those objects go.
    qx::SetPositionMonitorDialogRunner({});
    qx::SetPositionHistoryWindow({});
    qx::SetPositionGraphWindow({});
    TGraphWaitWindowCreateForm::SetNotice({});
}

} // namespace
