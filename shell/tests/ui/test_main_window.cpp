// The main window driven offscreen with fake service windows of every type code, a fake tray and
// hooks for the desktop, the questions and the pause between closing windows.
#include "foundation/ini/IniFile.h"
#include "foundation/ipc/MessagesResiver.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/PassiveMode.h"
#include "shell/services/PassiveRun.h"
#include "shell/services/ShellStrings.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/QuorvexStartup.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QTextBrowser>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using namespace qx;

namespace {

// Type codes of the fake windows in the order they were destroyed. It is global because the
// windows die inside the form, after which no test could ask them. SetUp empties it, so a test
// reads just its own destructions.
QStringList g_destroyed;

class MainWindowFakeService : public TServiceWindow {
public:
    explicit MainWindowFakeService(int type) : m_type(type)
    {
        setWindowTitle(QStringLiteral("service %1").arg(type));
    }
    // Runs for the derived fakes too, after their own destructors. A StatefulFakeService has
    // therefore already tried to write its ini file when its code appears in the list.
    ~MainWindowFakeService() override { g_destroyed << QString::number(m_type); }
    int ServiceType() const override { return m_type; }

private:
    int m_type;
};

// A service window with an editor whose own save key is the main menu's quick-start key (Ctrl+S).
class KeyedFakeService : public MainWindowFakeService {
public:
    explicit KeyedFakeService(int type) : MainWindowFakeService(type)
    {
        auto *layout = new QVBoxLayout(this);
        editor = new QPlainTextEdit(this);
        layout->addWidget(editor);
        auto *save = new QAction(QStringLiteral("save"), this);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        // The key works while the focus is in this window or one of its children. With the wider
        // default context it would also fire when the focus is elsewhere in the main window, and
        // the focus tests could not tell the two cases apart.
        save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(save, &QAction::triggered, this, [this] { ++saves; });
        // An action's shortcut is inactive until the action has been added to a widget; giving it
        // a parent is not enough.
        addAction(save);
    }
    QPlainTextEdit *editor = nullptr;
    // Times the window's own Ctrl+S ran. The tests compare it with whether the quick start opened,
    // to see which of the two owners got the key.
    int saves = 0;
};

// Stands in for the desktop's tray. Tests change the flags while the form is running, and the form
// sees the new answers at its next call.
class FakeTray : public TAppTray {
public:
    bool available = true;
    bool embeds = true; // whether the desktop really shows the icon once asked to
    bool visible = false;
    int balloons = 0;
    bool Available() const override { return available; }
    bool Visible() const override { return visible; }
    // A request to show can fail without an error, as on a desktop that reports a tray but
    // displays no icon: with embeds false, SetVisible(true) leaves visible false. The caller can
    // learn this from Visible() alone.
    void SetVisible(bool v) override { visible = v && embeds; }
    void SetToolTip(const QString &) override {}
    void SetMenu(QMenu *) override {}
    void ShowBalloon(const QString &, const QString &, int) override { ++balloons; }
};

// Gives each test a fresh home folder, settings store and main window, with recorders in place of
// the desktop. Members are destroyed in reverse order of declaration, so the temporary folders
// outlive the store and the form, which may still write into them.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment has to be set before the form is built further down, so that paths taken
        // from it lead into this test's temporary folders and not to the user's own data.
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        QDir().mkpath(m_home.path() + QStringLiteral("/projects/sitemap"));
        m_store = std::make_unique<TSettingsStore>(m_home.path() + QStringLiteral("/dataparam.ini"));
        // The endpoint is registered with an empty default and then given a loopback address.
        // Tests that need a program without a maker site set it back to an empty string and
        // rebuild the form.
        m_store->RegisterEndpoint(QStringLiteral("MakerSite"), QString());
        m_store->SetEndpoint(QStringLiteral("MakerSite"), QStringLiteral("http://127.0.0.1:9/"));
        TSettingsStore::SetInstance(m_store.get());
        // Registers a fake maker for the codes 1 to kServiceTypeCount - 1. A test that needs
        // another kind of window registers its own maker for that code afterwards, which replaces
        // this one.
        for (int type = 1; type < kServiceTypeCount; ++type)
            RegisterServiceFactory(type, [type] { return new MainWindowFakeService(type); });
        auto tray = std::make_unique<FakeTray>();
        // The pointer is taken before the tray is moved into the form and is good for as long as
        // that form lives. A test that rebuilds m_form with a tray of its own must not use m_tray
        // after that.
        m_tray = tray.get();
        m_form = std::make_unique<TQuorvexAppForm>(std::move(tray));
        auto &hooks = m_form->Hooks();
        // The hooks belong to this form object. A test that builds another form has to set the
        // ones it needs again, otherwise its notices and addresses do not reach m_notices and
        // m_opened.
        hooks.openAddress = [this](const QString &a) {
            m_opened << a;
            return true;
        };
        hooks.notify = [this](const QString &t) { m_notices << t; };
        // The answer is read when the question is asked, so a test can change m_answer between two
        // openings.
        hooks.askCleanup = [this](const QString &) { return m_answer; };
        // Counts the pause instead of waiting, which keeps the shutdown test fast and lets it
        // check how many pauses there were.
        hooks.closePause = [this] { ++m_pauses; };
        hooks.launch = [](const QString &, const QStringList &) { return true; };
        // Cleared last, so that windows destroyed along with the previous test's form are not
        // counted in this one.
        g_destroyed.clear();
    }
    void TearDown() override
    {
        // The form goes first, while the settings store is still the current instance, because
        // closing windows and saving their places may need it. The store object itself is freed
        // later, with the fixture.
        m_form.reset();
        TSettingsStore::SetInstance(nullptr);
        ClearModuleObjects();
        SetPassiveMode(false);
    }
    // Object names of the entries in the N2 menu, in menu order. The menu holds one entry per open
    // service window, and the number in a name such as tab_menu_0 tells a new entry from an
    // earlier one.
    QStringList entries() const
    {
        QStringList out;
        for (QAction *a : m_form->N2->actions())
            out << a->objectName();
        return out;
    }

    QTemporaryDir m_home, m_runtime;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<TQuorvexAppForm> m_form;
    FakeTray *m_tray = nullptr;
    QStringList m_opened, m_notices;
    CleanupAnswer m_answer = CleanupAnswer::No;
    int m_pauses = 0;
};

} // namespace

TEST_F(MainWindow, ActiveFormTypeFollowsTheCurrentTab)
{
    // With no service window open there is no current tab, and the form reports kServiceNone.
    EXPECT_EQ(m_form->GetActiveFormType(), kServiceNone);
    for (int type = 1; type < kServiceTypeCount; ++type) {
        ASSERT_NE(m_form->OpenService(type), nullptr) << type;
        EXPECT_EQ(m_form->GetActiveFormType(), type);
    }
    // Bringing an earlier one forward makes it the current one again.
    EXPECT_EQ(m_form->OpenService(kServiceParamsMonitor), nullptr);
    // OpenService returns null here because no window was made, yet the call still had an effect:
    // the window that was already open became current. A null result therefore does not by itself
    // mean failure.
    EXPECT_EQ(m_form->GetActiveFormType(), kServiceParamsMonitor);
    // One for each of the eleven types opened in the loop. The repeated call for the params
    // monitor made no window and is not counted.
    EXPECT_EQ(m_form->ServiceCounter(), 11);
}

TEST_F(MainWindow, OpenTwiceCloseAndReopen)
{
    QObject *first = m_form->OpenService(kServiceParamsMonitor);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_form->N2->menuAction()->isVisible());
    // A service has at most one window. The second call leaves one sub-window, one menu entry and
    // a counter of 1.
    EXPECT_EQ(m_form->OpenService(kServiceParamsMonitor), nullptr);
    EXPECT_EQ(m_form->MDInavigate->subWindowList().size(), 1);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("tab_menu_0")});
    EXPECT_EQ(m_form->ServiceCounter(), 1);

    m_form->MDInavigate->currentSubWindow()->close();
    // Closing the sub-window does not remove its menu entry at once, so the test lets events run
    // until the now empty menu hides itself. The checks below rely on that clean-up having
    // finished.
    ASSERT_TRUE(test::WaitFor([&] { return !m_form->N2->menuAction()->isVisible(); }));
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(g_destroyed, QStringList{QStringLiteral("7")});

    ASSERT_NE(m_form->OpenService(kServiceParamsMonitor), nullptr);
    // The number goes on from the closed window's tab_menu_0 instead of starting again, so a name
    // is not reused even when the menu was empty in between.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("tab_menu_1")});
    EXPECT_TRUE(m_form->N2->actions().first()->isChecked());
}

TEST_F(MainWindow, MissingMakerSaysTheServiceIsNotInThisBuild)
{
    // An empty maker counts as none. The call must end in one notice and leave the window list and
    // the counter untouched.
    RegisterServiceFactory(kServiceSiteMapPoster, {});
    EXPECT_EQ(m_form->OpenService(kServiceSiteMapPoster), nullptr);
    EXPECT_EQ(m_notices.size(), 1);
    EXPECT_TRUE(m_form->MDInavigate->subWindowList().isEmpty());
    EXPECT_EQ(m_form->ServiceCounter(), 0);

    // The gate is asked in addition to the maker: the synonymizer's fake maker from SetUp is still
    // registered here, and a gate that answers false is enough to refuse the window with a notice.
    RegisterSynonimizerGate([] { return false; });
    EXPECT_EQ(m_form->OpenService(kServiceSynonimizer), nullptr);
    EXPECT_EQ(m_notices.size(), 2);
    // SetUp registers makers but no gate, so the test takes its own one back.
    RegisterSynonimizerGate({});
}

// A menu command with a registered maker: made under the hourglass, shown modally with the normal
// cursor, freed after; a maker that throws is a message; an item without one is not in this build.
TEST_F(MainWindow, RegisteredCommandsOpenModallyWithTheNormalCursor)
{
    // Both flags start with the value the test does not expect, so it also fails when the maker or
    // the modal watcher is not run at all.
    bool busyWhileMade = false;
    bool busyWhileShown = true;
    // A QPointer turns null when its dialog is deleted, which is how the test sees after the
    // trigger that the dialog was freed.
    QPointer<QDialog> made;
    RegisterCommandFactory(QStringLiteral("N151"), [&](QWidget *owner) {
        busyWhileMade = QApplication::overrideCursor() != nullptr;
        made = new QDialog(owner);
        return made.data();
    });
    // The watcher has to be set before the trigger, because trigger() does not return until the
    // modal dialog is closed. The reject() inside it is what ends that wait.
    test::WhenModalShows([&](QWidget *w) {
        busyWhileShown = QApplication::overrideCursor() != nullptr;
        EXPECT_EQ(w, made.data());
        static_cast<QDialog *>(w)->reject();
    });
    m_form->findChild<QAction *>(QStringLiteral("N151"))->trigger();
    EXPECT_TRUE(busyWhileMade);
    EXPECT_FALSE(busyWhileShown);
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_TRUE(RegisteredCommands().contains(QStringLiteral("N151")));

    // The maker throws before there is a dialog. The exception's text becomes the notice, and the
    // hourglass set for the making has to be removed on this path as well.
    RegisterCommandFactory(QStringLiteral("N151"), [](QWidget *) -> QDialog * { throw std::runtime_error("no folder"); });
    m_form->findChild<QAction *>(QStringLiteral("N151"))->trigger();
    EXPECT_EQ(m_notices, QStringList{QStringLiteral("no folder")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Registering an empty maker takes the command out of RegisteredCommands(). The menu item can
    // still be triggered and then answers with the standard notice, the second in m_notices since
    // the list was not cleared.
    RegisterCommandFactory(QStringLiteral("N151"), {});
    m_form->findChild<QAction *>(QStringLiteral("N151"))->trigger();
    ASSERT_EQ(m_notices.size(), 2);
    EXPECT_EQ(m_notices.last(), QString(qx::str::appform_notinbuild));
    EXPECT_FALSE(RegisteredCommands().contains(QStringLiteral("N151")));
}

TEST_F(MainWindow, SitemapOpenerCancelledByTheCleanUpMakesNoWindow)
{
    QFile index(m_home.path() + QStringLiteral("/projects/sitemap/index.ini"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // A site section left in the index is what makes the opener ask about a clean-up. With the
    // answer Cancel, OpenService gives up before a window is made.
    index.write("[old.ru]\n");
    index.close();
    m_answer = CleanupAnswer::Cancel;
    EXPECT_EQ(m_form->OpenService(kServiceSiteMap), nullptr);
    EXPECT_TRUE(m_form->MDInavigate->subWindowList().isEmpty());
    m_answer = CleanupAnswer::No;
    EXPECT_NE(m_form->OpenService(kServiceSiteMap), nullptr);
    // After the answer No the window opens and index.ini is no longer in the folder. exists()
    // looks at the disk again, so the closed QFile object can be used for the check.
    EXPECT_FALSE(index.exists());
}

TEST_F(MainWindow, ShutdownFreesThreeWindowsThirdToFirstWithPausesBetween)
{
    for (int type : {kServiceParamsMonitor, kServicePositionMonitor, kServiceSiteMap})
        ASSERT_NE(m_form->OpenService(type), nullptr);
    // Another tab made current must not change the order: the last opened goes first.
    m_form->OpenService(kServiceParamsMonitor);
    int done = 0;
    // Counts the signal, which must come once however many times the form is closed.
    QObject::connect(m_form.get(), &TQuorvexAppForm::ShutdownDone, [&] { ++done; });
    m_form->close();
    // The codes are 7 for the params monitor, 8 for the position monitor and 11 for the site map,
    // opened in that order and freed in reverse. They are checked straight after close(), so the
    // shutdown has to finish inside that call.
    EXPECT_EQ(g_destroyed.join(' '), QStringLiteral("11 8 7"));
    // Pauses fall between windows and not after the last one: three windows give two.
    EXPECT_EQ(m_pauses, 2);
    EXPECT_EQ(done, 1);
    m_form->close(); // a second way out runs nothing twice
    EXPECT_EQ(done, 1);
}

TEST_F(MainWindow, TwoErrorsInOneTickGiveOneBalloon)
{
    int flagged = 0;
    // The first function reports whether there were new errors and clears the mark in the same
    // call. With flagged at 2, the first tick gets true and sets it to 0, and the next tick gets
    // false, so two errors give one balloon. The second function returns the list itself.
    RegisterErrorList({[&] {
                           const bool was = flagged > 0;
                           flagged = 0;
                           return was;
                       },
                       [] { return QStringList{QStringLiteral("01.01.2026 10:00:00, Data: one")}; }});
    int ticks = 0;
    QObject::connect(m_form->ErrorsLogScaner, &QTimer::timeout, [&] { ++ticks; });
    flagged = 2; // two errors between two ticks
    ASSERT_TRUE(test::WaitFor([&] { return m_tray->balloons > 0; }));
    // Two more ticks after the balloon give a repeated one the chance to appear. Checking the
    // count at once would prove nothing.
    const int seen = ticks;
    ASSERT_TRUE(test::WaitFor([&] { return ticks >= seen + 2; }));
    EXPECT_EQ(m_tray->balloons, 1);
    EXPECT_TRUE(m_tray->visible);

    m_form->N103Click();
    EXPECT_TRUE(m_form->N4->isEnabled());
    // The number is the length of the error list, which holds one line, and not the two errors
    // that were flagged. It is brought up to date when the menu is opened, here through N103Click.
    EXPECT_TRUE(m_form->N4->text().endsWith(QStringLiteral(" (1)")));

    // Without a tray: no balloon, and minimising replaces hiding.
    m_tray->available = false;
    m_tray->visible = false;
    flagged = 1;
    // A new error is flagged and the timer runs at least twice more, yet the balloon count stays
    // at 1 and the icon stays hidden, because the tray now says it is not available.
    const int before = ticks;
    ASSERT_TRUE(test::WaitFor([&] { return ticks >= before + 2; }));
    EXPECT_EQ(m_tray->balloons, 1);
    EXPECT_FALSE(m_tray->visible);
}

TEST_F(MainWindow, HidingToTheTrayOnlyWhereTheIconCanBringTheWindowBack)
{
    struct Case {
        bool available, embeds;
        bool hidden; // else minimised, after a notice
    };
    // The third case is the one to watch: the tray claims to be available but does not show the
    // icon. Hiding the window then would leave the user no way back to it, so the form must check
    // the icon after asking for it and minimise instead.
    for (const Case c : {Case{true, true, true}, Case{false, false, false}, Case{true, false, false}}) {
        m_tray->available = c.available;
        m_tray->embeds = c.embeds;
        m_tray->visible = false;
        m_notices.clear();
        // The previous case may have left the window minimised; each one has to start from a
        // normal, visible window.
        m_form->showNormal();
        m_form->N103Click(); // "&Вид" opened: the command follows the tray
        QAction *toTray = m_form->findChild<QAction *>(QStringLiteral("N104"));
        ASSERT_NE(toTray, nullptr);
        // The command follows Available() alone. Whether the icon really appears is not known
        // until it has been asked for, so in the third case the command is enabled and the
        // fallback comes afterwards.
        EXPECT_EQ(toTray->isEnabled(), c.available);
        m_form->MinimizeToTray();
        if (c.hidden) {
            EXPECT_FALSE(m_form->isVisible());
            EXPECT_TRUE(m_tray->visible);
            EXPECT_TRUE(m_notices.isEmpty());
            m_form->N100Click(); // the icon's click brings it back
            EXPECT_TRUE(m_form->isVisible());
            EXPECT_FALSE(m_tray->visible);
        } else {
            // Qt still counts a minimised window as visible, which is what separates this outcome
            // from hiding.
            EXPECT_TRUE(m_form->isVisible()) << c.available << c.embeds;
            EXPECT_TRUE(m_form->isMinimized());
            EXPECT_EQ(m_notices, QStringList{qx::str::appform_notray.Text()});
        }
    }
}

TEST_F(MainWindow, LoadStripWithTheStopBoundAndUnbound)
{
    auto *sink = m_form->LoadStatus();
    for (bool bound : {true, false}) {
        int stops = 0;
        // The second pass hands over an empty function, so a click on the stop label must do
        // nothing instead of calling it.
        sink->Begin(QStringLiteral("Подготовка к загрузке.."), 100,
                    bound ? std::function<void()>([&] { ++stops; }) : std::function<void()>());
        EXPECT_FALSE(m_form->Panel1->isHidden());
        EXPECT_EQ(m_form->allstatusprogress->maximum(), 100);
        EXPECT_EQ(m_form->allstatusprogress->value(), 0);
        // The strip is hidden on purpose, to show that Progress brings it back by itself and does
        // not depend on Begin having shown it.
        m_form->Panel1->hide();
        sink->Progress(QStringLiteral("half"), 50);
        EXPECT_FALSE(m_form->Panel1->isHidden());
        EXPECT_EQ(m_form->allstatuslabel->text(), QStringLiteral("half"));
        emit m_form->allstoplabel->clicked();
        EXPECT_EQ(stops, bound ? 1 : 0);
        sink->End(QStringLiteral("..."));
        EXPECT_TRUE(m_form->Panel1->isHidden());
        // The last progress was 50, so it is End that fills the bar to its maximum of 100.
        EXPECT_EQ(m_form->allstatusprogress->value(), 100);
        // End must let go of the stop function. In the bound pass the count stays at 1, and a late
        // click does not reach a load that has already finished.
        emit m_form->allstoplabel->clicked();
        EXPECT_EQ(stops, bound ? 1 : 0);
    }
}

TEST_F(MainWindow, WebPagesOnlyHttpHttpsAndMailto)
{
    m_form->N16Click();
    // The help address is the maker's site followed by the path of the help pages, so it follows
    // the endpoint set in SetUp.
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://127.0.0.1:9/quorvex/help/")});
    EXPECT_FALSE(m_form->GoToWebPage(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(m_form->GoToWebPage(QStringLiteral("/usr/bin/xterm")));
    EXPECT_TRUE(m_form->GoToWebPage(QStringLiteral("mailto:me@example.org")));
    // The help page and the mail address. The two refused addresses did not get as far as the
    // openAddress hook.
    EXPECT_EQ(m_opened.size(), 2);
    // What is refused is said, like what nothing opens.
    EXPECT_EQ(m_notices.size(), 2);
    EXPECT_FALSE(m_form->GoToWebPage(QString()));
    // An empty address has a message of its own. value(2) gives an empty string when there is no
    // third notice, so the check fails without reading past the list.
    EXPECT_EQ(m_notices.value(2), qx::str::no_address_set.Text());
}

// An address the desktop has no program for (no browser) is said so, once, instead of nothing happening.
TEST_F(MainWindow, AnAddressNothingOpensIsSaidSo)
{
    // The hook still records the address but reports that nothing could open it. GoToWebPage
    // passes that on as false and names the address in its notice.
    m_form->Hooks().openAddress = [this](const QString &a) {
        m_opened << a;
        return false;
    };
    QAction *help = m_form->findChild<QAction *>(QStringLiteral("N16"));
    ASSERT_NE(help, nullptr);
    help->trigger();
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_TRUE(m_notices.first().contains(QStringLiteral("http://127.0.0.1:9/quorvex/help/")))
        << m_notices.first().toStdString();
    EXPECT_FALSE(m_form->GoToWebPage(QStringLiteral("http://127.0.0.1:9/")));
    EXPECT_EQ(m_notices.size(), 2);
}

// With no maker site the help command is off: the quick-start page shows its link and the site's as grey
// text, as the menu shows the items; followed anyway, a link says why nothing opens.
TEST_F(MainWindow, AQuickStartLinkToAPageWithoutAddressSaysSo)
{
    // The quick-start page is built from the program's own welcome.html, so the link names checked
    // below are the ones in the real page.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/welcome.html"),
                            m_home.path() + QStringLiteral("/projects/welcome.html")));
    // The form is destroyed before the endpoint is emptied and then built again, since the help
    // command is expected to be off from the start. The new form needs its hooks set again.
    m_form.reset();
    m_store->SetEndpoint(QStringLiteral("MakerSite"), QString());
    m_form = std::make_unique<TQuorvexAppForm>(std::make_unique<FakeTray>());
    m_form->Hooks().notify = [this](const QString &t) { m_notices << t; };
    m_form->Hooks().openAddress = [this](const QString &a) {
        m_opened << a;
        return true;
    };
    QAction *help = m_form->findChild<QAction *>(QStringLiteral("N16"));
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->isEnabled());
    TQuickStartForm::THooks hooks;
    hooks.online = [] { return false; };
    TQuickStartForm quick(nullptr, hooks, m_home.path(), QString(), QString());
    const QString page = quick.WebBrowser1->toHtml();
    for (const char *grey : {"klink:help", "klink:gotosite"})
        EXPECT_FALSE(page.contains(QLatin1String(grey))) << grey;
    EXPECT_TRUE(page.contains(QStringLiteral("klink:about")));
    // The word stays on the page as plain text; just its link is gone.
    EXPECT_TRUE(quick.WebBrowser1->toPlainText().contains(QStringLiteral("Справка")));
    EXPECT_TRUE(quick.WebBrowser1BeforeNavigate2(QStringLiteral("klink:help")));
    // Following the link by hand ends in the main form's notify hook, though the quick-start form
    // was created without a parent.
    EXPECT_EQ(m_notices, QStringList{qx::str::no_address_set.Text()});
    EXPECT_TRUE(m_opened.isEmpty());
}

// The error viewer speaks the interface language and names the maker's addresses only when they are set.
TEST_F(MainWindow, TheErrorViewerNamesOnlyTheAddressesThatAreSet)
{
    RegisterErrorList({[] { return false; }, [] { return QStringList{QStringLiteral("an error")}; }});
    // The first pass has a maker site and the second has none. The form is rebuilt in both, so
    // that it starts with the address under test.
    for (const QString &site : {QStringLiteral("http://127.0.0.1:9/"), QString()}) {
        m_form.reset();
        m_store->SetEndpoint(QStringLiteral("MakerSite"), site);
        m_form = std::make_unique<TQuorvexAppForm>(std::make_unique<FakeTray>());
        QString title, text;
        test::WhenModalOfTypeShows<THtmlTextViewForm>([&](THtmlTextViewForm *view) {
            title = view->windowTitle();
            text = view->Lines().join(u'\n');
            view->reject();
        });
        m_form->N4Click();
        EXPECT_EQ(title, QStringLiteral("Журнал ошибок"));
        EXPECT_TRUE(text.contains(QStringLiteral("an error"))) << text.toStdString();
        // Empty brackets would be the trace of an address inserted into the text although it was
        // not set.
        EXPECT_FALSE(text.contains(QStringLiteral("()"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("support@127.0.0.1")), !site.isEmpty()) << text.toStdString();
    }
}

// Ctrl+Q quits, except in a service window that has a command of its own on Ctrl+Q.
TEST_F(MainWindow, CtrlQQuitsUnlessTheServiceWindowOwnsIt)
{
    QAction *exit = m_form->findChild<QAction *>(QStringLiteral("N48"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // This window binds Ctrl+Q with Qt's default context, the whole window. If Exit kept the key
    // as well, Qt would see an ambiguous shortcut and trigger neither action, so Exit has to give
    // it up.
    RegisterServiceFactory(kServicePositionMonitor, [] {
        auto *w = new MainWindowFakeService(kServicePositionMonitor);
        auto *own = new QAction(QStringLiteral("add a query"), w);
        own->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        w->addAction(own);
        return w;
    });
    m_form->show();
    // Qt delivers shortcuts in the active window, so the key press at the end needs the form to be
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get(), int(test::kWaitBound.count())));
    m_form->OpenService(kServicePositionMonitor);
    EXPECT_TRUE(exit->shortcut().isEmpty());
    m_form->OpenService(kServiceParamsMonitor);
    ASSERT_EQ(m_form->GetActiveFormType(), kServiceParamsMonitor);
    // The params monitor has no Ctrl+Q of its own, and making it current gives the key back to
    // Exit, although the position monitor is still open behind it.
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    bool closed = false;
    QObject::connect(m_form.get(), &TQuorvexAppForm::ShutdownDone, [&] { closed = true; });
    QTest::keyClick(m_form.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return closed; }));
}

// A window's Ctrl+Q of its own (the position monitor's "add queries", bound to the window and its
// children) is the key's one meaning while the focus is in the window: Exit shows no key then. With
// the focus elsewhere, Exit shows Ctrl+Q and quits (it showed Ctrl+Q while the key added queries).
TEST_F(MainWindow, CtrlQFollowsTheFocusOfAWindowThatOwnsIt)
{
    QAction *exit = m_form->findChild<QAction *>(QStringLiteral("N48"));
    ASSERT_NE(exit, nullptr);
    int added = 0;
    RegisterServiceFactory(kServicePositionMonitor, [&added] {
        auto *w = new KeyedFakeService(kServicePositionMonitor);
        auto *own = new QAction(QStringLiteral("add queries"), w);
        own->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        own->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(own, &QAction::triggered, w, [&added] { ++added; });
        w->addAction(own);
        return w;
    });
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get(), int(test::kWaitBound.count())));
    ASSERT_NE(m_form->OpenService(kServicePositionMonitor), nullptr);
    // The cast is valid because the maker registered above returns a KeyedFakeService for this
    // code.
    auto *service = static_cast<KeyedFakeService *>(m_form->ServiceWindow(kServicePositionMonitor));
    service->editor->setFocus();
    ASSERT_TRUE(WaitFor([&] { return service->editor->hasFocus(); }));
    EXPECT_TRUE(exit->shortcut().isEmpty()) << "the key is the window's while it has the focus";
    QTest::keyClick(service->editor, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(added, 1);
    service->editor->clearFocus();
    // isAncestorOf() gives false for null, so having no focused widget at all also counts as the
    // focus being outside the window.
    ASSERT_TRUE(WaitFor([&] { return !service->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)) << "elsewhere the key quits, and Exit says so";
    // The focus goes back in, to show that Exit drops its key again and that the change is not a
    // single one made on opening.
    service->editor->setFocus();
    ASSERT_TRUE(WaitFor([&] { return exit->shortcut().isEmpty(); }));
}

TEST_F(MainWindow, CompanionWordsReachThePassiveRunOnly)
{
    int shows = 0, stops = 0;
    // The second entry shows the wait window and the third stops the operations. The others stay
    // empty, and the words sent below must not lead to a call of them.
    RegisterPassiveRun({{}, [&] { ++shows; }, [&] { ++stops; }, {}, {}});
    const QString me = QStringLiteral("TQuorvexAppForm_Hwnd");
    // Normal mode: the words are ignored.
    EXPECT_TRUE(SendMessageToApp(me, QStringLiteral("app:showwaitwindow")));
    EXPECT_EQ(shows, 0);
    SetPassiveMode(true);
    for (const char *word : {"app:showwaitwindow", "app:abortoperations", "APP:SHOWWAITWINDOW", "app:doexit", ""})
        EXPECT_TRUE(SendMessageToApp(me, QString::fromLatin1(word))) << word;
    // Five words are sent but each counter ends at 1. The upper-case spelling does not match, and
    // the unknown and empty words do nothing, though sending them still succeeds.
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(stops, 1);
    // The registered functions refer to this test's local counters and must be gone before those
    // are.
    RegisterPassiveRun({});
}

TEST_F(MainWindow, SettingsOpensFromTheMenuAndFromTheProxyListHook)
{
    TOptForm *options = RegisterSettingsWindow(m_form.get());
    ASSERT_TRUE(options);
    // A value that is no page, so the check fails if the settings window did not open. It is set
    // back before the second opening for the same reason.
    int page = -1;
    // Set before the trigger, which returns after the modal window has closed. The click on
    // Button1 closes it.
    test::WhenModalShows([&](QWidget *w) {
        page = options->CurrentPage();
        EXPECT_EQ(w, options);
        options->Button1->click();
    });
    m_form->findChild<QAction *>(QStringLiteral("N28"))->trigger();
    EXPECT_EQ(page, 0);

    page = -1;
    test::WhenModalShows([&](QWidget *) {
        page = options->CurrentPage();
        options->Button1->click();
    });
    EXPECT_TRUE(ShowProxyOptionsPage());
    // The proxy list's hook opens the same window at page 4, while the menu opens it at page 0.
    EXPECT_EQ(page, 4);
    // The hook leads to the settings window of this form, which TearDown destroys, so it is taken
    // out first.
    SetProxyOptionsPageHook(nullptr);
}

TEST_F(MainWindow, ServiceWindowKeyWinsOverTheMenuKeyOnlyWhileItHasTheFocus)
{
    RegisterServiceFactory(kServiceMassCheck, [] { return new KeyedFakeService(kServiceMassCheck); });
    m_form->show();
    ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == m_form.get(); }));
    ASSERT_NE(m_form->OpenService(kServiceMassCheck), nullptr);
    auto *service = static_cast<KeyedFakeService *>(m_form->ServiceWindow(kServiceMassCheck));
    service->editor->setFocus();
    ASSERT_TRUE(test::WaitFor([&] { return service->editor->hasFocus(); }));

    QTest::keyClick(service->editor, Qt::Key_S, Qt::ControlModifier);
    // One save, no quick start and no text in the editor: the key press was used up once, by the
    // window's own action.
    EXPECT_EQ(service->saves, 1);
    EXPECT_EQ(m_form->ServiceWindow(kServiceQuickStart), nullptr);
    EXPECT_TRUE(service->editor->toPlainText().isEmpty());
    // Other keys still reach the editor.
    QTest::keyClick(service->editor, Qt::Key_A);
    EXPECT_EQ(service->editor->toPlainText(), QStringLiteral("a"));

    // Focus outside any service window: the menu's key opens the quick start.
    service->editor->clearFocus();
    ASSERT_TRUE(test::WaitFor([&] { return !service->isAncestorOf(QApplication::focusWidget()); }));
    // The same key is now sent to the main form. The quick start opens and the save count stays at
    // 1, so the key has changed its owner with the focus.
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::WaitFor([&] { return m_form->ServiceWindow(kServiceQuickStart) != nullptr; }));
    EXPECT_EQ(service->saves, 1);
}

// The main window opens inside the screen's available area, whatever size and place were saved (on a
// larger screen, or at another scale: the suite runs this again at QT_SCALE_FACTOR=1.5 on a 1600x1000
// screen) and on a first start.
TEST(MainWindowOnScreen, SavedAndFirstStartPlacesFitTheScreen)
{
    // As the program's start does.
    KeepWindowsOnScreen();
    QTemporaryDir home, runtime;
    qputenv("QUORVEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The area left over by panels and docks, which is smaller than the screen on many desktops.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Besides a first start, the list has a size that may fit, a place far outside the screen, and
    // a size of 2560x1600 without any position. The last two need the window moved or shrunk
    // before it can fit.
    const QByteArray saved[] = {
        "", // a first start
        "[MainForm]\nLeft=100\nTop=80\nWidth=1280\nHeight=800\nHWindowPosT=0\nHWindowState=0\n",
        "[MainForm]\nLeft=3000\nTop=2000\nWidth=900\nHeight=600\nHWindowPosT=0\nHWindowState=0\n",
        "[MainForm]\nWidth=2560\nHeight=1600\nHWindowPosT=4\nHWindowState=0\n",
    };
    for (const QByteArray &ini : saved) {
        // Written before the form is built, since the place is read from it. Truncate removes what
        // the previous round's form may have saved there.
        QFile file(home.path() + QStringLiteral("/dataparam.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        TQuorvexAppForm form(std::make_unique<FakeTray>());
        form.show();
        // The window frame has its final size once the window system has shown the window;
        // measured earlier, the title bar and borders could be missing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, int(test::kWaitBound.count())));
        EXPECT_TRUE(area.contains(form.frameGeometry()))
            << ini.constData() << " frame " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
            << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " in " << area.width() << "x"
            << area.height();
        form.hide();
    }
    qunsetenv("QUORVEX_HOME");
}

// Lists are kept per interface language: the switch first says, in the language in force, which lists
// will not show after the restart and that switching back shows them again; "No" changes nothing, "Yes"
// records the choice. Choosing the language in force asks nothing and takes back another choice.
TEST_F(MainWindow, LanguageSwitchSaysWhichListsWillNotShowBeforeItIsMade)
{
    struct Case {
        int running;
        const char *item;
        int chosen;
        QStringList says; // in the language in force
    };
    const Case cases[] = {
        {TLacaleAppObject::Russian, "English1", TLacaleAppObject::English,
         {test::Ru("сайты, разделы и показатели мониторинга"), test::Ru("не будут видны"),
          test::Ru("при возврате к русскому языку они снова будут видны"), test::Ru("на английский?")}},
        {TLacaleAppObject::English, "N18", TLacaleAppObject::Russian,
         {QStringLiteral("the sites, sections and parameters of the site parameters monitor"),
          QStringLiteral("will not show"), QStringLiteral("switching back to English shows them again"),
          QStringLiteral("to Russian?")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Declared before the form is built, so that its menus and messages are in this language,
        // and alive until the form is reset at the end of the round.
        test::Language language(c.running);
        m_form = std::make_unique<TQuorvexAppForm>(std::make_unique<FakeTray>());
        m_form->Hooks().notify = [this](const QString &t) { m_notices << t; };
        const QString projects = LacaleAppObject()->ProjectsFolder();
        // Reads the recorded choice with a new object, as the next start would. The running
        // program keeps its language, so asking the current object would not show whether the
        // choice was saved.
        const auto nextStart = [&] { return TLacaleAppObject(projects).Language(); };
        QAction *item = m_form->MenuCommand(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        m_notices.clear();
        {
            // Answers the boxes and keeps their texts for as long as it lives. The braces end it
            // before the next one, which gives another answer, is set up.
            test::AnswerMessageBoxes no(QMessageBox::No);
            item->trigger();
            ASSERT_EQ(no.Texts().size(), 1);
            const QString question = no.Texts().first();
            for (const QString &part : c.says)
                EXPECT_TRUE(question.contains(part)) << question.toStdString() << " | " << part.toStdString();
            // The question has to be in the running language and not in the one being chosen:
            // Cyrillic letters when Russian is in force, none when English is.
            EXPECT_EQ(test::HasCyrillic(question), c.running == TLacaleAppObject::Russian) << question.toStdString();
        }
        EXPECT_TRUE(m_notices.isEmpty());
        EXPECT_EQ(nextStart(), c.running);
        {
            test::AnswerMessageBoxes yes(QMessageBox::Yes);
            item->trigger();
            EXPECT_EQ(yes.Texts().size(), 1);
        }
        EXPECT_EQ(m_notices, QStringList{qx::str::dorestartapp.Text()});
        EXPECT_EQ(nextStart(), c.chosen);
        // Back to the language in force: no question, the other choice taken back.
        m_notices.clear();
        // The menu item of the running language: N18 chooses Russian and English1 chooses English.
        QAction *back = m_form->MenuCommand(c.running == TLacaleAppObject::Russian ? QStringLiteral("N18")
                                                                                     : QStringLiteral("English1"));
        {
            test::AnswerMessageBoxes none;
            back->trigger();
            EXPECT_TRUE(none.Texts().isEmpty());
        }
        EXPECT_EQ(m_notices, QStringList{qx::str::dorestartapp.Text()});
        EXPECT_EQ(nextStart(), c.running);
        m_form.reset();
    }
}

namespace {

// A service window that keeps its state in its own ini file, written as it closes.
class StatefulFakeService : public MainWindowFakeService {
public:
    StatefulFakeService(int type, QString file) : MainWindowFakeService(type), m_file(std::move(file)) {}
    // Saving in the destructor makes a failure happen while the main window is closing, too late
    // for the window itself to report it. width() can still be used here because the widget part
    // is destroyed later.
    ~StatefulFakeService() override
    {
        TIniFile ini(m_file);
        ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), width());
    }

private:
    QString m_file;
};

// The box the program shows, as a user sees it: title, icon and text; closed with OK.
struct ShownBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Calls show() and returns the boxes that appeared during it. show() blocks while a box is open,
// so a timer running in the box's own event loop has to find it, record it and press OK. An empty
// result means that no box came up.
std::vector<ShownBox> showAndRecord(const std::function<void()> &show)
{
    std::vector<ShownBox> boxes;
    // Keeps a box from being recorded twice if the timer fires again before it is gone. As a
    // QPointer it turns null with the box, so a later box at the same address is still taken as
    // new.
    QPointer<QMessageBox> last;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == last)
            return;
        last = box;
        boxes.push_back({box->windowTitle(), box->text(), box->icon()});
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    show();
    return boxes;
}

} // namespace

// What the program could not save as it quit (the main window's place in dataparam.ini, a window's own
// state) is said once at the end, in one box titled as an error in the program's language, each file
// with the system's cause.
TEST_F(MainWindow, SavesThatFailOnQuittingAreSaidOnceInOneErrorBox)
{
    (void)TakeFailedSaves();
    const QString blocked = m_home.path() + QStringLiteral("/blocked");
    {
        QFile file(blocked); // a file where the window's folder should be
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString state = blocked + QStringLiteral("/state.ini");
    // With a plain file named blocked in place of the folder, state.ini cannot be created below
    // it. The path is captured by value, since the maker may be kept longer than this test's
    // locals.
    RegisterServiceFactory(kServiceSiteMap, [state] { return new StatefulFakeService(kServiceSiteMap, state); });
    ASSERT_NE(m_form->OpenService(kServiceSiteMap), nullptr);
    const QString settings = m_home.path() + QStringLiteral("/dataparam.ini");
    // dataparam.ini cannot be written while a folder has its name, so the main window's own save
    // fails too and the box has two files to report.
    ASSERT_TRUE(QDir().mkpath(settings)); // a full disk stands in as a folder in the file's place
    m_form->close();
    ASSERT_EQ(g_destroyed, QStringList{QString::number(kServiceSiteMap)});

    const std::vector<ShownBox> shown = showAndRecord([] { TellFailedSaves(nullptr); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    const QStringList lines = shown[0].text.split(u'\n');
    // The heading, an empty line and one line for each of the two files, the main window's first.
    ASSERT_EQ(lines.size(), 4) << shown[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("При выходе не удалось сохранить:"));
    EXPECT_TRUE(lines[1].isEmpty());
    const QString mainPlace = QStringLiteral("Файл %1 не сохранён: ").arg(settings);
    // ENOTDIR is the system's error for a path that runs through something that is not a folder,
    // here the file named blocked. For dataparam.ini just the start of the line is compared, and
    // the loop below checks that a cause follows.
    const QString windowState = QStringLiteral("Файл %1 не сохранён: %2").arg(state, QString::fromLocal8Bit(strerror(ENOTDIR)));
    EXPECT_TRUE(lines[2].startsWith(mainPlace)) << shown[0].text.toStdString();
    EXPECT_EQ(lines[3], windowState);
    for (const QString &line : lines.mid(2))
        EXPECT_FALSE(line.endsWith(QStringLiteral(": "))) << "no cause: " << line.toStdString();
    // Said once: nothing is left to say.
    EXPECT_TRUE(showAndRecord([] { TellFailedSaves(nullptr); }).empty());

    // In English when English is chosen.
    const test::Language english(TLacaleAppObject::English);
    {
        // The first telling emptied the list, so a new failure is needed for the English text. The
        // block ends the TIniFile before the box is asked for, so a write made as late as its
        // destructor is included.
        TIniFile again(state);
        again.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), 1);
    }
    const std::vector<ShownBox> inEnglish = showAndRecord([] { TellFailedSaves(nullptr); });
    ASSERT_EQ(inEnglish.size(), 1u);
    EXPECT_EQ(inEnglish[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(inEnglish[0].text.startsWith(QStringLiteral("These could not be saved on quitting:\n\nThe file %1 was not saved: ").arg(state)))
        << inEnglish[0].text.toStdString();
}
