// The monitor window offscreen: loading into the grid, the tab filter, the column layout reaching
// the column index, pow.ini, refused and failed loads, closing while loading, the note balloon.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/sections/SiteSections.h"
#include "shell/services/ShellServices.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/SectionHost.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Each test works in a temporary data folder of its own, and the monitor's questions go to a
// recorder instead of a box on the screen. The usual path is seed() to write the files, open() to
// show a window, then a wait for LoadState() to reach 2, because the load is not yet done when
// open() returns. A window has to be gone before the next one opens on the same folder, since the
// folder is locked while a window uses it.
class MonitorWindow : public ::testing::Test {
protected:
    // Belongs to the fixture, so googletest gives every test a fresh directory, and it is deleted
    // with the fixture after TearDown().
    QTemporaryDir home;
    // Texts the recorder in SetUp() received. A good load leaves it empty, and a wait that times
    // out prints it to show what the window complained about.
    QStringList messages;
    // Ends in a slash because callers append file names straight to it, as in folder() +
    // "pow.ini".
    QString folder() const { return home.path() + "/projects/full_c_analiz/"; }

    void SetUp() override
    {
        // Has to be set before a window is built, so that the window's own folder lies inside the
        // temporary directory. The variable outlives the test, and the next SetUp() overwrites it.
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // test. It notes the text and answers 1 at once, so no question waits for a user.
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return 1;
        });
    }
    // Drops the lambda that points at this fixture. Some tests make the same call halfway through
    // to get the real message box back.
    void TearDown() override { qx::SetMonitorAsker({}); }

    // Two sites in two sections with values in two columns, written through the model; `icons` gives
    // a.ru bytes that are no icon and b.ru a real one. aBin: a.ru's data file.
    QString aBin;
    // Sections and columns come before the sites, because site values are stored under the
    // ColumnID() of a column that must exist first. A failed ASSERT in here only returns from
    // seed(): the failure is recorded, but the calling test carries on.
    void seed(bool icons = false)
    {
        TSiteSectionElements sections(folder() + "mr_sectlist.bin");
        sections.LoadList();
        ASSERT_NE(sections.AddNewItem("Shops", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(sections.SaveList());
        TColumnListElements columns(folder(), "");
        // The second argument is the column type, numbered as in the column dialog's rules: 2 is
        // the site address, 0 a number, 1 a text. String action 3, given to "Paid" below, is the
        // expiry date there.
        TColumnListElement *url = columns.AddColumn("URL сайта", 2, true);
        // Positions 0, 1 and 2 make the shown order equal to the order of creation, so logical
        // column numbers 0, 1 and 2 can be used in the tests until a column is moved.
        url->FPosition = 0;
        TColumnListElement *index = columns.AddColumn("Index", 0, true);
        index->FPosition = 1;
        TColumnListElement *paid = columns.AddColumn("Paid", 1, true);
        paid->FPosition = 2;
        paid->FStringAction = 3;
        ASSERT_TRUE(columns.SaveList());
        TURLListElements sites(folder(), "", nullptr);
        TURLListElement *a = sites.AddURL("a.ru", QString(), true);
        // Only a.ru gets numbers, ending at 1500, while b.ru has none. The sorting test depends on
        // this difference.
        a->AddNewParamValue(index->ColumnID(), "01.01.2024", 1000);
        a->AddNewParamValue(index->ColumnID(), "02.01.2024", 1500);
        // Only a.ru is put in "Shops", so choosing that tab must leave one row out of two.
        a->SetNewSectionList({"Shops"});
        a->SetFHint("a note");
        TURLListElement *b = sites.AddURL("b.ru", QString(), true);
        // The text is no date although the column is the one for expiry dates, so every test that
        // seeds also loads such a value.
        b->AddNewStringParamValue(paid->ColumnID(), "01.01.2024", "no date");
        if (icons) {
            // Starts like a GIF file but holds no picture, so a check of the first bytes alone
            // would take it for an icon.
            a->SetIcon("GIF89a, but not an icon");
            QByteArray ico;
            QBuffer buffer(&ico);
            buffer.open(QIODevice::WriteOnly);
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            // Needs Qt's ICO image plugin. Without it write() returns false and seed() ends here,
            // before any site is saved.
            ASSERT_TRUE(QImageWriter(&buffer, "ico").write(picture));
            b->SetIcon(ico);
        }
        // Taken while the site object still exists: the list is local to seed(), but tests need
        // the path later to damage or remove the file.
        aBin = a->GetBinFileName();
        // Values and sections are saved site by site. The index that lists the sites is a separate
        // file, written once after the loop.
        for (TURLListElement *s : {a, b}) {
            ASSERT_TRUE(s->SaveData());
            ASSERT_TRUE(s->SaveSections());
        }
        ASSERT_TRUE(sites.SaveIndex());
    }

    // The returned pointer owns the window, so delete-on-close is switched off; otherwise a
    // close() in a test would destroy the window and leave the pointer dangling. The fixed size
    // matters to the tests that compare column widths with the room there is.
    std::unique_ptr<TMonitorFullAnalizURLForm> open()
    {
        auto w = std::make_unique<TMonitorFullAnalizURLForm>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        w->show();
        return w;
    }
    // Reads the first column through the model the list shows, so the result has the rows left by
    // the tab filter, in their sorted order.
    static QStringList hosts(TMonitorFullAnalizURLForm &w)
    {
        QStringList out;
        const QAbstractItemModel *m = w.uList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
};

TEST_F(MonitorWindow, LoadsTheFolderIntoTheGrid)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
    EXPECT_EQ(w->SitesModel()->columnCount(), 3);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
    // A lower bound, as the test needs "Shops" and one more tab but does not fix the full number.
    EXPECT_GE(w->TabSet1()->count(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    QImage shot = w->grab().toImage();
    // Saved one level above the temporary directory, so the picture is still there after the test.
    // Each run overwrites it.
    shot.save(home.path() + "/../monitor_window.png");
}

} // namespace

namespace {

TEST_F(MonitorWindow, SectionTabsAreAsWideAsTheirCountsOnceTheSitesAreIn)
{
    seed();
    {
        TURLListElements sites(folder(), "", nullptr);
        // Ten more sites on top of the two from seed() make twelve, so the count in the caption
        // has two digits.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(sites.AddURL(QString("more%1.ru").arg(i), QString(), true)->SaveData());
    }
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    auto *tabs = qobject_cast<qx::SectionTabBar *>(w->TabSet1());
    ASSERT_NE(tabs, nullptr);
    bool counted = false;
    // Every tab is measured, not just the one with twelve sites, because a width worked out before
    // the counts were known could be wrong on any of them.
    for (int i = 0; i < tabs->count(); ++i) {
        const TSiteSectionElement *section = qx::SectionOfTab(tabs, i);
        ASSERT_NE(section, nullptr);
        const bool active = i == tabs->currentIndex();
        const QString text = tabs->TabTextAt(i);
        counted = counted || text.endsWith("[12]");
        // The current tab is drawn in its section's font for selected text, so its caption has to
        // be measured in that font and the others in the ordinary one.
        const QFontMetrics metrics(qx::SectionQFont(active ? section->fTextSelectedFont : section->fTextFont));
        // The caption with its count, plus 16 pixels. A tab still sized for the caption without
        // "[12]" would be too narrow here.
        EXPECT_EQ(tabs->tabRect(i).width(), metrics.horizontalAdvance(text) + 16) << text.toStdString();
    }
    EXPECT_TRUE(counted) << "the all-sites tab shows the count of the twelve sites";
}

TEST_F(MonitorWindow, TabFilterHidesAndDeselectsOtherSites)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    w->uList()->selectAll();
    EXPECT_EQ(w->GetSelectedCount(true), 2);
    QTabBar *tabs = w->TabSet1();
    // Found by caption because the position of the tab is not assumed. If it is missing, -1 stays
    // and the assertion below stops the test.
    int shops = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Shops")
            shops = i;
    ASSERT_GE(shops, 0);
    // Switching to "Shops" has to do two things to b.ru: hide its row and take it out of the
    // selection. Both counts below are 1, where a row that was hidden but still selected would
    // make the second one 2.
    tabs->setCurrentIndex(shops);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru"}));
    EXPECT_EQ(w->GetSelectedCount(true), 1);
    EXPECT_EQ(w->GetSelectedCount(false), 1);
    // Without visible-only, the grid's order with the hidden rows: sorted Z to A, b.ru comes first.
    w->uListHeaderClick(0);
    // The first click sorts by address from A to Z, the second turns the order round. With one
    // visible row the grid itself cannot show this, so GetURLs() is asked.
    w->uListHeaderClick(0);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru"}));
    // Collects the addresses GetURLs() yields for a pair of flags: visible rows only, selected
    // rows only.
    const auto urls = [&](bool visibleOnly, bool selectedOnly) {
        QList<TURLListElement *> list;
        w->GetURLs(visibleOnly, selectedOnly, list);
        QStringList out;
        for (const TURLListElement *site : list)
            out << site->ID;
        return out;
    };
    EXPECT_EQ(urls(false, false), QStringList({"b.ru", "a.ru"}));
    EXPECT_EQ(urls(true, false), QStringList({"a.ru"}));
    // Hidden rows are allowed here, yet b.ru is absent, because the tab switch deselected it.
    EXPECT_EQ(urls(false, true), QStringList({"a.ru"}));
    w->uListHeaderClick(0);
    EXPECT_EQ(urls(false, false), QStringList({"a.ru", "b.ru"}));
    // Picks some tab other than "Shops": 1 when "Shops" is tab 0, otherwise 0.
    tabs->setCurrentIndex(shops == 0 ? 1 : 0);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
    // b.ru is visible again but does not get its selection back, so the count stays at 1 of 2.
    EXPECT_EQ(w->GetSelectedCount(true), 1);
}

TEST_F(MonitorWindow, SortingByNumberListsLargerFirstAndFlips)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    // The first click on a number column puts the larger value on top, unlike the address column,
    // which starts at A.
    w->uListHeaderClick(1);
    EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"})); // 1,500 before no value
    w->uListHeaderClick(1);
    EXPECT_EQ(hosts(*w), QStringList({"b.ru", "a.ru"}));
    w->uListHeaderClick(0); // another column keeps the direction: Z to A
    EXPECT_EQ(hosts(*w), QStringList({"b.ru", "a.ru"}));
}

TEST_F(MonitorWindow, ColumnLayoutReachesTheColumnIndexAndSurvivesReopening)
{
    seed();
    {
        // The inner block ends the first window's life before the second opens, which gives up the
        // folder lock and lets the second window read the layout from disk.
        auto w = open();
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
        QHeaderView *header = w->uList()->header();
        // Moves the section at visual place 2 to place 1. Logical numbers do not change: "Index"
        // is still 1 and "Paid" still 2, now shown in the order 0, 2, 1.
        header->moveSection(2, 1); // "Paid" before "Index"
        header->resizeSection(0, 210);
        QMenu menu;
        w->CreateHeaderMenu(&menu);
        ASSERT_EQ(menu.actions().size(), 3);
        // The menu follows the logical order, so entry 1 is "Index" even though "Paid" now stands
        // before it on the screen.
        EXPECT_EQ(menu.actions()[1]->objectName(), "hed_1");
        menu.actions()[1]->trigger(); // hides "Index"
        EXPECT_TRUE(header->isSectionHidden(1));
        const QString file = folder() + "mClList.ini";
        // The layout reaches the file some time after the change, so the file is polled while the
        // window stays open. A new ini object is made on each pass, because one that has already
        // read the file would keep its old contents.
        ASSERT_TRUE(qx::test::WaitFor([&] {
            TMemIniFile ini(file);
            for (const QString &id : ini.ReadSections())
                if (ini.ReadString(id, "Name", "") == "URL сайта" && ini.ReadInteger(id, "Width", 0) == 210)
                    return true;
            return false;
        }));
        TMemIniFile ini(file);
        for (const QString &id : ini.ReadSections()) {
            const QString name = ini.ReadString(id, "Name", "");
            if (name == "Index") {
                // Hiding a column does not cost it its place: "Index" is stored as invisible and
                // still at position 2, behind "Paid" at 1.
                EXPECT_FALSE(ini.ReadBool(id, "Visible", true));
                EXPECT_EQ(ini.ReadInteger(id, "Position", -1), 2);
            }
            if (name == "Paid")
                EXPECT_EQ(ini.ReadInteger(id, "Position", -1), 1);
        }
        EXPECT_TRUE(w->LastLayoutError().isEmpty());
        EXPECT_EQ(w->AutoIndexColumn(), 2); // Paid is now the last visible column
    }
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    QHeaderView *header = w->uList()->header();
    // Logical column 2, "Paid", is at visual place 1 again, so order, visibility and width all
    // came back from the column index.
    EXPECT_EQ(header->visualIndex(2), 1);
    EXPECT_TRUE(header->isSectionHidden(1));
    EXPECT_EQ(header->sectionSize(0), 210);
}

TEST_F(MonitorWindow, TheColumnThatFillsTheWidthNeverGoesBelowAHundred)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    QHeaderView *header = w->uList()->header();
    ASSERT_EQ(w->AutoIndexColumn(), 2);
    // The other columns take more than the room there is, then the user drags the last one narrower.
    header->resizeSection(0, 700);
    // The two columns now ask for 1400 pixels in a window of 1280. Nothing is left for the last
    // one, which must still keep 100 instead of shrinking to zero.
    header->resizeSection(1, 700);
    EXPECT_GE(header->sectionSize(2), 100);
    // Simulates the user's drag: 30 is raised to 100 because this column fills the width.
    header->resizeSection(2, 30);
    EXPECT_EQ(header->sectionSize(2), 100);
    header->resizeSection(1, 70); // a column that does not fill the width keeps the common minimum
    EXPECT_EQ(header->sectionSize(1), 70);
    // 70 was accepted above, but 40 is under the common minimum and becomes 60. The limit of 100
    // applies only to the filling column.
    header->resizeSection(1, 40);
    EXPECT_EQ(header->sectionSize(1), 60);
    // Hiding the last column hands the filling to "Index", which grows to the minimum when narrower.
    QMenu menu;
    w->CreateHeaderMenu(&menu);
    // Entry 2 hides "Paid", so "Index", 60 wide at this moment, becomes the last visible column
    // and takes over the limit of 100.
    menu.actions()[2]->trigger();
    EXPECT_EQ(w->AutoIndexColumn(), 1);
    EXPECT_GE(header->sectionSize(1), 100);
    // Wider than the whole window, so no spare room could account for the width of "Index" in the
    // check below; 80 must become 100 through the limit alone.
    header->resizeSection(0, 1300);
    header->resizeSection(1, 80);
    EXPECT_EQ(header->sectionSize(1), 100);
}

TEST_F(MonitorWindow, TheColumnThatFillsTheWidthKeepsItsOwnWidthForWhenAnotherComesAfterIt)
{
    seed();
    // Reads the width from disk, not from the header. The two fallbacks differ: -1 means the
    // column has no width stored, -2 that no column has this name.
    const auto storedWidth = [&](const QString &name) {
        TMemIniFile ini(folder() + "mClList.ini");
        for (const QString &id : ini.ReadSections())
            if (ini.ReadString(id, "Name", "") == name)
                return ini.ReadInteger(id, "Width", -1);
        return -2;
    };
    const int own = storedWidth("Paid");
    {
        auto w = open(); // 1280 wide: "Paid", the last column, fills most of it
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
        QHeaderView *header = w->uList()->header();
        ASSERT_EQ(w->AutoIndexColumn(), 2);
        // Waits until the column has clearly been stretched. Otherwise its stored and shown widths
        // could be alike and the check further down would prove nothing.
        ASSERT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(2) > own + 200; }));
        // Changing the address column forces a save. Once its 150 is in the file, the same save
        // would also have written the stretched width of "Paid", had it been included.
        header->resizeSection(0, 150); // a change of another column is saved, and the filling one's is not
        ASSERT_TRUE(qx::test::WaitFor([&] {
            TMemIniFile ini(folder() + "mClList.ini");
            for (const QString &id : ini.ReadSections())
                if (ini.ReadString(id, "Name", "") == "URL сайта")
                    return ini.ReadInteger(id, "Width", 0) == 150;
            return false;
        }));
        EXPECT_EQ(storedWidth("Paid"), own);
    }
    // A column added after it: "Paid" stands at its own width, the new one fills, no scroll bar.
    {
        TColumnListElements columns(folder(), "");
        TColumnListElement *more = columns.AddColumn("More", 0, true);
        // Position 3 puts it behind "Paid", which therefore stops being the column that fills the
        // width.
        more->FPosition = 3;
        ASSERT_TRUE(columns.SaveList());
    }
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    QHeaderView *header = w->uList()->header();
    ASSERT_EQ(w->SitesModel()->columnCount(), 4);
    // The comparisons below mean something only once both header and viewport have a real width.
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->length() > 0 && w->uList()->viewport()->width() > 0; }));
    // The common minimum of 60 still applies, so a smaller stored width, or -1 for none, is shown
    // as 60.
    EXPECT_EQ(header->sectionSize(2), std::max(own, 60));
    EXPECT_LE(header->length(), w->uList()->viewport()->width());
    EXPECT_FALSE(w->uList()->horizontalScrollBar()->isVisible());
}

// Icon bytes that are no icon, a data file cut short and a pow.ini that cannot be read: the window loads
// with the no-icon picture, what was read before the cut, and the first tab.
TEST_F(MonitorWindow, DamagedFilesLoadWithDefaultsAndFewerValues)
{
    // With icons, so that the loader meets one set of bytes it cannot decode and one it can.
    seed(true);
    {
        QFile bin(aBin);
        // Opened for reading and writing, because QFile empties a file opened for writing only and
        // there would be nothing to cut in half.
        ASSERT_TRUE(bin.open(QIODevice::ReadWrite));
        ASSERT_GT(bin.size(), 8);
        ASSERT_TRUE(bin.resize(bin.size() / 2));
    }
    // A directory under the file's name cannot be opened as a file, whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkpath(folder() + "pow.ini"));
    {
        auto w = open();
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
        EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
        EXPECT_EQ(w->TabSet1()->currentIndex(), 0);
        const qx::MonitorSitesModel &model = *w->SitesModel();
        // Picture 4 is the no-icon picture, which a.ru gets for its undecodable bytes. The real
        // icon of b.ru is added after the fixed ones, hence an index above 4.
        EXPECT_EQ(model.ImageIndex(0), 4);
        EXPECT_GT(model.ImageIndex(1), 4);
        w->close();
    }
    // Neither the load nor the closing of the window may remove or replace what it could not read.
    EXPECT_TRUE(QFileInfo(folder() + "pow.ini").isDir());
}

// A listed site whose own file is missing, another whose file is empty (a save cut short): both are
// in the grid, named with their files in the real message box after the load, and the index keeps them.
TEST_F(MonitorWindow, ListedSitesWithoutTheirFileAreShownAndNamed)
{
    seed();
    const QString index = folder() + "mUlList.ini";
    QString bBin;
    {
        TMemIniFile ini(index);
        // seed() keeps only the path of a.ru's file, so b.ru's is built from the index: the
        // section name is the site's id, and the file is mUl/<id>.bin.
        for (const QString &id : ini.ReadSections())
            if (ini.ReadString(id, "URL", "") == "b.ru")
                bBin = folder() + "mUl/" + id + ".bin";
    }
    ASSERT_TRUE(QFile::remove(aBin));
    {
        QFile empty(bBin);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // The exact bytes of the index before the load, compared at the end to show that neither
    // loading nor closing rewrote it.
    const QByteArray listed = [&] {
        QFile f(index);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // With no recorder installed the real message box is used. AnswerMessageBoxes closes it and
    // keeps its text, so the fixture's own list stays empty here.
    qx::SetMonitorAsker({});
    qx::test::AnswerMessageBoxes boxes;
    {
        auto w = open();
        // Waits for both conditions, because the box comes only after the load.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2 && !boxes.Texts().isEmpty(); }));
        EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join("\n").toStdString();
        const QString said = "Файл сайта %1 отсутствует или пуст: сайт показан без значений (%2).";
        // One box for both sites, a line each in grid order. Passing both values in a single arg()
        // call fills them in one pass, so a percent sign in a path is not taken for a placeholder.
        EXPECT_EQ(boxes.Texts()[0], said.arg("a.ru", aBin) + "\n" + said.arg("b.ru", bBin));
        w->close();
    }
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), listed);
}

TEST_F(MonitorWindow, PowIniKeepsTheTabAndTheGraphWindowsSection)
{
    seed();
    const QString pow = folder() + "pow.ini";
    {
        QFile f(pow);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A section this window does not own. It has to survive when the window writes its own
        // keys to the same file.
        f.write("[GraphOptData]\nInterval=3\n");
    }
    {
        auto w = open();
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
        w->TabSet1()->setCurrentIndex(1);
        w->close();
    }
    TMemIniFile ini(pow);
    EXPECT_EQ(ini.ReadInteger("hts", "ActiveSection", -1), 1);
    EXPECT_EQ(ini.ReadString("GraphOptData", "Interval", ""), "3");
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    EXPECT_EQ(w->TabSet1()->currentIndex(), 1);
    // Which section stands at tab 1 is not assumed: "Shops" holds one site, any other tab both.
    // Either way the restored tab must also have filtered the grid.
    EXPECT_EQ(hosts(*w).size(), w->TabSet1()->tabText(1) == "Shops" ? 1 : 2);
}

TEST_F(MonitorWindow, LockedFolderOrBrokenIndexLeaveStateOne)
{
    seed();
    {
        QString error;
        // Plays the part of another window that has the folder. The lock lasts as long as this
        // variable, to the end of the block, so the second half of the test can open the folder.
        auto held = qx::MonitorFolderLock::Acquire(qx::MonitorFolder(), &error);
        ASSERT_TRUE(held);
        auto w = open();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(w->LoadState(), 1);
        // The refusal comes before a loader exists, which sets this case apart from the unreadable
        // index below, where the loader runs and fails. Both leave state 1.
        EXPECT_EQ(w->Loader(), nullptr);
        w->close();
    }
    // A column index that cannot be read: the loader's error, state 1. The error comes in the real
    // message box once the loader's end step has returned.
    qx::SetMonitorAsker({});
    // Records faults in the order of steps from here on; the list must still be empty after the
    // failed load and the close.
    qx::test::RecordOrderFaults order;
    qx::test::AnswerMessageBoxes boxes;
    const QString index = folder() + "mClList.ini";
    QFile::remove(index);
    // Puts a directory in place of the column index, so reading it fails while the folder itself
    // can be locked.
    ASSERT_TRUE(QDir().mkpath(index));
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->Loader() && w->Loader()->Finished(); }));
    EXPECT_EQ(w->LoadState(), 1);
    EXPECT_TRUE(qx::test::WaitFor([&] { return !boxes.Texts().isEmpty(); }));
    EXPECT_EQ(boxes.Texts().size(), 1);
    w->close();
    EXPECT_TRUE(QFileInfo(index).isDir());
    EXPECT_EQ(order.faults, QStringList());
}

TEST_F(MonitorWindow, ClosingWhileLoadingManySites)
{
    {
        TColumnListElements columns(folder(), "");
        columns.AddColumn("URL сайта", 2, true);
        ASSERT_TRUE(columns.SaveList());
        TURLListElements sites(folder(), "", nullptr);
        // Many sites give the loader enough work for a close to arrive while it is running.
        for (int i = 0; i < 300; ++i)
            sites.AddURL(QStringLiteral("s%1.ru").arg(i), QString(), false);
        sites.UpdateIndex();
        ASSERT_TRUE(sites.SaveIndex());
    }
    // The first round closes straight after show(), the other two wait for the loader to run
    // first. Each round needs the lock that the one before it gave up.
    for (int round = 0; round < 3; ++round) {
        auto w = open();
        // The result of the wait is ignored on purpose: if the running state is never seen, the
        // window is closed all the same and the checks below still hold.
        if (round > 0)
            qx::test::WaitFor([&] { return w->Loader() && w->Loader()->Running(); });
        w->close();
        // Checked right after close() with the window object still alive, so the loader must have
        // been stopped and the site list freed before close() returned.
        EXPECT_EQ(w->Loader(), nullptr);
        EXPECT_EQ(w->Sites(), nullptr);
    }
    // The folder lock went with the window.
    QString error;
    EXPECT_TRUE(qx::MonitorFolderLock::Acquire(qx::MonitorFolder(), &error));
}

TEST_F(MonitorWindow, NoteBalloonShowsOncePerSite)
{
    seed();
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    QTreeView *list = w->uList();
    // Row 1 is b.ru, which has no note, so a point in its cell finds nothing to show.
    const QRect plain = list->visualRect(list->model()->index(1, 0));
    EXPECT_EQ(w->FindHotItemData(plain.center()), nullptr);
    // The mouse rests on the noted cell (found again while the window settles its layout).
    auto *timer1 = w->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer1, nullptr);
    QRect cell;
    ASSERT_TRUE(qx::test::WaitFor([&] {
        cell = list->visualRect(list->model()->index(0, 0));
        // Moves the real cursor as well, since calling uListMouseMove() directly only passes a
        // position and leaves the cursor where it was.
        QCursor::setPos(list->viewport()->mapToGlobal(cell.center()));
        // Sends a move only when no timer is pending and no balloon is up, so repeated polls do
        // not disturb a balloon that is about to appear.
        if (!timer1->isActive() && !w->AHint()->IsShowing())
            w->uListMouseMove(cell.center());
        return w->AHint()->IsShowing();
    }));
    EXPECT_EQ(w->AHint()->Title(), "Hint: a.ru");
    EXPECT_EQ(w->AHint()->Html(), "a note");
    const QPoint anchor = w->AHint()->Anchor();
    w->AHint()->ShowHint("other", "x", QPoint(1, 1)); // stands for a later move that must not re-show
    w->uListMouseMove(cell.center() + QPoint(1, 0));
    // Called directly instead of waiting for the timer. The balloon is already showing, so the
    // title must stay "other".
    w->Timer1Timer();
    EXPECT_EQ(w->AHint()->Title(), "other");
    w->AHint()->HideHint();
    // With the balloon hidden, the same timer step shows the note again. The anchor equals the
    // earlier one although the mouse has moved a pixel, so it does not follow the mouse within the
    // cell.
    w->Timer1Timer();
    EXPECT_EQ(w->AHint()->Title(), "Hint: a.ru");
    EXPECT_EQ(w->AHint()->Anchor(), anchor);
    // The note goes when the mouse leaves its cell, and when it leaves the list.
    w->uListMouseMove(plain.center());
    EXPECT_FALSE(w->AHint()->IsShowing());
    w->uListMouseMove(cell.center());
    w->Timer1Timer();
    ASSERT_TRUE(w->AHint()->IsShowing());
    // Delivered to the viewport, the widget that receives the list's mouse events, and handled
    // before sendEvent() returns.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_FALSE(w->AHint()->IsShowing());
}

TEST_F(MonitorWindow, HiddenColumnNoticeAfterLoading)
{
    seed();
    {
        TColumnListElements columns(folder(), "");
        TMemIniFile ini(folder() + "mClList.ini");
        for (const QString &id : ini.ReadSections())
            if (ini.ReadString(id, "Name", "") == "Paid")
                ini.WriteBool(id, "Visible", false);
        // WriteBool() changes only the copy in memory; the window sees the hidden column once
        // UpdateFile() has written it.
        ASSERT_TRUE(ini.UpdateFile());
    }
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    EXPECT_TRUE(w->uList()->header()->isSectionHidden(2));
    // No further wait: the notice must already be up when the state becomes 2.
    ASSERT_TRUE(w->AHint()->IsShowing());
    EXPECT_EQ(w->AHint()->Title(), "Некоторые значения скрыты");
    EXPECT_TRUE(w->AHint()->Html().endsWith("<FONT color=\"#40808\">Paid</FONT>"));
}

} // namespace

#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The program's menu opens the window through the service registry; closing its tab tears it down.
TEST_F(MonitorWindow, OpensFromTheMainMenuAndClosesWithItsTab)
{
    seed();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    // The store lives on this test's stack but is registered for the whole process, so it has to
    // be unregistered before the test returns.
    qx::TSettingsStore::SetInstance(&store);
    // The factory hands out a bare pointer. The window ends up as a child in the main form and is
    // destroyed through it, not by the test.
    qx::RegisterServiceFactory(qx::kServiceParamsMonitor, [] { return new TMonitorFullAnalizURLForm; });
    {
        // The block destroys the main form while the factory and the settings store are still
        // registered.
        TQuorvexAppForm main;
        main.resize(1280, 800);
        main.show();
        QAction *item = main.findChild<QAction *>("N50");
        ASSERT_NE(item, nullptr);
        item->trigger();
        auto *w = main.findChild<TMonitorFullAnalizURLForm *>();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
        EXPECT_EQ(hosts(*w), QStringList({"a.ru", "b.ru"}));
        main.grab().save(home.path() + "/../monitor_in_main.png");
        // Becomes null when the window is really destroyed, which happens some time after close()
        // and therefore has to be waited for.
        QPointer<TMonitorFullAnalizURLForm> alive(w);
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return alive.isNull(); }));
        QString error;
        // The lock can be had again while the main form still exists, so closing the tab alone
        // released it.
        EXPECT_TRUE(qx::MonitorFolderLock::Acquire(qx::MonitorFolder(), &error));
    }
    // An empty function takes the factory out of the registry, which later tests in the same
    // process share.
    qx::RegisterServiceFactory(qx::kServiceParamsMonitor, {});
    qx::TSettingsStore::SetInstance(nullptr);
}

} // namespace
