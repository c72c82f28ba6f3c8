// The position monitor window offscreen: sites and queries in the tree with their cells, the section
// filter, the column layout reaching the column list, a failed load, closing during a load.
#include "foundation/formats/Dbf.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorTree.h"
#include "positions/tests/ui_monitor/PositionWindowFixture.h"
#include "settings/SettingsStore.h"
#include "shell/sections/SiteSections.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTabBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {


// Checks the window against a data folder that the fixture seeds: a test usually seeds, opens the
// window, waits for load state 2 and then compares the visible rows, the model and the files.
// Order matters: data must be on disk before open(), and saved results are read back through fresh
// list or ini objects after the window has closed. The fixture's folder, settings store and
// collected messages are shared by the steps of a test. Two tests stop short of state 2 on
// purpose, and one starts the window driver as a child process.
TEST_F(PositionWindow, ShowsSitesWithTheirQueriesAndKeepsTheColumnLayout)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    EXPECT_EQ(rows(*w), QStringList({"a.ru", "  окна", "  двери", "b.ru", "  слон"}));
    EXPECT_EQ(w->TreeModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Google");
    EXPECT_EQ(w->AutoIndexColumn(), 2);
    w->grab().toImage().save(QDir::tempPath() + "/position_window.png");
    // The last column fills the width; what it fills is not its own width.
    QHeaderView *header = w->uList()->header();
    const int own = w->TreeModel()->Column(2)->Width;
    // The stretch can come after the load has ended, so the test waits until the sections together
    // fill the viewport.
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->length() == w->uList()->viewport()->width(); }))
        << header->length() << " of " << w->uList()->viewport()->width();
    EXPECT_GT(header->sectionSize(2), own);
    EXPECT_EQ(w->TreeModel()->Column(2)->Width, own);

    // Hiding the auto-size column moves the role to the visible one before it and reaches the file.
    QMenu menu;
    w->CreateHeaderMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 3);
    // The menu has one item per column in section order, so item 2 hides section 2.
    menu.actions()[2]->trigger();
    EXPECT_TRUE(w->uList()->header()->isSectionHidden(2));
    EXPECT_EQ(w->AutoIndexColumn(), 1);
    // A move of the Google column to the front, and a drag-like resize of it.
    w->uList()->header()->moveSection(1, 0);
    // moveSection takes screen places but resizeSection takes a logical index, so 1 still means
    // Google after it moved to the front.
    w->uList()->header()->resizeSection(1, 300);
    w->close();
    // The window is destroyed before the columns are loaded again, so the values below come from
    // the disk and not from the live list.
    w.reset();
    TPositionColumnListElements columns(folder(), "");
    (void)columns.LoadList();
    TPositionColumnListElement *g = columns.GetColumnById(googleId);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 300);
    EXPECT_EQ(g->Position, 0);
    EXPECT_FALSE(columns.GetColumn("Домен продлен до", -1)->Visible);
}

// Rows drawn alike (no site has a checked value yet) have uniform heights: the tree measures one row to
// place tens of thousands (it measured every row at Ctrl+Shift+End and select all). Values make rows
// of two lines: measured again, row by row.
TEST_F(PositionWindow, RowsDrawnAlikeHaveUniformHeights)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    // Runs what the load left queued, so that the flag is not read too early: a false seen before
    // that work would prove nothing.
    QApplication::processEvents();
    EXPECT_FALSE(w->uList()->uniformRowHeights()) << "a.ru's checked query is two lines high";
    // The window goes before its files are changed, and a new one is opened later to read the
    // result.
    w.reset();
    {
        TPositionURLListElements sites(folder(), "", nullptr);
        sites.LoadList();
        for (int i = 0; i < sites.GetCount(); ++i) {
            TPositionURLListElement *site = sites.GetURL(i);
            // The values are cleared directly in the container, so the site is marked as modified
            // by hand before it is saved.
            site->Datas.clear();
            site->SetModified();
            ASSERT_TRUE(site->SaveData());
        }
    }
    w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    // Waited for, not read once, because the flag may be set only after the load state has reached
    // 2.
    EXPECT_TRUE(qx::test::WaitFor([&] { return w->uList()->uniformRowHeights(); }));
}

TEST_F(PositionWindow, HiddenColumnsAreToldInABalloonAndTheAlignmentIsKept)
{
    seed();
    {
        TPositionColumnListElements columns(folder(), "");
        (void)columns.LoadList();
        TPositionColumnListElement *d = columns.GetColumn("Домен продлен до", -1);
        d->Visible = false;
        // Saved before the window opens, so that the load finds a column that is already hidden.
        ASSERT_TRUE(d->SavePosWidth());
    }
    store->SetValueOf("CheckBox49", "1");
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    EXPECT_TRUE(w->AHint()->IsShowing());
    // The main menu's "left" item: the window keeps the choice in pow.ini.
    w->RunCommand("N149Click", 0);
    w->close();
    const TMemIniFile pow(folder() + "pow.ini");
    // The defaults are the opposite of the expected values: a missing file or key gives false for
    // Center and true for Left, and both checks fail.
    EXPECT_TRUE(pow.ReadBool("PosEnginesType", "Center", false));
    EXPECT_FALSE(pow.ReadBool("PosEnginesType", "Left", true));
}

TEST_F(PositionWindow, SectionFilterHidesAndUnselects)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    // Selects before the filter is applied, so that rows of a.ru are there to be dropped from the
    // selection.
    w->uList()->selectAll();
    QTabBar *tabs = w->TabSet1();
    // The tab is found by its text, so the test does not depend on its place; -1 means not found
    // and fails the assertion.
    int shops = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Shops")
            shops = i;
    ASSERT_GE(shops, 0);
    tabs->setCurrentIndex(shops);
    EXPECT_EQ(rows(*w), QStringList({"b.ru", "  слон"}));
    // Looks at the site behind each row still selected: a hidden row left in the selection would
    // show up here as a.ru.
    for (const QModelIndex &i : w->uList()->selectionModel()->selectedRows())
        EXPECT_EQ(w->TreeModel()->Row(i)->site->Text, "b.ru");
    // Takes some tab other than Shops. All five rows come back: two sites and their three queries.
    tabs->setCurrentIndex(shops == 0 ? 1 : 0);
    EXPECT_EQ(rows(*w).size(), 5);
}

TEST_F(PositionWindow, AFailedLoadStaysLoadingWithItsMessage)
{
    QFile big(folder() + "mClList.ini");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A column list of 65 MiB is what makes this load fail.
    ASSERT_TRUE(big.resize(65ll * 1024 * 1024));
    big.close();
    auto w = open();
    // State 2 is not reached here, so the message is the sign that the load has ended.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(w->LoadState(), 1);
    w->close();
    // The size is unchanged, so neither the failed load nor closing the window wrote a new column
    // list over the file that could not be read.
    EXPECT_EQ(QFileInfo(big.fileName()).size(), 65ll * 1024 * 1024);
}

TEST_F(PositionWindow, ClosingDuringALoadStopsTheLoaderFirst)
{
    qx::TFakeHttpService slow;
    qx::TFakeHttpService::Route r;
    r.target = "/geoselectorData.xml";
    // The service takes the request but holds back the answer, which keeps the load under way for
    // as long as the test needs.
    r.stall = true;
    slow.addRoute(r);
    store->SetEndpoint("regions.yandex", slow.address());
    auto w = open();
    // A counted request proves that the loader is in the middle of its download; closing earlier
    // could miss the case under test.
    ASSERT_TRUE(qx::test::WaitFor([&] { return slow.requestCount() > 0; }));
    EXPECT_EQ(w->LoadState(), 1);
    w->close();
    w.reset();
    // A load cut short by closing is not an error, so nothing may be reported to the user.
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace

#include "foundation/testsupport/Sanitizers.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// The window driver prints what the window shows: tabs, columns in header order, rows and cell lines;
// a narrowed Google column cuts its first line with "...".
TEST_F(PositionWindow, TheWindowDriverPrintsRowsAndCellLines)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    seed();
    // The driver is a process of its own and sees only what is on disk, so the settings are saved
    // first.
    ASSERT_EQ(store->SaveAll(), qx::TSettingsStore::SaveResult::Saved);
    // Runs the driver on the test's data folder and returns its output as lines without the empty
    // ones. It waits up to two minutes. Failures are recorded with EXPECT, so the caller still
    // gets the lines and can print them.
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(QX_POSWINDOW_TOOL), QStringList{"--data", home.path()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList wide = run({"cells"});
    // Ten days after the current date, in spite of the name. It is worked out at run time because
    // the cell also shows the days left, +10, which a fixed date would soon contradict.
    const QString today = QDate::currentDate().addDays(10).toString("dd.MM.yyyy");
    EXPECT_TRUE(wide.contains("column\tGoogle\t1\t260")) << wide.join("\n").toStdString();
    // Finds the row of the query first; the three lines right after it must be its cells, two
    // lines for Google and one for the domain date.
    const qsizetype windows = wide.indexOf("row\t1\tокна");
    ASSERT_GE(windows, 0) << wide.join("\n").toStdString();
    EXPECT_EQ(wide.mid(windows + 1, 3),
              QStringList({"cell\tGoogle\t0\t1=3\t-= \t^2=-2\t-=; \t4=1\t-=; \t7=02.12.2026",
                           "cell\tGoogle\t1\t-=Результатов: 1,200\t-=; \t8=[Москва]",
                           "cell\tДомен продлен до\t0\t1=" + today + "\t-= \t^3=+10"}))
        << wide.join("\n").toStdString();
    const QStringList narrow = run({"cells", "--width", "Google=60"});
    EXPECT_TRUE(narrow.contains("column\tGoogle\t1\t60")) << narrow.join("\n").toStdString();
    // The cut text is not known in advance, so the line is found by its start, which must match
    // exactly once, and only its end is checked.
    const QStringList cut = narrow.filter(QRegularExpression("^cell\tGoogle\t0\t1=3\t"));
    ASSERT_EQ(cut.size(), 1) << narrow.join("\n").toStdString();
    EXPECT_TRUE(cut.first().endsWith("...")) << cut.first().toStdString();
    const QStringList shops = run({"cells", "--tab", "1"});
    EXPECT_FALSE(shops.contains("row\t0\ta.ru")) << shops.join("\n").toStdString();
    EXPECT_TRUE(shops.contains("row\t0\tb.ru"));
}

} // namespace

namespace {

// Live (not deleted) dBase rows of a site's history table, as "query" texts.
QStringList liveQueries(const QString &file)
{
    // One entry comes back per live row, so a query that was checked twice is listed twice.
    return PositionWindow::liveField(file, 6);
}

// Follows deletion from button states through the question to the files. The first question gets a
// cancel, the next ones are agreed to, and the list is finally loaded again from disk.
TEST_F(PositionWindow, DeletesQueriesAndSitesAfterAskingWithTheStatesOfTheirCommands)
{
    seed();
    QStringList asked;
    QList<int> answers;
    // Stands in for the question box: it records the text and hands out the queued answers from
    // the front. With an empty queue it returns 2, which the window takes as a cancel, so a
    // question the test did not plan for deletes nothing; 1 means go ahead.
    qx::SetPositionMonitorAsker([&](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
        asked << text;
        return answers.isEmpty() ? 2 : answers.takeFirst();
    });
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    QAbstractItemModel *m = w->uList()->model();
    QItemSelectionModel *sel = w->uList()->selectionModel();
    const QModelIndex a = m->index(0, 0), b = m->index(1, 0);
    auto *delB = w->findChild<QToolButton *>("DelB");
    auto *delQuery = w->findChild<QToolButton *>("DelQuery");
    ASSERT_TRUE(delB && delQuery);
    // Nothing is selected yet, so both delete buttons must be off.
    EXPECT_FALSE(delB->isEnabled());
    EXPECT_FALSE(delQuery->isEnabled());

    // Three queries of two sites: one question naming 3; a cancel keeps everything.
    sel->setCurrentIndex(m->index(0, 0, a), QItemSelectionModel::NoUpdate);
    // Adds the rows one at a time without clearing, so the selection spans both sites: two queries
    // of a.ru and one of b.ru make the 3 in the question.
    for (const QModelIndex &q : {m->index(0, 0, a), m->index(1, 0, a), m->index(0, 0, b)})
        sel->select(q, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(delQuery->isEnabled());
    EXPECT_FALSE(delB->isEnabled());
    w->RunCommand("N9Click", 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("[3]")) << asked[0].toStdString();
    EXPECT_EQ(rows(*w), QStringList({"a.ru", "  окна", "  двери", "b.ru", "  слон"}));

    answers << 1;
    w->RunCommand("N9Click", 0);
    EXPECT_EQ(rows(*w), QStringList({"a.ru", "b.ru"}));
    // Both sites must agree in memory and on disk: no queries left, nothing waiting to be saved,
    // and no live rows in the history table.
    for (int i = 0; i < 2; ++i) {
        TPositionURLListElement *site = w->Sites()->GetURL(i);
        EXPECT_TRUE(site->Queries.empty());
        EXPECT_FALSE(site->Modified) << site->Text.toStdString();
        EXPECT_TRUE(liveQueries(site->GetDbFileName()).isEmpty()) << site->Text.toStdString();
    }

    // The focused site alone: deleted after its question, its row gone first.
    sel->setCurrentIndex(m->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The row is selected through an index made after the deletion, since a plain QModelIndex must
    // not be kept across changes of the model. A selected site turns DelB on.
    EXPECT_TRUE(delB->isEnabled());
    answers << 1;
    delB->click();
    EXPECT_TRUE(asked.last().contains("[b.ru]")) << asked.last().toStdString();
    EXPECT_EQ(rows(*w), QStringList({"a.ru"}));
    EXPECT_EQ(w->Sites()->GetCount(), 1);
    w->close();
    // The asker refers to the local lists asked and answers, so it is taken out before they go out
    // of scope.
    qx::SetPositionMonitorAsker({});

    // A second list with no tie to the window shows what was really saved: a.ru alone, without
    // queries.
    TPositionURLListElements reread(folder(), "", nullptr);
    reread.LoadList();
    ASSERT_EQ(reread.GetCount(), 1);
    EXPECT_TRUE(reread.GetURL(0)->Queries.empty());
}

} // namespace

namespace {

TEST_F(PositionWindow, ManualViewItemsFollowTheLastResultPageOfEachEngineColumn)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    TPositionURLListElement *a = w->Sites()->GetURL("a.ru", -1);
    ASSERT_NE(a, nullptr);
    // Only this query gets a last page, and only in memory. The blanks around the address are
    // there for the clipboard check below.
    a->GetQuery("окна")->GetQueryData(googleId)->LastUrl = " http://google.test/search?q=okna ";
    QAbstractItemModel *m = w->uList()->model();
    QItemSelectionModel *sel = w->uList()->selectionModel();
    const QModelIndex site = m->index(0, 0);

    struct Case {
        const char *name;
        QModelIndex row;
        bool menu;        // N17 enabled
        bool itemEnabled; // the Google items enabled
    };
    // The site row has no items at all, the query without a page has disabled ones, and the query
    // with a page has enabled ones.
    const std::vector<Case> cases{
        {"a site row", site, false, false},
        {"a query without a last page", m->index(1, 0, site), true, false},
        {"a query with a last page", m->index(0, 0, site), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sel->setCurrentIndex(c.row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Runs what opening the popup runs. The items depend on the current row, so this comes
        // after the row is set and before the items are looked up by name.
        w->RunCommand("PopupMenu2Popup", 0);
        EXPECT_EQ(w->findChild<QAction *>("N17")->isEnabled(), c.menu);
        auto *copy = w->findChild<QAction *>("copy_l_1");
        auto *openItem = w->findChild<QAction *>("open_l_1");
        // The items must exist exactly when N17 is enabled; for the site row there are none, and
        // the rest of the pass is skipped.
        ASSERT_EQ(copy != nullptr, c.menu);
        if (!copy)
            continue;
        ASSERT_NE(openItem, nullptr);
        EXPECT_EQ(copy->isEnabled(), c.itemEnabled);
        EXPECT_EQ(openItem->isEnabled(), c.itemEnabled);
        EXPECT_EQ(copy->text(), "Google");
        if (c.itemEnabled) {
            copy->trigger();
            // The copied address has lost the blanks that were put around it.
            EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://google.test/search?q=okna");
        }
    }
    w->close();
}

} // namespace

// Queries selected across a site (with Ctrl+A the site row leaves the selection: one level only) and
// deleted together: exactly those leave the tree, the site and its history table, in one change of the
// tree per run of rows.
TEST_F(PositionWindow, ManySelectedQueriesAreDeletedTogether)
{
    seed();
    {
        TPositionURLListElements sites(folder(), "", nullptr);
        sites.LoadList();
        TPositionURLListElement *a = sites.GetURL("a.ru", -1);
        ASSERT_NE(a, nullptr);
        QStringList more;
        // 200 new queries join the two seeded ones, which gives a.ru the 202 rows expected below.
        for (int i = 0; i < 200; ++i)
            more << QString("запрос %1").arg(i);
        ASSERT_EQ(a->AddNewQueries(more).size(), 200u);
        a->SetModified();
        ASSERT_TRUE(a->SaveData());
    }
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    QAbstractItemModel *m = w->uList()->model();
    const QModelIndex a = m->index(0, 0);
    ASSERT_EQ(m->rowCount(a), 202);
    // Ctrl+A from a query row: the queries of both sites, no site row.
    w->uList()->setCurrentIndex(m->index(1, 0, a));
    w->uList()->setFocus();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // The key goes straight to the tree, so its own handling of Ctrl+A is tested and not a call to
    // selectAll().
    QApplication::sendEvent(w->uList(), &selectAll);
    EXPECT_FALSE(w->uList()->selectionModel()->isRowSelected(0, {}));
    // 202 queries of a.ru and one of b.ru; a selected site row would make it more.
    EXPECT_EQ(w->uList()->selectionModel()->selectedRows().size(), 203);
    // Every other query of a.ru, and b.ru's one.
    QItemSelection picked;
    QStringList kept;
    // Odd rows are picked and even rows kept, 101 of each, so no two picked rows of a.ru touch and
    // each is a run of its own.
    for (int q = 0; q < 202; ++q) {
        if (q % 2)
            picked.select(m->index(q, 0, a), m->index(q, m->columnCount() - 1, a));
        else
            kept << m->index(q, 0, a).data().toString();
    }
    const QModelIndex b = m->index(1, 0);
    picked.select(m->index(0, 0, b), m->index(0, m->columnCount() - 1, b));
    w->uList()->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
    int removals = 0, resets = 0;
    QObject counting; // goes before the counters: the window outlives them
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, &counting, [&] { ++removals; });
    QObject::connect(m, &QAbstractItemModel::modelReset, &counting, [&] { ++resets; });
    // No asker is set in this test, so the question is a real message box; this object presses Ok
    // and keeps its text.
    qx::test::AnswerMessageBoxes yes(QMessageBox::Ok);
    w->findChild<QAction *>("N9")->trigger();
    ASSERT_EQ(yes.Texts().size(), 1);
    EXPECT_TRUE(yes.Texts()[0].contains("[102]")) << yes.Texts()[0].toStdString();
    EXPECT_EQ(resets, 0) << "a reset would fold the sites and show the rows the filter hides";
    // 101 single rows of a.ru and the one of b.ru make 102 runs, and each run is removed in one
    // step.
    EXPECT_EQ(removals, 102);
    QStringList shown;
    for (int q = 0; q < m->rowCount(a); ++q)
        shown << m->index(q, 0, a).data().toString();
    EXPECT_EQ(shown, kept);
    // b.ru has lost its only query, but its own row stays in the tree.
    EXPECT_EQ(m->rowCount(m->index(1, 0)), 0);
    TPositionURLListElement *site = w->Sites()->GetURL("a.ru", -1);
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(int(site->Queries.size()), kept.size());
    // Entry 1 of the kept list was row 2 before the deletion, so this checks that the site's own
    // list closed up in the same order as the tree.
    EXPECT_EQ(site->Queries[1]->Text, kept[1]);
    // Row 0 is even and was kept, so its two history rows must still be live, while the rows of
    // deleted queries are not.
    EXPECT_EQ(liveField(site->GetDbFileName(), 6), QStringList({"окна", "окна"})) << "the kept query's checks stay";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}
