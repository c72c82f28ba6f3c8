// The link-database editor driven through its real widgets offscreen, over link databases the sqlite3
// shell made: loading behind the wait window, tabs and captions, filters, sorting, the row menu,
// deleting, adding and changing links, find, the column file and the export of selected rows; and the
// sitemap window's command that opens it.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapNewEditDBForm.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "sitemap/lib/SitemapStrings.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/editor/EditorPlaceholder.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListView>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbeditwin {

// Runs the sqlite3 command-line shell on the file, so the result is what a separate process reads
// there, not the editor's own view. A failing statement marks the test as failed but does not stop
// it. Trimming drops the last line end, so a count compares as plain "3"; columns stay parted by
// "|" and rows by line ends.
QString sql(const QString &db, const QString &statements)
{
    const qx::test::ChildResult r = qx::test::RunChild("sqlite3", {db, statements});
    EXPECT_TRUE(r.Ok()) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// Three pages and one outside link, with values the tests rely on: page 1 has size 2, page 2 is
// the largest (90.5, daily, 0.8), page 3 is broken with error 404 and size 0. Changing a size,
// flag or id here changes expected captions, sort orders and row positions below.
const char *kSchema =
    "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
    "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
    "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
    "CREATE TABLE dumpouturl ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[urlsize] REAL, "
    "[datescan] VARCHAR(12), [isbreakurl] INTEGER, [errorurl] TEXT, [targeturl] TEXT);"
    "INSERT INTO dumptable VALUES (1,'http://editor.test/','http://editor.test/','http://editor.test/',"
    "2,'01.12.2026',0,'2026-11-30','weekly','1.0','','');"
    "INSERT INTO dumptable VALUES (2,'http://editor.test/big','http://editor.test/big','/big',90.5,'01.12.2026',0,"
    "'','daily','0.8','','http://editor.test/');"
    "INSERT INTO dumptable VALUES (3,'http://editor.test/gone','http://editor.test/gone','/gone',0,'01.12.2026',1,"
    "'','','','404','http://editor.test/');"
    "INSERT INTO dumpouturl VALUES (1,'http://other.test/','http://other.test/',0,'01.12.2026',0,'',"
    "'http://editor.test/');";

// Gives each test a fresh root folder with one project, editor.test, and an editor whose
// questions, dialogs, menus and beeps go to hooks that record or answer them. The database gets
// its tables from the test itself, which runs kSchema before open().
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/";
        QDir().mkpath(m_root + "projects/sitemap");
        m_list = std::make_unique<TSiteMapItemsNew>(m_root);
        m_site = m_list->AddURL("editor.test");
        ASSERT_NE(m_site, nullptr);
        m_db = m_site->GetDbFileName();
        // Questions are recorded and answered with m_answer, so a test can refuse first and agree
        // later.
        m_hooks.message = [this](const QString &text, bool) {
            m_messages << text;
            return m_answer;
        };
        // The wait window really runs, because loading goes on behind it. Other dialogs are
        // counted and handed to the test's m_dialog without being executed; the script presses
        // their buttons itself. With no script the result is 0, the same as a rejected dialog.
        m_hooks.execDialog = [this](QDialog *d) {
            if (qobject_cast<TGraphWaitWindowCreateForm *>(d))
                return d->exec();
            ++m_dialogs;
            return m_dialog ? m_dialog(d) : 0;
        };
        // A null action means nothing was chosen, and no menu opens that would block the test.
        m_hooks.popup = [](QMenu *, const QPoint &) -> QAction * { return nullptr; };
        m_hooks.beep = [this] { ++m_beeps; };
        // The notice handler is static and captures this fixture, so TearDown has to clear it
        // before the fixture goes.
        TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &text) { m_messages << text; });
    }
    void TearDown() override
    {
        TGraphWaitWindowCreateForm::SetNotice({});
        // The editor goes first, explicitly: its hooks use m_messages and m_dialog, which are
        // declared after m_editor and so would be destroyed before it. The site's database is
        // closed after that, while m_list still exists and before the temporary folder is removed.
        m_editor.reset();
        m_site->CloseDb();
    }
    // Opens the editor and waits until the lists are loaded (or, without found links, at once).
    void open(int64_t found = 4)
    {
        // Has to be set before the editor is built, since with 0 it loads nothing. The default 4
        // matches kSchema: three pages and one outside link.
        m_site->Stats.LinksFound = found;
        m_editor = std::make_unique<TSiteMapNewEditDBForm>(m_site, nullptr, m_hooks, m_root);
        m_editor->resize(900, 500);
        m_editor->show();
        // Loaded means that the pages list has rows and no modal window is left. A database with
        // an empty pages table would therefore run into the timeout here. The assertion leaves
        // just this helper; the calling test goes on.
        if (found > 0)
            ASSERT_TRUE(qx::test::WaitFor([this] { return m_editor->Model().List(0).TotalCount() > 0 && !QApplication::activeModalWidget(); }));
        QApplication::processEvents();
    }
    QString tab(int i) const { return m_editor->TabControl1->tabText(i); }
    // Rows are zero-based positions in the list as sorted and filtered now, not urlid values. The
    // first one given also takes the focus; an empty selection passes -1.
    void selectRows(const QVector<int> &rows) { m_editor->SelectRows(rows, rows.isEmpty() ? -1 : rows.first()); }

    QTemporaryDir m_dir;
    QString m_root, m_db;
    std::unique_ptr<TSiteMapItemsNew> m_list;
    // Comes from m_list and is not deleted here, so it must not be used once the list is gone.
    TSiteMapItemNew *m_site = nullptr;
    TSiteMapNewEditDBForm::THooks m_hooks;
    std::unique_ptr<TSiteMapNewEditDBForm> m_editor;
    // What the next dialog's "user" does; its return value is taken as the dialog's result.
    std::function<int(QDialog *)> m_dialog;
    QStringList m_messages;
    bool m_answer = true;
    int m_dialogs = 0, m_beeps = 0;
};

// The captions follow the tables' row counts, and switching tabs swaps which list is visible and
// which table name the editor works on.
TEST_F(EditorWindow, LoadsBehindTheWaitWindowAndShowsCountsPerTab)
{
    sql(m_db, kSchema);
    open();
    EXPECT_EQ(tab(0), QString::fromUtf8("Страницы сайта (3)"));
    EXPECT_EQ(tab(1), QString::fromUtf8("Внешние ссылки (1)"));
    EXPECT_EQ(tab(2), QString::fromUtf8("Изображения (0)")); // no image table
    EXPECT_TRUE(m_editor->InsideList->isVisible());
    EXPECT_FALSE(m_editor->OutSideList->isVisible());
    m_editor->TabControl1->setCurrentIndex(1);
    EXPECT_TRUE(m_editor->OutSideList->isVisible());
    EXPECT_FALSE(m_editor->InsideList->isVisible());
    EXPECT_EQ(m_editor->GetActiveListDBName(), "dumpouturl");
    EXPECT_TRUE(m_editor->OutSideList->isColumnHidden(1)); // no original URL on the outside links
    EXPECT_EQ(m_editor->InsideList->horizontalHeader()->height(), 25);
    EXPECT_EQ(m_editor->windowTitle(), QString::fromUtf8("Управление базой ссылок сайта [editor.test]"));
}

// A maximised editor cuts no size, "placed on" or date while it has room to its right (the columns kept
// their first widths however wide the window was).
TEST_F(EditorWindow, CutColumnsGrowIntoTheRoomOfAWideWindow)
{
    sql(m_db, kSchema);
    sql(m_db, "INSERT INTO dumptable VALUES (4,'http://editor.test/p','http://editor.test/p','/p',123456789012,"
              "'01.12.2026 23:59:59',0,'2026-11-30 23:59:59','weekly','1.0','',"
              "'http://editor.test/a/rather/long/catalogue/path/of/the/page/that/links/here.html');");
    open();
    QTableView *view = m_editor->InsideList;
    // Widened after loading, so the columns must grow in a window that is already open, not just
    // at the first layout.
    m_editor->resize(1900, 700);
    ASSERT_TRUE(qx::test::WaitFor([&] { return view->viewport()->width() > 1500; }));
    // The columns that row 4 fills with wide text: its size of twelve digits, its dates with a
    // time and its long address of the linking page.
    for (int c : {2, 3, 4, 7}) {
        SCOPED_TRACE(c);
        // The cast is needed because QTableView makes sizeHintForColumn protected while the base
        // class has it public. The call is virtual, so the table's own version still runs.
        EXPECT_GE(view->columnWidth(c), static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(c)) << "cut while the list has room";
    }
    EXPECT_LE(view->horizontalHeader()->length(), view->viewport()->width()) << "no room taken that is not there";
}

// The table holds three pages, yet the count is 0: the site's LinksFound decides whether loading
// starts, not the content of the database.
TEST_F(EditorWindow, NoFoundLinksMeansNoWaitWindow)
{
    sql(m_db, kSchema);
    open(0);
    EXPECT_FALSE(m_editor->Timer1.isActive());
    EXPECT_EQ(m_editor->Model().List(0).TotalCount(), 0);
    EXPECT_EQ(tab(0), QString::fromUtf8("Страницы сайта (0)"));
}

TEST_F(EditorWindow, FiltersSortingAndThePriorityMenuPerTab)
{
    sql(m_db, kSchema);
    open();
    // Setting the index in code does not emit activated, which Qt sends for a user's choice, so
    // the test emits it by hand.
    m_editor->ComboBox1->setCurrentIndex(qx::kHideBroken);
    emit m_editor->ComboBox1->activated(qx::kHideBroken);
    // The second filter adds to the first. Hiding broken links leaves pages 1 and 2, hiding the
    // working ones then removes these too, and the caption reads 0 shown of 3. Had it replaced the
    // first filter, page 3 would remain and the caption would begin with 1.
    m_editor->ComboBox1->setCurrentIndex(qx::kHideNotBroken);
    emit m_editor->ComboBox1->activated(qx::kHideNotBroken);
    EXPECT_EQ(tab(0), QString::fromUtf8("Страницы сайта (0\\3)"));
    // The combo box still stands on the previous entry, so the filter is taken from the signal's
    // argument. It lifts both earlier filters at once.
    emit m_editor->ComboBox1->activated(qx::kShowAll);
    EXPECT_EQ(tab(0), QString::fromUtf8("Страницы сайта (3)"));

    // Size ascending: the largest page first; a second click turns it round.
    emit m_editor->InsideList->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(m_editor->InsideList->model()->index(0, 0).data().toString(), "http://editor.test/big");
    // The sizes now run 0, 2, 90.5, which puts the big page at position 2; the menu checks below
    // rely on this order.
    emit m_editor->InsideList->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(m_editor->InsideList->model()->index(2, 0).data().toString(), "http://editor.test/big");

    // The row menu: priority and frequency on the pages tab, checked by the focused row.
    m_editor->SelectRows({2}, 2); // after the second click the big page is last
    m_editor->UpdateButtonState();
    // Called directly, since the popup hook shows no menu. It brings the check marks in line with
    // the focused row, here page 2 with 0.8 and daily.
    m_editor->PreparePopupMenu();
    EXPECT_TRUE(m_editor->PriorityMenu->menuAction()->isVisible());
    EXPECT_TRUE(m_editor->PriorityMenu->isEnabled());
    // Collected over both menus in order, so the comparison also proves that each has exactly one
    // checked entry.
    QStringList checked;
    for (QMenu *m : {m_editor->PriorityMenu, m_editor->FreqMenu})
        for (QAction *a : m->actions())
            if (a->isChecked())
                checked << a->text();
    EXPECT_EQ(checked, QStringList({"0.8", QString::fromUtf8("Каждый день (daily)")}));
    QAction *p3 = nullptr;
    for (QAction *a : m_editor->PriorityMenu->actions())
        if (a->text() == "0.3")
            p3 = a;
    ASSERT_NE(p3, nullptr);
    p3->trigger();
    // Read by another process, so the change is already committed to the file, and it went to the
    // page at the focused position 2, whose urlid is 2.
    EXPECT_EQ(sql(m_db, "select proirityurl from dumptable where urlid=2"), "0.3");
    // The dumpouturl table has no priority or frequency columns, so both menus must disappear on
    // this tab.
    m_editor->TabControl1->setCurrentIndex(1);
    EXPECT_FALSE(m_editor->PriorityMenu->menuAction()->isVisible());
    EXPECT_FALSE(m_editor->FreqMenu->menuAction()->isVisible());
}

// Goes through a refusal, the deletion of one row and the deletion of the rest, checking the file
// after each.
TEST_F(EditorWindow, DeletingAllSelectedAsksWithTheRowCountAndEmptiesTheTable)
{
    sql(m_db, kSchema);
    open();
    m_answer = false;
    m_editor->SelectAllClick();
    m_editor->N23->trigger();
    EXPECT_EQ(m_messages, QStringList({QString::fromUtf8("Вы действительно хотите удалить [3] ссылок?")}));
    EXPECT_EQ(sql(m_db, "select count(*) from dumptable"), "3");
    m_answer = true;
    // Nothing is sorted here, so position 0 is urlid 1 and the ids 2 and 3 remain.
    selectRows({0});
    m_editor->N23->trigger();
    EXPECT_EQ(sql(m_db, "select group_concat(urlid) from dumptable"), "2,3");
    m_editor->SelectAllClick();
    m_editor->N23->trigger();
    EXPECT_EQ(sql(m_db, "select count(*) from dumptable"), "0");
    EXPECT_EQ(tab(0), QString::fromUtf8("Страницы сайта (0)"));
    EXPECT_EQ(sql(m_db, "PRAGMA integrity_check"), "ok");
}

TEST_F(EditorWindow, AddsAndChangesLinksThroughTheDialog)
{
    sql(m_db, kSchema);
    open();
    m_dialog = [](QDialog *d) {
        auto *links = qobject_cast<TAddLinksToSiteMapNewDBForm *>(d);
        if (!links)
            return 0;
        EXPECT_TRUE(links->DateTimePicker1->isEnabled());
        // Three kinds of line: a plain address, which becomes its own original URL; an address
        // with its original text after "|=|"; and one of another host, which the pages tab does
        // not take.
        links->Memo1->setText("http://editor.test/new1\nhttp://editor.test/new2|=|/n2\nhttp://other.test/no\n");
        // Entry 9 of the list is priority 0.9, as the rows read back below show.
        links->ComboBox2->setCurrentIndex(9);
        links->Button1->click();
        return d->result();
    };
    // The outside link is no page of the site: named, and the two others go in.
    qx::test::AnswerEveryBox boxes(QMessageBox::Yes);
    m_editor->AddLinks->trigger();
    // Of the accepted lines the text needs just the number, so "x" and "y" serve for the two links
    // kept; the refused line is named in full.
    EXPECT_EQ(boxes.Texts(), QStringList{qx::LinesLeftOutText({{"x", "y"}, {"http://other.test/no"}})});
    EXPECT_EQ(m_messages.last(), QString::fromUtf8("Добавлено ссылок [2]"));
    EXPECT_EQ(sql(m_db, "select url,originalurl,proirityurl from dumptable where urlid>3"),
              "http://editor.test/new1|http://editor.test/new1|0.9\nhttp://editor.test/new2|/n2|0.9");
    // Three old rows and two new ones give positions 0 to 4, so the last added link is the one
    // selected.
    EXPECT_EQ(m_editor->SelectedRows(), QVector<int>({4}));

    // Change: the dialog starts from the focused row and writes only what differs.
    selectRows({2});
    QString caption;
    bool startedBroken = false;
    m_dialog = [&](QDialog *d) {
        auto *links = qobject_cast<TAddLinksToSiteMapNewDBForm *>(d);
        caption = d->windowTitle();
        startedBroken = links->CheckBox2->isChecked();
        EXPECT_FALSE(links->Memo1->isEnabled());
        // The single change made in the dialog. Clearing the broken mark of page 3 must also empty
        // its error text 404, hence "0|" at the end.
        links->CheckBox2->setChecked(false);
        links->Button1->click();
        return d->result();
    };
    m_editor->ModifyLinks->trigger();
    EXPECT_EQ(caption, QString::fromUtf8("Изменение параметров ссылок (1)"));
    EXPECT_TRUE(startedBroken);
    // The counter runs from the start of the test, so adding and changing together beeped once.
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(sql(m_db, "select isbreakurl,errorurl from dumptable where urlid=3"), "0|");
}

TEST_F(EditorWindow, TheExampleLinesAreAPlaceholderThatOkNeverAdds)
{
    // The program's own dialog run and message boxes.
    m_hooks = {};
    // Set before open(), because the editor receives the hooks in its constructor. With the others
    // empty, dialogs and boxes appear for real and are answered by the two helpers below.
    m_hooks.beep = [this] { ++m_beeps; };
    sql(m_db, kSchema);
    open();
    bool placeholder = false, stayed = false;
    QStringList lines;
    QString example;
    qx::test::AnswerEveryBox boxes(QMessageBox::No);
    // Registered before the command is triggered, since the trigger does not return until the
    // modal dialog closes. The lambda writes to locals by reference, which stay alive meanwhile.
    qx::test::WhenModalOfTypeShows<TAddLinksToSiteMapNewDBForm>([&](TAddLinksToSiteMapNewDBForm *links) {
        placeholder = links->Placeholder->isVisible();
        example = links->Placeholder->text();
        lines = links->Lines();
        links->Button1->click(); // OK as the dialog opens: told the list is empty, the dialog stays
        links->Memo1->setText("not a url\nhttp://elsewhere.test/out.html");
        links->Button1->click(); // nothing the pages tab takes: told which lines, the dialog stays
        links->Memo1->setText("not a url\nhttp://editor.test/new.html");
        links->Button1->click(); // "add the other 1?" No: the dialog stays
        stayed = links->isVisible();
        // The same two lines are offered again; just the answer to the question differs, so the
        // second press adds the link.
        boxes.SetButton(QMessageBox::Yes);
        links->Button1->click(); // Yes: the one link goes in
    });
    m_editor->AddLinks->trigger();
    EXPECT_TRUE(placeholder);
    EXPECT_TRUE(example.startsWith("http://editor.test/\nhttp://editor.test/page.html\n")) << example.toStdString();
    EXPECT_EQ(lines.join('\n'), QString());
    EXPECT_TRUE(stayed);
    const QString sample = "http://editor.test/page.html";
    const qx::ListLines none{{}, {"not a url", "http://elsewhere.test/out.html"}};
    const qx::ListLines some{{"http://editor.test/new.html"}, {"not a url"}};
    // One box for each press of OK, in order: empty list, nothing usable, the question answered
    // No, the same question answered Yes; then the report that 1 link was added.
    EXPECT_EQ(boxes.Texts(), QStringList({qx::NothingToAddText({}, sample), qx::NothingToAddText(none, sample),
                                          qx::LinesLeftOutText(some), qx::LinesLeftOutText(some),
                                          qx::SmFormat(qx::str::sm_dbe_added, {"1"})}));
    EXPECT_EQ(sql(m_db, "select count(*) from dumptable"), "4");
    EXPECT_EQ(sql(m_db, "select count(*) from dumptable where url='not a url'"), "0");

    // Typing hides the example; emptying the editor shows it again.
    TAddLinksToSiteMapNewDBForm dialog(m_site, 0, m_editor->BaseTabName(0), m_editor.get());
    // Shown without a modal loop, so the test can type into it directly. The dialog is a local
    // with the editor as parent: it is destroyed at the end of the test, before TearDown deletes
    // the editor.
    dialog.show();
    EXPECT_TRUE(dialog.Placeholder->isVisible());
    dialog.Memo1->setText("http://editor.test/typed");
    EXPECT_FALSE(dialog.Placeholder->isVisible());
    dialog.Memo1->clear();
    EXPECT_TRUE(dialog.Placeholder->isVisible());
}

TEST_F(EditorWindow, FindsByTextFromTheDialog)
{
    sql(m_db, kSchema);
    open();
    m_dialog = [](QDialog *d) {
        auto *find = qobject_cast<TSiteMapNewDBFindForm *>(d);
        if (!find)
            return 0;
        EXPECT_FALSE(find->Button2->isEnabled());
        // Upper case on purpose: it must match "/gone", so the search ignores case.
        find->Edit1->setText("GONE");
        find->RadioButton1->setChecked(true);
        find->Button2->click(); // next, the dialog stays
        find->Button3->click(); // all
        return 0;
    };
    m_editor->FindItem->trigger();
    EXPECT_EQ(m_editor->FocusedRow(), 2);
    EXPECT_EQ(m_messages, QStringList({QString::fromUtf8("Поиск завершен! Нашлось элементов [1]")}));
    // F3 with the text kept searches without the dialog: from the start it finds the same row again.
    m_editor->FindNextItem->trigger();
    // Still the one dialog from the first search; the wait window is not counted.
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_editor->SelectedRows(), QVector<int>({2}));
    // "&Найти" closes the dialog and searches after a pause.
    m_dialog = [](QDialog *d) {
        auto *find = qobject_cast<TSiteMapNewDBFindForm *>(d);
        find->Edit1->setText("nothing");
        find->Button1->click();
        return 0;
    };
    m_editor->FindItem->trigger();
    // The search starts after the dialog has closed, so its message has to be waited for. It is
    // the second one: the first came from finding all, and the repeated search added none.
    ASSERT_TRUE(qx::test::WaitFor([this] { return m_messages.size() == 2; }));
    EXPECT_EQ(m_messages.last(), QString::fromUtf8("Поиск завершен!"));
}

TEST_F(EditorWindow, ColumnsAndSortComeBackFromTheColumnFileAndADamagedOneLeavesTheDesign)
{
    sql(m_db, kSchema);
    open();
    m_editor->InsideList->setColumnHidden(2, true);
    emit m_editor->InsideList->horizontalHeader()->sectionClicked(3);
    // The editor is closed and destroyed before the file is looked at, and the next one is built
    // anew, so the layout can come back only through the file.
    m_editor->close();
    m_editor.reset();
    const QString file = m_root + "projects/sitemap/dbedcl.bin";
    ASSERT_TRUE(QFile::exists(file));
    open();
    EXPECT_TRUE(m_editor->InsideList->isColumnHidden(2));
    EXPECT_EQ(m_editor->Model().List(0).SortColumn(), 3);
    m_editor->close();
    m_editor.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cut while no editor is open, so that nothing writes the file again before it is read.
    f.resize(40); // cut inside the pages record
    f.close();
    open();
    EXPECT_FALSE(m_editor->InsideList->isColumnHidden(2));
    // -1 means no sort column: the damaged file brings back neither the hidden column nor the
    // sorting.
    EXPECT_EQ(m_editor->Model().List(0).SortColumn(), -1);
}

TEST_F(EditorWindow, ExportsTheSelectedRowsToASitemapFile)
{
    sql(m_db, kSchema);
    open();
    const QString target = m_root + "out/editor.xml";
    QDir().mkpath(m_root + "out");
    m_hooks.generationDialogHooks.chooseFile = [&](const QString &, const QString &, const QString &) { return target; };
    // The first editor was built before the file chooser was set, so a new one is opened with the
    // completed hooks. The chooser refers to the local target and may run only during this test's
    // body.
    m_editor.reset();
    open();
    m_dialog = [](QDialog *d) {
        auto *gen = qobject_cast<TSiteMapNewGenerateParamsForm *>(d);
        if (!gen)
            return 0;
        gen->UseSite->setChecked(false);
        // The dialog is not executed, so its button handler is called directly and Accepted is
        // returned in its place.
        gen->Button1Click();
        return int(QDialog::Accepted);
    };
    selectRows({0, 1});
    m_editor->N12->trigger();
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(target); }));
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray xml = out.readAll();
    // Positions 0 and 1 are the start page and the big page; the third page was not selected and
    // must not appear.
    EXPECT_EQ(xml.count("<url>"), 2);
    EXPECT_TRUE(xml.contains("<loc>http://editor.test/big</loc>"));
    EXPECT_FALSE(xml.contains("gone"));
}

TEST(EditorFromSitemapWindow, TheSitemapCommandOpensTheEditorForTheFocusedSite)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    {
        // The project is saved and its list destroyed within this block, so the window below has
        // to read it from disk.
        TSiteMapItemsNew projects(root);
        TSiteMapItemNew *p = projects.AddURL("focused.test");
        ASSERT_NE(p, nullptr);
        p->Stats.LinksFound = 0;
        p->Modified = true;
        ASSERT_TRUE(p->SaveData());
        ASSERT_TRUE(p->SaveParams());
        projects.Clear();
    }
    QString title;
    TSiteMapFormNew::THooks hooks;
    hooks.message = [](const QString &, bool) { return true; };
    // Takes the caption and returns without running the dialog. The title stays empty if a
    // different dialog, or none, is opened.
    hooks.execDialog = [&](QDialog *d) {
        if (qobject_cast<TSiteMapNewEditDBForm *>(d))
            title = d->windowTitle();
        return 0;
    };
    TSiteMapFormNew window(nullptr, hooks, root);
    window.show();
    // The projects are loaded in the background; before that ends there may be no row to select.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window.LoaderRunning(); }));
    ASSERT_EQ(window.Rows()->rowCount(), 1);
    window.uList->selectionModel()->setCurrentIndex(window.uList->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Brings the commands up to date with the new selection before the edit command is checked.
    window.UpdateButtonState();
    QAction *edit = window.Action("editdatabaseurls");
    ASSERT_TRUE(edit->isEnabled());
    // The hook runs inside this call, so the title is set when it returns.
    edit->trigger();
    EXPECT_EQ(title, QString::fromUtf8("Управление базой ссылок сайта [focused.test]"));
}

} // namespace dbeditwin
