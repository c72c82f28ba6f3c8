// The section dialogs over a fake owner window that records what they ask of it.
#include "foundation/testsupport/WaitFor.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/MoveURLinSectionMonitForm.h"
#include "shell/ui/SectionHost.h"
#include "shell/services/ShellStrings.h"
#include "shell/ui/SectionMonitorUsedForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Plays the owner window for both dialogs under test. Notifications are appended to log in call
// order as short words, so one list comparison checks which calls came and in what sequence. The
// tab bar and section list are real objects, which lets the tests see the effect of a dialog on
// them directly.
class FakeHost : public TSectionHost {
public:
    // LoadList runs first on a file that does not exist yet and leaves the special item at index
    // 0. The three named sections follow it, so Shop is item 1, Blog 2 and News 3.
    explicit FakeHost(const QString &file) : sections(file)
    {
        sections.LoadList();
        for (const char *n : {"Shop", "Blog", "News"})
            sections.AddNewItem(QString::fromLatin1(n), -1, 0, 0xFF0000, true);
        // Tabs are added in list order, which keeps tab index and item index equal. Tests rely on
        // that when they compare Item(1) with tabText(1).
        for (int32_t i = 0; i < sections.GetCount(); ++i)
            qx::AddSectionTab(&tabs, sections.Item(i));
    }
    QWidget *SectionHostWindow() override { return &window; }
    QTabBar *TabSet1() override { return &tabs; }
    TSiteSectionElements *SectionsList() override { return &sections; }
    void RenameSection(const QString &o, const QString &n) override { log << "rename " + o + ">" + n; }
    void ClearCurrentSectionName() override { log << "clear"; }
    void TabSet1Click() override { log << "click"; }
    void UpdateSectionsListItems() override { log << "update"; }
    int SelectedSitesCount() override { return 5; }
    void SetNewSectionList(const QStringList &s) override { assigned = s; }
    // The same list answers this call and CheckForSection, so a test sets focused once, before it
    // builds the dialog.
    QStringList FocusedItemSections() override { return focused; }
    bool CheckForSection(const QString &s) override { return focused.contains(s); }

    QWidget window;
    QTabBar tabs;
    TSiteSectionElements sections;
    // assigned starts with a marker instead of being empty, so a test can tell "never called" from
    // "called with an empty list".
    QStringList log, focused, assigned{QStringLiteral("untouched")};
};

// Collects the rows in display order, so one comparison covers both the content and the sequence.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class SectionDialogs : public ::testing::Test {
protected:
    // dir has to stand before host: the path passed to host comes from it, and the folder must
    // outlive the list that writes there.
    QTemporaryDir dir;
    FakeHost host{dir.filePath(QStringLiteral("mr_sectlist.bin"))};
};

TEST_F(SectionDialogs, AddingChecksTheNameAndAddsATab)
{
    // With false and no section the dialog is in its adding mode. A section in the third argument
    // makes it edit that one, and true selects the page for reordering.
    TSectionMonitorUsedForm form(&host, false, nullptr);
    EXPECT_FALSE(form.OkButton->isEnabled());
    EXPECT_EQ(form.Panel1->text(), qx::str::section_sample_text.Text());
    // A name of spaces alone counts as empty and leaves OK off.
    form.Edit1->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.OkButton->isEnabled());

    // A name already there in another case: the notice, the dialog stays, nothing added.
    form.Edit1->setText(QStringLiteral(" SHOP "));
    EXPECT_EQ(form.Panel2->text(), QStringLiteral(" SHOP "));
    QString notice;
    // The notice is modal and blocks Button1Click, so its answer is queued beforehand. The timer
    // fires inside the box's own event loop, reads the text and closes it; without this the click
    // below would not return.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(qx::test::WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        notice = box->text();
        box->accept();
    });
    form.Button1Click();
    EXPECT_EQ(notice, QStringLiteral("Раздел [ SHOP ] уже существует! Укажите другое название раздела.."));
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(host.tabs.count(), 4);

    // The outer spaces are dropped on saving: " Forum " is stored as "Forum". Combo index 2
    // becomes fShowCount 2 unchanged.
    form.Edit1->setText(QStringLiteral(" Forum "));
    form.ComboBox1->setCurrentIndex(2);
    form.Button1Click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(host.tabs.count(), 5);
    // Four tabs stood there before, so the new one is at index 4.
    TSiteSectionElement *added = qx::SectionOfTab(&host.tabs, 4);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Name(), QStringLiteral("Forum"));
    EXPECT_EQ(added->fShowCount, 2);
    EXPECT_FALSE(host.sections.fModified); // written at once
    // A second list loaded from the same path shows what really reached the disk: the special
    // item, the three sections of the fixture and Forum make 5.
    TSiteSectionElements reread(host.sections.FilePath());
    reread.LoadList();
    EXPECT_EQ(reread.GetCount(), 5);
}

TEST_F(SectionDialogs, EditingRenamesEverywhereAndTheSpecialNameIsFixed)
{
    // Index 0 is the special item, so Shop is at 1.
    TSiteSectionElement *shop = host.sections.Item(1);
    {
        TSectionMonitorUsedForm form(&host, false, shop);
        EXPECT_TRUE(form.Edit1->isEnabled());
        form.Edit1->setText(QStringLiteral("Store"));
        // Replaces the font dialog, which would wait for a user. Returning true stands for a
        // confirmed choice, and PanelClick on Panel1 then carries the bold flag to fTextFont when
        // the dialog is accepted.
        form.FontChooser = [](QFont &f, QWidget *) { f.setBold(true); return true; };
        form.PanelClick(form.Panel1);
        form.Button1Click();
    }
    EXPECT_EQ(shop->Name(), QStringLiteral("Store"));
    EXPECT_EQ(host.tabs.tabText(1), QStringLiteral("Store"));
    EXPECT_EQ(shop->fTextFont.Style, TSectionFont::fsBold);
    // The host hears of the rename, old name first, before it is told to clear the current name
    // and to refresh through the tab click.
    EXPECT_EQ(host.log, (QStringList{"rename Shop>Store", "clear", "click"}));

    // Emptied so that the last check sees the second dialog's calls alone.
    host.log.clear();
    TSiteSectionElement *all = host.sections.SpecialItem();
    TSectionMonitorUsedForm form(&host, false, all);
    EXPECT_FALSE(form.Edit1->isEnabled());
    EXPECT_EQ(form.ComboBox1->currentIndex(), 3);
    form.ComboBox1->setCurrentIndex(1);
    form.Button1Click();
    EXPECT_EQ(all->fShowCount, 1);
    EXPECT_EQ(all->Name(), QStringLiteral("Все сайты"));
    // The name cannot change here, so neither a rename nor a clear is sent; the new count mode
    // needs just the click.
    EXPECT_EQ(host.log, QStringList{"click"});
}

TEST_F(SectionDialogs, MovePageKeepsTheActiveTab)
{
    TSectionMonitorUsedForm form(&host, true, nullptr);
    EXPECT_EQ(texts(form.ListBox1), (QStringList{"Все сайты", "Shop", "Blog", "News"}));
    EXPECT_FALSE(form.UpButton->isEnabled());
    EXPECT_FALSE(form.DownButton->isEnabled());

    // Table: active tab before, moved row and direction -> active tab after.
    const struct { int active, row, step, after; } cases[] = {
        {1, 1, +1, 2}, // the active tab moves with itself
        {2, 1, +1, 1}, // it was the place the other went to
        {3, 1, +1, 3}, // untouched
        {0, 3, -1, 0},
    };
    for (const auto &c : cases) {
        host.tabs.setCurrentIndex(c.active);
        form.ListBox1->setCurrentRow(c.row);
        // Taken before the move, since afterwards another section stands in that row.
        const QString moved = form.ListBox1->item(c.row)->text();
        c.step < 0 ? form.MoveUp() : form.MoveDown();
        EXPECT_EQ(host.tabs.currentIndex(), c.after) << c.active << c.row;
        // The tab bar and the list box are reordered separately, so the moved name is looked up in
        // both at its new place.
        EXPECT_EQ(host.tabs.tabText(c.row + c.step), moved);
        EXPECT_EQ(form.ListBox1->currentRow(), c.row + c.step);
        EXPECT_EQ(texts(form.ListBox1)[c.row + c.step], moved);
    }
    // The first three entries belong to the first move; building the dialog logged nothing before
    // them.
    EXPECT_EQ(host.log.mid(0, 3), (QStringList{"clear", "update", "click"}));
    form.ListBox1->setCurrentRow(3);
    EXPECT_FALSE(form.DownButton->isEnabled());
    // Calling the method directly goes past the greyed button, so the method itself has to refuse
    // at the last row.
    form.MoveDown(); // disabled: nothing
    EXPECT_EQ(form.ListBox1->currentRow(), 3);
}

TEST_F(SectionDialogs, AssignmentListsAndOkOverTheSelectedSites)
{
    // Sections of the focused item fill ListBox1. The others go to ListBox2, where the special
    // item is not offered.
    host.focused = {QStringLiteral("Blog")};
    TMoveURLinSectionMonitForm form(&host);
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("5"));
    EXPECT_EQ(texts(form.ListBox1), QStringList{"Blog"});
    EXPECT_EQ(texts(form.ListBox2), (QStringList{"Shop", "News"}));
    EXPECT_FALSE(form.AddButton->isEnabled());

    // Row 1 of ListBox2 is News. Adding it puts it at the end of ListBox1 and makes it current
    // there, which is why Up is on and Down is off.
    form.ListBox2->setCurrentRow(1);
    EXPECT_TRUE(form.AddButton->isEnabled());
    form.AddToSite();
    EXPECT_EQ(texts(form.ListBox1), (QStringList{"Blog", "News"}));
    EXPECT_EQ(form.ListBox1->currentRow(), 1);
    EXPECT_EQ(form.ListBox2->currentRow(), 0); // the entry before the moved last one
    EXPECT_TRUE(form.UpButton->isEnabled());
    EXPECT_FALSE(form.DownButton->isEnabled());
    form.MoveUp();
    EXPECT_EQ(texts(form.ListBox1), (QStringList{"News", "Blog"}));
    // After the move up, row 1 is Blog, so Blog goes back and News alone stays assigned.
    form.ListBox1->setCurrentRow(1);
    form.RemoveFromSite();
    EXPECT_EQ(texts(form.ListBox2), (QStringList{"Shop", "Blog"}));

    form.OkClick();
    EXPECT_EQ(host.assigned, QStringList{"News"});
    // These two entries are the whole log of the test: adding, reordering and removing rows stay
    // inside the dialog until OK.
    EXPECT_EQ(host.log, (QStringList{"clear", "click"}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SectionDialogs, AssignmentCancelChangesNothing)
{
    TMoveURLinSectionMonitForm form(&host);
    form.ListBox2->setCurrentRow(0);
    form.AddToSite();
    form.reject();
    EXPECT_EQ(host.assigned, QStringList{"untouched"});
}

// The English interface: every caption of the three pages is English, the section names stay, the
// chosen count mode survives the translated entries; the Russian interface keeps its texts.
TEST_F(SectionDialogs, CaptionsFollowTheInterfaceLanguage)
{
    using qx::test::Ru;
    TSiteSectionElement *shop = host.sections.Item(1);
    // Set before the dialogs are built, so both passes must show combo index 2 whatever language
    // the entries are in.
    shop->SetfShowCount(2);
    host.focused = {QStringLiteral("Blog")};
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english);
        // Declared before the dialogs, so they are built under the chosen language and destroyed
        // before this object is.
        const qx::test::Language language(english ? TLacaleAppObject::English : TLacaleAppObject::Russian);
        TSectionMonitorUsedForm edit(&host, false, shop);
        TSectionMonitorUsedForm move(&host, true, nullptr);
        TMoveURLinSectionMonitForm assign(&host);
        EXPECT_EQ(edit.Edit1->text(), QStringLiteral("Shop"));
        EXPECT_EQ(edit.ComboBox1->count(), 4);
        EXPECT_EQ(edit.ComboBox1->currentIndex(), 2);
        // The special section keeps its Russian name in the English pass too, because it is data
        // and not a caption.
        EXPECT_EQ(texts(move.ListBox1), (QStringList{Ru("Все сайты"), "Shop", "Blog", "News"}));
        EXPECT_EQ(assign.CountLabel->text(), QStringLiteral("5"));
        EXPECT_EQ(texts(assign.ListBox1), QStringList{"Blog"});
        // The name field has its label (Alt+the marked letter reaches it).
        QLabel *nameLabel = nullptr;
        // The label is found through its buddy link, the same link that makes the Alt shortcut
        // move the focus to Edit1.
        for (QLabel *l : edit.findChildren<QLabel *>())
            if (l->buddy() == edit.Edit1)
                nameLabel = l;
        ASSERT_NE(nameLabel, nullptr);
        EXPECT_EQ(nameLabel->text(), english ? QStringLiteral("Section &name") : Ru("&Название раздела"));
        if (english) {
            // The list type is spelled out because the three pointers have different classes. The
            // result must be empty although the list of the move page holds the Russian special
            // name.
            for (QWidget *form : std::initializer_list<QWidget *>{&edit, &move, &assign})
                EXPECT_EQ(qx::test::RussianOf(qx::test::WidgetCaptions(form)), QStringList()) << form->objectName().toStdString();
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("Site sections"));
            EXPECT_EQ(edit.ComboBox1->itemText(2), QStringLiteral("Show the count on the active section"));
            EXPECT_EQ(move.UpButton->text(), QStringLiteral("Move up"));
            EXPECT_EQ(assign.windowTitle(), QStringLiteral("Moving sites"));
            EXPECT_EQ(assign.AddButton->text(), QStringLiteral("Add to the sections of the sites"));
        } else {
            EXPECT_EQ(edit.windowTitle(), Ru("Разделы сайтов"));
            EXPECT_EQ(edit.ComboBox1->itemText(2), Ru("Отображать на активном разделе"));
            EXPECT_EQ(move.UpButton->text(), Ru("Переместить вверх"));
            EXPECT_EQ(assign.windowTitle(), Ru("Перемещение сайтов"));
            EXPECT_EQ(assign.AddButton->text(), Ru("Добавить к разделам сайта\\сайтов"));
        }
    }
}

} // namespace
