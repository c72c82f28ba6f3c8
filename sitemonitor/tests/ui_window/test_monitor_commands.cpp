// The monitor window's commands driven offscreen: the enabled states with none, one and two sites
// selected, deleting a site (Cancel and OK), an update with nothing to update, pack Cancel, and the
// graph window and the history list opened from their buttons, sections, columns added and deleted,
// a workbook of the selection, notes and their editor, the site dialog over a loopback site,
// and the main menu's groups.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/ui/ChangeIconURLForm.h"
#include "shell/ui/ExcelReportWindowForm.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/sections/SiteSections.h"
#include "shell/ui/SectionHost.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/services/ShellServices.h"
#include "sitemonitor/tests/ui_window/MonitorFromMenu.h"
#include "settings/SettingsStore.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/MonitorProgressForm.h"
#include "sitemonitor/ui/dialogs/AddNewURLinMonitopParamForm.h"
#include "sitemonitor/ui/dialogs/AddNewValueInMonitorParamsForm.h"
#include "sitemonitor/ui/dialogs/SetHintWindowForm.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/FilterBox.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/WhenModalShows.h"
#include "web/proxy/ProxyRunCheck.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/threads/ThreadObject.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QListWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The tests share one flow: seed() writes a monitor folder through models of its own, open()
// builds a window that loads that folder, and the test drives commands and looks at the grid, the
// model and the collected messages. Resetting `w` and calling open() again shows what reached the
// disk, since the new window has nothing but the files to go by.
class MonitorCommands : public ::testing::Test {
protected:
    // Declared before `w`, so it is destroyed after it: the folder still exists while the window
    // goes down.
    QTemporaryDir home;
    QStringList messages;
    // Filled by the asker alone. A notice of the graph wait window adds to `messages` without a
    // kind, so the two lists share indexes only while no notice has come.
    QVector<TDefaultMessageBox::TSound> kinds; // each message's kind, which titles its box
    // 1 is OK. With Cancel as the start value, a test has to set 1 itself before a command that is
    // meant to go through.
    int answer = 2; // Cancel
    std::unique_ptr<TMonitorFullAnalizURLForm> w;

    // The trailing slash is part of the value, because file names are appended to it directly, as
    // in folder() + "sections.bin".
    QString folder() const { return home.path() + "/projects/full_c_analiz/"; }

    void SetUp() override
    {
        // Set before a model or a window is created, so that they work in this test's folder and
        // not in the user's own.
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
        // The lambda reads `answer` when a question comes, not when it is installed, so a test can
        // cancel a command and then confirm the same one by changing the field in between.
        qx::SetMonitorAsker([this](QWidget *, const QString &text, TDefaultMessageBox::TSound sound, auto) {
            messages << text;
            kinds << sound;
            return answer;
        });
        // A notice is just told, not asked: its text is collected and no answer goes back.
        TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &text) { messages << text; });
    }
    // The window goes first, while the hooks are still in place for whatever it may ask on the way
    // down. Then both hooks are emptied: they are static and hold `this`, and GoogleTest makes a
    // new fixture object for the next test.
    void TearDown() override
    {
        w.reset();
        qx::SetMonitorAsker({});
        TGraphWaitWindowCreateForm::SetNotice({});
    }

    // Three sites; a.ru with a week of values in one number column.
    void seed(bool withColumns = true)
    {
        // These models live for this call alone and hand their content over through the files, so
        // seed() has to run before open(). With `withColumns` false the folder gets an empty
        // column list and no sites.
        TColumnListElements columns(folder(), "");
        if (withColumns) {
            // The second argument is the column's type: 2 is the address column, 0 a number and 1
            // a text. FPosition gives the place in the grid, here the address first and "Index"
            // second.
            columns.AddColumn("URL сайта", 2, true)->FPosition = 0;
            TColumnListElement *index = columns.AddColumn("Index", 0, true);
            index->FPosition = 1;
            TURLListElements sites(folder(), "", nullptr);
            TURLListElement *a = sites.AddURL("a.ru", QString(), true);
            // Gives 01.01.2024 with 1001 up to 07.01.2024 with 1007, seven history rows. The "0%1"
            // pattern fits one-digit days; day 10 would become "010".
            for (int day = 1; day <= 7; ++day)
                a->AddNewParamValue(index->ColumnID(), QStringLiteral("0%1.01.2024").arg(day), 1000 + day);
            sites.AddURL("b.ru", QString(), true);
            sites.AddURL("c.ru", QString(), true);
            // A site's values and the list of sites are saved by separate calls: SaveData() for
            // each site, then SaveIndex() for the list. An ASSERT that fails here leaves seed(),
            // not the test that called it.
            for (int i = 0; i < sites.GetCount(); ++i)
                ASSERT_TRUE(sites.GetURL(i)->SaveData());
            ASSERT_TRUE(sites.SaveIndex());
        }
        // Outside the `if`, so the empty list of seed(false) is written as well.
        ASSERT_TRUE(columns.SaveList());
    }
    void open()
    {
        w = std::make_unique<TMonitorFullAnalizURLForm>();
        // `w` owns the window. Were the attribute on, close() would delete the object and the
        // unique_ptr would delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        w->show();
        // Loading goes on after show() through the event loop, and state 2 means loaded. Tests
        // read the grid and the sites straight after open(), so it must not return earlier; on a
        // timeout the collected messages are printed as the likely cause.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    }
    // Works on the rows of the grid's own model, so a host hidden by the filter cannot be
    // selected, and a host that is not listed is passed over silently. An empty list clears the
    // selection but leaves the current row where it was.
    void select(const QStringList &hostList)
    {
        w->uList()->clearSelection();
        const QAbstractItemModel *m = w->uList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (hostList.contains(m->index(r, 0).data().toString())) {
                // NoUpdate moves the current row without touching the selection; the next line
                // then adds the row to it. With several hosts the current row ends on the last
                // match in grid order, whatever the order of `hostList`.
                w->uList()->selectionModel()->setCurrentIndex(m->index(r, 0), QItemSelectionModel::NoUpdate);
                w->uList()->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
    }
    // Read from the grid, in the order shown and without the rows the filter hides. For the full
    // list of sites the tests ask Sites().
    QStringList hosts() const
    {
        QStringList out;
        const QAbstractItemModel *m = w->uList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    // Looks for a menu action first and for a tool button second, since the command names in the
    // tables mix both. A name found in neither place counts as disabled.
    bool enabled(const QString &name) const
    {
        if (QAction *a = w->Item(name))
            return a->isEnabled();
        auto *b = w->findChild<QToolButton *>(name);
        return b && b->isEnabled();
    }
    // Searches the loaded list and not the grid, so it also finds a site the filter hides. The
    // pointer belongs to the window: after w.reset() it is dead and has to be looked up again.
    TURLListElement *site(const QString &host) const
    {
        for (int i = 0; i < w->Sites()->GetCount(); ++i)
            if (w->Sites()->GetURL(i)->ID == host)
                return w->Sites()->GetURL(i);
        return nullptr;
    }
    // Runs `step` on the modal window on top until it returns true; a step that opens another modal
    // window does so from a queued call, so that this timer keeps firing inside it.
    static void onModal(std::function<bool(QWidget *)> step, QObject *context)
    {
        // Must be called before the command that opens the window, because that command blocks
        // until the window closes and the timer does its work inside the nested event loop.
        // `context` owns the timer, so a step that never got its window ends together with it.
        // Whatever the step captures by reference has to live that long.
        auto *timer = new QTimer(context);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            // A step that returns false is tried again 20 ms later. That covers both a different
            // modal window on top and the right one that is not ready yet.
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
                if (step(modal)) {
                    timer->stop();
                    // The timer is in the middle of its own signal here, so it cannot be deleted
                    // directly; deleteLater() waits for the event loop.
                    timer->deleteLater();
                }
        });
        timer->start();
    }
    // The next column dialog gets a number column "Pages" and is confirmed.
    static void addPagesColumnOnModal(QObject *context)
    {
        onModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TAddNewValueInMonitorParamsForm *>(modal);
            if (!dialog)
                return false;
            dialog->Edit1->setText("Pages");
            // Entry 1 is the script, which keeps OK disabled until a script is compiled. Entry 5
            // needs none, and that matters because click() on a disabled button does nothing.
            dialog->ComboBox1->setCurrentIndex(5);
            // Queued, so that the step returns and its timer stops before OK runs and closes the
            // dialog.
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->Button2->click(); }, Qt::QueuedConnection);
            return true;
        }, context);
    }
};

// The table covers the three states that matter: commands that need no site, commands that take
// one or more, and commands that take exactly one. The graph, the history list and the copied
// address are in the last group, so they go off again with two sites.
TEST_F(MonitorCommands, EnabledStatesFollowTheSelection)
{
    seed();
    open();
    // `on` and `off` name the commands that must be enabled and disabled with `selected` in
    // effect.
    struct Case {
        QStringList selected;
        QStringList on, off;
    };
    const Case cases[] = {
        {{}, {"AddB", "N8", "N13", "N15"}, {"UpdateB2", "N9", "DelB", "N14", "graphB", "HistoryB", "URL1", "N31", "N34"}},
        {{"a.ru"}, {"UpdateB2", "N9", "DelB", "N14", "graphB", "HistoryB", "URL1", "N31", "N34"}, {}},
        {{"a.ru", "b.ru"}, {"UpdateB2", "N9", "DelB", "N14", "N31", "N32", "N34"}, {"graphB", "HistoryB", "URL1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        select(c.selected);
        for (const QString &name : c.on)
            EXPECT_TRUE(enabled(name)) << name.toStdString();
        for (const QString &name : c.off)
            EXPECT_FALSE(enabled(name)) << name.toStdString();
    }
    // A command whose item is off does nothing: no question, no window.
    select({"a.ru", "b.ru"});
    // The handlers are called directly, past their disabled items, so the check inside them is
    // what is tested. No onModal step is waiting, so a window that opened here would block the
    // test.
    w->graphBClick();
    w->HistoryBClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(hosts().size(), 3);
    // Copy URL puts the one selected host on the clipboard.
    select({"b.ru"});
    w->URL1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "b.ru");
}

// The shell as far as the manual-look links need it: the pages asked for.
class LinkShell : public qx::TShellServices {
public:
    // Registers itself as the shell for as long as it lives, so a test creates it on the stack and
    // the instance is empty again afterwards.
    LinkShell() { qx::TShellServices::SetInstance(this); }
    ~LinkShell() override { qx::TShellServices::SetInstance(nullptr); }
    // Notes the address and reports success, so no browser starts during the test.
    bool GoToWebPage(const QString &address) override
    {
        opened << address;
        return true;
    }
    // The remaining calls do nothing and answer with null, an empty string, 0 or false.
    void N16Click() override {}
    void UpdateAllMenuWindow() override {}
    int GetActiveFormType() const override { return 0; }
    QObject *OpenService(int) override { return nullptr; }
    QString FAppPath() const override { return QString(); }
    qx::TLoadStatusSink *LoadStatus() override { return nullptr; }
    void PassiveRunFinished(const QString &) override {}
    bool RunMenuCommand(const QString &) override { return false; }
    QStringList opened;
};

TEST_F(MonitorCommands, ManualLookSubmenusCopyAndOpenTheColumnsLinks)
{
    {
        // The models are closed in a block of their own, so that the window opened below works
        // from the files alone. The four columns stand for the cases of the submenu: the address
        // column, a number without a page, a number with a page, and a text.
        TColumnListElements columns(folder(), "");
        columns.AddColumn("URL сайта", 2, true)->FPosition = 0;
        columns.AddColumn("Index", 0, true)->FPosition = 1; // an operation without a page
        TColumnListElement *search = columns.AddColumn("Pages", 0, true);
        search->FPosition = 2;
        search->FAction = 5; // the search engine's page of the site
        columns.AddColumn("Title", 1, true)->FPosition = 3; // text columns have no page
        TURLListElements sites(folder(), "", nullptr);
        sites.AddURL("a.ru", QString(), true);
        sites.AddURL("b.ru", QString(), true);
        for (int i = 0; i < sites.GetCount(); ++i)
            ASSERT_TRUE(sites.GetURL(i)->SaveData());
        ASSERT_TRUE(sites.SaveIndex());
        ASSERT_TRUE(columns.SaveList());
    }
    open();
    // Lives on the stack, so it is unregistered before TearDown() destroys the window.
    LinkShell shell;
    QAction *n27 = w->Item("N27");
    QAction *n28 = w->Item("N28");
    QAction *n29 = w->Item("N29");
    ASSERT_TRUE(n27 && n28 && n29);

    // two sites or none: no manual look
    for (const QStringList &selected : {QStringList{"a.ru", "b.ru"}, QStringList{}}) {
        select(selected);
        // The handler that refreshes the popup menu is called by hand, since the menu itself is
        // not shown. It has to run after each new selection, or the items would keep the state of
        // the previous one.
        w->PopupMenu2Popup();
        EXPECT_FALSE(n27->isEnabled()) << selected.join(',').toStdString();
    }

    select({"b.ru"});
    w->PopupMenu2Popup();
    ASSERT_TRUE(n27->isEnabled());
    // Both submenus list the same columns and links; they differ in what an entry does. N28 copies
    // the link and N29 opens it through the shell.
    for (QAction *parent : {n28, n29}) {
        ASSERT_TRUE(parent->isEnabled());
        QStringList titles, links;
        QList<bool> on;
        for (QAction *a : parent->menu()->actions()) {
            titles << a->text();
            links << a->toolTip();
            on << a->isEnabled();
        }
        // The address column has no entry. "Index" and "Title" are listed but disabled, so of the
        // three just the middle one can be triggered.
        EXPECT_EQ(titles, QStringList({"Index", "Pages", "Title"}));
        EXPECT_EQ(on, QList<bool>({false, true, false}));
        // The entry carries its link as the tooltip. Just the end is compared, which holds the
        // selected host.
        EXPECT_TRUE(links[1].endsWith("/yandsearch?text=b.ru")) << links[1].toStdString();
    }
    const QString link = n28->menu()->actions().at(1)->toolTip();
    n28->menu()->actions().at(1)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), link);
    // Checked between the two triggers: copying must not open the page as well.
    EXPECT_TRUE(shell.opened.isEmpty());
    n29->menu()->actions().at(1)->trigger();
    EXPECT_EQ(shell.opened, QStringList{link});

    // the submenus are built again for the site in focus, not added to
    select({"a.ru"});
    w->PopupMenu2Popup();
    // Three entries again. Had the second popup added to the first, there would be six.
    ASSERT_EQ(n29->menu()->actions().size(), 3);
    EXPECT_TRUE(n29->menu()->actions().at(1)->toolTip().endsWith("/yandsearch?text=a.ru"));
}

TEST_F(MonitorCommands, DeleteSiteAsksAndCancelKeepsIt)
{
    seed();
    open();
    select({"b.ru"});
    answer = 2;
    // Cancel is tried through the tool button and OK through the menu item, so both ways into the
    // command are covered.
    w->findChild<QToolButton *>("DelB")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Вы действительно хотите удалить сайт [b.ru]?");
    EXPECT_EQ(hosts().size(), 3);
    answer = 1;
    w->Item("N14")->trigger();
    EXPECT_EQ(hosts(), QStringList({"a.ru", "c.ru"}));
    // The grid and the model are checked separately, as a row could vanish from the view while the
    // site stays in the list.
    EXPECT_EQ(w->Sites()->GetCount(), 2);
    // Gone from the folder too: a new window lists two sites.
    w.reset();
    open();
    EXPECT_EQ(hosts(), QStringList({"a.ru", "c.ru"}));
}

// Typing in the filter box narrows the grid to the sites whose host or note holds the text; Esc shows
// them all again. Commands on "the sites shown" take only those.
TEST_F(MonitorCommands, TheFilterBoxNarrowsTheGridAsTheUserTypes)
{
    seed();
    open();
    qx::FilterBox *box = w->FilterBoxOf();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisibleTo(w.get()));
    EXPECT_EQ(box->placeholderText(), "Фильтр: введите часть текста");
    // Changed in memory on the loaded site and not saved, so the filter has to look at the live
    // note.
    site("c.ru")->SetFHint("Клиент Б");
    box->setFocus();
    // Typed in capitals against "b.ru": the match ignores case. The grid follows the box with a
    // delay, hence the wait instead of a direct check.
    QTest::keyClicks(box, "B.R");
    ASSERT_TRUE(qx::test::WaitFor([&] { return hosts() == QStringList{"b.ru"}; })) << hosts().join(',').toStdString();
    box->clear();
    box->insert(QStringLiteral("клиент")); // as typed (QTest types Latin letters only)
    // The word is in the note of c.ru and not in a host, and it is written there with a capital
    // letter, so this covers the note and the case of Cyrillic letters together.
    ASSERT_TRUE(qx::test::WaitFor([&] { return hosts() == QStringList{"c.ru"}; })) << hosts().join(',').toStdString();
    QList<TURLListElement *> shown;
    // Asks for the sites as a command on the shown ones does. One is expected although the list
    // still holds three.
    w->GetURLs(true, false, shown);
    EXPECT_EQ(shown.size(), 1);
    QTest::keyClick(box, Qt::Key_Escape);
    // Esc empties the box at once, while the rows come back later, so the text is checked directly
    // and the grid with a wait.
    EXPECT_TRUE(box->text().isEmpty());
    ASSERT_TRUE(qx::test::WaitFor([&] { return hosts().size() == 3; }));
}

// Several selected sites go in one question (the command was off for more than one).
TEST_F(MonitorCommands, DeleteTakesEverySelectedSite)
{
    seed();
    open();
    select({"a.ru", "c.ru"});
    answer = 1;
    ASSERT_TRUE(enabled("DelB"));
    w->findChild<QToolButton *>("DelB")->click();
    ASSERT_EQ(messages.size(), 1);
    // With more than one site the question gives the count and the hosts in grid order; a single
    // site gets the shorter wording without a count.
    EXPECT_EQ(messages[0], "Вы действительно хотите удалить выделенные сайты (2): [a.ru, c.ru]?");
    EXPECT_EQ(hosts(), QStringList({"b.ru"}));
    w.reset();
    open();
    // The reopened window proves that both deletions were written, not just the last one.
    EXPECT_EQ(hosts(), QStringList({"b.ru"}));
    EXPECT_EQ(w->Sites()->GetCount(), 1);
}

TEST_F(MonitorCommands, NothingToUpdateOrPackCancelStartsNoWorker)
{
    seed(false);
    open();
    ASSERT_TRUE(hosts().isEmpty());
    w->UpdateURLList(-3); // N13: no rows, disabled
    EXPECT_TRUE(messages.isEmpty());
    // The window over the empty folder goes before seed() writes new files into that folder.
    w.reset();
    seed();
    open();
    answer = 2;
    w->DoPackHistoryURL(-6);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Вы действительно хотите выполнить оптимизацию"));
    // The form that runs the packing would be a child of the window, so not finding one shows that
    // Cancel came before it was created. The history is still unloaded too, so nothing was
    // prepared ahead of the answer.
    EXPECT_EQ(w->findChild<TLoadHistoryURLAndPackDbForm *>(), nullptr);
    EXPECT_FALSE(site("a.ru")->HistoryLoaded());
    // History load of all sites runs the loader behind its window and loads a.ru's week.
    messages.clear();
    // The call returns when the loading is done, which is why the result can be checked on the
    // next line without a wait.
    w->DoLoadHistoryURL(-3);
    EXPECT_TRUE(site("a.ru")->HistoryLoaded());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// "Use the proxy server list" ticked while the window's own list has no ticked server: the run asks
// through the message box before it starts, and No starts nothing.
TEST_F(MonitorCommands, ARunToldToUseAnEmptyProxyListAsksFirst)
{
    seed();
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    // Installed before open(), so that the window already finds the proxy setting when it is
    // created.
    qx::TSettingsStore::SetInstance(&store);
    store.SetValue("FullSeoAnalizMonitorParams", "useproxy", "1");
    open();
    select({"a.ru"});
    // With the fixture's asker in place the question would end up in `messages` and be answered by
    // `answer`. Removing it lets the real message box appear, and AnswerEveryBox below presses No
    // in it.
    qx::SetMonitorAsker({}); // the program's own box
    {
        qx::test::AnswerEveryBox boxes(QMessageBox::No);
        w->UpdateURLList(-2);
        EXPECT_EQ(boxes.Texts(), QStringList{qx::NoProxiesQuestion()});
    }
    EXPECT_EQ(w->findChild<TFullMonitorScanerForm *>(), nullptr);
    // The missing form alone would not rule out a thread left running, so the live workers are
    // counted as well.
    EXPECT_EQ(qx::LiveWorkers(), 0);
    // The same with one runner thread a site: asked again, nothing started.
    store.SetValue("FullSeoAnalizMonitorParams", "UseMultiThredsData", "1");
    {
        // A new counter for the second run, so that 1 means one question in this run and not the
        // total of both.
        qx::test::AnswerEveryBox boxes(QMessageBox::No);
        w->UpdateURLList(-2);
        EXPECT_EQ(boxes.Count(), 1);
    }
    // In this mode a different form would show the run, so that one is looked for here.
    EXPECT_EQ(w->findChild<TThreadsListActionForm *>(), nullptr);
    // The store is a local variable. The window goes first and the instance is cleared next, so
    // nothing refers to the store when it is destroyed at the end of the test.
    w.reset();
    qx::TSettingsStore::SetInstance(nullptr);
}

TEST_F(MonitorCommands, GraphWindowFromItsButtonLoadsTheHistoryFirst)
{
    seed();
    open();
    select({"a.ru"});
    ASSERT_FALSE(site("a.ru")->HistoryLoaded());
    int graphs = 0;
    bool graphHadHistory = false;
    onModal([&](QWidget *modal) {
        // Waits for the graph to report itself shown. Another modal window that comes up earlier
        // fails the cast and is left to finish.
        if (auto *graph = qobject_cast<THistoryGraphWindoForm *>(modal); graph && graph->Shown()) {
            ++graphs;
            // Read while the graph is open. After the click it would say no more than that the
            // history was loaded at some point.
            graphHadHistory = site("a.ru")->HistoryLoaded();
            graph->close();
            return true;
        }
        return false;
    }, w.get());
    // Returns when the step has closed the graph, so the counters are final on the next line.
    w->findChild<QToolButton *>("graphB")->click();
    EXPECT_EQ(graphs, 1);
    EXPECT_TRUE(graphHadHistory); // loaded before the window opened
}

TEST_F(MonitorCommands, MainMenuGroupsReachTheWindow)
{
    seed();
    open();
    QMenuBar bar;
    QAction *anchor = bar.addMenu(QStringLiteral("&Окна"))->menuAction();
    qx::TServiceMenuOptions options;
    TServiceWindow *active = w.get();
    // The groups get the window through a function and not as a pointer, the way a main window
    // would give them whichever service window is active.
    TServiceMenuGroups menus(&bar, anchor, [&active] { return active; }, &options);
    select({});
    // The items take their state from the window when the group opens. After a change of selection
    // the group has to be opened again, as is done with N65 below.
    menus.OpenGroup("N65");
    EXPECT_FALSE(menus.Item("N77")->isEnabled());
    EXPECT_FALSE(menus.Item("N83")->isEnabled());
    EXPECT_FALSE(menus.Item("N84")->isEnabled());
    menus.OpenGroup("N69");
    EXPECT_TRUE(menus.Item("N70")->isEnabled());
    EXPECT_FALSE(menus.Item("N71")->isEnabled());
    EXPECT_TRUE(menus.Item("N89")->isEnabled());
    select({"c.ru"});
    menus.OpenGroup("N65");
    EXPECT_TRUE(menus.Item("N83")->isEnabled());
    EXPECT_TRUE(menus.Item("N84")->isEnabled());
    // An ASSERT, because triggering a disabled action does nothing and the checks after it would
    // fail for a misleading reason.
    ASSERT_TRUE(menus.Item("N77")->isEnabled());
    answer = 1;
    menus.Item("N77")->trigger();
    EXPECT_EQ(hosts(), QStringList({"a.ru", "b.ru"}));
    menus.OpenGroup("N69");
    messages.clear();
    answer = 2;
    menus.Item("N81")->trigger(); // pack all: asked, cancelled
    EXPECT_EQ(messages.size(), 1);
}

// --- columns ----------------------------------------------------------------------------------------

TEST_F(MonitorCommands, ColumnsAreAddedAndDeletedWithTheirHistory)
{
    seed();
    open();
    // Drops what is in memory before loading, so the count comes from the site's file and not from
    // rows kept since the last call.
    const auto historyOfA = [&] {
        site("a.ru")->ClearElementMemory();
        EXPECT_TRUE(site("a.ru")->LoadHistory());
        return site("a.ru")->HistoryList().GetCount();
    };
    ASSERT_EQ(historyOfA(), 7);
    QMenu menu;
    w->BuildSubMenu("CreateDeleteModifyColumnMenu", 1, &menu);
    QStringList titles;
    for (QAction *a : menu.actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"URL сайта", "Index"}));

    // A new number column through the dialog.
    addPagesColumnOnModal(w.get());
    // -1 asks for a new column. The call blocks in the dialog, so the step that fills it in had to
    // be set up one line earlier.
    w->RunCommand("AddModifyColumnData", -1);
    ASSERT_EQ(w->uList()->model()->columnCount(), 3);
    EXPECT_EQ(w->SitesModel()->Column(2)->Title(), "Pages");

    // Cancel keeps the column; the address column goes without touching any history.
    answer = 2;
    // `menu` was built before "Pages" was added, and its first action still belongs to the address
    // column.
    menu.actions()[0]->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->uList()->model()->columnCount(), 3);
    answer = 1;
    w->DeleteColumnData(0);
    ASSERT_EQ(w->uList()->model()->columnCount(), 2);
    EXPECT_EQ(historyOfA(), 7);
    // The number column takes its history with it, in every site.
    ASSERT_EQ(w->SitesModel()->Column(0)->Title(), "Index");
    w->DeleteColumnData(0);
    EXPECT_EQ(w->uList()->model()->columnCount(), 1);
    // The seven rows all belonged to "Index", so none is left.
    EXPECT_EQ(historyOfA(), 0);
    // One question for the cancelled attempt and one for each of the two deletions.
    EXPECT_EQ(messages.size(), 3) << messages.join('\n').toStdString();
    // Gone from the folder: a new window shows the one column left.
    w.reset();
    open();
    ASSERT_EQ(w->uList()->model()->columnCount(), 1);
    EXPECT_EQ(w->SitesModel()->Column(0)->Title(), "Pages");
}

// --- sections ---------------------------------------------------------------------------------------

TEST_F(MonitorCommands, SectionsAreListedAndDeletedWithTheNextTabRule)
{
    seed();
    {
        TSiteSectionElements sections;
        sections.LoadList();
        for (const char *name : {"Shop", "Blog", "News"})
            sections.AddNewItem(name, -1, 0, 0, true);
        ASSERT_TRUE(sections.SaveList());
    }
    open();
    select({"a.ru"});
    // Applies to the selected site, so a.ru is now in both sections and loses one of them further
    // down.
    w->SetNewSectionList({"Shop", "News"});
    QTabBar *tabs = w->TabSet1();
    // Captures `tabs` by reference, as names() does, so both follow when the variable is pointed
    // at a second window's tabs later.
    const auto tabOf = [&tabs](const QString &name) {
        for (int i = 0; i < tabs->count(); ++i)
            if (TSiteSectionElement *s = qx::SectionOfTab(tabs, i); s && s->Name() == name)
                return i;
        return -1;
    };
    const auto names = [&tabs] {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << qx::SectionOfTab(tabs, i)->Name();
        return out;
    };
    // The three sections written above and the built-in one for all sites.
    ASSERT_EQ(tabs->count(), 4);
    // The read-only all-sites section: enabled to change, disabled to delete.
    w->PopupMenu1Popup();
    // Gives false for a disabled item and for a missing one alike.
    const auto itemState = [&](const char *menu, const QString &special) {
        for (QAction *a : w->Item(menu)->menu()->actions())
            if (a->text() == special)
                return a->isEnabled();
        return false;
    };
    // Found by its read-only mark and not by a fixed position or title.
    const int special = [&] {
        for (int i = 0; i < tabs->count(); ++i)
            if (qx::SectionOfTab(tabs, i)->fReadOnly)
                return i;
        return -1;
    }();
    ASSERT_GE(special, 0);
    const QString all = qx::SectionOfTab(tabs, special)->Name();
    EXPECT_TRUE(itemState("N3", all));
    EXPECT_FALSE(itemState("N4", all));
    EXPECT_TRUE(itemState("N4", "Blog"));
    w->DoDeleteSection(special); // nothing, not even a question
    EXPECT_TRUE(messages.isEmpty());

    // The selected tab deleted: the tab that takes its place is selected.
    tabs->setCurrentIndex(tabOf("Shop"));
    // Taken before the deletion, because the check afterwards needs the name of the right-hand
    // neighbour.
    const QStringList before = names();
    const int shop = tabOf("Shop");
    answer = 2;
    w->DoDeleteSection(shop);
    EXPECT_EQ(tabs->count(), 4);
    answer = 1;
    w->DoDeleteSection(shop);
    ASSERT_EQ(tabs->count(), 3);
    // The index stays while the content moves. If "Shop" was at 1, the tab that was at 2 is now at
    // 1 and selected.
    EXPECT_EQ(tabs->currentIndex(), shop);
    EXPECT_EQ(names()[shop], before[shop + 1]);
    EXPECT_EQ(site("a.ru")->Sections(), QStringList{"News"}); // the site stays, without the section
    EXPECT_EQ(w->Sites()->GetCount(), 3);
    // The last tab deleted while selected: the one before it.
    const int last = tabs->count() - 1;
    tabs->setCurrentIndex(last);
    // The read-only section cannot be deleted, so this part runs just when an ordinary section
    // stands last.
    if (!qx::SectionOfTab(tabs, last)->fReadOnly) {
        w->DoDeleteSection(last);
        // No tab is left to move into the freed place, so the selection steps back by one.
        EXPECT_EQ(tabs->currentIndex(), last - 1);
    }
    // Written: a new window shows the sections left.
    const QStringList left = names();
    w.reset();
    open();
    // The old pointer died with the first window. Assigning the variable is enough to make names()
    // read the new one.
    tabs = w->TabSet1();
    EXPECT_EQ(names(), left);
}

// --- the workbook -----------------------------------------------------------------------------------

TEST_F(MonitorCommands, AWorkbookOfTheSelectionLoadsHistoriesFirst)
{
    seed();
    open();
    select({"a.ru", "b.ru"});
    ASSERT_FALSE(site("a.ru")->HistoryLoaded());
    const QString file = home.path() + "/report.xlsx";
    QStringList params;
    bool indexChecked = false;
    onModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TExcelReportWindowForm *>(modal);
        if (!dialog)
            return false;
        auto *list = dialog->findChild<QListWidget *>("pList");
        for (int i = 0; i < list->count(); ++i) {
            params << list->item(i)->text();
            // Keeps the state of the last item, which is enough here because the list is expected
            // to hold one.
            indexChecked = list->item(i)->checkState() == Qt::Checked;
        }
        dialog->findChild<QCheckBox *>("CheckBox3")->setChecked(false); // no opening afterwards
        // Replaces the file dialog, which would otherwise wait for a user, with a fixed path in
        // the test's folder.
        dialog->SetFileChooser([file](const QString &) { return file; });
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->findChild<QPushButton *>("Button1")->click(); },
                                  Qt::QueuedConnection);
        return true;
    }, w.get());
    // Its key (an enabled item) works before the report submenu was ever opened.
    ASSERT_TRUE(w->Item("Excelxls1")->isEnabled());
    EXPECT_EQ(w->Item("Excelxls1")->shortcut(), QKeySequence("Ctrl+Shift+E"));
    EXPECT_EQ(w->Item("Excelxls1")->text(), "Microsoft Excel (.xlsx)") << "the workbook it writes";
    // Returns after the dialog has closed, so the file and the histories can be checked right
    // away.
    w->Item("Excelxls1")->trigger();
    EXPECT_EQ(params, QStringList{"Index"}); // the number columns only
    EXPECT_TRUE(indexChecked);
    EXPECT_TRUE(site("a.ru")->HistoryLoaded());
    EXPECT_TRUE(QFileInfo(file).size() > 0) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// --- notes ------------------------------------------------------------------------------------------

TEST_F(MonitorCommands, NotesAreSetForTheSelectedSitesAndDeleted)
{
    seed();
    open();
    select({"a.ru", "b.ru"});
    QString counted;
    onModal([&](QWidget *modal) {
        auto *editor = qobject_cast<TSetHintWindowForm *>(modal);
        if (!editor)
            return false;
        // The editor states how many sites the note is for. It is read here because the editor is
        // closed by the queued accept().
        counted = editor->HTMLabel1->text();
        editor->SetText("Paid <B>till</B> May");
        QMetaObject::invokeMethod(editor, [editor] { editor->accept(); }, Qt::QueuedConnection);
        return true;
    }, w.get());
    w->Item("N31")->trigger();
    EXPECT_TRUE(counted.endsWith("<B>2</B>")) << counted.toStdString();
    // The markup is kept as typed, tags included.
    EXPECT_EQ(site("a.ru")->Hint(), "Paid <B>till</B> May");
    EXPECT_EQ(site("b.ru")->Hint(), "Paid <B>till</B> May");
    EXPECT_EQ(site("c.ru")->Hint(), "");
    // Written: a new window reads the notes back.
    w.reset();
    open();
    EXPECT_EQ(site("b.ru")->Hint(), "Paid <B>till</B> May");
    // Deleting asks; Cancel keeps them, OK empties them.
    select({"a.ru", "b.ru"});
    answer = 2;
    // Deleting is tried through its menu item with Cancel, and then by command name with 1 as the
    // parameter and OK; both count as a question below.
    w->Item("N32")->trigger();
    EXPECT_EQ(site("a.ru")->Hint(), "Paid <B>till</B> May");
    answer = 1;
    w->RunCommand("N31Click", 1);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(site("a.ru")->Hint(), "");
    EXPECT_EQ(site("b.ru")->Hint(), "");
}

TEST_F(MonitorCommands, NoteEditorTagsPreviewAndFiles)
{
    TSetHintWindowForm editor(nullptr, "one two\nthree", 1);
    editor.show();
    // "two" selected, then bold: wrapped and still selected; bold again unwraps.
    editor.SetSelection(4, 3);
    editor.BoldButtonClick();
    EXPECT_EQ(editor.Text(), "one <B>two</B>\nthree");
    int start = 0, length = 0;
    editor.GetSelection(start, length);
    // The selection still covers "two": it started at 4 and moved by the three characters of the
    // opening tag, 4 + 3 = 7, with the length unchanged.
    EXPECT_EQ(start, 7);
    EXPECT_EQ(length, 3);
    editor.BoldButtonClick();
    EXPECT_EQ(editor.Text(), "one two\nthree");
    // On the second line: a line break tag at the cursor.
    editor.SetSelection(10, 0);
    editor.SpeedButton7Click();
    EXPECT_EQ(editor.Text(), "one two\nth<BR>ree");
    // A link asks for its address; cancelled, nothing changes.
    TSetHintWindowForm::SetAskers([](QWidget *, QString &) { return false; }, nullptr, nullptr);
    editor.URLButtonClick();
    EXPECT_EQ(editor.Text(), "one two\nth<BR>ree");
    TSetHintWindowForm::SetAskers({}, {}, {});
    // The preview of an empty note.
    editor.SetText("   ");
    // Three blanks count as an empty note, and the preview shows its replacement text instead of a
    // blank balloon.
    editor.test1Click();
    EXPECT_EQ(editor.AHint->Html(), "No text");
    editor.AHint->HideHint();
    // A Windows-1251 file loads decoded; a file that cannot be read says so and keeps the text.
    QFile cp1251(home.path() + "/note.txt");
    ASSERT_TRUE(cp1251.open(QIODevice::WriteOnly));
    cp1251.write("\xcf\xf0\xe8\xec\xe5\xf0"); // "Пример"
    // Closed before the editor opens it, so that the bytes have left the write buffer.
    cp1251.close();
    editor.LoadFromFile(cp1251.fileName());
    EXPECT_EQ(editor.Text(), "Пример");
    editor.LoadFromFile(home.path() + "/missing.txt");
    EXPECT_EQ(editor.Text(), "Пример");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("missing.txt"));
    editor.reject();
}

// --- the site dialog ------------------------------------------------------------------------------

QByteArray icoBytes()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. Writing needs
    // Qt's image plugin for the ico format, and the error text tells when it is absent.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data();
}

// Adds a web server on the loopback address and sends the dialog's connections to it, so that the
// site check runs in full without leaving the machine.
class SiteDialog : public MonitorCommands {
protected:
    qx::TFakeHttpService http;
    const QByteArray favicon = icoBytes(); // the served bytes (the writer's padding may differ per call)

    void SetUp() override
    {
        MonitorCommands::SetUp();
        const QString port = QString::number(http.port());
        QStringList entries;
        for (const char *host : {"icon.example", "plain.example", "missing.example", "stall.example",
                                 "xn--80aswg.xn--p1ai"})
            entries << QStringLiteral("%1:80:127.0.0.1:%2").arg(QLatin1String(host), port);
        TAddNewURLinMonitopParamForm::SetConnectTo(entries);
        const QByteArray page = "<html><head><title>t</title></head><body>ok</body></html>";
        // One route answers for all the hosts and tells them apart by the Host header. The test
        // for "missing." comes first, so that host gets 404 for its page and its icon alike. An
        // icon is served to "icon." alone; the other hosts get their page but 404 for the icon.
        http.addRoute({"*", "~.*", [page, icon = favicon](const auto &request, const auto &send) {
                           const QByteArray host = request.header("Host");
                           if (host.startsWith("missing."))
                               send(qx::TFakeHttpService::response(404, "Content-Type: text/html\r\n", "gone"));
                           else if (request.path == "/favicon.ico" && host.startsWith("icon."))
                               send(qx::TFakeHttpService::response(200, "Content-Type: image/x-icon\r\n", icon));
                           else if (request.path == "/favicon.ico")
                               send(qx::TFakeHttpService::response(404, "Content-Type: text/html\r\n", "none"));
                           else
                               send(qx::TFakeHttpService::response(200, "Content-Type: text/html\r\n", page));
                       }});
    }
    void TearDown() override
    {
        // The redirection is static and names a port of this fixture's server, so it must not
        // outlast the test.
        TAddNewURLinMonitopParamForm::SetConnectTo({});
        MonitorCommands::TearDown();
    }
    // Types `address` into the dialog on top, leaves the field and presses OK; false when no dialog.
    static bool addThrough(QWidget *modal, const QString &address)
    {
        auto *dialog = qobject_cast<TAddNewURLinMonitopParamForm *>(modal);
        if (!dialog)
            return false;
        dialog->Edit1()->setText(address);
        // Setting the text from code does not make the field lose focus, so the handler that
        // tidies the address is called by hand.
        dialog->Edit1Exit();
        // Queued, because OK runs the whole site check before it returns. The step has to report
        // success first so that its timer stops.
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->OkButton()->click(); }, Qt::QueuedConnection);
        return true;
    }
};

// From the main window's menu: the monitor opens and loads, a site is added through the site dialog
// with its favicon, a column through the column dialog, and the window closes through the shell.
TEST_F(SiteDialog, FromTheMainMenuASiteAndAColumnAreAddedAndTheWindowCloses)
{
    seed();
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    qx::TSettingsStore::SetInstance(&store);
    {
        // Registers the monitor for the main window and is declared before it, so the registration
        // is still there while `main` is destroyed.
        qx::test::MonitorInMainWindow shell;
        TQuorvexAppForm main;
        TMonitorFullAnalizURLForm *monitor = shell.Open(main);
        ASSERT_NE(monitor, nullptr) << messages.join('\n').toStdString();
        // Does the work of hosts(), which reads `w`; that pointer is empty here because the main
        // window owns the monitor.
        const auto rows = [&] {
            QStringList out;
            const QAbstractItemModel *m = monitor->uList()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, 0).data().toString();
            return out;
        };
        EXPECT_EQ(rows(), QStringList({"a.ru", "b.ru", "c.ru"}));

        // Opening the group binds its items to the monitor, so it has to come before the item is
        // triggered.
        ASSERT_TRUE(shell.OpenGroup(main, "N65"));
        QAction *addSite = main.findChild<QAction *>("N66");
        ASSERT_NE(addSite, nullptr);
        onModal([&](QWidget *modal) { return addThrough(modal, "icon.example"); }, monitor);
        addSite->trigger();
        ASSERT_TRUE(rows().contains("icon.example")) << messages.join('\n').toStdString();
        EXPECT_EQ(monitor->Sites()->GetURL_2("icon.example", -1)->Icon(), favicon);

        ASSERT_TRUE(shell.OpenGroup(main, "N60"));
        QAction *addColumn = main.findChild<QAction *>("N61");
        ASSERT_NE(addColumn, nullptr);
        addPagesColumnOnModal(monitor);
        addColumn->trigger();
        ASSERT_EQ(monitor->uList()->model()->columnCount(), 3);
        EXPECT_EQ(monitor->SitesModel()->Column(2)->Title(), "Pages");
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

        monitor->close();
        // The shell lets go of the window through the event loop after close(), hence the wait.
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServiceParamsMonitor) == nullptr; }));
    }
    // Cleared after the block, when the main window and the monitor are gone and nothing uses the
    // store any more.
    qx::TSettingsStore::SetInstance(nullptr);
    // Kept: a window opened afresh lists the new site and the new column.
    open();
    EXPECT_TRUE(hosts().contains("icon.example"));
    EXPECT_EQ(w->SitesModel()->columnCount(), 3);
}

TEST_F(SiteDialog, AddsASiteWithItsFavicon)
{
    seed();
    open();
    QString shownAddress;
    onModal([&](QWidget *modal) {
        // The scheme, the capitals, the path and the query are all to be dropped, which leaves
        // "icon.example".
        if (!addThrough(modal, "HTTP://Icon.Example/some/page.html?x=1"))
            return false;
        // Read inside the step: addThrough() has already tidied the field, and the queued OK has
        // not closed the dialog yet.
        shownAddress = static_cast<TAddNewURLinMonitopParamForm *>(modal)->Edit1()->text();
        return true;
    }, w.get());
    w->findChild<QToolButton *>("AddB")->click();
    EXPECT_EQ(shownAddress, "icon.example");
    ASSERT_TRUE(hosts().contains("icon.example")) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    TURLListElement *added = site("icon.example");
    ASSERT_NE(added, nullptr);
    // Compared byte for byte with what the server sent, so the icon must not be decoded and
    // written anew on the way.
    EXPECT_EQ(added->Icon(), favicon);
    EXPECT_TRUE(added->Sections().isEmpty());
    // The row shows the icon (a picture of its own, not picture 4).
    const auto *proxy = w->uList()->model();
    for (int r = 0; r < proxy->rowCount(); ++r)
        if (proxy->index(r, 0).data().toString() == "icon.example")
            EXPECT_NE(proxy->index(r, 0).data(Qt::UserRole + 3).toInt(), 4);
    // Written: a new window lists it with the icon bytes read back from its data file.
    w.reset();
    open();
    ASSERT_NE(site("icon.example"), nullptr);
    EXPECT_EQ(site("icon.example")->Icon(), favicon);
}

// An address with a port of its own is checked and kept there (the port was dropped: port 80 refused).
TEST_F(SiteDialog, ASiteOnAPortOfItsOwnIsAddedWithIt)
{
    seed();
    TURLListElements sites(folder(), "", nullptr);
    // The server is addressed directly by its real port, so no redirection entry is involved.
    const QString typed = QStringLiteral("http://127.0.0.1:%1/").arg(http.port());
    const QString expected = QStringLiteral("127.0.0.1:%1").arg(http.port());
    TAddNewURLinMonitopParamForm dialog(nullptr, &sites, nullptr, QString());
    dialog.show();
    dialog.Edit1()->setText(typed);
    dialog.Edit1Exit();
    // The scheme and the closing slash go and the port stays; the result is also the site's ID.
    EXPECT_EQ(dialog.Edit1()->text(), expected);
    // Runs the check to its end before it returns, so the outcome is there on the next line.
    dialog.Button2Click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_NE(dialog.NewSite(), nullptr);
    EXPECT_EQ(dialog.NewSite()->ID, expected);
    EXPECT_NE(sites.GetURL_2(expected, -1), nullptr);
}

TEST_F(SiteDialog, RefusalsAndFailuresKeepTheDialogAndWriteNothing)
{
    seed();
    // Creating the list does not read the folder: it starts empty although seed() wrote three
    // sites. The one site added next is there to be the duplicate.
    TURLListElements sites(folder(), "", nullptr);
    sites.AddURL("a.ru", QString(), true);
    struct Case {
        const char *typed;
        const char *message; // the start of the message shown
        TDefaultMessageBox::TSound kind; // a refusal warns, a failure is an error
    };
    // The first three are refused for what was typed: two are not a site's host, and "A.RU" equals
    // the listed a.ru once lowered. The last one is a proper host whose server answers 404, so it
    // fails in the check itself.
    const Case cases[] = {
        {"localhost", "Укажите только хост сайта.", TDefaultMessageBox::mWarning},
        {"http://localhost:8080/", "Укажите только хост сайта.", TDefaultMessageBox::mWarning},
        {"A.RU", "Сайт [a.ru] уже находится в списке сайтов!", TDefaultMessageBox::mWarning},
        {"missing.example", "Ошибка обращения к сайту missing.example\n", TDefaultMessageBox::mError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        kinds.clear();
        // A fresh dialog for each case, so that text, focus and state of one refusal cannot help
        // the next.
        TAddNewURLinMonitopParamForm dialog(nullptr, &sites, nullptr, QString());
        dialog.show();
        dialog.Edit1()->setText(c.typed);
        dialog.Edit1Exit();
        dialog.Button2Click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message))) << messages[0].toStdString();
        // value(0) gives a default for an empty list, where an index would stop the run.
        EXPECT_EQ(kinds.value(0), c.kind);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.NewSite(), nullptr);
        EXPECT_FALSE(dialog.Edit1()->text().isEmpty());
        EXPECT_EQ(sites.GetCount(), 1);
        // The address box has the focus again, its text chosen for mending.
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit1());
        EXPECT_EQ(dialog.Edit1()->selectedText(), dialog.Edit1()->text());
    }
}

TEST_F(SiteDialog, IdnHostIsStoredDecodedAndASiteWithoutFaviconGetsNoIcon)
{
    seed();
    TURLListElements sites(folder(), "", nullptr);
    // Filled in memory and not saved; the dialog needs just the names for its list.
    TSiteSectionElements sections(folder() + "sections.bin");
    sections.LoadList();
    sections.AddNewItem("Shop", -1, 0, 0, true);
    sections.AddNewItem("Blog", -1, 0, 0, true);
    for (const char *typed : {"xn--80aswg.xn--p1ai", "plain.example"}) {
        SCOPED_TRACE(typed);
        // The section of the current tab comes preselected; item 0 is "no ordinary section".
        const bool inSection = QLatin1String(typed) == QLatin1String("plain.example");
        TAddNewURLinMonitopParamForm dialog(nullptr, &sites, &sections, inSection ? "Blog" : QString());
        EXPECT_EQ(dialog.GetSectionU(), inSection ? "Blog" : "");
        // The entry for no section and the two sections added above.
        EXPECT_EQ(dialog.ComboBox1()->count(), 3);
        dialog.show();
        dialog.Edit1()->setText(typed);
        // OK is pressed without leaving the field first, so it has to tidy and decode the address
        // itself.
        dialog.Button2Click();
        ASSERT_NE(dialog.NewSite(), nullptr) << messages.join('\n').toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The server answers 404 for this icon. The site is still added, and the error page is not
        // stored as its icon.
        EXPECT_TRUE(dialog.NewSite()->Icon().isEmpty());
        EXPECT_EQ(dialog.NewSite()->Sections(), inSection ? QStringList{"Blog"} : QStringList{});
    }
    // The punycode name typed is found under its readable form.
    EXPECT_NE(sites.GetURL_2(QString::fromUtf8("сайт.рф"), -1), nullptr);
    EXPECT_NE(sites.GetURL_2("plain.example", -1), nullptr);
}

TEST_F(SiteDialog, CancelStopsAStalledCheck)
{
    seed();
    // A second server whose one route accepts a request and does not answer, so the check would
    // hang until it is cancelled.
    qx::TFakeHttpService silent;
    qx::TFakeHttpService::Route stall;
    stall.target = "~.*";
    stall.stall = true;
    silent.addRoute(stall);
    TAddNewURLinMonitopParamForm::SetConnectTo({QStringLiteral("stall.example:80:127.0.0.1:%1").arg(silent.port())});
    TURLListElements sites(folder(), "", nullptr);
    TAddNewURLinMonitopParamForm dialog(nullptr, &sites, nullptr, QString());
    dialog.show();
    dialog.Edit1()->setText("stall.example");
    bool sawChecking = false;
    auto *poll = new QTimer(&dialog);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
        // Waiting for the request to arrive makes sure the check is cancelled in mid-flight and
        // not before it has begun.
        if (dialog.Checking() && silent.requestCount() > 0) {
            // The state during the check is recorded before Cancel is pressed: OK is disabled and
            // a progress text is shown.
            sawChecking = !dialog.OkButton()->isEnabled() && !dialog.Label3()->text().isEmpty();
            poll->stop();
            dialog.CancelButton()->click();
        }
    });
    poll->start();
    // Blocks for the length of the check while its event loop keeps `poll` firing; without the
    // Cancel from there it would not come back.
    dialog.Button2Click();
    EXPECT_TRUE(sawChecking);
    EXPECT_FALSE(dialog.Checking());
    EXPECT_TRUE(dialog.isVisible()); // the first cancel stops the check only
    EXPECT_TRUE(dialog.Label3()->text().isEmpty());
    EXPECT_EQ(dialog.NewSite(), nullptr);
    EXPECT_EQ(sites.GetCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
    // With no check running the same button closes the dialog.
    dialog.CancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MonitorCommands, ASiteIconFromAFileIsKept)
{
    seed();
    open();
    select({"b.ru"});
    const QByteArray icon = icoBytes();
    QFile file(home.path() + "/b.ico");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(icon);
    // Closed so that the icon is complete on disk when the dialog reads it.
    file.close();
    onModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TChangeIconURLForm *>(modal);
        if (!dialog)
            return false;
        EXPECT_TRUE(dialog->LoadIconFile(file.fileName()));
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->OkButton->click(); }, Qt::QueuedConnection);
        return true;
    }, w.get());
    w->RunCommand("ChangeIconURL", 0);
    // The file's bytes are kept as they are, not a picture drawn from them.
    EXPECT_EQ(site("b.ru")->Icon(), icon);
    w.reset();
    open();
    EXPECT_EQ(site("b.ru")->Icon(), icon); // in the site's data file
}


// --- the history list -------------------------------------------------------------------------------

TEST_F(MonitorCommands, HistoryButtonShowsTheFilledList)
{
    seed();
    open();
    select({"a.ru"});
    ASSERT_FALSE(site("a.ru")->HistoryLoaded());
    int lists = 0;
    // Starts at -1, so a list that was never reached differs from one that was empty.
    int rows = -1;
    onModal([&](QWidget *modal) {
        auto *list = qobject_cast<TMonitorURLHistoryForm *>(modal);
        // While the list is being filled it cannot be closed. The step waits for that to end, so
        // the rows are counted on the finished list.
        if (!list || !list->CanClose())
            return false;
        ++lists;
        rows = list->Model()->rowCount();
        list->close();
        return true;
    }, w.get());
    w->findChild<QToolButton *>("HistoryB")->click();
    EXPECT_EQ(lists, 1);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(site("a.ru")->HistoryLoaded());
}

} // namespace
