// The monitors' shared window parts over a small window of their own: the column layout from the
// columns and back (order, widths, visibility, the filling column), the header's real popup menu, the
// section tabs with the saved tab and the filter, deleting a section through the real message box.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/sections/SiteSections.h"
#include "shell/ui/monitor/MonitorWindowBase.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One stored grid column. Its index in the list is the logical column number used by the header
// and the model, while position is its place on screen; the two are independent.
struct Column {
    QString title;
    int position = 0;
    int width = 80;
    bool visible = true;
};

// The column store the window reads and writes, kept in memory so that tests can inspect it.
// Column indexes are not checked, so callers must stay within 0 to Count() - 1.
class Columns : public qx::MonitorGridColumns {
public:
    std::vector<Column> list;
    std::vector<int> saves; // the columns written, in order
    bool failSaves = false;

    int Count() const override { return int(list.size()); }
    QString Title(int c) const override { return list[size_t(c)].title; }
    int Position(int c) const override { return list[size_t(c)].position; }
    void SetPosition(int c, int p) override { list[size_t(c)].position = p; }
    int Width(int c) const override { return list[size_t(c)].width; }
    void SetWidth(int c, int w) override { list[size_t(c)].width = w; }
    bool Visible(int c) const override { return list[size_t(c)].visible; }
    void SetVisible(int c, bool v) override { list[size_t(c)].visible = v; }
    bool SavePosWidth(int c) override
    {
        // The attempt is recorded before the result is decided, so a save that is told to fail
        // still appears in the list.
        saves.push_back(c);
        return !failSaves;
    }
};

// A monitor window with a plain table for its grid.
class TestMonitor : public qx::MonitorWindowBase {
public:
    // The window is put together in this body because the members and overrides that the base
    // works through exist only once the base constructor is done. The order matters: the columns
    // are filled before the model takes its column count from them, and the model is attached
    // after createGrid() and before addGrid().
    TestMonitor(const QString &home, std::vector<Column> columns, bool clamp)
        : qx::MonitorWindowBase(nullptr, "pow.ini"), m_sectionList(home + "/sections.bin")
    {
        m_columns.list = std::move(columns);
        // The row of null pointers becomes a separator and counts towards the 3 passed below. Of
        // the text "Add a site|more" only the part before the bar becomes the tool tip.
        static const qx::MonitorToolButton buttons[] = {
            {"AddB", u"Add a site|more", "list-add"}, {nullptr, nullptr, nullptr}, {"DelB", u"Delete", "list-remove"}};
        addToolBar(buttons, 3);
        addUpdatesPanel("Panel1", "dates", false);
        createGrid();
        m_model.setColumnCount(int(m_columns.list.size()));
        m_model.setRowCount(3);
        m_list->setModel(&m_model);
        addGrid(clamp);
        addSectionTabs();
        resize(800, 400);
        LoadParams();
        m_sectionList.LoadList();
    }

    Columns m_columns;
    TSiteSectionElements m_sectionList;
    QStandardItemModel m_model;
    // One entry for each reported layout change; the value says whether the columns were saved.
    std::vector<bool> layoutChanges;
    // filters holds the section filter in force at each DoPhilterList() call, so its size counts
    // the filterings and an empty string stands for all sites.
    QStringList filters, deletedFromSites;
    std::vector<std::pair<int, int>> widths;

    // The stored order and visibility go in first, because the filling column is then picked as
    // the visible one furthest right.
    void layout() { applyColumnLayout(); SetAutoIndexColumn(); }
    void tabs() { fillSectionTabs(); }
    void renumber(bool on) { m_renumberAfterDelete = on; }
    QMenu *columnMenu() const { return m_columnMenu; }
    // A name function is passed only for the visual order; otherwise it is null and the items keep
    // an empty object name. Picked columns are appended to the caller's list, which must outlive
    // the use of the menu.
    void columnsMenu(QMenu *menu, bool visual, QList<int> *picked)
    {
        fillColumnsMenu(menu, visual, visual ? std::function<QString()>([] { return QString("named"); }) : nullptr,
                        [picked](int column) { *picked << column; });
    }

    // Runs in this destructor because the overrides and the members behind them, such as m_columns
    // and m_sectionList, are already gone when the base destructor starts.
    ~TestMonitor() override { TearDown(); }
    int ServiceType() const override { return 0; }
    void DoPhilterList() override { filters << FSectionFilter; }
    void UpdateButtonState() override {}
    TSiteSectionElements *SectionsList() override { return &m_sectionList; }
    void RenameSection(const QString &, const QString &) override {}
    int SelectedSitesCount() override { return 0; }
    void SetNewSectionList(const QStringList &) override {}
    QStringList FocusedItemSections() override { return {}; }
    bool CheckForSection(const QString &) override { return false; }

protected:
    qx::MonitorGridColumns &gridColumns() override { return m_columns; }
    void stopWork() override {}
    void saveOnClose() override { SaveParams(); }
    void freeLists() override {}
    void columnLayoutChanged(bool saved) override { layoutChanges.push_back(saved); }
    void uListChangeColumnWidth(int column, int width) override { widths.emplace_back(column, width); }
    TSiteSectionElements *sections() override { return &m_sectionList; }
    // Opens a real modal box so that the tests can answer it and read its text. Any result other
    // than Ok, closing the box included, counts as a refusal.
    bool confirm(const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, "info", text, QMessageBox::Ok | QMessageBox::Cancel, this);
        return box.exec() == QMessageBox::Ok;
    }
    // Errors are collected instead of shown, so an unexpected one fails a check and does not block
    // the test with a box.
    void showError(const QString &text) override { errors << text; }
    QString deleteSectionQuestion(const QString &name) const override { return "Delete " + name + "?"; }
    void deleteSectionFromSites(const QString &name) override { deletedFromSites << name; }

public:
    QStringList errors;
};

// Each test gets its own temporary directory. The variable is set in SetUp, before the test body
// builds a window, and ends in a slash; the tests put sections.bin and pow.ini in that same
// directory.
class MonitorWindowBaseTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    void SetUp() override { qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8()); }
    // The positions differ from the list order on purpose of the checks: logical 0, 1, 2 stand at
    // 2, 0, 1, which gives Index, Paid, Site on screen. Paid is hidden in the middle, and the
    // width 30 of Index lies below the minimum.
    std::vector<Column> threeColumns()
    {
        return {{"Site", 2, 150, true}, {"Index", 0, 30, true}, {"Paid", 1, 90, false}};
    }
};

TEST_F(MonitorWindowBaseTest, ToolBarAndUpdateLine)
{
    TestMonitor w(home.path(), threeColumns(), true);
    auto *add = w.findChild<QToolButton *>("AddB");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), "Add a site");
    // The button starts disabled, and UpdateButtonState() in this window does nothing to enable
    // it.
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(w.findChild<QToolBar *>("ToolBar1")->actions().size(), 3); // two buttons and a separator
    EXPECT_NE(w.findChild<QWidget *>("Panel1"), nullptr);
    EXPECT_EQ(w.UpdatesStatua()->objectName(), "UpdatesStatua");
}

TEST_F(MonitorWindowBaseTest, LayoutFollowsTheColumnsAndDragsWriteThemBack)
{
    TestMonitor w(home.path(), threeColumns(), true);
    w.show();
    w.layout();
    QHeaderView *header = w.uList()->header();
    // order by position: Index, Paid, Site; Paid hidden; widths at least 60
    EXPECT_EQ(header->logicalIndex(0), 1);
    EXPECT_EQ(header->logicalIndex(1), 2);
    EXPECT_EQ(header->logicalIndex(2), 0);
    EXPECT_TRUE(header->isSectionHidden(2));
    EXPECT_GE(header->sectionSize(1), qx::MonitorWindowBase::kMinColumnWidth);
    EXPECT_EQ(w.AutoIndexColumn(), 0); // the visible column furthest right
    EXPECT_TRUE(w.layoutChanges.empty()) << "applying the stored layout writes nothing";

    // the user drags Site to the front: every column's position is written, then the change reported
    header->moveSection(header->visualIndex(0), 0);
    // The screen order is now Site, Index, Paid, so the new positions happen to equal the logical
    // numbers.
    EXPECT_EQ(w.m_columns.list[0].position, 0);
    EXPECT_EQ(w.m_columns.list[1].position, 1);
    EXPECT_EQ(w.m_columns.list[2].position, 2);
    // Moving one column shifts the others, so all three are saved, in logical order.
    EXPECT_EQ(w.m_columns.saves, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(w.layoutChanges, std::vector<bool>{true});
    // Paid now stands last but is hidden, so Index is the visible column furthest right and takes
    // over the filling.
    EXPECT_EQ(w.AutoIndexColumn(), 1);

    // a failed write is reported as such
    w.m_columns.failSaves = true;
    // Site moves from place 0 to 1, giving Index, Site, Paid. With Paid hidden, Site fills the
    // width again.
    header->moveSection(header->visualIndex(0), 1);
    // Must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(w.layoutChanges.size(), 2u);
    EXPECT_FALSE(w.layoutChanges.back());

    // a column other than the filling one reports its width; the filling one (Site again) does not
    ASSERT_EQ(w.AutoIndexColumn(), 0);
    w.widths.clear(); // the moves gave the columns that left the end their stretched widths
    header->resizeSection(1, 120);
    // The exact match shows a single report, carrying the logical column 1 and not its place on
    // screen.
    EXPECT_EQ(w.widths, (std::vector<std::pair<int, int>>{{1, 120}}));
}

TEST_F(MonitorWindowBaseTest, FillingColumnKeepsItsMinimumWhereTheWindowClampsIt)
{
    for (bool clamp : {true, false}) {
        TestMonitor w(home.path(), threeColumns(), clamp);
        w.show();
        w.layout();
        QHeaderView *header = w.uList()->header();
        ASSERT_EQ(w.AutoIndexColumn(), 0);
        header->setStretchLastSection(false); // the width the user drags, not the room left
        // The two rounds differ only while kMinAutoColumnWidth is above 70; with a smaller minimum
        // the clamp would have nothing to do.
        header->resizeSection(0, 70);
        EXPECT_EQ(header->sectionSize(0), clamp ? qx::MonitorWindowBase::kMinAutoColumnWidth : 70) << clamp;
        // The list was not cleared after show() and layout(), so this also proves that setting up
        // the layout reported no width.
        EXPECT_TRUE(w.widths.empty()) << "the filling column's width is the view's, never stored";
    }
}

TEST_F(MonitorWindowBaseTest, HeaderPopupShowsAndHidesColumns)
{
    TestMonitor w(home.path(), threeColumns(), true);
    w.show();
    w.layout();
    QHeaderView *header = w.uList()->header();
    // the real menu, as a right click on the header opens it
    emit header->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = w.columnMenu();
    ASSERT_TRUE(qx::test::WaitFor([&] { return menu->isVisible(); }));
    // The menu lists the columns in logical order, Site, Index, Paid, whatever their order on
    // screen. Hidden ones are listed too, unchecked, and the object name ends in the logical
    // number.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[2]->objectName(), "hed_2");
    EXPECT_EQ(menu->actions()[2]->text(), "Paid");
    EXPECT_FALSE(menu->actions()[2]->isChecked());
    menu->actions()[2]->trigger(); // show Paid
    menu->close();
    EXPECT_FALSE(header->isSectionHidden(2));
    EXPECT_TRUE(w.m_columns.list[2].visible);
    // Showing or hiding a column saves that column alone, unlike a drag, which saves all three.
    EXPECT_EQ(w.m_columns.saves, std::vector<int>{2});
    EXPECT_EQ(w.layoutChanges, std::vector<bool>{true});
    // Paid stands between Index and Site: Site still fills the width
    EXPECT_EQ(w.AutoIndexColumn(), 0);

    // The same menu is filled again before each further choice, so that its items match the
    // current columns; index 0 is Site once more.
    w.CreateHeaderMenu(menu);
    menu->actions()[0]->trigger(); // hide Site: Paid fills the width
    EXPECT_TRUE(header->isSectionHidden(0));
    EXPECT_FALSE(w.m_columns.list[0].visible);
    // The screen order is still Index, Paid, Site. With Site hidden, Paid is the visible column
    // furthest right.
    EXPECT_EQ(w.AutoIndexColumn(), 2);

    // every column hidden: none fills the width
    w.CreateHeaderMenu(menu);
    menu->actions()[1]->trigger();
    w.CreateHeaderMenu(menu);
    menu->actions()[2]->trigger();
    // Index and then Paid were hidden after Site, so no column is left and -1 is the answer for
    // none.
    EXPECT_EQ(w.AutoIndexColumn(), -1);
}

TEST_F(MonitorWindowBaseTest, ColumnsMenuListsShownColumnsThenHiddenOnes)
{
    TestMonitor w(home.path(), threeColumns(), true);
    w.show();
    w.layout(); // visual order: Index, Paid (hidden), Site
    struct Case {
        bool visual;
        QStringList captions; // "-" a separator
    };
    // Both cases put the hidden Paid behind the separator. The shown columns come in logical order
    // in the first case, Site before Index, and in screen order in the second, Index before Site.
    for (const Case &c : {Case{false, {"Site", "Index", "-", "Paid"}}, Case{true, {"Index", "Site", "-", "Paid"}}}) {
        QMenu menu;
        QList<int> picked;
        w.columnsMenu(&menu, c.visual, &picked);
        QStringList captions;
        for (QAction *item : menu.actions())
            captions << (item->isSeparator() ? QString("-") : item->text());
        EXPECT_EQ(captions, c.captions) << c.visual;
        // The tag carries the logical column number, here 2 for Paid, and the callback below
        // receives the same number.
        EXPECT_EQ(menu.actions().last()->property("Tag").toInt(), 2);
        EXPECT_EQ(menu.actions().first()->objectName(), c.visual ? "named" : "");
        menu.actions().last()->trigger();
        EXPECT_EQ(picked, QList<int>{2});
    }
}

TEST_F(MonitorWindowBaseTest, SectionTabsTheSavedTabAndTheFilter)
{
    {
        // The files are written in a scope of their own, before the window is built, because the
        // window loads its parameters and sections in its constructor.
        TSiteSectionElements sections(home.path() + "/sections.bin");
        sections.LoadList(); // the special section
        // Passing the current count puts each new section behind those already there.
        ASSERT_NE(sections.AddNewItem("Shops", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_NE(sections.AddNewItem("Blogs", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(sections.SaveList());
        TMemIniFile ini(home.path() + "/pow.ini");
        // Tabs count from 0, so 2 asks for the last of the three tabs.
        ini.WriteInteger("hts", "ActiveSection", 2);
        ini.WriteString("other", "Key", "kept");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TestMonitor w(home.path(), threeColumns(), true);
    w.tabs();
    QTabBar *tabs = w.TabSet1();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 2);
    // Filling the tabs already sets the filter to the saved tab's section name, although no
    // filtering has run yet.
    EXPECT_EQ(w.SectionFilter(), qx::SectionOfTab(tabs, 2)->Name());
    EXPECT_TRUE(w.filters.isEmpty()) << "the rows follow at the end of the loading";

    // the special section shows every site
    const int special = qx::SectionOfTab(tabs, 0)->fSpecialId >= 0 ? 0 : 1;
    tabs->setCurrentIndex(special);
    EXPECT_EQ(w.filters, QStringList{QString()});
    // QTabBar emits no change signal when the index stays the same, so the count remains 1.
    tabs->setCurrentIndex(special); // the same tab again filters nothing again
    EXPECT_EQ(w.filters.size(), 1);
    // Clearing the remembered name makes it differ from the selected tab's filter. The click then
    // filters again although the tab did not change.
    w.ClearCurrentSectionName();
    w.TabSet1Click();
    EXPECT_EQ(w.filters.size(), 2) << "a stale filter is applied again";

    // Closing reaches saveOnClose(), which calls SaveParams(). The file is read afterwards through
    // a new object, so the checks see what is on disk and not a cached value.
    w.close(); // saves the selected tab, keeping the file's other keys
    TMemIniFile ini(home.path() + "/pow.ini");
    EXPECT_EQ(ini.ReadInteger("hts", "ActiveSection", -1), special);
    EXPECT_EQ(ini.ReadString("other", "Key", ""), "kept");
}

TEST_F(MonitorWindowBaseTest, DeleteSectionAsksThroughTheRealBox)
{
    {
        TSiteSectionElements sections(home.path() + "/sections.bin");
        sections.LoadList();
        ASSERT_NE(sections.AddNewItem("Shops", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_NE(sections.AddNewItem("Blogs", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(sections.SaveList());
    }
    // Both rounds use the same files, so the second depends on "Shops" being put back at the end
    // of the first.
    for (bool renumber : {false, true}) {
        TestMonitor w(home.path(), threeColumns(), true);
        w.renumber(renumber);
        w.tabs();
        w.show();
        QTabBar *tabs = w.TabSet1();
        int shops = -1;
        // The tab is looked up by name because the section is added back behind the others after
        // the first round, so its place may differ.
        for (int i = 0; i < tabs->count(); ++i)
            if (qx::SectionOfTab(tabs, i)->Name() == "Shops")
                shops = i;
        ASSERT_GE(shops, 0);
        tabs->setCurrentIndex(shops);
        // still loading: nothing is asked
        w.SetLoadState(TServiceWindow::Loading);
        w.DoDeleteSection(shops);
        EXPECT_EQ(tabs->count(), 3);
        w.SetLoadState(TServiceWindow::Loaded);

        // Cancel comes first: the question must appear with the section's name, while the tabs and
        // the sites stay as they were. The same object then switches to Ok for the real deletion.
        qx::test::AnswerMessageBoxes answers(QMessageBox::Cancel);
        w.DoDeleteSection(shops);
        EXPECT_EQ(answers.Texts(), QStringList{"Delete Shops?"});
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_TRUE(w.deletedFromSites.isEmpty());

        answers.SetAnswer(QMessageBox::Ok);
        w.DoDeleteSection(shops);
        // Later checks index the remaining tabs, so the test stops here if the deletion did not
        // happen.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(w.deletedFromSites, QStringList{"Shops"});
        EXPECT_TRUE(w.errors.isEmpty());
        // the tab that took its place is selected, and its filter applied
        EXPECT_EQ(tabs->currentIndex(), std::min(shops, tabs->count() - 1));
        EXPECT_EQ(w.filters.last(), w.SectionFilter());
        // The stored indexes must run 0, 1 without a gap only when renumbering is on. With it off
        // the result is worked out but not checked, as a gap may remain.
        bool inOrder = true;
        for (int i = 0; i < tabs->count(); ++i)
            inOrder = inOrder && qx::SectionOfTab(tabs, i)->fIndexInList == i;
        if (renumber)
            EXPECT_TRUE(inOrder);
        // a read-only (special) section is never deleted
        answers.Clear();
        // The answer is still Ok, so a question asked here by mistake would go on to delete the
        // section, and both the text list and the tab count would show it.
        for (int i = 0; i < tabs->count(); ++i)
            if (qx::SectionOfTab(tabs, i)->fReadOnly)
                w.DoDeleteSection(i);
        EXPECT_TRUE(answers.Texts().isEmpty());
        EXPECT_EQ(tabs->count(), 2);
        // the list on disk lost the section
        TSiteSectionElements saved(home.path() + "/sections.bin");
        // Loaded through a separate list object, so the check covers the file and not the window's
        // own list in memory.
        saved.LoadList();
        EXPECT_EQ(saved.GetExistsItem("Shops", -1), nullptr);
        // for the second round
        ASSERT_NE(saved.AddNewItem("Shops", saved.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(saved.SaveList());
        w.SetLoadState(0);
    }
}

} // namespace
