// The sitemap window inside its own data root, driven through its real widgets offscreen: the loader's
// cases, the control panel and its quick menus, section tabs, deleting sites and sections, collapsing
// rows and the painted bar.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/MainFormPlacement.h"
#include "shell/services/ShellServices.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/ChangeIconURLForm.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "settings/SettingsStore.h"
#include "web/proxy/ProxySwitcher.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapListDelegate.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// What make() stores for one site; the host is also its key in m_ids. found and processed are link
// counts that give the bar its percent: 4 found and 2 processed make 50 %.
struct TSite {
    QString host;
    QStringList sections;
    int64_t found = 1;
    int64_t processed = 0;
    QByteArray icon;
};

// Gives each test a data root of its own. The order is make() or hand-written ini files first,
// then open(), which loads them, then clicks and commands. A test that checks what closing leaves
// on disk resets m_window before it reads the files.
class SitemapWindow : public ::testing::Test {
protected:
    // Paths are built by plain concatenation, so m_root must end with a slash. The project folder
    // is created here because tests write into it before any window exists.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QLatin1Char('/');
        QDir().mkpath(folder());
    }
    // The window's hooks point back to this fixture and its files lie in m_dir, so the window goes
    // while both still exist.
    void TearDown() override { m_window.reset(); }

    QString folder() const { return m_root + QStringLiteral("projects/sitemap/"); }

    // Sections (name, stored tab position) and sites, written as the service writes them.
    void make(const QList<QPair<QString, int>> &sections, const QList<TSite> &sites)
    {
        // The list is saved before any project is made, and it is declared before projects, which
        // keeps a pointer to it and so must be destroyed first.
        TSiteMapNewSections list(folder() + QStringLiteral("mr_sectlist.bin"));
        list.LoadList();
        for (const auto &[name, position] : sections)
            ASSERT_NE(list.AddNewItem(name, position, 0, 0, false), nullptr);
        ASSERT_TRUE(list.SaveList());
        TSiteMapItemsNew projects(m_root, &list);
        for (const TSite &s : sites) {
            // The item stays with projects, which is cleared at the end; nothing is deleted here,
            // and p must not be used after that.
            TSiteMapItemNew *p = projects.AddURL(s.host);
            ASSERT_NE(p, nullptr);
            p->SetNewSectionList(s.sections);
            p->Stats.LinksFound = s.found;
            p->Stats.LinksProcessed = s.processed;
            p->Favicon = s.icon;
            // The fields above were assigned directly, so the item is marked as changed by hand
            // before its two saves: the binary data and the parameters in the list file.
            p->Modified = true;
            ASSERT_TRUE(p->SaveData());
            ASSERT_TRUE(p->SaveParams());
            // The id names both the site's .bin file under mUl/ and its section in mUlList.ini, so
            // tests reach either one through the host.
            m_ids[s.host] = p->Id();
        }
        projects.Clear();
    }

    // Builds the window with hooks in place of its modal parts, which would otherwise wait for a
    // user, and returns once loading has ended. It may be called again after m_window.reset() to
    // see what a second start reads from the same folder.
    void open()
    {
        TSiteMapFormNew::THooks hooks;
        // With m_realBoxes set the hook stays empty and the window shows its own boxes; the test
        // must then hold an AnswerMessageBoxes to answer them.
        if (!m_realBoxes)
            hooks.message = [this](const QString &text, bool) {
                // Questions and plain notices are both recorded, so a confirmed delete counts as
                // one message.
                m_messages << text;
                return m_answer;
            };
        // 0 is QDialog::Rejected: every dialog looks cancelled unless the test replaces this hook.
        hooks.execDialog = [](QDialog *) { return 0; };
        // Stands for the user's choice in a popup menu: the action whose data equals m_choice is
        // returned without showing anything. nullptr, when none matches, is what a dismissed menu
        // gives.
        hooks.popup = [this](QMenu *menu, const QPoint &) -> QAction * {
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == m_choice)
                    return a;
            return nullptr;
        };
        m_window = std::make_unique<TSiteMapFormNew>(nullptr, hooks, m_root);
        m_window->resize(900, 700);
        m_window->show();
        // Loading goes on after the constructor returns. Waiting for its end, then handling the
        // events still queued, lets the test look at a settled window.
        ASSERT_TRUE(qx::test::WaitFor([this] { return !m_window->LoaderRunning(); }));
        QApplication::processEvents();
    }

    // Looks through the model, so rows hidden by a section tab are found too. Ask again after a
    // delete, since the rows below move up; -1 means the host is not listed.
    int row(const QString &host) const
    {
        for (int r = 0; r < m_window->Rows()->rowCount(); ++r)
            if (m_window->Rows()->Site(r)->URL == host)
                return r;
        return -1;
    }
    // Lists the visible hosts in row order, so comparing the result checks the tab's filter and
    // the order together.
    QStringList shown() const
    {
        QStringList hosts;
        for (int r = 0; r < m_window->Rows()->rowCount(); ++r)
            if (!m_window->uList->isRowHidden(r))
                hosts << m_window->Rows()->Site(r)->URL;
        return hosts;
    }
    // Replaces the selection. The first host also becomes the current row and the others are added
    // to it, so {"b.test", "a.test"} puts the focus on b.test. An empty list leaves neither a
    // selection nor a current row.
    void select(const QStringList &hosts)
    {
        QItemSelectionModel *sel = m_window->uList->selectionModel();
        sel->clear();
        for (int i = 0; i < hosts.size(); ++i) {
            const QModelIndex index = m_window->Rows()->index(row(hosts[i]));
            if (i == 0)
                sel->setCurrentIndex(index, QItemSelectionModel::Select);
            else
                sel->select(index, QItemSelectionModel::Select);
        }
    }
    // Sends press and release straight to the widget, without a real pointer. The button state is
    // the one after the event: left held for the press, none for the release.
    static void click(QWidget *w, const QPoint &at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        // Handles what the click has queued, such as repaints, before the test looks at the
        // result.
        QApplication::processEvents();
    }
    void clickTab(int tab) { click(m_window->TabSetWidget(), m_window->TabSetWidget()->tabRect(tab).center()); }
    // Picks an entry of the quick menu behind a panel label. The choice must be set before the
    // click, because the popup hook reads it while the click is being handled.
    void quick(int tag, int choice)
    {
        m_choice = choice;
        qx::ClickLabel *label = m_window->ValueLabel(tag);
        ASSERT_NE(label, nullptr);
        click(label, label->rect().center());
    }
    QString panel(const QString &caption) const
    {
        for (const auto &[c, v] : m_window->PanelTexts())
            if (c == caption)
                return v;
        return QStringLiteral("<none>");
    }
    QString stored(const QString &host, const QString &key) const
    {
        TMemIniFile ini(folder() + QStringLiteral("mUlList.ini"));
        return ini.ReadString(m_ids.value(host), key, QStringLiteral("<none>"));
    }
    static QByteArray icoBytes(QColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG"); // an icon file may hold a PNG; the reader takes either
        return bytes;
    }

    // Declared first and so destroyed last: the folder is removed from disk after everything that
    // works in it.
    QTemporaryDir m_dir;
    QString m_root;
    // Host to project id, filled by make().
    QHash<QString, QString> m_ids;
    QStringList m_messages;
    // The answer given to every question through the message hook; the default confirms.
    bool m_answer = true;
    bool m_realBoxes = false; // the window's own message boxes (a test answers them)
    // The action data that the popup hook looks for; quick() sets it.
    int m_choice = 0;
    std::unique_ptr<TSiteMapFormNew> m_window;
};

// --- the loader ---------------------------------------------------------------------------------------

TEST_F(SitemapWindow, ListFileWithOnlyDefaultsGivesAnEmptyListAndLoadedState)
{
    // The file holds a section of defaults and no site. That section must not be taken for a
    // project, so zero rows are expected, with loading complete and no message.
    TMemIniFile ini(folder() + QStringLiteral("mUlList.ini"));
    ini.WriteString(QStringLiteral("DEFOPTLIST"), QStringLiteral("ActionType"), QStringLiteral("0"));
    ASSERT_TRUE(ini.UpdateFile());
    open();
    EXPECT_EQ(m_window->LoadState(), 2);
    EXPECT_EQ(m_window->Rows()->rowCount(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_EQ(m_window->TabSetWidget()->count(), 1);
    EXPECT_EQ(m_window->TabSetWidget()->ShownText(0), QStringLiteral("Все сайты [0]"));
}

TEST_F(SitemapWindow, TabsFollowStoredPositionsAndAnActiveIndexPastTheEndSelectsTheFirst)
{
    // With the all-sites section there are three tabs, so the last index is 2. Position 9 and the
    // stored active index 7 both lie past it.
    make({{QStringLiteral("Работа"), 0}, {QStringLiteral("Дом"), 9}}, {{"a.test", {"Работа"}}, {"b.test", {}}});
    TMemIniFile pow(folder() + QStringLiteral("pow.ini"));
    // Written before open(), since the window takes its stored layout while it starts.
    pow.WriteInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), 7);
    ASSERT_TRUE(pow.UpdateFile());
    open();
    TSiteMapTabSet *tabs = m_window->TabSetWidget();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Дом")); // position 9 is past the end: appended
    EXPECT_EQ(tabs->Selected(), 0);
    // The all-sites section counts every loaded project.
    bool counted = false;
    // The tab is looked up by its text because this test does not fix where it stands. If it is
    // not found, counted stays false and the test fails.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->ShownText(i).startsWith(QStringLiteral("Все сайты")))
            counted = tabs->ShownText(i) == QStringLiteral("Все сайты [2]");
    EXPECT_TRUE(counted);
    EXPECT_EQ(m_window->LoadState(), 2);
}

TEST_F(SitemapWindow, NegativeActiveSectionSelectsNoTab)
{
    make({{QStringLiteral("Работа"), -1}}, {{"a.test", {"Работа"}}});
    TMemIniFile pow(folder() + QStringLiteral("pow.ini"));
    // Unlike an index past the end, -1 is kept as it is and means that no tab is selected; the
    // list then shows its site unfiltered.
    pow.WriteInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), -1);
    ASSERT_TRUE(pow.UpdateFile());
    open();
    EXPECT_EQ(m_window->TabSetWidget()->Selected(), -1);
    EXPECT_EQ(shown(), QStringList({"a.test"}));
}

TEST_F(SitemapWindow, IconThatIsNoPictureShowsTheDefaultImage)
{
    // The length is passed because the bytes hold zeros, at which a constructor without a length
    // would stop: 4 escaped bytes and 7 letters make 11.
    make({}, {{"bad.test", {}, 1, 0, QByteArray("\x00\x00\x01\x00garbage", 11)}, {"good.test", {}, 1, 0, icoBytes(Qt::red)}, {"none.test", {}}});
    open();
    // Index 4 is the default image, shown for an unreadable icon as well as for none. An icon of
    // the site's own gets an index above 10.
    EXPECT_EQ(m_window->Rows()->Icon(row("bad.test")), 4);
    EXPECT_EQ(m_window->Rows()->Icon(row("none.test")), 4);
    EXPECT_GT(m_window->Rows()->Icon(row("good.test")), 10);
}

TEST_F(SitemapWindow, UnreadableProjectFileIsSkippedUntouchedAndTheRestLoad)
{
    make({}, {{"a.test", {}}, {"broken.test", {}}, {"c.test", {}}});
    const QString bin = folder() + QStringLiteral("mUl/") + m_ids["broken.test"] + QStringLiteral(".bin");
    // The file is replaced by a folder of the same name, so reading fails with an error. A file
    // that is merely missing takes another path, where the site is still shown.
    ASSERT_TRUE(QFile::remove(bin));
    ASSERT_TRUE(QDir().mkpath(bin)); // a folder where the file should be
    open();
    EXPECT_EQ(m_window->LoadState(), 2);
    EXPECT_EQ(shown(), QStringList({"a.test", "c.test"}));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(bin)) << m_messages[0].toStdString();
    // Nothing of it was written over: its ini section and its folder stay.
    EXPECT_EQ(stored("broken.test", QStringLiteral("URL")), QStringLiteral("broken.test"));
    EXPECT_TRUE(QFileInfo(bin).isDir());
    // Commands work.
    select({"a.test"});
    EXPECT_TRUE(m_window->Action(QStringLiteral("deleteurl"))->isEnabled());
    // Closing is checked as well: a list rewritten from the loaded sites alone would drop the
    // skipped one's section.
    m_window.reset();
    EXPECT_EQ(stored("broken.test", QStringLiteral("URL")), QStringLiteral("broken.test"));
}

// What a save cut short leaves: a listed site whose file is missing and one whose file is empty are
// shown, named with their files in the window's own message box after the load, and stay in the list
// file until the user deletes them.
TEST_F(SitemapWindow, ListedSitesWithoutTheirFileAreShownAndNamedInTheRealBox)
{
    // Must be set before open(), which decides there whether to install the message hook.
    m_realBoxes = true;
    qx::test::AnswerMessageBoxes boxes;
    make({}, {{"gone.test", {}}, {"empty.test", {}}, {"whole.test", {}}});
    const auto bin = [this](const char *host) { return folder() + QStringLiteral("mUl/") + m_ids[host] + QStringLiteral(".bin"); };
    ASSERT_TRUE(QFile::remove(bin("gone.test")));
    {
        // Opening with Truncate leaves a file of zero bytes, which is closed at the end of this
        // block, before the window reads it.
        QFile empty(bin("empty.test"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    QFile listFile(folder() + QStringLiteral("mUlList.ini"));
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    // The whole list file is kept, to be compared byte for byte once the window is gone.
    const QByteArray listed = listFile.readAll();
    listFile.close();
    open();
    // The box comes after loading has ended, so open() may return before it has been shown and
    // answered.
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 1; }));
    const QString said = QStringLiteral("Файл сайта %1 отсутствует или пуст: сайт показан без сохранённых данных (%2).");
    // Both sites share one box, a line for each in list order; whole.test, whose file is intact,
    // is not named.
    EXPECT_EQ(boxes.Texts()[0], said.arg("gone.test", bin("gone.test")) + QStringLiteral("\r\n")
                                    + said.arg("empty.test", bin("empty.test")));
    EXPECT_EQ(m_window->LoadState(), 2);
    EXPECT_EQ(shown(), QStringList({"gone.test", "empty.test", "whole.test"}));
    // The window is destroyed before the file is read again, so that anything written on closing
    // would show in the comparison.
    m_window.reset();
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(listFile.readAll(), listed);
    listFile.close();

    // The user deletes the site whose file is gone: its entry leaves the list file.
    open();
    // Texts() goes on counting across windows: the second opening finds the same two files at
    // fault and adds one more box.
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 2; }));
    // Deleting one of the faulty sites must take that entry alone; empty.test keeps its section.
    select({"gone.test"});
    m_window->deleteurlExecute();
    EXPECT_EQ(shown(), QStringList({"empty.test", "whole.test"}));
    EXPECT_EQ(stored("gone.test", QStringLiteral("URL")), QStringLiteral("<none>"));
    EXPECT_EQ(stored("empty.test", QStringLiteral("URL")), QStringLiteral("empty.test"));
}

// Opening and closing the window with nothing changed writes no project: neither those with a binary
// file nor those that never had one (a list file copied from elsewhere, a file lost).
TEST_F(SitemapWindow, OpeningAndClosingWithoutAChangeWritesNoProject)
{
    QList<TSite> sites;
    for (int i = 0; i < 12; ++i)
        sites.push_back({QStringLiteral("site%1.test").arg(i), {}});
    make({}, sites);
    // The sites with even numbers lose their file, so 6 of the 12 have one and 6 have none.
    for (int i = 0; i < 12; i += 2)
        ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("mUl/") + m_ids[sites[i].host] + QStringLiteral(".bin")));
    // Every project file as (inode, change time, size): a rewrite, in place or by rename, changes one.
    const auto files = [this] {
        QMap<QString, QString> out;
        const QStringList names = QDir(folder() + QStringLiteral("mUl")).entryList(QDir::Files | QDir::Hidden);
        // The list file lies one folder up and is added by its relative name, so a rewrite of it
        // counts too.
        for (const QString &name : names + QStringList{QStringLiteral("../mUlList.ini")}) {
            struct stat st {};
            const QByteArray path = QFile::encodeName(folder() + QStringLiteral("mUl/") + name);
            if (::stat(path.constData(), &st) == 0)
                out[name] = QStringLiteral("%1 %2.%3 %4").arg(st.st_ino).arg(st.st_ctim.tv_sec).arg(st.st_ctim.tv_nsec).arg(st.st_size);
        }
        return out;
    };
    const QMap<QString, QString> before = files();
    // 6 project files and the list file make 7. A wrong number here would leave the comparison
    // below with too little to compare.
    ASSERT_EQ(before.size(), 7);
    open();
    EXPECT_EQ(m_window->Rows()->rowCount(), 12);
    // Closing and destroying are separate steps, and neither may write.
    m_window->close();
    m_window.reset();
    const QMap<QString, QString> after = files();
    int writes = 0;
    // The loop runs over the later state, so a file that has newly appeared counts as a write as
    // well: before has no entry for it and gives an empty string.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        writes += before.value(it.key()) != it.value() ? 1 : 0;
    EXPECT_EQ(writes, 0) << QStringList(after.keys()).join(' ').toStdString();
}

// A list file whose site address would lead out of the data folder: the site is left out with the
// reason, the others load.
TEST_F(SitemapWindow, AStoredAddressThatLeavesTheFolderIsNotLoaded)
{
    make({}, {{"a.test", {}}, {"evil.test", {}}});
    {
        TMemIniFile ini(folder() + QStringLiteral("mUlList.ini"));
        // Just the address is changed. The section keeps its id, so stored("evil.test", ...) still
        // finds the entry afterwards.
        ini.WriteString(m_ids["evil.test"], QStringLiteral("URL"), QStringLiteral("../../../escaped/evil"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    open();
    EXPECT_EQ(shown(), QStringList({"a.test"}));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("../../../escaped/evil"))) << m_messages[0].toStdString();
    m_window.reset();
    EXPECT_EQ(stored("evil.test", QStringLiteral("URL")), QStringLiteral("../../../escaped/evil"));
    // Three steps up from projects/sitemap/mUl/ is the data root, so a file written for this
    // address would create the folder looked for here.
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("escaped")));
}

// --- control panel and quick menus ----------------------------------------------------------------------

TEST_F(SitemapWindow, WithoutSelectionThePanelShowsNothingAndQuickMenusChangeNothing)
{
    make({}, {{"a.test", {}}});
    open();
    select({});
    // Brings the panel up to date at once, so the checks do not depend on when the window would
    // refresh it by itself.
    m_window->UpdateButtonState();
    EXPECT_EQ(panel(qx::str::smw_current_site), qx::str::smw_no_url.Text());
    EXPECT_EQ(panel(qx::str::smw_status), QStringLiteral("?"));
    // Tags 1 to 13 belong to the selected site. Tag 0, the completion action, belongs to the whole
    // list and is tried separately below.
    for (int tag = 1; tag <= 13; ++tag) {
        EXPECT_EQ(m_window->ValueLabel(tag)->text(), QStringLiteral("Нет")) << tag;
        EXPECT_FALSE(m_window->ValueLabel(tag)->isEnabled()) << tag;
    }
    const QString before = stored("a.test", QStringLiteral("IntChangeFreq"));
    // Calls the command directly, past the disabled label, so the command itself must cope with an
    // empty selection.
    m_window->DoExcecuteQuickMenuItem(1, 7);
    EXPECT_EQ(stored("a.test", QStringLiteral("IntChangeFreq")), before);
    // The completion action needs no selection (code 4 asks nothing first; 3 asks for its folder and the
    // fixture's dialogs are cancelled, so it stays).
    quick(0, 3);
    EXPECT_EQ(m_window->Projects()->CompliteAction.load(), 0);
    quick(0, 4);
    EXPECT_EQ(m_window->Projects()->CompliteAction.load(), 4);
    EXPECT_EQ(panel(qx::str::smw_on_finish), QStringLiteral("Генерация SiteMap"));
}

TEST_F(SitemapWindow, QuickChoiceAppliesToEverySelectedSiteAndIsSavedForEach)
{
    make({}, {{"a.test", {}}, {"b.test", {}}, {"c.test", {}}});
    open();
    select({"b.test", "a.test"});
    m_window->UpdateButtonState();
    EXPECT_EQ(panel(qx::str::smw_current_site), QStringLiteral("2 selected"));
    // Each choice goes through a label's click and the popup hook, and must be in the list file
    // when quick() returns, since the window is still open when the file is read.
    quick(1, 7);  // change frequency "Никогда"
    quick(12, 1); // check pictures: yes
    quick(13, 5);
    for (const char *host : {"a.test", "b.test"}) {
        EXPECT_EQ(stored(host, QStringLiteral("ChangeFreq")), QStringLiteral("never")) << host;
        EXPECT_EQ(stored(host, QStringLiteral("CheckPicsAccess")), QStringLiteral("1")) << host;
        EXPECT_EQ(stored(host, QStringLiteral("ThreadsPriority")), QStringLiteral("5")) << host;
    }
    // c.test was not selected, so its stored frequency must not have followed the others.
    EXPECT_NE(stored("c.test", QStringLiteral("ChangeFreq")), QStringLiteral("never"));
    // Both selected sites now hold the same value, so the label's text does not depend on which of
    // them it is read from.
    EXPECT_EQ(m_window->ValueLabel(1)->text(), QStringLiteral("Никогда"));
    EXPECT_EQ(m_window->ValueLabel(13)->text(), QStringLiteral("Высокий"));
}

TEST_F(SitemapWindow, FailedSaveIsReportedAndThePanelKeepsTheStoredValue)
{
    make({}, {{"a.test", {}}});
    open();
    select({"a.test"});
    m_window->UpdateButtonState();
    const QString before = m_window->ValueLabel(1)->text();
    const QString list = folder() + QStringLiteral("mUlList.ini");
    // A folder in place of the list file makes the save fail for any user; permission bits would
    // not stop a test run as root.
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list));
    quick(1, 7);
    ASSERT_EQ(m_messages.size(), 1);
    // The site and the system's reason.
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("a.test: ") + QString::fromLocal8Bit(strerror(EISDIR))))
        << m_messages[0].toStdString();
    // The label must go on showing the value from before the failed save, not the one just chosen.
    EXPECT_EQ(m_window->ValueLabel(1)->text(), before);
    // Clears the path again before the window is closed in TearDown().
    QDir(list).removeRecursively();
}

// --- tabs and sections ------------------------------------------------------------------------------------

TEST_F(SitemapWindow, SectionTabFiltersAndDeselectsWhatItHides)
{
    make({{QStringLiteral("Работа"), -1}}, {{"a.test", {"Работа"}}, {"b.test", {}}});
    open();
    TSiteMapTabSet *tabs = m_window->TabSetWidget();
    // The section's stored position is -1, so the test reads which of the two tabs it got; 1 -
    // work is then the all-sites tab.
    const int work = tabs->tabText(0) == QStringLiteral("Работа") ? 0 : 1;
    clickTab(1 - work);
    EXPECT_EQ(shown(), QStringList({"a.test", "b.test"}));
    select({"a.test", "b.test"});
    // Both sites are selected when the filter hides b.test. It must also leave the selection, or a
    // command would act on a row the user cannot see.
    clickTab(work);
    EXPECT_EQ(shown(), QStringList({"a.test"}));
    EXPECT_EQ(m_window->SelectedSites(), QList<TSiteMapItemNew *>({m_window->Rows()->Site(row("a.test"))}));
    // The same tab again does not filter again.
    m_window->uList->setRowHidden(row("b.test"), false);
    clickTab(work);
    EXPECT_EQ(shown(), QStringList({"a.test", "b.test"}));
}

TEST_F(SitemapWindow, DeletingTheSelectedTabSelectsTheOneThatTookItsIndexOrTheOneBefore)
{
    make({{QStringLiteral("Раз"), -1}, {QStringLiteral("Два"), -1}}, {{"a.test", {"Раз", "Два"}}});
    open();
    TSiteMapTabSet *tabs = m_window->TabSetWidget();
    ASSERT_EQ(tabs->count(), 3);
    clickTab(1);
    const QString next = tabs->tabText(2);
    // The tab at index 2 moves to index 1 and takes over the selection. In the second round index
    // 1 is the last tab, nothing moves up, and the selection falls back to 0.
    m_window->DoDeleteSection(1);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->Selected(), 1);
    EXPECT_EQ(tabs->tabText(1), next);
    ASSERT_EQ(m_messages.size(), 1);
    clickTab(1);
    m_window->DoDeleteSection(1);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->Selected(), 0);
    // The sections are gone from the site and from the file.
    EXPECT_TRUE(m_window->Projects()->GetURL(0)->Sections.isEmpty());
    // A separate list object reads the file, so the count is the saved one; the single section
    // left is the all-sites one.
    TSiteMapNewSections reread(folder() + QStringLiteral("mr_sectlist.bin"));
    reread.LoadList();
    EXPECT_EQ(reread.GetCount(), 1);
}

TEST_F(SitemapWindow, CancelledSectionDeleteAndReadOnlySectionKeepEverything)
{
    make({{QStringLiteral("Раз"), -1}}, {});
    open();
    m_answer = false;
    // The all-sites tab may stand first or second, so it is recognised by how its text begins; the
    // ordinary section is the other index.
    const int special = m_window->TabSetWidget()->tabText(0).startsWith(QStringLiteral("Все")) ? 0 : 1;
    // The ordinary section is asked about and kept because the answer is no. The all-sites section
    // is turned down without a question.
    m_window->DoDeleteSection(1 - special);
    m_window->DoDeleteSection(special);
    EXPECT_EQ(m_window->TabSetWidget()->count(), 2);
    EXPECT_EQ(m_messages.size(), 1); // only the question for the ordinary section
}

// --- sites ------------------------------------------------------------------------------------------------

TEST_F(SitemapWindow, DeleteIsRefusedWhileOneSelectedSiteRuns)
{
    make({}, {{"a.test", {}}, {"b.test", {}}});
    open();
    select({"a.test", "b.test"});
    // The flag alone stands for a running generator; nothing is started. It is cleared before the
    // checks, so a failed ASSERT cannot leave the window to be destroyed with a site marked as
    // busy.
    m_window->Rows()->Site(row("b.test"))->Generator.Busy = true;
    m_window->deleteurlExecute();
    m_window->Rows()->Site(row("b.test"))->Generator.Busy = false;
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], qx::str::smw_sites_busy.Text());
    // The refusal covers the whole selection: the idle a.test stays in the list and in the file as
    // well.
    EXPECT_EQ(m_window->Rows()->rowCount(), 2);
    EXPECT_EQ(stored("a.test", QStringLiteral("URL")), QStringLiteral("a.test"));
}

TEST_F(SitemapWindow, DeletedSitesLeaveTheListTheFileAndTheCount)
{
    make({}, {{"a.test", {}}, {"b.test", {}}});
    open();
    select({"a.test"});
    m_window->deleteurlExecute();
    ASSERT_EQ(m_messages.size(), 1);
    // The question names the number of sites to be deleted in brackets.
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("[1]")));
    EXPECT_EQ(shown(), QStringList({"b.test"}));
    EXPECT_EQ(stored("a.test", QStringLiteral("URL")), QStringLiteral("<none>"));
    // Both traces on disk must go, the section in the list file and the project's own .bin file.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("mUl/") + m_ids["a.test"] + QStringLiteral(".bin")));
    EXPECT_EQ(m_window->TabSetWidget()->ShownText(0), QStringLiteral("Все сайты [1]"));
}

TEST_F(SitemapWindow, CollapseButtonTogglesTheHeightAndTheWindowRemembersIt)
{
    make({}, {{"a.test", {}}});
    open();
    const QModelIndex index = m_window->Rows()->index(0);
    EXPECT_EQ(m_window->uList->visualRect(index).height(), TSiteMapListDelegate::kExpandedHeight);
    // The collapse button is painted and is no widget, so its place is computed from the row's
    // rectangle. That rectangle is in viewport coordinates, which is why the click goes to the
    // viewport.
    const auto g = TSiteMapListDelegate::Geometry(m_window->uList->visualRect(index),
                                                  m_window->uList->viewport()->width(), m_window->uList->font(),
                                                  m_window->Rows()->Site(0));
    ASSERT_FALSE(g.button.isEmpty());
    click(m_window->uList->viewport(), g.button.center());
    EXPECT_EQ(m_window->uList->visualRect(index).height(), TSiteMapListDelegate::kCollapsedHeight);
    // The state is saved with the click itself, while the window is still open.
    EXPECT_EQ(stored("a.test", QStringLiteral("Collapse")), QStringLiteral("1"));
    m_window.reset();
    // A new window reads the site from disk, so the row's height now depends on the saved state
    // alone.
    open();
    EXPECT_EQ(m_window->uList->visualRect(m_window->Rows()->index(0)).height(), TSiteMapListDelegate::kCollapsedHeight);
}

TEST_F(SitemapWindow, BarIsFilledToThePercentAndThePercentIsGreyUnlessSelected)
{
    // 2 of 4 links processed gives the 50 % on which the sample points below rest.
    make({}, {{"a.test", {}, 4, 2}});
    open();
    const QModelIndex index = m_window->Rows()->index(0);
    const QRect rect = m_window->uList->visualRect(index);
    const auto g = TSiteMapListDelegate::Geometry(rect, m_window->uList->viewport()->width(), m_window->uList->font(),
                                                  m_window->Rows()->Site(0));
    // Counts the pixels of exactly this colour inside the bar, in columns x0 to x1 - 1.
    // QRect::bottom() is the last row itself, so the bar's top and bottom rows are both left out;
    // blended edges of letters do not match.
    auto count = [&](const QImage &image, QRgb colour, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = g.bar.top() + 1; y < g.bar.bottom(); ++y)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    QImage image = m_window->uList->viewport()->grab().toImage();
    // 50 %: the left half filled (past the URL's text), the right half not.
    const int half = g.bar.left() + g.bar.width() / 2;
    // The samples keep clear of the border between the halves, 4 pixels before and 40 after it,
    // and lie near the bottom of the bar.
    EXPECT_EQ(image.pixel(half - 4, g.bar.bottom() - 2), TSiteMapListDelegate::kBarFill);
    EXPECT_NE(image.pixel(half + 40, g.bar.bottom() - 2), TSiteMapListDelegate::kBarFill);
    // Counting starts at the end of the URL text, so its letters cannot be taken for the percent.
    EXPECT_GT(count(image, TSiteMapListDelegate::kPercentGrey, g.urlRight, g.bar.right()), 0);
    select({"a.test"});
    QApplication::processEvents();
    image = m_window->uList->viewport()->grab().toImage();
    // The same stretch is counted again on a fresh picture: a selected row must have no grey left
    // and show black instead.
    EXPECT_EQ(count(image, TSiteMapListDelegate::kPercentGrey, g.urlRight, g.bar.right()), 0);
    EXPECT_GT(count(image, qRgb(0, 0, 0), g.urlRight, g.bar.right() - 20), 0);
}

// At the size a first start gives the main window on a 1024x768 screen, an expanded row shows its figures
// whole in both languages, within the row: only the page address may be cut.
TEST_F(SitemapWindow, ExpandedRowShowsItsFiguresWholeOnASmallScreen)
{
    // Long figures make the test strict: seven digits here, and five or nine in the fields set
    // below.
    make({}, {{"figures.test", {}, 1234567, 1234567}});
    const int listed = qx::FirstStartSize(QSize(758, 614), QSize(1024, 728)).width() - 8; // frame and margins
    for (const int language : {TLacaleAppObject::Russian, TLacaleAppObject::English}) {
        // The language is set before open(), since the window builds its texts as it starts. It is
        // declared inside the loop, so it lasts for one pass, and the window is destroyed before
        // it goes.
        const qx::test::Language shown(language);
        open();
        m_window->resize(listed, 600);
        QApplication::processEvents();
        TSiteMapItemNew *site = m_window->Rows()->Site(0);
        site->Collapsed = false;
        // These values are set on the loaded item and not saved, so the second language sets them
        // anew.
        site->Stats.BrokenLinks = 12345;
        site->Stats.BrokenOutsideLinks = 12345;
        site->Stats.BrokenImages = 12345;
        site->Stats.BytesLoaded = 987654321;
        const QModelIndex index = m_window->Rows()->index(0);
        const QRect rect = m_window->uList->visualRect(index);
        // The picture is not examined. PaintSummary returns the pieces of text it has drawn, with
        // their rectangles and whether they were cut, and those are checked.
        QImage canvas(m_window->uList->viewport()->size(), QImage::Format_ARGB32);
        QPainter painter(&canvas);
        const auto runs = TSiteMapListDelegate::PaintSummary(&painter, rect, m_window->uList->viewport()->width(),
                                                             m_window->uList->font(), site, false);
        ASSERT_FALSE(runs.isEmpty());
        for (const auto &run : runs) {
            // A piece containing "http" is the page address, the one text allowed to be cut.
            if (!run.Text.contains(QStringLiteral("http")))
                EXPECT_FALSE(run.Cut) << language << ": " << run.Text.toStdString();
            EXPECT_LE(run.Rect.bottom(), rect.bottom()) << language << ": " << run.Text.toStdString();
        }
        m_window.reset();
    }
}

TEST_F(SitemapWindow, LayoutIsStoredInPowIniBesideOtherSections)
{
    make({{QStringLiteral("Раз"), -1}}, {});
    TMemIniFile pow(folder() + QStringLiteral("pow.ini"));
    // A section foreign to the window, written first, shows whether saving the layout keeps the
    // rest of the file.
    pow.WriteString(QStringLiteral("other"), QStringLiteral("key"), QStringLiteral("kept"));
    ASSERT_TRUE(pow.UpdateFile());
    open();
    clickTab(1);
    // The window is destroyed before pow.ini is read, so the layout it stores on the way out is
    // included.
    m_window.reset();
    TMemIniFile after(folder() + QStringLiteral("pow.ini"));
    // The default of -5 differs from the expected 1, so a missing entry fails instead of passing
    // unnoticed.
    EXPECT_EQ(after.ReadInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), -5), 1);
    EXPECT_GE(after.ReadInteger(QStringLiteral("hts"), QStringLiteral("ControlViewPanel"), 0), 246);
    EXPECT_EQ(after.ReadString(QStringLiteral("other"), QStringLiteral("key"), QString()), QStringLiteral("kept"));
}

} // namespace

namespace {

TEST_F(SitemapWindow, NewIconIsKeptForTheSiteAndShownInItsRow)
{
    make({}, {{"a.test", {}}, {"b.test", {}}});
    open();
    const QString file = m_root + QStringLiteral("new.ico");
    {
        // The block closes the file, so its bytes are on disk before the dialog reads them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(icoBytes(Qt::green));
    }
    // Replaces the dialog's file chooser. The path is captured by value because the function is
    // called later, from inside the dialog.
    m_window->Hooks().prepareIconDialog = [file](TChangeIconURLForm *dialog) {
        dialog->ChooseFile = [file] { return file; };
    };
    // Plays the user in the icon dialog: choose the file first, then confirm. Any other dialog
    // counts as cancelled.
    m_window->Hooks().execDialog = [](QDialog *dialog) {
        auto *icon = qobject_cast<TChangeIconURLForm *>(dialog);
        if (!icon)
            return 0;
        icon->Button1->click();
        icon->OkButton->click();
        return dialog->result();
    };
    select({"b.test"});
    m_window->iconurlchangeExecute();
    EXPECT_GT(m_window->Rows()->Icon(row("b.test")), 10);
    EXPECT_EQ(m_window->Rows()->Icon(row("a.test")), 4);
    m_window.reset();
    // open() installs fresh hooks that cancel dialogs, so the icon shown now can come only from
    // what was saved.
    open();
    EXPECT_GT(m_window->Rows()->Icon(row("b.test")), 10);
}

} // namespace

namespace {

// The English interface: the window, its commands, its panel, its tabs and its rows' summaries.
TEST_F(SitemapWindow, EnglishInterfaceShowsNoRussianText)
{
    // Set before open(), so that texts made while the window is being built are in English too.
    const qx::test::Language language(TLacaleAppObject::English);
    make({}, {{"a.test", {}}});
    open();
    select({"a.test"});
    m_window->UpdateButtonState();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("SiteMap management"));
    // Texts are gathered from several places because no single one has them all: widgets, actions
    // with their tool tips, tabs, row summaries, panel and quick menus.
    QStringList texts = qx::test::WidgetCaptions(m_window.get());
    for (QAction *action : m_window->findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    texts << m_window->TabSetWidget()->ShownText(0);
    texts << m_window->Rows()->Site(0)->GetHTMLData(true);
    for (const auto &[caption, value] : m_window->PanelTexts())
        texts << caption << value;
    for (int tag = 0; tag <= 13; ++tag)
        texts << qx::SiteMapQuickMenu(tag).items;
    // Compared with an empty list instead of counted, so a failure prints the texts that are still
    // Russian.
    EXPECT_EQ(qx::test::RussianOf(texts), QStringList());
}

} // namespace

namespace {

// The main window's status strip as the loader drives it; its stop link ends the loading.
class StatusShell : public qx::TShellServices, public qx::TLoadStatusSink {
public:
    // Registers itself as the shell the program asks for, so it must exist before open(). Declared
    // in a test's body, it goes before TearDown() destroys a window still open, which then runs
    // without a shell.
    StatusShell() { qx::TShellServices::SetInstance(this); }
    ~StatusShell() override { qx::TShellServices::SetInstance(nullptr); }
    // The overrides that do not concern loading give neutral answers; LoadStatus() hands out this
    // object itself as the sink.
    bool GoToWebPage(const QString &) override { return true; }
    void N16Click() override {}
    void UpdateAllMenuWindow() override {}
    int GetActiveFormType() const override { return 0; }
    QObject *OpenService(int) override { return nullptr; }
    QString FAppPath() const override { return QString(); }
    qx::TLoadStatusSink *LoadStatus() override { return this; }
    void PassiveRunFinished(const QString &) override {}
    bool RunMenuCommand(const QString &) override { return false; }
    // Keeps the function behind the stop link and passes the text on to Progress(), so stopAt may
    // also match the very first text. The text is not recorded twice, since Progress() skips a
    // repeat of the last one.
    void Begin(const QString &text, int, std::function<void()> stop) override
    {
        texts << text;
        m_stop = std::move(stop);
        Progress(text, 0);
    }
    void Progress(const QString &text, int) override
    {
        if (texts.isEmpty() || texts.last() != text)
            texts << text;
        // The stop function runs from within the loader's own report, as if the user had clicked
        // the link the moment this text appeared.
        if (stopAt == text && m_stop) {
            m_stop();
            stopped = true;
        }
    }
    void End(const QString &text) override
    {
        texts << text;
        // From here on a late Progress() can no longer call into a loader that has finished.
        m_stop = nullptr;
        ended = true;
    }
    QStringList texts;
    // The text at which to stop; set it before open(), which runs the whole loading.
    QString stopAt;
    bool stopped = false;
    bool ended = false;

private:
    std::function<void()> m_stop;
};

TEST_F(SitemapWindow, LoaderReportsOnTheStatusStrip)
{
    make({}, {{"a.test", {}}});
    StatusShell shell;
    open();
    EXPECT_TRUE(shell.ended);
    ASSERT_FALSE(shell.texts.isEmpty());
    EXPECT_EQ(shell.texts.first(), qx::str::smw_load_prepare.Text());
    // Steps of a short load may be skipped; the last one before the end is always shown.
    ASSERT_GE(shell.texts.size(), 3);
    // The last text is the one given to End(), so the final step of loading stands just before it.
    // With the opening text that makes at least three.
    EXPECT_EQ(shell.texts[shell.texts.size() - 2], qx::str::smw_load_done.Text());
    EXPECT_EQ(shell.texts.last(), QStringLiteral("..."));
    EXPECT_EQ(m_window->LoadState(), 2);
}

TEST_F(SitemapWindow, StopOnTheStatusStripEndsTheLoadingAndKeepsCommandsDisabled)
{
    make({}, {{"a.test", {}}});
    StatusShell shell;
    shell.stopAt = qx::str::smw_load_prepare; // at once: the loader stops before its first step
    open();
    EXPECT_TRUE(shell.stopped);
    // State 1 is a loading that did not complete; a complete one gives 2 even for an empty list.
    EXPECT_EQ(m_window->LoadState(), 1);
    EXPECT_EQ(m_window->Rows()->rowCount(), 0);
    EXPECT_TRUE(shell.ended);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("Выполнение прервано по принуждению.."));
    // A loaded list without rows would still allow adding a site, so this check shows that the
    // state, and not the empty list, disables the command.
    EXPECT_FALSE(m_window->Action(QStringLiteral("AddB"))->isEnabled());
    EXPECT_FALSE(m_window->Action(QStringLiteral("selectallurls"))->isEnabled());
}

// The program's own message boxes: a skipped project and a stopped loading each end in their box, shown
// once the loader's end step has returned (never inside it, where the loader would wait for the box).
TEST_F(SitemapWindow, ASkippedProjectAndAStoppedLoadingEndInTheRealBox)
{
    m_realBoxes = true;
    // Declared before both openings and read after the second window has gone, so it covers the
    // two loadings and their closing.
    qx::test::RecordOrderFaults order;
    qx::test::AnswerMessageBoxes boxes;
    make({}, {{"a.test", {}}, {"broken.test", {}}});
    const QString bin = folder() + QStringLiteral("mUl/") + m_ids["broken.test"] + QStringLiteral(".bin");
    ASSERT_TRUE(QFile::remove(bin));
    ASSERT_TRUE(QDir().mkpath(bin));
    open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 1; }));
    EXPECT_TRUE(boxes.Texts()[0].contains(bin)) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(m_window->LoadState(), 2);
    // The first window must go before the shell exists: the shell is there to stop the second
    // loading alone.
    m_window.reset();

    StatusShell shell;
    shell.stopAt = qx::str::smw_load_prepare;
    open();
    // The project is still broken, yet just one more box comes: the loader was stopped before it
    // reached any project.
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 2; }));
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("Выполнение прервано по принуждению.."));
    EXPECT_EQ(m_window->LoadState(), 1);
    m_window.reset();
    EXPECT_EQ(order.faults, QStringList());
}

} // namespace

namespace {

// The main menu's groups of the sitemap bound to the real window.
TEST_F(SitemapWindow, MainMenuGroupsFollowTheWindowsCommands)
{
    make({{QStringLiteral("Раз"), -1}}, {{"a.test", {"Раз"}}, {"b.test", {}}});
    open();
    QMenuBar bar;
    QAction *anchor = bar.addMenu(QStringLiteral("&Окна"))->menuAction();
    // The menus refer to the bar, the options and the active window. All three are declared first,
    // so they outlive the menus.
    qx::TServiceMenuOptions options;
    TServiceWindow *active = m_window.get();
    TServiceMenuGroups menus(&bar, anchor, [&active] { return active; }, &options);

    select({});
    // The group is opened after each change of selection, as a user would do, so that its items
    // take their state from the window as it is now.
    menus.OpenGroup(QStringLiteral("URL15"));
    EXPECT_TRUE(menus.Item(QStringLiteral("URL16"))->isEnabled());  // add site
    EXPECT_FALSE(menus.Item(QStringLiteral("N235"))->isEnabled());  // delete: nothing selected
    EXPECT_FALSE(menus.Item(QStringLiteral("N237"))->isEnabled());  // icon
    EXPECT_TRUE(menus.Item(QStringLiteral("N239"))->isEnabled());   // proxies
    // The link database is in the main menu too, as in the site list's menu and tool bar.
    ASSERT_NE(menus.Item(QStringLiteral("N238")), nullptr);
    EXPECT_EQ(menus.Item(QStringLiteral("N238"))->text(), QStringLiteral("&Управление базой ссылок сайта"));
    EXPECT_FALSE(menus.Item(QStringLiteral("N238"))->isEnabled());

    select({"b.test"});
    menus.OpenGroup(QStringLiteral("URL15"));
    EXPECT_TRUE(menus.Item(QStringLiteral("N238"))->isEnabled()); // one site: its link database
    ASSERT_TRUE(menus.Item(QStringLiteral("N235"))->isEnabled());
    // The message hook answers yes, so triggering the item deletes the selected b.test at once.
    menus.Item(QStringLiteral("N235"))->trigger();
    EXPECT_EQ(shown(), QStringList({"a.test"}));

    menus.OpenGroup(QStringLiteral("N227"));
    QMenu *remove = menus.SubMenu(QStringLiteral("N231"));
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->actions().size(), 2);
    // Which entry is the all-sites section depends on the tab order, so it is found by its text;
    // -1 left over would mean it is missing.
    int special = -1;
    for (int i = 0; i < 2; ++i)
        if (remove->actions()[i]->text().startsWith(QStringLiteral("Все")))
            special = i;
    ASSERT_GE(special, 0);
    EXPECT_FALSE(remove->actions()[special]->isEnabled()); // the all-sites section cannot go
    EXPECT_TRUE(remove->actions()[1 - special]->isEnabled());
    // The question about deleting b.test is still in the list; clearing it lets the next count
    // cover the section alone.
    m_messages.clear();
    remove->actions()[1 - special]->trigger();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_window->TabSetWidget()->count(), 1);
}

TEST_F(SitemapWindow, ServiceOptionsReachTheProjectListAndTheProxyList)
{
    make({}, {});
    qx::TSettingsStore store(m_root + QStringLiteral("dataparam.ini"));
    // The store must be installed before open(), since the window takes its options from it while
    // starting.
    qx::TSettingsStore::SetInstance(&store);
    // SM1 becomes the limit on scan threads, SM7 the use of proxies and SM8 whether a site's files
    // are deleted with it.
    store.SetValue(QStringLiteral("SMServNewLib"), QStringLiteral("SM1"), QStringLiteral("9"));
    store.SetBool(QStringLiteral("SMServNewLib"), QStringLiteral("SM7"), true);
    store.SetBool(QStringLiteral("SMServNewLib"), QStringLiteral("SM8"), false);
    open();
    EXPECT_EQ(m_window->Projects()->Options.MaxScanThreads, 9);
    EXPECT_TRUE(m_window->ServiceProxyList()->Use());
    EXPECT_FALSE(m_window->Projects()->Options.DeleteFilesWithSite);
    // What the settings window sends after its sitemap page: SM1 only when it is a number.
    store.SetValue(QStringLiteral("SMServNewLib"), QStringLiteral("SM1"), QStringLiteral("many"));
    store.SetBool(QStringLiteral("SMServNewLib"), QStringLiteral("SM7"), false);
    EXPECT_TRUE(m_window->RunCommand(QStringLiteral("AssignServiceParams"), 0));
    EXPECT_EQ(m_window->Projects()->Options.MaxScanThreads, 9);
    EXPECT_FALSE(m_window->ServiceProxyList()->Use());
    // The store is a local object: the window goes first and then the shared pointer is cleared,
    // so neither is left referring to a store that no longer exists.
    m_window.reset();
    qx::TSettingsStore::SetInstance(nullptr);
}

} // namespace
