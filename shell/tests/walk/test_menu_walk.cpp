// Every command a user reaches from the main window: each item of its menus, of the tray icon's menu and
// each link of the quick-start page, triggered over the program's own registrations and a data folder of a
// first start. Each one opens something a user sees (a window, a service tab, a message, a page handed to
// the desktop's browser), and none says that it is not part of this build. What opens is answered or
// closed as a user would: message boxes with their Escape answer, dialogs with Cancel.
#include "FirstStartHome.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/QuickStartLinks.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellStrings.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "shell/ui/UpdateCommands.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// What one command did, as a user sees it.
struct CommandOutcome {
    QStringList modals;    // the modal windows that came up (a message box with its text)
    QStringList notices;   // the main window's messages
    QStringList addresses; // pages handed to the desktop's browser
    QStringList services;  // service tabs that opened
    bool shown = false;    // something else the command is for happened (the window hidden, a page shown)

    bool Nothing() const
    {
        return modals.isEmpty() && notices.isEmpty() && addresses.isEmpty() && services.isEmpty() && !shown;
    }
    std::string Said() const
    {
        return (modals + notices + addresses + services).join(QStringLiteral(" | ")).toStdString();
    }
};

// Records every modal window that comes up while it lives and closes it: a message box with its Escape
// answer, a dialog rejected (as its Cancel does), from a timer of the loop the window runs.
class ModalCloser {
public:
    explicit ModalCloser(QStringList &seen) : m_seen(seen)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeActive(); });
        m_timer.start();
    }

private:
    void closeActive()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (!m_recorded.contains(w)) {
            m_recorded.insert(w);
            QString what = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(": ") + w->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(w))
                what += QStringLiteral(": ") + box->text();
            m_seen << what;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (QAbstractButton *escape = box->escapeButton())
                escape->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    }

    QStringList &m_seen;
    QSet<QWidget *> m_recorded;
    QTimer m_timer;
};

// The commands of a menu and its sub-menus that a user can choose now, depth first.
void ChoosableCommands(QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            ChoosableCommands(a->menu(), out);
        else
            out << a;
    }
}

class MenuWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.Install();
        // The maker's pages and the update server on a closed loopback port: nothing leaves the machine.
        TSettingsStore *store = TSettingsStore::Instance();
        for (const char *endpoint : {"MakerSite", "UpdateServer"}) {
            store->RegisterEndpoint(QString::fromLatin1(endpoint), QString());
            store->SetEndpoint(QString::fromLatin1(endpoint), QStringLiteral("http://127.0.0.1:9/"));
        }
        walk::RegisterProgramWindows();
        // One background error, so that the error viewer of "View" has something to show.
        RegisterErrorList({[] { return true; }, [] { return QStringList{QStringLiteral("an error")}; }});
    }
    void TearDown() override { ClearModuleObjects(); }

    // The main window as the program's start sets it up, with the desktop's browser and the pause
    // between closing service windows replaced.
    std::unique_ptr<TQuorvexAppForm> makeMain()
    {
        auto main = std::make_unique<TQuorvexAppForm>();
        auto &hooks = main->Hooks();
        hooks.openAddress = [this](const QString &address) {
            m_outcome.addresses << address;
            return true;
        };
        // Messages in the program's own box, answered by the closer; their texts are kept.
        hooks.notify = [this, real = hooks.notify](const QString &text) {
            m_outcome.notices << text;
            real(text);
        };
        hooks.closePause = [] {};
        (void)RegisterSettingsWindow(main.get());
        if (TUpdateCommands *updates = RegisterUpdateCommands(main.get()))
            updates->Hooks().online = [] { return false; };
        main->show();
        EXPECT_TRUE(test::WaitFor([&] { return main->isVisible(); }));
        return main;
    }

    // Runs `act` and returns what the user saw of it; service tabs it opened are closed again once loaded.
    CommandOutcome run(TQuorvexAppForm &main, const std::function<void()> &act)
    {
        m_outcome = {};
        const QList<QMdiSubWindow *> before = main.MDInavigate->subWindowList();
        ModalCloser closer(m_outcome.modals);
        act();
        for (QMdiSubWindow *sub : main.MDInavigate->subWindowList()) {
            if (before.contains(sub))
                continue;
            QPointer<QWidget> window = sub->widget();
            m_outcome.services << (window ? window->objectName() : QStringLiteral("?"));
            if (auto *service = qobject_cast<TServiceWindow *>(window.data()))
                EXPECT_TRUE(test::WaitFor([&] { return !service || service->LoadState() == TServiceWindow::Loaded; }))
                    << window->objectName().toStdString();
            sub->close();
            EXPECT_TRUE(test::WaitFor([&] { return window.isNull(); }));
        }
        return m_outcome;
    }

    // Checks what a command did; `name` says which.
    void expectSomethingOpened(const QString &name, const CommandOutcome &seen)
    {
        EXPECT_FALSE(seen.Nothing()) << name.toStdString() << " opens nothing";
        const QString notInBuild = str::appform_notinbuild.Text();
        for (const QString &said : seen.modals + seen.notices)
            EXPECT_FALSE(said.contains(notInBuild)) << name.toStdString() << ": " << said.toStdString();
    }

    FirstStartHome m_home;
    CommandOutcome m_outcome;
};

} // namespace

TEST_F(MenuWalk, EveryMenuCommandOpensWhatItNames)
{
    test::Language english(TLacaleAppObject::English);
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    QList<QAction *> commands;
    for (QAction *top : main->menuBar()->actions())
        if (top->menu() && top->isVisible())
            ChoosableCommands(top->menu(), commands);
    QAction *exit = main->findChild<QAction *>(QStringLiteral("N48"));
    ASSERT_TRUE(commands.contains(exit));
    commands.removeAll(exit);
    EXPECT_GE(commands.size(), 40);

    QStringList walked, disabled;
    for (QAction *command : commands) {
        const QString name = command->objectName();
        // "View" works out its items' states when it opens, as a user opens it.
        for (QObject *owner : command->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(owner))
                emit menu->aboutToShow();
        if (!command->isEnabled()) {
            disabled << name;
            continue;
        }
        const CommandOutcome seen = run(*main, [command] { command->trigger(); });
        expectSomethingOpened(name, seen);
        // The window sent to the task bar (there is no tray here) comes back for the next command.
        if (main->isMinimized())
            main->showNormal();
        walked << name;
    }
    // Greyed out only: "Minimize to tray" (there is no tray here) and the two partner pages, which have
    // no address in this build.
    EXPECT_EQ(disabled, (QStringList{QStringLiteral("N104"), QStringLiteral("N187"), QStringLiteral("N1ps1")}));
    // The proxy checker and the link checker, the settings, About and the updates open their windows.
    for (const char *modal : {"N127", "N151", "N28", "N39", "N9", "N13"})
        EXPECT_TRUE(walked.contains(QLatin1String(modal))) << modal;
    const CommandOutcome checker = run(*main, [&] { main->findChild<QAction *>(QStringLiteral("N127"))->trigger(); });
    ASSERT_EQ(checker.modals.size(), 1) << checker.Said();
    EXPECT_TRUE(checker.modals[0].startsWith(QLatin1String("TCheckProxyServiceForm: "))) << checker.Said();

    bool closed = false;
    QObject::connect(main.get(), &TQuorvexAppForm::ShutdownDone, [&] { closed = true; });
    exit->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
}

TEST_F(MenuWalk, TrayMenuShowsTheWindowAndQuits)
{
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    QList<QAction *> commands;
    ChoosableCommands(main->TAppIconMenu, commands);
    ASSERT_EQ(commands.size(), 2);
    main->showMinimized();
    ASSERT_TRUE(test::WaitFor([&] { return main->isMinimized(); }));
    main->findChild<QAction *>(QStringLiteral("N100"))->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return main->isVisible() && !main->isMinimized(); }));
    bool closed = false;
    QObject::connect(main.get(), &TQuorvexAppForm::ShutdownDone, [&] { closed = true; });
    main->findChild<QAction *>(QStringLiteral("N102"))->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
}

TEST_F(MenuWalk, EveryQuickStartLinkOpensWhatItNames)
{
    test::Language english(TLacaleAppObject::English);
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    main->OpenService(kServiceQuickStart);
    auto *quick = qobject_cast<TQuickStartForm *>(main->ServiceWindow(kServiceQuickStart));
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return quick->LoadState() == TServiceWindow::Loaded; }));
    QMdiSubWindow *quickTab = main->MDInavigate->currentSubWindow();
    ASSERT_EQ(quickTab->widget(), quick);
    const QStringList links = QuickStartLinkWords();
    EXPECT_GE(links.size(), 18);
    for (const QString &link : links) {
        const CommandOutcome seen = run(*main, [&] {
            // The page's own welcome link shows the page again.
            if (quick->WebBrowser1BeforeNavigate2(link) && link == QLatin1String("klink:welcome"))
                m_outcome.shown = true;
        });
        expectSomethingOpened(link, seen);
        main->MDInavigate->setActiveSubWindow(quickTab);
    }
    const CommandOutcome checker = run(*main, [&] { quick->WebBrowser1BeforeNavigate2(QStringLiteral("klink:proxycheckservise")); });
    ASSERT_EQ(checker.modals.size(), 1) << checker.Said();
    EXPECT_TRUE(checker.modals[0].startsWith(QLatin1String("TCheckProxyServiceForm: "))) << checker.Said();
}

// The proxy checker's "Service settings" opens the settings window on the checker's page; its help
// command opens the help pages.
TEST_F(MenuWalk, ProxyCheckerOpensItsSettingsPageAndHelp)
{
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    int page = -1;
    test::WhenModalOfTypeShows<TCheckProxyServiceForm>([&](TCheckProxyServiceForm *checker) {
        test::WhenModalOfTypeShows<TOptForm>([&](TOptForm *settings) {
            page = settings->CurrentPage();
            settings->Button1->click();
        });
        ASSERT_TRUE(checker->Command(QStringLiteral("Options"))->isEnabled());
        checker->Command(QStringLiteral("Options"))->trigger();
        checker->Command(QStringLiteral("Help"))->trigger();
        checker->reject();
    });
    main->findChild<QAction *>(QStringLiteral("N127"))->trigger();
    EXPECT_EQ(page, 11);
    EXPECT_EQ(m_outcome.addresses, QStringList{QStringLiteral("http://127.0.0.1:9/quorvex/help/")});
}
