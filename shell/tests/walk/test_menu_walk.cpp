// Every command a user reaches from the main window: each item of its menus, of the tray icon's menu and
// each link of the quick-start page, triggered over the program's own registrations and a data folder of a
// first start, with every service window open: the service windows name their own commands like the main
// menu's ("N9", "N13", "N16", "N28" ...), and each command must run the very thing it names, not one of
// theirs. What opens is answered or closed as a user would: message boxes with their Escape answer,
// dialogs with Cancel.
#include "FirstStartHome.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/QuickStartLinks.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellStrings.h"
#include "shell/services/WebAddresses.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/ServiceMenuTables.h"
#include "shell/ui/ServiceWindow.h"
#include "shell/ui/UpdateCommands.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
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
    QStringList modals;       // the modal windows that came up, by class (with their caption and text)
    QStringList modalClasses; // the same, their classes only
    QStringList notices;      // the main window's messages
    QStringList addresses;    // pages handed to the desktop's browser
    QStringList services;     // service tabs that opened
    int active = kServiceNone; // the service in front afterwards
    bool shown = false;       // the quick-start page showed its own page again

    std::string Said() const
    {
        return (modals + notices + addresses + services).join(QStringLiteral(" | ")).toStdString();
    }
};

// What a command is for.
struct Target {
    enum Kind {
        Service, // brings the service window of `type` to the front
        Modal,   // shows a modal window of class `detail`
        Address, // hands the page `detail` to the desktop's browser
        Notice,  // says `detail`
        Asks,    // asks `detail` in a message box
        Page,    // the quick-start page shows its local page again
    };
    Kind kind = Service;
    int type = kServiceNone;
    QString detail;
};
Target service(int type) { return {Target::Service, type, {}}; }
Target modal(const char *className) { return {Target::Modal, kServiceNone, QLatin1String(className)}; }
Target address(const QString &page) { return {Target::Address, kServiceNone, page}; }
Target notice(const QString &text) { return {Target::Notice, kServiceNone, text}; }
Target asks(const QString &text) { return {Target::Asks, kServiceNone, text}; }

const QString kMakerSite = QStringLiteral("http://127.0.0.1:9/");

// The main menu's commands and what each is for (the web pages as the maker's site gives them).
QHash<QString, Target> MenuTargets()
{
    const TWebAddresses web = MakeWebAddresses(kMakerSite);
    QHash<QString, Target> t{
        {QStringLiteral("N41"), service(kServiceQuickStart)},
        {QStringLiteral("N50"), service(kServiceParamsMonitor)},
        {QStringLiteral("N90"), service(kServicePositionMonitor)},
        {QStringLiteral("sitemapnew1"), service(kServiceSiteMap)},
        {QStringLiteral("SiteMap5"), service(kServiceSiteMapPoster)},
        {QStringLiteral("N31"), service(kServiceFullSeoAnaliz)},
        {QStringLiteral("N152"), service(kServiceMassCheck)},
        {QStringLiteral("N37"), service(kServiceContentAnaliz)},
        {QStringLiteral("N43"), service(kServiceFindConcurent)},
        {QStringLiteral("N46"), service(kServiceKeyWordsGen)},
        {QStringLiteral("N198"), service(kServiceSynonimizer)},
        {QStringLiteral("N127"), modal("TCheckProxyServiceForm")},
        {QStringLiteral("N151"), modal("TCheckLinkSetOnURLForm")},
        {QStringLiteral("N4"), modal("THtmlTextViewForm")},
        {QStringLiteral("N28"), modal("TOptForm")},
        {QStringLiteral("N39"), modal("TStopWordsForm")},
        // The walk runs in English: switching to Russian asks first (the walk answers No).
        {QStringLiteral("N18"), asks(str::languageswitch_to_ru.Text())},
        {QStringLiteral("English1"), notice(str::dorestartapp.Text())},
        {QStringLiteral("N16"), address(web.help)},
        {QStringLiteral("N6"), address(web.feedback)},
        {QStringLiteral("N14"), address(web.home)},
        {QStringLiteral("N185"), address(web.yandexWebmaster)},
        {QStringLiteral("Google1"), address(web.googleWebmasters)},
        {QStringLiteral("YahooSiteExplorer1"), address(web.yahooSiteExplorer)},
        {QStringLiteral("N196"), address(web.engineUpdates)},
        {QStringLiteral("N13"), modal("TUpdateForm")},
        {QStringLiteral("N9"), modal("Taboutform")},
    };
    const char *const tools[14] = {"N190", "JavaScript1", "CSS1", "N191", "URL11", "N192", "EMail1",
                                   "N193", "URL14", "WHOIS1", "WHOISIP1", "robotstxt1", "title1", "N194"};
    for (int i = 0; i < 14; ++i)
        t.insert(QLatin1String(tools[i]), address(web.tools[i]));
    return t;
}

// The quick-start page's links and what each is for.
QHash<QString, Target> QuickStartTargets()
{
    const TWebAddresses web = MakeWebAddresses(kMakerSite);
    return {
        {QStringLiteral("klink:welcome"), {Target::Page, kServiceNone, {}}},
        {QStringLiteral("klink:gotosite"), address(web.home)},
        {QStringLiteral("klink:sitemapscan"), service(kServiceSiteMap)},
        {QStringLiteral("klink:sitemappost"), service(kServiceSiteMapPoster)},
        {QStringLiteral("klink:fullchekinfo"), service(kServiceFullSeoAnaliz)},
        {QStringLiteral("klink:contentanaliz"), service(kServiceContentAnaliz)},
        {QStringLiteral("klink:checkposfindcon"), service(kServiceFindConcurent)},
        {QStringLiteral("klink:createkeywords"), service(kServiceKeyWordsGen)},
        {QStringLiteral("klink:options"), modal("TOptForm")},
        {QStringLiteral("klink:updates"), modal("TUpdateForm")},
        {QStringLiteral("klink:about"), modal("Taboutform")},
        {QStringLiteral("klink:help"), address(web.help)},
        {QStringLiteral("klink:fullurlmonitor"), service(kServiceParamsMonitor)},
        {QStringLiteral("klink:positionenginemonitor"), service(kServicePositionMonitor)},
        {QStringLiteral("klink:proxycheckservise"), modal("TCheckProxyServiceForm")},
        {QStringLiteral("klink:checkbacklinkserv"), modal("TCheckLinkSetOnURLForm")},
        {QStringLiteral("klink:masspcheckservice"), service(kServiceMassCheck)},
        {QStringLiteral("klink:createsinonimizertext"), service(kServiceSynonimizer)},
    };
}

// Records every modal window that comes up while it lives and closes it: a message box with its Escape
// answer, a dialog rejected (as its Cancel does), from a timer of the loop the window runs.
class ModalCloser {
public:
    explicit ModalCloser(CommandOutcome &seen) : m_seen(seen)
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
            const QString className = QString::fromLatin1(w->metaObject()->className());
            QString what = className + QStringLiteral(": ") + w->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(w))
                what += QStringLiteral(": ") + box->text();
            m_seen.modals << what;
            m_seen.modalClasses << className;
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

    CommandOutcome &m_seen;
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
            store->SetEndpoint(QString::fromLatin1(endpoint), kMakerSite);
        }
        walk::RegisterProgramWindows();
        // The synonymizer's files are the dictionary service's business, not this walk's.
        RegisterSynonimizerGate([] { return true; });
        // One background error, so that the error viewer of "View" has something to show.
        RegisterErrorList({[] { return true; }, [] { return QStringList{QStringLiteral("an error")}; }});
    }
    void TearDown() override
    {
        RegisterSynonimizerGate({});
        ClearModuleObjects();
    }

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

    // Opens every service of the build, each loaded, as a user who has them all open does.
    void openEveryService(TQuorvexAppForm &main)
    {
        for (int type = kServiceNone + 1; type < kServiceTypeCount; ++type) {
            const CommandOutcome seen = run(main, [&] { (void)main.OpenService(type); });
            TServiceWindow *window = main.ServiceWindow(type);
            ASSERT_NE(window, nullptr) << "service " << type << ": " << seen.Said();
            ASSERT_TRUE(test::WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) << type;
        }
        ASSERT_EQ(main.MDInavigate->subWindowList().size(), kServiceTypeCount - 1);
    }

    // Brings the service window of `type` to the front.
    static void bringToFront(TQuorvexAppForm &main, int type)
    {
        for (QMdiSubWindow *sub : main.MDInavigate->subWindowList())
            if (sub->widget() == main.ServiceWindow(type))
                main.MDInavigate->setActiveSubWindow(sub);
        ASSERT_EQ(main.GetActiveFormType(), type);
    }

    // Runs `act` and returns what the user saw of it; service tabs it opened are kept open.
    CommandOutcome run(TQuorvexAppForm &main, const std::function<void()> &act)
    {
        m_outcome = {};
        const QList<QMdiSubWindow *> before = main.MDInavigate->subWindowList();
        {
            ModalCloser closer(m_outcome);
            act();
        }
        for (QMdiSubWindow *sub : main.MDInavigate->subWindowList())
            if (!before.contains(sub))
                m_outcome.services << (sub->widget() ? sub->widget()->objectName() : QStringLiteral("?"));
        m_outcome.active = main.GetActiveFormType();
        return m_outcome;
    }

    // Runs `act` for the command `name` with another service in front than the one it names, and checks
    // that it did exactly what `target` says.
    void expectRuns(TQuorvexAppForm &main, const QString &name, const Target &target, const std::function<void()> &act)
    {
        const int front = target.type == kServiceQuickStart ? kServiceParamsMonitor : kServiceQuickStart;
        bringToFront(main, front);
        const CommandOutcome seen = run(main, act);
        const std::string what = name.toStdString() + " did: " + seen.Said();
        EXPECT_TRUE(seen.services.isEmpty()) << what; // every service is open already
        switch (target.kind) {
        case Target::Service:
            EXPECT_EQ(seen.active, target.type) << what;
            EXPECT_TRUE(seen.modals.isEmpty() && seen.notices.isEmpty() && seen.addresses.isEmpty()) << what;
            break;
        case Target::Modal:
            ASSERT_FALSE(seen.modalClasses.isEmpty()) << what;
            EXPECT_EQ(seen.modalClasses.first(), target.detail) << what;
            EXPECT_TRUE(seen.notices.isEmpty() && seen.addresses.isEmpty()) << what;
            EXPECT_EQ(seen.active, front) << what;
            break;
        case Target::Address:
            EXPECT_EQ(seen.addresses, QStringList{target.detail}) << what;
            EXPECT_TRUE(seen.modals.isEmpty() && seen.notices.isEmpty()) << what;
            EXPECT_EQ(seen.active, front) << what;
            break;
        case Target::Notice:
            EXPECT_EQ(seen.notices, QStringList{target.detail}) << what;
            EXPECT_TRUE(seen.addresses.isEmpty()) << what;
            EXPECT_EQ(seen.active, front) << what;
            break;
        case Target::Asks:
            ASSERT_EQ(seen.modals.size(), 1) << what;
            EXPECT_TRUE(seen.modals.first().endsWith(target.detail)) << what;
            EXPECT_TRUE(seen.notices.isEmpty() && seen.addresses.isEmpty()) << what;
            EXPECT_EQ(seen.active, front) << what;
            break;
        case Target::Page:
            EXPECT_TRUE(seen.shown) << what;
            EXPECT_TRUE(seen.modals.isEmpty() && seen.notices.isEmpty() && seen.addresses.isEmpty()) << what;
            break;
        }
    }

    FirstStartHome m_home;
    CommandOutcome m_outcome;
};

} // namespace

TEST_F(MenuWalk, EveryMenuCommandRunsWhatItNamesWithEveryServiceOpen)
{
    test::Language english(TLacaleAppObject::English);
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    ASSERT_NO_FATAL_FAILURE(openEveryService(*main));
    // The service groups of the menu bar run the active window's commands; the walk goes over the
    // main window's own menus.
    QList<QAction *> commands;
    for (QAction *top : main->menuBar()->actions())
        if (QMenu *menu = top->menu(); menu && !main->ServiceMenus->GroupMenu(menu->objectName()))
            ChoosableCommands(menu, commands);
    // The last command quits.
    QAction *exit = main->MenuCommand(QStringLiteral("N48"));
    ASSERT_TRUE(commands.contains(exit));
    commands.removeAll(exit);

    QHash<QString, Target> targets = MenuTargets();
    // "Windows" lists every open service, each entry bringing its own window to the front.
    for (QAction *entry : main->N2->actions())
        for (int type = kServiceNone + 1; type < kServiceTypeCount; ++type)
            if (main->ServiceWindow(type)->property("Tag").toLongLong() == entry->data().toLongLong())
                targets.insert(entry->objectName(), service(type));
    ASSERT_EQ(main->N2->actions().size(), kServiceTypeCount - 1);

    QStringList walked, disabled;
    for (QAction *command : commands) {
        const QString name = command->objectName();
        if (!name.startsWith(QLatin1String("tab_menu_")))
            EXPECT_EQ(main->MenuCommand(name), command) << name.toStdString();
        // "View" works out its items' states when it opens, as a user opens it.
        for (QObject *owner : command->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(owner))
                emit menu->aboutToShow();
        if (!command->isEnabled()) {
            disabled << name;
            continue;
        }
        ASSERT_TRUE(targets.contains(name)) << name.toStdString() << " is not in the table";
        expectRuns(*main, name, targets.value(name), [command] { command->trigger(); });
        walked << name;
    }
    // Greyed out only: "Minimize to tray" (there is no tray here) and the two partner pages, which have
    // no address in this build.
    EXPECT_EQ(disabled, (QStringList{QStringLiteral("N104"), QStringLiteral("N187"), QStringLiteral("N1ps1")}));
    walked.sort();
    QStringList named = targets.keys();
    named.sort();
    EXPECT_EQ(walked, named);
    // The help other windows open for their own help commands is the main menu's.
    expectRuns(*main, QStringLiteral("N16Click"), MenuTargets().value(QStringLiteral("N16")), [&] { main->N16Click(); });

    bool closed = false;
    QObject::connect(main.get(), &TQuorvexAppForm::ShutdownDone, [&] { closed = true; });
    exit->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
}

// Each service menu group item that follows a command of its window finds that window's own command.
TEST_F(MenuWalk, EveryServiceGroupItemFollowsItsWindowsOwnCommand)
{
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    ASSERT_NO_FATAL_FAILURE(openEveryService(*main));
    int followed = 0;
    for (const menus::Group &group : menus::Groups()) {
        TServiceWindow *window = main->ServiceWindow(group.type);
        ASSERT_NE(window, nullptr) << group.item;
        for (const menus::Row &row : group.rows) {
            if (row.rule != menus::Rule::Source && row.rule != menus::Rule::SourceVisible &&
                row.rule != menus::Rule::CopyAction)
                continue;
            EXPECT_TRUE(window->CommandState(QLatin1String(row.source)).known)
                << group.item << " " << row.item << ": " << row.source;
            ++followed;
        }
    }
    EXPECT_GE(followed, 50);
}

TEST_F(MenuWalk, TrayMenuShowsTheWindowAndQuitsWithEveryServiceOpen)
{
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    ASSERT_NO_FATAL_FAILURE(openEveryService(*main));
    QList<QAction *> commands;
    ChoosableCommands(main->TAppIconMenu, commands);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0], main->MenuCommand(QStringLiteral("N100")));
    EXPECT_EQ(commands[1], main->MenuCommand(QStringLiteral("N102")));
    main->showMinimized();
    ASSERT_TRUE(test::WaitFor([&] { return main->isMinimized(); }));
    commands[0]->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return main->isVisible() && !main->isMinimized(); }));
    EXPECT_EQ(main->MDInavigate->subWindowList().size(), kServiceTypeCount - 1);
    bool closed = false;
    QObject::connect(main.get(), &TQuorvexAppForm::ShutdownDone, [&] { closed = true; });
    commands[1]->trigger();
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
}

TEST_F(MenuWalk, EveryQuickStartLinkRunsWhatItNamesWithEveryServiceOpen)
{
    test::Language english(TLacaleAppObject::English);
    std::unique_ptr<TQuorvexAppForm> main = makeMain();
    ASSERT_NO_FATAL_FAILURE(openEveryService(*main));
    auto *quick = qobject_cast<TQuickStartForm *>(main->ServiceWindow(kServiceQuickStart));
    ASSERT_NE(quick, nullptr);
    const QHash<QString, Target> targets = QuickStartTargets();
    const QStringList links = QuickStartLinkWords();
    EXPECT_EQ(QSet<QString>(links.begin(), links.end()), QSet<QString>(targets.keyBegin(), targets.keyEnd()));
    for (const QString &link : links)
        expectRuns(*main, link, targets.value(link), [&] {
            const QString before = quick->Shown();
            const bool acted = quick->WebBrowser1BeforeNavigate2(link);
            // The page's own welcome link shows the local page again.
            m_outcome.shown = acted && link == QLatin1String("klink:welcome") && !quick->Shown().isEmpty() &&
                              quick->Shown() == before;
        });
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
    main->MenuCommand(QStringLiteral("N127"))->trigger();
    EXPECT_EQ(page, 11);
    EXPECT_EQ(m_outcome.addresses, QStringList{kMakerSite + QStringLiteral("quorvex/help/")});
}
