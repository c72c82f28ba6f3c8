// The position monitor window's commands offscreen: enabled states with and without the dialog
// openers, the query lists of the update tags, one- and three-thread updates against a loopback
// engine, history load and pack by tag, section and column deletion.
#include "foundation/testsupport/ChildProgram.h"
#include "web/proxy/ProxyRunCheck.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/tests/check/ScanFixture.h"
#include "positions/tests/ui_monitor/PositionWindowFixture.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"
#include "shell/progress/ProgressStrings.h"
#include "shell/reports/DocumentOpener.h"
#include "shell/ui/ExcelReportWindowForm.h"
#include "shell/ui/SectionHost.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenuBar>
#include <QTabBar>
#include <QUrl>
#include <QToolButton>
#include <atomic>

#include <optional>

namespace {

// Puts a scripted reply in place of the window's questions: each text is kept in asked and each
// reply is taken from the front of answers. 1 stands for OK and 2 for Cancel.
class PositionCommands : public PositionWindow {
protected:
    QStringList asked;
    QList<int> answers;

    void SetUp() override
    {
        PositionWindow::SetUp();
        qx::SetPositionMonitorAsker([this](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
            asked << text;
            // With no reply left the question is cancelled, so a test that queues nothing confirms
            // nothing. With one queued 1, the first question gets OK and the following ones
            // Cancel.
            return answers.isEmpty() ? 2 : answers.takeFirst();
        });
    }
    // Tests install hooks that capture their own locals by reference. Clearing them here also
    // covers a test that a fatal assertion ended early.
    void TearDown() override
    {
        qx::SetPositionMonitorAsker({});
        qx::SetPositionSiteDialog({});
        qx::SetPositionHistoryWindow({});
        PositionWindow::TearDown();
    }
    // Seeds before opening, because the window reads its lists from disk. The wait uses EXPECT
    // since googletest's fatal assertions cannot be used in a function that returns a value; the
    // collected error texts are printed if the load does not finish.
    std::unique_ptr<TPositionMonitorForm> loaded()
    {
        seed();
        auto w = open();
        EXPECT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
        return w;
    }
    // Gives -1 when no tab carries the name, so tests use it both to find a tab and to prove that
    // it is gone. A tab without a section is passed over.
    static int tabOf(TPositionMonitorForm &w, const QString &name)
    {
        for (int i = 0; i < w.TabSet1()->count(); ++i)
            if (TSiteSectionElement *s = qx::SectionOfTab(w.TabSet1(), i); s && s->Name() == name)
                return i;
        return -1;
    }
    static QStringList texts(const std::vector<TPositionQueryElement *> &queries)
    {
        QStringList out;
        for (const TPositionQueryElement *q : queries)
            out << q->Text;
        return out;
    }
    // Looks for an action first and for a tool button second. A name that matches neither gives
    // false, the same as a disabled control.
    static bool enabled(TPositionMonitorForm &w, const char *name)
    {
        if (auto *a = w.findChild<QAction *>(QLatin1String(name)))
            return a->isEnabled();
        auto *b = w.findChild<QToolButton *>(QLatin1String(name));
        return b && b->isEnabled();
    }
};

TEST_F(PositionCommands, StatesFollowTheRowsAndTheOpenersThatAreThere)
{
    auto w = loaded();
    QAbstractItemModel *m = w->uList()->model();
    QItemSelectionModel *sel = w->uList()->selectionModel();
    w->UpdateButtonState();
    EXPECT_TRUE(enabled(*w, "U1"));
    EXPECT_TRUE(enabled(*w, "U4"));
    EXPECT_FALSE(enabled(*w, "U2"));
    EXPECT_FALSE(enabled(*w, "UpdateSel"));
    EXPECT_TRUE(enabled(*w, "ProxyListB"));
    EXPECT_FALSE(w->CommandState("SelectedSites").enabled);
    EXPECT_TRUE(w->CommandState("SitesInSection").enabled);

    // No UpdateButtonState() call follows: the states below are expected to change with the
    // selection alone.
    sel->setCurrentIndex(m->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Without the site dialog and history window their commands stay off.
    EXPECT_FALSE(enabled(*w, "AddB"));
    EXPECT_FALSE(enabled(*w, "AddQuery"));
    EXPECT_FALSE(enabled(*w, "HistoryB"));
    EXPECT_TRUE(enabled(*w, "UpdateSel"));
    EXPECT_TRUE(enabled(*w, "N29"));
    EXPECT_TRUE(w->CommandState("SelectedSites").enabled);

    int opened = 0;
    // Stands in for the site dialog: it adds a site with one query and reports success. The site
    // argument must be null although a.ru is selected, because AddB is for a new site, not for the
    // current one.
    qx::SetPositionSiteDialog([&](QWidget *, TPositionURLListElements *sites, TPositionColumnListElements *,
                                  TPositionURLListElement *site) {
        ++opened;
        EXPECT_EQ(site, nullptr);
        sites->AddURL("c.ru", QString(), true)->AddNewQuery("кот");
        return true;
    });
    // The opener is never called here and may return false; its being installed is what turns the
    // command on.
    qx::SetPositionHistoryWindow([](const qx::PositionHistoryRequest &) { return false; });
    // The openers are installed outside the window, so the states are worked out again by hand
    // before they are read.
    w->UpdateButtonState();
    EXPECT_TRUE(enabled(*w, "AddB"));
    EXPECT_TRUE(enabled(*w, "AddQuery"));
    EXPECT_TRUE(enabled(*w, "HistoryB"));
    w->findChild<QToolButton *>("AddB")->click();
    EXPECT_EQ(opened, 1);
    // The click returns after the dialog hook has run and the tree has taken in the new site, so
    // the rows can be compared without a wait.
    EXPECT_EQ(rows(*w), QStringList({"a.ru", "  окна", "  двери", "b.ru", "  слон", "c.ru", "  кот"}));
    w->close();
}

// The first flag of GetQueryList keeps to the current section and the second to the selected rows.
// On the tab open at the start the section flag leaves out nothing, so all three queries come
// back.
TEST_F(PositionCommands, QueryListsTakeASelectedSiteWholeAndFollowTheSection)
{
    auto w = loaded();
    QAbstractItemModel *m = w->uList()->model();
    QItemSelectionModel *sel = w->uList()->selectionModel();
    const QModelIndex a = m->index(0, 0), b = m->index(1, 0);
    EXPECT_EQ(texts(w->GetQueryList(true, false)), QStringList({"окна", "двери", "слон"}));

    // A selected site gives every query of it; selected query rows give theirs (one level at a time).
    sel->setCurrentIndex(a, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(texts(w->GetQueryList(false, true)), QStringList({"окна", "двери"}));
    sel->setCurrentIndex(m->index(1, 0, a), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Select without Clear adds to the row chosen before, giving one query row under each of the
    // two sites.
    sel->select(m->index(0, 0, b), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(texts(w->GetQueryList(false, true)), QStringList({"двери", "слон"}));
    sel->clearSelection();

    // The section "Shops": tag -1's list is its site's, tag -3's every site's.
    const int shops = tabOf(*w, "Shops");
    ASSERT_GE(shops, 0);
    w->TabSet1()->setCurrentIndex(shops);
    EXPECT_EQ(texts(w->GetQueryList(true, false)), QStringList({"слон"}));
    // Without the section flag the chosen tab has no effect: all three queries are listed while
    // the tree shows only b.ru.
    EXPECT_EQ(texts(w->GetQueryList(false, false)), QStringList({"окна", "двери", "слон"}));
    // GetURLs and GetCountInSection follow the section in the same way, and b.ru is the one site
    // in "Shops".
    EXPECT_EQ(w->GetURLs(true, false).size(), 1u);
    EXPECT_EQ(w->GetCountInSection(true), 1);
    w->close();
}

// "Use the proxy server list" on while the window's list has no ticked proxy server: the update asks
// first, and cancel starts nothing.
TEST_F(PositionCommands, AnUpdateToldToUseAnEmptyProxyListAsksFirst)
{
    // Set before the window is made, so the option is already in the store when the window opens.
    store->SetValueOf("CheckBox42", "1");
    auto w = loaded();
    asked.clear();
    answers = {2}; // Cancel
    w->RunCommand("UpdateSelClick", -3);
    EXPECT_EQ(asked, QStringList{qx::NoProxiesQuestion()});
    TPositionURLListElement *a = w->Sites()->GetURL("a.ru", -1);
    ASSERT_NE(a, nullptr);
    // "двери" has no seeded check, so a current value here could only come from the update that
    // was cancelled. A missing data element proves the same, hence the two-part condition below.
    TPositionURLListDataElement *d = a->GetData(googleId, {TPositionURLListDataElement::kEngine}, "двери");
    EXPECT_TRUE(!d || !d->Current) << "nothing was checked";
    w->close();
}

TEST_F(PositionCommands, UpdatesEndWithTheServedPositionsInTheCells)
{
    // The cases differ in three ways: whether the thread runner is used, whether one query fails,
    // and whether the closing message goes through the fixture's asker or a real message box.
    struct Case {
        const char *name;
        bool threads;
        bool failing; // b.ru's query meets a connection closed without an answer
        bool realBoxes; // the program's own message box, answered as a user does
    };
    for (const Case &c : {Case{"one thread", false, false, false}, Case{"three threads, one unit failing", true, true, false},
                          Case{"three threads, one failing, real boxes", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // The run's message comes in a box shown once the run's last step has returned.
        qx::test::RecordOrderFaults order;
        // The asker is removed before the box answerer starts, so the message reaches the
        // program's own box. Nothing puts the asker back within the loop, so a case with real
        // boxes has to stay last.
        std::optional<qx::test::AnswerMessageBoxes> boxes;
        if (c.realBoxes) {
            qx::SetPositionMonitorAsker({});
            boxes.emplace();
        }
        // Declared before the window, so it outlives it: the window is destroyed first at the end
        // of each pass.
        qx::TFakeHttpService google;
        if (c.failing) {
            // The query travels percent-encoded in the request, so the pattern is built from the
            // encoded word. It matches only b.ru's query; the two queries of a.ru still get the
            // page.
            qx::TFakeHttpService::Route refuse;
            refuse.target = "~/search.*" + QString::fromLatin1(QUrl::toPercentEncoding("слон")) + ".*";
            google.addRoute(refuse);
        }
        google.on("/search", [](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
            QStringList hosts = qx::test::OtherHosts(10);
            // Index 2 is the third of ten results, so a.ru is expected at position 3. b.ru is not
            // on the page at all.
            hosts[2] = "a.ru";
            send(qx::TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n",
                                                qx::test::GooglePage(hosts, 500)));
        });
        store->SetEndpoint("google.search", google.url());
        store->SetValueOf("Edit15", "0");
        // CheckBox90 alone separates the single-thread case from the threaded ones; ComboBox7 has
        // the same value in all of them.
        store->SetValueOf("CheckBox90", c.threads ? "1" : "0");
        store->SetValueOf("ComboBox7", "3");
        // All cases share one home directory. Without emptying the folder, seed() would add to the
        // sites and checks of the case before, and the row count expected below would no longer
        // hold.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        auto w = loaded();
        asked.clear();
        w->RunCommand("UpdateSelClick", -3);
        // With real boxes the asker never ran, so the box texts are copied into the same list and
        // the checks below serve both ways.
        if (c.realBoxes)
            asked = boxes->Texts();
        EXPECT_EQ(order.faults, QStringList());
        // One message at the run's end: what could not be checked and why. Nothing answers for the
        // registration date column here; with the failing engine the query it failed for is named too.
        ASSERT_EQ(asked.size(), 1) << asked.join("\n").toStdString();
        // The refused query adds one to the failures that each case has, so the count goes from 3
        // to 4.
        EXPECT_TRUE(asked[0].startsWith(qx::str::scan_failed_count.Text().arg(c.failing ? 4 : 3))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QString::fromUtf8("[Домен продлен до]"))) << asked[0].toStdString();
        // Compared with the flag rather than just expected, so the line must be there when the
        // query fails and must be absent when it does not.
        EXPECT_EQ(asked[0].contains(QString::fromUtf8("b.ru [Google] [слон]")), c.failing) << asked[0].toStdString();
        TPositionURLListElement *a = w->Sites()->GetURL("a.ru", -1);
        TPositionURLListElement *b = w->Sites()->GetURL("b.ru", -1);
        ASSERT_TRUE(a && b);
        for (const char *query : {"окна", "двери"}) {
            TPositionURLListDataElement *d = a->GetData(googleId, {TPositionURLListDataElement::kEngine}, query);
            ASSERT_TRUE(d && d->Current) << query;
            EXPECT_EQ(d->Current->Position, 3) << query;
            // The total is the number the page was built with, so it is read from the page and not
            // counted from its ten results.
            EXPECT_EQ(d->Current->CountAll, 500) << query;
        }
        TPositionURLListDataElement *d = b->GetData(googleId, {TPositionURLListDataElement::kEngine}, "слон");
        // A failed check and a site that was not found are different results: the first leaves no
        // current value, the second stores a check with position 0.
        if (c.failing) {
            EXPECT_TRUE(!d || !d->Current);
        } else {
            ASSERT_TRUE(d && d->Current);
            EXPECT_EQ(d->Current->Position, 0);
        }
        // Field 6 holds the query text: two seeded checks and the new one make 3.
        EXPECT_EQ(liveField(a->GetDbFileName(), 6).count("окна"), 3);
        // The rows took the heights of their new cells: a fresh layout changes none of them.
        TSubColumnTreeView *list = w->uList();
        const auto heights = [&] {
            QList<int> out;
            const QAbstractItemModel *m = list->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex site = m->index(r, 0);
                out << list->visualRect(site).height();
                for (int q = 0; q < m->rowCount(site); ++q)
                    out << list->visualRect(m->index(q, 0, site)).height();
            }
            return out;
        };
        // Taken before the layout is forced. The other way round, the layout would correct any
        // outdated height and the comparison could not fail.
        const QList<int> after = heights();
        list->doItemsLayout();
        EXPECT_EQ(after, heights());
        w->close();
    }
}

TEST_F(PositionCommands, HistoryIsLoadedAndPackedByTagAndAnEmptyListIsTold)
{
    auto w = loaded();
    // The window's own loading leaves the histories out, which gives the commands below something
    // to do.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(w->Sites()->GetURL(i)->HistoryLoaded);
    w->RunCommand("DoLoadHistoryURL", -3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(w->Sites()->GetURL(i)->HistoryLoaded) << i;
    // The two seeded checks of "окна"; "двери" has none to add.
    EXPECT_EQ(w->Sites()->GetURL("a.ru", -1)->History.size(), 2u);

    // No selected site: the message, nothing started.
    w->RunCommand("DoLoadHistoryURL", -2);
    // Tag -2 works on the selected sites and none is selected. The text comes through the asker,
    // so it counts in asked and not in messages.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Список сайтов пуст!")) << asked[0].toStdString();

    // Packing asks first; Cancel leaves it, OK packs every site.
    w->RunCommand("DoPackHistoryURL", -6);
    // One text from the empty list and one question make 2; the empty answers list cancels that
    // question. The confirmed run below adds its own question and nothing more, which makes 3.
    EXPECT_EQ(asked.size(), 2);
    answers << 1;
    w->RunCommand("DoPackHistoryURL", -6);
    EXPECT_EQ(asked.size(), 3) << asked.join("\n").toStdString();
    // Packing must keep the live rows, so both seeded checks are still there.
    EXPECT_EQ(liveField(w->Sites()->GetURL("a.ru", -1)->GetDbFileName(), 6).count("окна"), 2);
    w->close();
}

TEST_F(PositionCommands, DeletingTheSelectedFilteredLastTabSelectsTheOneBefore)
{
    auto w = loaded();
    const int shops = tabOf(*w, "Shops");
    // The test depends on "Shops" being the last tab: once it is removed, its index no longer
    // exists and the selection has to move to the tab before.
    ASSERT_EQ(shops, w->TabSet1()->count() - 1);
    w->TabSet1()->setCurrentIndex(shops);
    EXPECT_EQ(rows(*w), QStringList({"b.ru", "  слон"}));
    w->RunCommand("DoDeleteSection", shops);
    // No reply was queued, so the first question was cancelled and the tab is still in its place.
    EXPECT_EQ(tabOf(*w, "Shops"), shops);
    answers << 1;
    w->RunCommand("DoDeleteSection", shops);
    EXPECT_TRUE(asked.last().contains("[Shops]")) << asked.last().toStdString();
    EXPECT_EQ(tabOf(*w, "Shops"), -1);
    EXPECT_EQ(w->TabSet1()->currentIndex(), shops - 1);
    // The tab now selected shows both sites, so b.ru must not stay hidden by the old filter.
    EXPECT_EQ(rows(*w), QStringList({"a.ru", "  окна", "  двери", "b.ru", "  слон"}));
    // Deleting the section also takes its name off the site that belonged to it; the site itself
    // stays.
    EXPECT_TRUE(w->Sites()->GetURL("b.ru", -1)->Sections.isEmpty());
    w->close();

    // Read again from the file, which proves that the deletion was saved and not only made in the
    // window's own list.
    TPositionMonitorSections reread(folder() + "mr_sectlist.bin");
    reread.LoadList();
    EXPECT_EQ(reread.GetExistsItem("Shops", -1), nullptr);
}

TEST_F(PositionCommands, DeletingAColumnRemovesItsRowsAtEverySite)
{
    auto w = loaded();
    // The command below takes the column's index in the tree, so the test first makes sure that
    // index 1 is the Google column.
    ASSERT_EQ(w->TreeModel()->Column(1)->ColumnId(), googleId);
    // Out of range: a message, not an exception.
    w->RunCommand("DeleteColumnData", 9);
    // This error goes to the error hook, so it lands in messages; the deletion question goes to
    // asked.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Не удалось получить данные столбца.");
    answers << 1;
    w->RunCommand("DeleteColumnData", 1);
    // The stored list and the tree model must lose the column together: three seeded columns
    // become 2 in both.
    EXPECT_EQ(w->Columns()->GetCount(), 2);
    EXPECT_EQ(w->TreeModel()->columnCount(), 2);
    for (int i = 0; i < 2; ++i) {
        TPositionURLListElement *site = w->Sites()->GetURL(i);
        // contains() compares whole field values, so the id is cut to at most 60 characters before
        // it is looked up. left(60) leaves a shorter id as it is.
        EXPECT_FALSE(liveField(site->GetDbFileName(), 5).contains(googleId.left(60))) << i;
    }
    w->close();
    TPositionColumnListElements reread(folder(), "");
    reread.LoadList();
    EXPECT_EQ(reread.GetColumnById(googleId), nullptr);
}

TEST_F(PositionCommands, MainMenuGroupsReachTheWindow)
{
    qx::TFakeHttpService google;
    google.on("/search", [](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
        QStringList hosts = qx::test::OtherHosts(10);
        // Index 6 makes b.ru the seventh result, the position expected after the update.
        hosts[6] = "b.ru";
        send(qx::TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n",
                                            qx::test::GooglePage(hosts, 70)));
    });
    store->SetEndpoint("google.search", google.url());
    store->SetValueOf("Edit15", "0");
    auto w = loaded();
    QMenuBar bar;
    QAction *anchor = bar.addMenu(QStringLiteral("&Окна"))->menuAction();
    qx::TServiceMenuOptions options;
    TServiceWindow *active = w.get();
    // The menus ask for the active window through the callback each time they need it. They are
    // declared after the bar, the options and the window, and so are destroyed before them.
    TServiceMenuGroups menus(&bar, anchor, [&active] { return active; }, &options);

    menus.OpenGroup("N42");
    EXPECT_FALSE(menus.Item("N140")->isEnabled()); // nothing selected
    ASSERT_TRUE(menus.Item("N136")->isEnabled());
    // Runs the whole update before it returns, so the result is read on the next lines without a
    // wait.
    menus.Item("N136")->trigger();
    TPositionURLListDataElement *d =
        w->Sites()->GetURL("b.ru", -1)->GetData(googleId, {TPositionURLListDataElement::kEngine}, "слон");
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 7);
    // The group is opened again before its items are read, as a user would do after the update.
    menus.OpenGroup("N42");
    ASSERT_TRUE(menus.Item("N134")->isEnabled()); // follows the hidden N129
    menus.Item("N134")->trigger(); // load every site's history
    EXPECT_TRUE(w->Sites()->GetURL("a.ru", -1)->HistoryLoaded);

    menus.OpenGroup("N93");
    EXPECT_TRUE(menus.Item("N94")->isEnabled());
    menus.OpenGroup("N105");
    QMenu *remove = menus.Item("N109")->menu();
    ASSERT_NE(remove, nullptr);
    QAction *googleItem = nullptr;
    // The submenu holds one action per column, so the right one is found by its text and not by
    // its place.
    for (QAction *a : remove->actions())
        if (a->text() == "Google")
            googleItem = a;
    ASSERT_NE(googleItem, nullptr);
    // Queued only now: an update's closing message also goes through the asker and would have used
    // up a reply queued earlier.
    answers << 1;
    googleItem->trigger();
    EXPECT_EQ(w->Columns()->GetColumnById(googleId), nullptr);
    EXPECT_TRUE(asked.last().contains("[Google]")) << asked.last().toStdString();
    w->close();
}

TEST_F(PositionCommands, TheWorkbookOfTheSelectedSitesLoadsTheirHistoryFirst)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    auto w = loaded();
    const QString file = home.path() + "/report.xlsx";
    QStringList opened;
    // Records the path instead of opening a document, so the test can tell whether the window
    // tried to open the workbook.
    qx::SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    QStringList params;
    // Every dialog of the command passes through here. Only the report options are driven by hand;
    // another one, such as a progress window, runs its own loop through exec().
    qx::SetPositionMonitorDialogRunner([&](QDialog *dialog) {
        if (auto *options = qobject_cast<TExcelReportWindowForm *>(dialog)) {
            EXPECT_EQ(options->FFileName, "a.ru");
            // The wildcard matches every item, and each is noted as its text with + for ticked or
            // - for not ticked. The seeded data gives just "Google+".
            for (QListWidgetItem *item : options->findChild<QListWidget *>("pList")->findItems("*", Qt::MatchWildcard))
                params << item->text() + (item->checkState() == Qt::Checked ? "+" : "-");
            // Gives the file name at once, so no file dialog waits for a user.
            options->SetFileChooser([&](const QString &) { return file; });
            options->findChild<QCheckBox *>("CheckBox3")->setChecked(false);
            options->findChild<QPushButton *>("Button1")->click();
            // The dialog is never run with exec(): the button click has already set the result
            // that is handed back.
            return options->result();
        }
        return dialog->exec();
    });
    QAbstractItemModel *m = w->uList()->model();
    w->uList()->selectionModel()->setCurrentIndex(m->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Without this starting state, the same flag found true at the end would not show that the
    // report loaded the history.
    ASSERT_FALSE(w->Sites()->GetURL("a.ru", -1)->HistoryLoaded);
    w->RunCommand("MicrosoftExcelxls1Click", 0);
    // The fixture's TearDown does not clear these two hooks, and they capture locals of this test,
    // so they are removed here.
    qx::SetPositionMonitorDialogRunner({});
    qx::SetDocumentOpener({});
    EXPECT_EQ(params, QStringList({"Google+"}));
    EXPECT_TRUE(w->Sites()->GetURL("a.ru", -1)->HistoryLoaded);
    // QFileInfo gives size 0 for a missing file, so this checks both that the workbook exists and
    // that it is not empty.
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    // CheckBox3 was unticked above, so the finished workbook must not be opened.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w->close();
}

TEST_F(PositionCommands, TheWindowDriverSelectsAnswersAndRunsCommands)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    seed();
    // The driver is a separate process that sees only what is on disk, so the store has to be
    // saved before it starts.
    ASSERT_EQ(store->SaveAll(), qx::TSettingsStore::SaveResult::Saved);
    const QStringList common{"--data", home.path(), "cells", "--select", "a.ru/двери", "--select", "b.ru/слон"};
    // The first deletion is cancelled, the second done; both questions are printed.
    const auto done = qx::test::RunChild(QX_POSWINDOW_TOOL, common + QStringList{"--answer", "cancel", "--answer", "ok",
                                                                                "--run", "N9Click", "--run", "N9Click"});
    ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
    const QStringList lines = QString::fromUtf8(done.out).split('\n', Qt::SkipEmptyParts);
    // Both selected queries are counted in the question, hence [2]. The question is printed for
    // the cancelled run as well as for the confirmed one, so there are two such lines.
    EXPECT_EQ(lines.filter(QRegularExpression("^message\t.*\\[2\\]")).size(), 2) << lines.join("\n").toStdString();
    // The number after "row" is the depth in the tree, 1 for a query under its site. The query
    // that was not selected must survive.
    EXPECT_TRUE(lines.contains("row\t1\tокна"));
    EXPECT_FALSE(lines.contains("row\t1\tдвери"));
    EXPECT_FALSE(lines.contains("row\t1\tслон"));

    const auto unknown = qx::test::RunChild(QX_POSWINDOW_TOOL, {"--data", home.path(), "cells", "--run", "Nothing"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("unknown method: Nothing"));
}

// An update from the driver runs its progress window as the program does: the engine is asked and the
// checks land in the history, with one thread and with the thread runner; the update's options dialog
// takes the next answer.
TEST_F(PositionCommands, TheWindowDriverRunsAnUpdateThroughItsDialogs)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::TFakeHttpService google;
    // Hides the fixture's list of the same name: in this test it counts the requests that the
    // engine answered.
    std::atomic<int> asked{0};
    google.on("/search", [&asked](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
        ++asked;
        QStringList hosts = qx::test::OtherHosts(10);
        hosts[2] = "a.ru";
        send(qx::TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n",
                                            qx::test::GooglePage(hosts, 500)));
    });
    // Each case gives the driver's arguments and whether an update should follow. The last one
    // queues no answer for the options dialog, which cancels it.
    struct Case {
        const char *name;
        bool threads;
        QStringList args;
        bool updated;
    } cases[] = {
        {"every query, one thread", false, {"--run", "UpdateSelClick:-3"}, true},
        {"every query, thread runner", true, {"--run", "UpdateSelClick:-3"}, true},
        {"options answered", false, {"--select", "a.ru", "--answer", "ok", "--run", "UpdateSelClick:-4"}, true},
        {"options cancelled", false, {"--select", "a.ru", "--run", "UpdateSelClick:-4"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        // The cases share one home directory, so each starts from freshly seeded data; otherwise
        // the stored checks would add up from case to case.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        seed();
        // Known to the store, so that it is saved for the driver to read.
        store->RegisterEndpoint("google.search", "http://www.google.com");
        store->SetEndpoint("google.search", google.url());
        store->SetValueOf("Edit15", "0");
        store->SetValueOf("CheckBox90", c.threads ? "1" : "0");
        store->SetValueOf("ComboBox7", "3");
        ASSERT_EQ(store->SaveAll(), qx::TSettingsStore::SaveResult::Saved);
        const auto run = qx::test::RunChild(QX_POSWINDOW_TOOL, QStringList{"--data", home.path(), "cells"} + c.args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        // An update's one message is what it could not check: nothing answers for the domain column here.
        const QStringList messages = lines.filter(QRegularExpression("^message\t"));
        EXPECT_EQ(messages.size(), c.updated ? 1 : 0) << lines.join("\n").toStdString();
        if (!messages.isEmpty()) {
            // The summary's first line, then its causes, each naming a site and a column.
            const qsizetype at = lines.indexOf(messages[0]);
            // Only the text before the first placeholder is compared, so the check does not depend
            // on the number of failures.
            EXPECT_TRUE(lines[at].startsWith("message\t" + qx::str::scan_failed_count.Text().section('%', 0, 0)))
                << lines[at].toStdString();
            EXPECT_TRUE(lines.value(at + 1).contains(QString::fromUtf8("[Домен продлен до]"))) << lines.join("\n").toStdString();
        }
        // Tag -4 alone brings up the options dialog, and the driver reports it whether it is
        // accepted or cancelled.
        EXPECT_EQ(lines.contains("dialog\tUpdateMonitorParamsOptionsForm"), c.args.contains("UpdateSelClick:-4"));
        // Reads the folder afresh after the driver has ended, to get the name of the history table
        // that it wrote to.
        TPositionURLListElements sites(folder(), "", nullptr);
        sites.LoadList();
        TPositionURLListElement *a = sites.GetURL("a.ru", -1);
        ASSERT_NE(a, nullptr);
        // The cells of a row are printed right after the row itself, so the lines at +1 and +2
        // from here belong to this query.
        const qsizetype windows = lines.indexOf("row\t1\tокна");
        ASSERT_GE(windows, 0) << lines.join("\n").toStdString();
        if (!c.updated) {
            // A cancelled dialog must stop the update before the first request, and the table
            // keeps its two seeded checks.
            EXPECT_EQ(asked.load(), 0);
            EXPECT_EQ(liveField(a->GetDbFileName(), 6).count("окна"), 2);
            continue;
        }
        // Even when only a.ru is selected there are two queries to ask for, so fewer than 2
        // requests would mean that one was skipped.
        EXPECT_GE(asked.load(), 2) << lines.join("\n").toStdString(); // a page or more a query
        // The checked position shows in the cell and the check is stored beside the two seeded ones.
        EXPECT_TRUE(lines.value(windows + 1).startsWith("cell\tGoogle\t0\t1=3\t")) << lines.value(windows + 1).toStdString();
        EXPECT_TRUE(lines.value(windows + 2).startsWith("cell\tGoogle\t1\t-=Результатов: 500\t"))
            << lines.join("\n").toStdString();
        EXPECT_EQ(liveField(a->GetDbFileName(), 6).count("окна"), 3);
    }
}

} // namespace
