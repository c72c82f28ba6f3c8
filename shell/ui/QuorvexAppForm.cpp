/*
 * Runs the main window: a tabbed area of service windows, the menus and tray icon that open them,
 * a progress strip, and the shutdown. Menu items lead to OpenService, runCommand or GoToWebPage;
 * OpenService keeps one record per tab in m_records, and a change of tab goes through
 * UpdateAllMenuWindow to refresh the menus and the quit key. Notices, the browser and program
 * launches go through m_hooks, which the constructor fills before anything can use them. Closing
 * is staged by m_quitting and m_closed: RequestQuit stops the workers, quitStep clears the windows
 * on top, and closeEvent does the final work once.
 */
#include "QuorvexAppForm.h"

#include "AppTray.h"
#include "ClickLabel.h"
#include "ServiceMenuGroups.h"
#include "ServiceWindow.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ipc/MessagesResiver.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/threads/ThreadsStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/CompanionLink.h"
#include "shell/services/MainFormPlacement.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/PassiveMode.h"
#include "shell/services/PassiveRun.h"
#include "shell/services/ShellStrings.h"
#include "settings/SettingsStore.h"
#include "foundation/helpers/FileHelpers.h"
#include "foundation/ini/IniFile.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Shared by the Exit item and updateQuitKeys, which looks for the same keys among a service
// window's commands.
constexpr QKeyCombination kQuitKeys = Qt::CTRL | Qt::Key_Q;

QString dataIniPath() { return qx::DataPath(QStringLiteral("dataparam.ini")); }

// Waits 300 ms in a nested event loop, so that timers, repaints and posted events go on between
// two closings; a plain sleep would freeze them.
void defaultPause()
{
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The order of the steps matters: the hooks come first, then the widgets, then the addresses that
// the menus copy, then the menus, and after them the tray, the timers, the message receiver and
// the saved placement. A null `tray` means the system one.
TQuorvexAppForm::TQuorvexAppForm(std::unique_ptr<qx::TAppTray> tray, QWidget *parent)
    : QMainWindow(parent), m_tray(tray ? std::move(tray) : std::make_unique<qx::TSystemAppTray>())
{
    setObjectName(QStringLiteral("TQuorvexAppForm"));
    // The design size has to be set before LoadFormPosition, which reads it back as the basis of
    // the first-start size.
    resize(758, 614);
    // The hourglass of the libraries' busy scopes is the application's override cursor.
    qx::SetBusyCursorHandler([](bool busy) {
        // Qt keeps override cursors on a stack, so each busy call needs its own matching call with
        // false; one left out would leave the hourglass showing.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    m_hooks.openAddress = [this](const QString &address) {
        // An opener that starts and then finds no browser says so when it ends.
        QPointer<TQuorvexAppForm> self(this);
        // The callback may run after this window is gone, hence the guarded pointer. It covers the
        // late failure only; a false return is reported by GoToWebPage.
        return qx::OpenWithDesktop(QUrl(address), [self, address] {
            if (self)
                self->m_hooks.notify(qx::Format(qx::str::cannot_open_address, {qx::FormatArg::fromStr(address)}));
        });
    };
    m_hooks.notify = [this](const QString &text) {
        TDefaultMessageBox box(this);
        box.SetText(text);
        box.Execute();
    };
    m_hooks.askCleanup = [this](const QString &question) {
        TDefaultMessageBox box(this);
        box.SetText(question);
        box.setbutton(TDefaultMessageBox::mYesNoCancel);
        box.setsound(TDefaultMessageBox::mQuestion);
        const int code = box.Execute();
        // A code other than mrYes and mrNo counts as Cancel, so an unexpected result is never
        // taken as consent.
        return code == TDefaultMessageBox::mrYes  ? qx::CleanupAnswer::Yes
               : code == TDefaultMessageBox::mrNo ? qx::CleanupAnswer::No
                                                  : qx::CleanupAnswer::Cancel;
    };
    m_hooks.closePause = defaultPause;
    m_hooks.launch = [](const QString &program, const QStringList &args) { return qx::OpenProgram(program, args); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildStatusStrip();
    layout->addWidget(Panel1);
    MDInavigate = new QMdiArea(central);
    MDInavigate->setObjectName(QStringLiteral("MDInavigate"));
    MDInavigate->setViewMode(QMdiArea::TabbedView);
    MDInavigate->setTabPosition(QTabWidget::South);
    MDInavigate->setTabsClosable(true);
    MDInavigate->setTabsMovable(true);
    MDInavigate->setDocumentMode(true);
    layout->addWidget(MDInavigate, 1);
    auto *bar = new QWidget(central);
    buildTabCommands(bar);
    layout->addWidget(bar);
    setCentralWidget(central);
    // Qt also emits this with a null window when the last active tab is deactivated, so the update
    // asks the area for its current window and ignores the argument.
    connect(MDInavigate, &QMdiArea::subWindowActivated, this, [this] { UpdateAllMenuWindow(); });
    // Ctrl+Q follows the focus into and out of a window that has a command of its own on it; looked at
    // once the change is over (the focus also moves while a window is being torn down).
    connect(qApp, &QApplication::focusChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { updateQuitKeys(); });
    });

    if (auto *store = qx::TSettingsStore::Instance()) {
        // The endpoint is registered before it is read, and both happen before buildMenus, because
        // the link items take their addresses at creation and do not look at m_addresses again.
        store->RegisterEndpoint(QString::fromLatin1(qx::kMakerSiteEndpoint), QString());
        m_addresses = qx::MakeWebAddresses(store->Endpoint(QString::fromLatin1(qx::kMakerSiteEndpoint)));
    }
    buildMenus();

    // The tray.
    TAppIcon = m_tray.get();
    TAppIconMenu = new QMenu(this);
    TAppIconMenu->setObjectName(QStringLiteral("TAppIconMenu"));
    addCommand(TAppIconMenu, "N100", qx::str::appform_trayshow, [this] { N100Click(); });
    addCommand(TAppIconMenu, "N102", qx::str::appform_trayexit, [this] {
        qx::BusyCursor busy;
        close();
    });
    TAppIcon->SetMenu(TAppIconMenu);
    TAppIcon->SetVisible(false);
    connect(TAppIcon, &qx::TAppTray::Clicked, this, [this] { N100Click(); });
    connect(TAppIcon, &qx::TAppTray::BalloonClicked, this, [this] { N4Click(); });

    // Timers.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(350);
    Timer2->setSingleShot(true);
    ErrorsLogScaner = new QTimer(this);
    ErrorsLogScaner->setObjectName(QStringLiteral("ErrorsLogScaner"));
    ErrorsLogScaner->setInterval(300);
    connect(ErrorsLogScaner, &QTimer::timeout, this, [this] { ErrorsLogScanerTimer(); });
    ErrorsLogScaner->start();
    ExitTmerData = new QTimer(this);
    ExitTmerData->setObjectName(QStringLiteral("ExitTmerData"));
    ExitTmerData->setInterval(800);
    ExitTmerData->setSingleShot(true);
    connect(ExitTmerData, &QTimer::timeout, this, [this] { ExitTmerDataTimer(); });

    // FormCreate.
    if (!qx::PassiveMode())
        LoadFormLanguage(this);
    Messager1 = new TMessagesResiver(this);
    Messager1->setObjectName(QStringLiteral("Messager1"));
    Messager1->SetMessageTitle(QString::fromLatin1(qx::words::kAppWindowTitle));
    if (!Messager1->IsListening())
        qWarning() << "another instance holds" << qx::words::kAppWindowTitle << "- running without a message receiver";
    Messager1->OnGetStringMessage = [this](const QString &text) { Messager1GetStringMessage(text); };
    TAppIcon->SetToolTip(qx::AppCaption());
    setWindowTitle(qx::AppCaption());
    // OpenService appends "projects/sitemap/" directly to this path, so it has to end with a
    // slash.
    m_appPath = qx::DataRoot();
    LoadFormPosition();
    qx::TShellServices::SetInstance(this);
    m_quitTimer = new QTimer(this);
    m_quitTimer->setObjectName(QStringLiteral("QuitTimer"));
    m_quitTimer->setInterval(100);
    connect(m_quitTimer, &QTimer::timeout, this, &TQuorvexAppForm::quitStep);
    // Done after m_quitTimer is made, because RequestQuit starts that timer. From here on a
    // termination signal closes this window in the ordinary way and no longer just ends the event
    // loop.
    qx::SetQuitRequest([this](bool ask) { RequestQuit(ask); });
}

TQuorvexAppForm::~TQuorvexAppForm()
{
    // Withdrawn first, so that a signal handled during the teardown cannot call into a
    // half-destroyed window.
    qx::SetQuitRequest({});
    // The windows still open go with the area, after this object's members: they must not call back.
    MDInavigate->disconnect(this);
    for (const Record &r : m_records)
        if (r.subObject)
            r.subObject->disconnect(this);
    // Another window may have registered itself since; only this one's own registration is taken
    // back.
    if (qx::TShellServices::Instance() == this)
        qx::TShellServices::SetInstance(nullptr);
}

// ------------------------------------------------------------------------------------------ layout

QAction *TQuorvexAppForm::addCommand(QMenu *menu, const char *name, const QString &caption, std::function<void()> run)
{
    QAction *action = menu->addAction(caption);
    // The object name is also the key for lookups: MenuCommand is asked for names such as "N16"
    // and "N104", so renaming an item here breaks those calls.
    action->setObjectName(QString::fromLatin1(name));
    m_menuCommands.Hold(action);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

QAction *TQuorvexAppForm::addLink(QMenu *menu, const char *name, const QString &caption, const QString &address)
{
    QAction *action = addCommand(menu, name, caption, {});
    // The click handler below reads the address from the tool tip at the moment of the click, so
    // the tool tip is working data here and not just a hint.
    action->setToolTip(address);
    // Kept apart from the tool tip, which shows the caption when the address is empty.
    action->setProperty(qx::kLinkAddressProperty, address);
    // A link without an address is greyed out, yet RunMenuCommand can still tell the user why,
    // through the property set above.
    action->setEnabled(!address.isEmpty());
    // addCommand was given an empty function, which would throw if it were called. Its connection
    // has to go before the link's own handler is connected.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this, action] {
        qx::BusyCursor busy;
        GoToWebPage(action->toolTip());
    });
    return action;
}

// Menus and items appear in the order in which they are added. For items that go through
// runCommand, the string passed on is the item's own object name, and it selects either a function
// set by SetCommand or a registered dialog factory; both strings have to change together.
void TQuorvexAppForm::buildMenus()
{
    using namespace qx;
    QMenuBar *bar = menuBar();
    QMenu *services = bar->addMenu(str::appform_topmenus[0]);
    services->setObjectName(QStringLiteral("N1"));
    auto opener = [this](int type) { return [this, type] { OpenService(type); }; };
    // The caption table is indexed by the service type itself, so the order of appform_servitems
    // has to follow the kService constants.
    QAction *quick = addCommand(services, "N41", str::appform_servitems[kServiceQuickStart], opener(kServiceQuickStart));
    quick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QMenu *monitoring = services->addMenu(str::appform_servmenus[0]);
    addCommand(monitoring, "N50", str::appform_servitems[kServiceParamsMonitor], opener(kServiceParamsMonitor));
    addCommand(monitoring, "N90", str::appform_servitems[kServicePositionMonitor], opener(kServicePositionMonitor));
    QMenu *sitemap = services->addMenu(str::appform_servmenus[1]);
    addCommand(sitemap, "sitemapnew1", str::appform_servitems[kServiceSiteMap], opener(kServiceSiteMap));
    addCommand(sitemap, "SiteMap5", str::appform_servitems[kServiceSiteMapPoster], opener(kServiceSiteMapPoster));
    QMenu *analysis = services->addMenu(str::appform_servmenus[2]);
    addCommand(analysis, "N31", str::appform_servitems[kServiceFullSeoAnaliz], opener(kServiceFullSeoAnaliz));
    addCommand(analysis, "N152", str::appform_servitems[kServiceMassCheck], opener(kServiceMassCheck));
    addCommand(analysis, "N37", str::appform_servitems[kServiceContentAnaliz], opener(kServiceContentAnaliz));
    addCommand(analysis, "N43", str::appform_servitems[kServiceFindConcurent], opener(kServiceFindConcurent));
    addCommand(analysis, "N46", str::appform_servitems[kServiceKeyWordsGen], opener(kServiceKeyWordsGen));
    QMenu *text = services->addMenu(str::appform_servmenus[3]);
    addCommand(text, "N198", str::appform_servitems[kServiceSynonimizer], opener(kServiceSynonimizer));
    QMenu *extra = services->addMenu(str::appform_servmenus[4]);
    addCommand(extra, "N127", str::appform_proxycheck, [this] { runCommand(QStringLiteral("N127")); });
    addCommand(extra, "N151", str::appform_linkcheck, [this] { runCommand(QStringLiteral("N151")); });
    services->addSeparator();
    m_quit = addCommand(services, "N48", str::appform_exit, [this] { close(); });
    // Ctrl+Q, the desktops' quit keys, unless the active service window has a command of its own on them.
    m_quit->setShortcut(kQuitKeys);

    N2 = bar->addMenu(str::appform_topmenus[1]);
    N2->setObjectName(QStringLiteral("N2"));
    // Hidden while there are no tabs; UndateWinMenu shows it again. Its action exists all the
    // same, since the service menu groups use it as the anchor they are placed before.
    N2->menuAction()->setVisible(false);
    winmenuGroup = new QActionGroup(this);
    winmenuGroup->setExclusive(true);
    // The services' own commands, before "&Окна", following the active service window.
    ServiceMenus = new TServiceMenuGroups(bar, N2->menuAction(), [this]() -> TServiceWindow * {
        QMdiSubWindow *sub = MDInavigate ? MDInavigate->currentSubWindow() : nullptr;
        return sub ? qobject_cast<TServiceWindow *>(sub->widget()) : nullptr;
    }, &MenuOptions(), this);
    connect(this, &TQuorvexAppForm::ServiceMenusChanged, ServiceMenus, &TServiceMenuGroups::UpdateVisibility);

    viewMenu = bar->addMenu(str::appform_topmenus[2]);
    viewMenu->setObjectName(QStringLiteral("N103"));
    addCommand(viewMenu, "N104", str::appform_totray, [this] { MinimizeToTray(); });
    N4 = addCommand(viewMenu, "N4", str::appform_errorsview, [this] { N4Click(); });
    // The tool tip keeps the caption without a count. N103Click builds the visible text from it
    // each time, so counts do not pile up behind one another.
    N4->setToolTip(str::appform_errorsview);
    connect(viewMenu, &QMenu::aboutToShow, this, [this] { N103Click(); });

    QMenu *params = bar->addMenu(str::appform_topmenus[3]);
    params->setObjectName(QStringLiteral("N27"));
    addCommand(params, "N28", str::appform_settings, [this] { runCommand(QStringLiteral("N28")); });
    addCommand(params, "N39", str::appform_stopwords, [this] { runCommand(QStringLiteral("N39")); });
    N17 = params->addMenu(str::appform_language);
    N17->setObjectName(QStringLiteral("N17"));
    N18 = addCommand(N17, "N18", str::appform_russian, [this] { N18Click(TLacaleAppObject::Russian); });
    English1 = addCommand(N17, "English1", str::appform_english, [this] { N18Click(TLacaleAppObject::English); });
    N18->setCheckable(true);
    English1->setCheckable(true);
    connect(N17, &QMenu::aboutToShow, this, [this] { N17Click(); });

    QMenu *about = bar->addMenu(str::appform_topmenus[4]);
    about->setObjectName(QStringLiteral("N8"));
    QAction *help = addLink(about, "N16", str::appform_help, m_addresses.help);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    addLink(about, "N6", str::appform_feedback, m_addresses.feedback);
    addLink(about, "N14", str::appform_homepage, m_addresses.home);
    QMenu *resources = about->addMenu(str::appform_resources);
    resources->setObjectName(QStringLiteral("N184"));
    addLink(resources, "N185", str::appform_links[0], m_addresses.yandexWebmaster);
    addLink(resources, "Google1", str::appform_links[1], m_addresses.googleWebmasters);
    addLink(resources, "YahooSiteExplorer1", str::appform_links[2], m_addresses.yahooSiteExplorer);
    addLink(resources, "N187", str::appform_links[3], m_addresses.linkExchange);
    addLink(resources, "N1ps1", str::appform_links[4], m_addresses.catalogueRegistration);
    // Item i takes its name from this table, its caption from appform_tools and its address from
    // m_addresses.tools. A new tool needs the same index in all three, and the loop's limit of 14
    // has to grow with them.
    static const char *const kToolItems[14] = {"N190", "JavaScript1", "CSS1", "N191", "URL11", "N192", "EMail1",
                                               "N193", "URL14", "WHOIS1", "WHOISIP1", "robotstxt1", "title1", "N194"};
    resources->addSeparator();
    for (int i = 0; i < 14; ++i)
        addLink(resources, kToolItems[i], str::appform_tools[i], m_addresses.tools[i]);
    addLink(about, "N196", str::appform_engineupdates, m_addresses.engineUpdates);
    about->addSeparator();
    addCommand(about, "N13", str::appform_checkupdates, [this] { runCommand(QStringLiteral("N13")); });
    addCommand(about, "N9", str::appform_about, [this] { runCommand(QStringLiteral("N9")); });
}

void TQuorvexAppForm::buildStatusStrip()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 2, 6, 2);
    allstatuslabel = new QLabel(qx::str::appform_statusdesign, Panel1);
    allstatuslabel->setObjectName(QStringLiteral("allstatuslabel"));
    allstatusprogress = new QProgressBar(Panel1);
    allstatusprogress->setObjectName(QStringLiteral("allstatusprogress"));
    allstoplabel = new qx::ClickLabel(qx::str::appform_stoplink, Panel1);
    allstoplabel->setObjectName(QStringLiteral("allstoplabel"));
    allstoplabel->SetHoverColors(true);
    connect(allstoplabel, &qx::ClickLabel::clicked, this, [this] {
        // Progress can show the strip without a Begin, and a caller may pass no stop function; the
        // link then does nothing.
        if (m_stop)
            m_stop();
    });
    row->addWidget(allstatuslabel, 1);
    row->addWidget(allstatusprogress, 1);
    row->addWidget(allstoplabel);
    Panel1->hide();
}

void TQuorvexAppForm::buildTabCommands(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->addStretch(1);
    // Makes one button of the tab bar. An arrow wins over the text, so the text is used only with
    // Qt::NoArrow, as for the close button.
    auto add = [&](const char *name, const QString &hint, Qt::ArrowType arrow, const QString &text,
                   std::function<void()> run) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setAutoRaise(true);
        if (arrow != Qt::NoArrow)
            button->setArrowType(arrow);
        else
            button->setText(text);
        connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
        row->addWidget(button);
        return button;
    };
    add("MDInavigatePrev", qx::str::appform_tabprev, Qt::LeftArrow, {}, [this] { MDInavigate->activatePreviousSubWindow(); });
    add("MDInavigateNext", qx::str::appform_tabnext, Qt::RightArrow, {}, [this] { MDInavigate->activateNextSubWindow(); });
    m_tabList = add("MDInavigateList", qx::str::appform_tablist, Qt::DownArrow, {}, [this] { showTabList(); });
    add("MDInavigateClose", qx::str::appform_tabclose, Qt::NoArrow, QStringLiteral("×"), [this] {
        // There is no current window when no tab is open. close() lets the window refuse, unlike
        // the deletion in CloseAllOpenedServices.
        if (QMdiSubWindow *sub = MDInavigate->currentSubWindow())
            sub->close();
    });
}

void TQuorvexAppForm::showTabList()
{
    QMenu menu(this);
    for (QMdiSubWindow *sub : MDInavigate->subWindowList(QMdiArea::CreationOrder)) {
        QAction *a = menu.addAction(sub->windowTitle());
        connect(a, &QAction::triggered, this, [this, sub] { MDInavigate->setActiveSubWindow(sub); });
    }
    // The bar lies at the bottom of the window, so the list opens upwards: with the button's top
    // at y = 600 and a list 120 high, it starts at y = 480 and ends at the button.
    menu.exec(m_tabList->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}

// A function set here takes precedence over a dialog factory of the same name, and setting an item
// again replaces its earlier function.
void TQuorvexAppForm::SetCommand(const QString &item, std::function<void()> run) { m_commands.insert(item, std::move(run)); }

void TQuorvexAppForm::runCommand(const QString &item)
{
    // Works on a copy of the function, so a command may change m_commands while it runs. An
    // unknown item gives an empty function and falls through to the factories.
    if (const auto run = m_commands.value(item)) {
        qx::BusyCursor busy;
        // Exceptions must not travel out through Qt's event handling, so a failing command ends in
        // a notice.
        try {
            run();
        } catch (const std::exception &e) {
            m_hooks.notify(QString::fromUtf8(e.what()));
        }
        return;
    }
    const qx::CommandFactory factory = qx::CommandFactoryFor(item);
    if (!factory) {
        m_hooks.notify(qx::str::appform_notinbuild);
        return;
    }
    // The hourglass only while the window is made: the user works in it with the normal cursor.
    std::unique_ptr<QDialog> dialog;
    {
        qx::BusyCursor busy;
        try {
            dialog.reset(factory(this));
        } catch (const std::exception &e) {
            dialog.reset();
            m_hooks.notify(QString::fromUtf8(e.what()));
            return;
        }
    }
    // A factory may return null, and then nothing is shown. After exec() the unique_ptr deletes
    // the dialog at once, so it does not stay on as a child of the main window until the program
    // ends.
    if (dialog)
        dialog->exec();
}

// ------------------------------------------------------------------------------------------ services

TServiceWindow *TQuorvexAppForm::ServiceWindow(int type) const
{
    for (const Record &r : m_records)
        if (r.window && r.window->ServiceType() == type)
            return r.window;
    return nullptr;
}

// Keeps one window per service type. Null comes back both when an existing window was only brought
// forward and when nothing could be opened, so callers must not read null as a failure; a pointer
// means a window made by this very call.
QObject *TQuorvexAppForm::OpenService(int type)
{
    if (TServiceWindow *existing = ServiceWindow(type)) {
        for (const Record &r : m_records)
            if (QMdiSubWindow *sub = r.sub(); sub && r.window == existing) {
                sub->show();
                MDInavigate->setActiveSubWindow(sub);
            }
        return nullptr;
    }
    // Tested only for a new window: one that is already open was brought forward above without
    // this question.
    if (type == qx::kServiceSynonimizer && !qx::SynonimizerMayStart()) {
        m_hooks.notify(qx::str::synonimizernotstart);
        return nullptr;
    }
    const qx::ServiceFactory factory = qx::ServiceFactoryFor(type);
    if (!factory) {
        m_hooks.notify(qx::str::appform_notinbuild);
        return nullptr;
    }
    qx::BusyCursor busy;
    if (type == qx::kServiceSiteMap) {
        qx::TSitemapCleanupHooks cleanup;
        cleanup.ask = m_hooks.askCleanup;
        cleanup.showSites = [this](const QStringList &sites) {
            THtmlTextViewForm view(this);
            view.setWindowTitle(qx::str::sitemapoldversionlist);
            view.SetText(sites.join(QStringLiteral("\r\n")));
            view.exec();
        };
        // Runs before the factory, so giving up here leaves no tab, no record and no used number
        // behind.
        if (!qx::RunSitemapCleanup(m_appPath + QStringLiteral("projects/sitemap/"), cleanup))
            return nullptr;
    }
    TServiceWindow *window = nullptr;
    try {
        // The window is made without a parent; the tab area takes it over in addSubWindow. Until
        // then nothing has been recorded, so an exception or a null result needs no undoing.
        window = factory();
    } catch (const std::exception &e) {
        m_hooks.notify(QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!window)
        return nullptr;
    const int64_t number = FServiceCounter;
    // The property holds the low 32 bits of the number: 5 stays 5, while 4294967297 becomes 1. The
    // record and the menu entry keep the full 64-bit number.
    window->setProperty("Tag", int(uint32_t(uint64_t(number))));
    QMdiSubWindow *sub = MDInavigate->addSubWindow(window);
    // Closing the tab has to destroy it, because the destroyed() signal connected below is what
    // removes the record and the menu entry.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    FLastService = window;

    QAction *entry = N2->addAction(window->windowTitle());
    entry->setObjectName(QStringLiteral("tab_menu_%1").arg(number));
    entry->setCheckable(true);
    entry->setData(QVariant::fromValue<qint64>(number));
    winmenuGroup->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, entry] { SelectTab(entry); });
    connect(window, &QWidget::windowTitleChanged, entry, &QAction::setText);
    connect(sub, &QObject::destroyed, this, [this](QObject *gone) { CloseOpenService(gone); });
    // Recorded before the window is shown: activating the tab already runs UpdateAllMenuWindow,
    // which goes through m_records to set the check marks.
    m_records.push_back({sub, window, number, entry});

    sub->showMaximized();
    MDInavigate->setActiveSubWindow(sub);
    // While the program is in the background the activation above does not last. The tab is
    // remembered here, and changeEvent brings it forward when the main window becomes active.
    if (!isActiveWindow())
        m_toFront = sub;
    UpdateAllMenuWindow();
    // Counted only after a complete opening, so refused and failed attempts use up no number.
    ++FServiceCounter;
    return window;
}

QMdiSubWindow *TQuorvexAppForm::Record::sub() const
{
    // The cast gives null once the tab is gone, and also during its destruction, when only the
    // QObject part is left. Callers therefore test the result before using it.
    return qobject_cast<QMdiSubWindow *>(subObject.data());
}

void TQuorvexAppForm::CloseOpenService(const QObject *sub)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        // The stored pointer may already read as null when destroyed() arrives, so an empty record
        // counts as the one that went. Deleting the action also takes it out of the menu and the
        // action group.
        if (it->subObject == sub || it->subObject.isNull()) {
            delete it->entry;
            m_records.erase(it);
            break;
        }
    }
    // The area forgets the window after this signal; follow it once it has.
    QTimer::singleShot(0, this, [this] { UpdateAllMenuWindow(); });
}

void TQuorvexAppForm::SelectTab(QAction *entry)
{
    for (const Record &r : m_records)
        if (QMdiSubWindow *sub = r.sub(); sub && r.entry == entry) {
            // Shown first, because the tab area does not activate a hidden window.
            sub->show();
            MDInavigate->setActiveSubWindow(sub);
            return;
        }
}

int TQuorvexAppForm::GetActiveFormType() const
{
    // currentSubWindow, not activeSubWindow: the latter is null while a dialog has the focus.
    QMdiSubWindow *sub = MDInavigate->currentSubWindow();
    auto *window = sub ? qobject_cast<TServiceWindow *>(sub->widget()) : nullptr;
    if (!window)
        return qx::kServiceNone;
    const int type = window->ServiceType();
    // A number outside the known types is reported as kServiceNone, so listeners of
    // ServiceMenusChanged get only types they can handle.
    return qx::IsServiceType(type) ? type : qx::kServiceNone;
}

QAction *TQuorvexAppForm::ServiceGroupsAnchor() const { return N2->menuAction(); }

void TQuorvexAppForm::UndateWinMenu()
{
    QMdiSubWindow *current = MDInavigate->currentSubWindow();
    // The whole menu disappears with the last tab; otherwise the loop moves the check mark to the
    // entry of the current tab.
    N2->menuAction()->setVisible(current != nullptr);
    for (const Record &r : m_records)
        if (r.entry)
            r.entry->setChecked(r.sub() == current);
}

// Decides whether Ctrl+Q belongs to Exit or to the current service window. It runs after each
// change of tab or focus, and it touches the shortcut only when the answer has changed.
void TQuorvexAppForm::updateQuitKeys()
{
    const QKeySequence quit(kQuitKeys);
    bool taken = false;
    if (QMdiSubWindow *sub = MDInavigate->currentSubWindow(); sub && sub->widget()) {
        // A window's own key applies while the focus is in it (its commands' keys are the window's and
        // its children's): there the key is the window's, anywhere else it quits.
        const QWidget *focus = QApplication::focusWidget();
        const bool focused = focus && (focus == sub->widget() || sub->widget()->isAncestorOf(focus));
        for (const QAction *a : sub->widget()->findChildren<QAction *>()) {
            // Away from the window, only its commands with a wider scope count. Take a command on
            // Ctrl+Q limited to the window and its children: with the focus in the page the key is
            // the command's, and with the focus elsewhere it is Exit's again.
            const bool applies = focused || (a->shortcutContext() != Qt::WidgetWithChildrenShortcut &&
                                             a->shortcutContext() != Qt::WidgetShortcut);
            taken = taken || (applies && a->shortcuts().contains(quit));
        }
    }
    // Two commands on one key would leave the key doing nothing at all; the menu shows the key where it quits.
    if (m_quit->shortcut() != (taken ? QKeySequence() : quit))
        m_quit->setShortcut(taken ? QKeySequence() : quit);
}

// The common refresh after a tab is opened, activated or closed. The signal goes out last, when
// the quit key and the window menu already match the current tab, and it carries kServiceNone if
// no service window is current.
void TQuorvexAppForm::UpdateAllMenuWindow()
{
    updateQuitKeys();
    UndateWinMenu();
    emit ServiceMenusChanged(GetActiveFormType());
}

void TQuorvexAppForm::CloseAllOpenedServices()
{
    try {
        for (;;) {
            // The list is read anew in each round, since the events processed below may have
            // closed other tabs as well.
            const QList<QMdiSubWindow *> subs = MDInavigate->subWindowList(QMdiArea::CreationOrder);
            if (subs.isEmpty())
                break;
            // Deleted and not closed, so no window can refuse at this stage. The newest tab goes
            // first, and its destroyed() signal makes CloseOpenService drop the record.
            delete subs.last();
            QCoreApplication::processEvents();
            if (MDInavigate->subWindowList().isEmpty())
                break;
            // The pause falls between two closings and not after the last: three tabs take two
            // pauses, 600 ms with the default hook.
            m_hooks.closePause();
        }
    } catch (const std::exception &e) {
        qWarning() << "closing the services:" << e.what();
    }
}

// ------------------------------------------------------------------------------------------ status strip

void TQuorvexAppForm::Begin(const QString &text, int max, std::function<void()> stop)
{
    allstatuslabel->setText(text);
    // A maximum of 0 makes Qt show a moving busy bar with no percentage, which suits a run of
    // unknown length.
    allstatusprogress->setMaximum(max);
    allstatusprogress->setValue(0);
    // Kept until End, so whatever the function captures has to stay valid for the whole run. A
    // second Begin replaces the function of the first.
    m_stop = std::move(stop);
    Panel1->show();
}

void TQuorvexAppForm::Progress(const QString &text, int position)
{
    // isHidden looks at the strip's own state only. isVisible would also be false while the main
    // window itself is in the tray, and each step would then call show() for nothing.
    if (Panel1->isHidden())
        Panel1->show();
    allstatuslabel->setText(text);
    allstatusprogress->setValue(position);
}

void TQuorvexAppForm::End(const QString &text)
{
    allstatuslabel->setText(text);
    allstatusprogress->setValue(allstatusprogress->maximum());
    Panel1->hide();
    // Releases the function with everything it captured, so a finished run cannot be stopped
    // through a strip shown later by Progress.
    m_stop = nullptr;
}

// ------------------------------------------------------------------------------------------ web

bool TQuorvexAppForm::GoToWebPage(const QString &address)
{
    // True means that the opener took the address, not that a page appeared. The test sees the
    // address as it came; the surrounding spaces are removed only for opening and for the
    // messages.
    if (!qx::IsOpenableWebAddress(address)) {
        qWarning() << "not a web address, not opened:" << address;
        // A page whose address is not set (no maker site configured) or not a web address: said so too.
        m_hooks.notify(address.trimmed().isEmpty()
                           ? qx::str::no_address_set.Text()
                           : qx::Format(qx::str::cannot_open_address, {qx::FormatArg::fromStr(address.trimmed())}));
        return false;
    }
    if (m_hooks.openAddress(address.trimmed()))
        return true;
    // No browser (or mail program) to hand it to: the user learns why nothing opened.
    m_hooks.notify(qx::Format(qx::str::cannot_open_address, {qx::FormatArg::fromStr(address.trimmed())}));
    return false;
}

void TQuorvexAppForm::N16Click()
{
    qx::BusyCursor busy;
    if (QAction *help = MenuCommand(QStringLiteral("N16")))
        GoToWebPage(help->toolTip());
}

bool TQuorvexAppForm::RunMenuCommand(const QString &item)
{
    // True means that the item did something, even if that was only the notice about a missing
    // address. False is left for an unknown name and for an ordinary command that is disabled at
    // the moment.
    QAction *action = MenuCommand(item);
    if (!action)
        return false;
    // Qt ignores trigger() on a disabled action, so without this test the caller would be told
    // that a command ran when it had not.
    if (action->isEnabled()) {
        action->trigger();
        return true;
    }
    // A page whose address is not set: the user hears so instead of nothing happening.
    if (const QVariant address = action->property(qx::kLinkAddressProperty); address.isValid()) {
        GoToWebPage(address.toString());
        return true;
    }
    return false;
}

bool TQuorvexAppForm::MenuCommandAvailable(const QString &item) const
{
    const QAction *action = MenuCommand(item);
    // Only a disabled link item counts as unavailable. An unknown name gives true, and so does an
    // ordinary command that is greyed out, such as N104 without a tray, because its state may
    // change before it is used.
    return !action || action->isEnabled() || !action->property(qx::kLinkAddressProperty).isValid();
}

// ------------------------------------------------------------------------------------------ placement

void TQuorvexAppForm::LoadFormPosition()
{
    TMemIniFile ini(dataIniPath());
    // availableGeometry leaves out panels and docks. The primary screen stands in when the window
    // has none assigned.
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Without a saved size the window opens at a fair share of the screen.
    const QRect designed(geometry().topLeft(), qx::FirstStartSize(size(), screen.size()));
    // `designed` is the fallback for whatever the file does not hold, so it is worked out before
    // reading.
    const qx::TMainFormPlacement p = qx::ReadMainFormPlacement(ini, designed);
    resize(p.geometry.size());
    if (p.centre) {
        // The window has not been shown yet, so its frame is an estimate. A frame of 1000 by 700
        // on a screen area centred at (960, 540) goes to (460, 190).
        const QSize frame = qx::ExpectedFrame(this).size();
        move(screen.center() - QPoint(frame.width() / 2, frame.height() / 2));
    } else {
        move(p.geometry.topLeft());
    }
    // A place saved on another screen, or at another scale, still opens on this one.
    qx::FitWindowToScreen(this);
    m_maximiseOnShow = p.maximised;
    // Set after the normal size and position, so that leaving the maximised state returns to them.
    if (p.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TQuorvexAppForm::SaveFormPosition()
{
    // Stored as 0 for normal, 1 for minimised and 2 for maximised. A window can be minimised and
    // maximised at once; it is then stored as 1.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    QString error;
    // A failed save is noted and goes no further, since this runs while the program closes and
    // must not hold it up.
    if (!qx::SaveMainFormPlacement(dataIniPath(), QRect(pos(), size()), state, &error))
        qx::NoteFailedSave(dataIniPath(), error);
}

// ------------------------------------------------------------------------------------------ tray, errors

void TQuorvexAppForm::MinimizeToTray()
{
    // Without a tray to come back through, hiding would leave a running program nobody can reach:
    // the user is told and the window only minimises.
    if (TAppIcon->Available()) {
        TAppIcon->SetVisible(true);
        // Asked again after SetVisible, because the request alone does not prove that the icon is
        // there; only then may the window be hidden.
        if (TAppIcon->Visible()) {
            hide();
            return;
        }
    }
    m_hooks.notify(qx::str::appform_notray);
    showMinimized();
}

void TQuorvexAppForm::N100Click()
{
    // In passive mode a hidden window stays hidden, although the tray icon is still removed below.
    // A window that was minimised before it was hidden passes through both steps: shown first,
    // then restored.
    if (!isVisible() && !qx::PassiveMode())
        show();
    if (isMinimized())
        showNormal();
    TAppIcon->SetVisible(false);
}

void TQuorvexAppForm::ShowAndRaise()
{
    // Being shown is not enough when other windows lie on top, so the window is also raised and
    // given the focus.
    N100Click();
    raise();
    activateWindow();
}

void TQuorvexAppForm::ErrorsLogScanerTimer()
{
    // Asked every 300 ms. However many errors came in since the last tick, they lead to one
    // balloon.
    if (!qx::TakeNewErrorFlag())
        return;
    if (!TAppIcon->Available())
        return; // the count in "&Вид" tells the user
    // The balloon needs a visible icon, and the icon is normally hidden while the main window is
    // in use. It stays afterwards until N100Click removes it.
    if (!TAppIcon->Visible())
        TAppIcon->SetVisible(true);
    TAppIcon->ShowBalloon(qx::str::globalerr_title, qx::str::globalerr_notice, 40000);
}

void TQuorvexAppForm::N103Click()
{
    // Runs just before the menu opens, so the tray may come or go and errors may arrive without
    // anything here being told.
    if (QAction *toTray = MenuCommand(QStringLiteral("N104")))
        toTray->setEnabled(TAppIcon->Available());
    const int count = int(qx::GlobalErrorEntries().size());
    N4->setEnabled(count > 0);
    // With three entries a caption "Errors" becomes "Errors (3)"; with none it is the bare caption
    // on a disabled item.
    N4->setText(count > 0 ? N4->toolTip() + QStringLiteral(" (%1)").arg(count) : N4->toolTip());
}

void TQuorvexAppForm::N4Click()
{
    const QStringList entries = qx::GlobalErrorEntries();
    if (entries.isEmpty())
        return;
    THtmlTextViewForm view(this);
    {
        qx::BusyCursor busy;
        view.setWindowTitle(qx::str::globalerr_viewcaption);
        QString email = m_addresses.email;
        // Only the local copy loses the scheme, for display; the stored address keeps it.
        email.remove(QStringLiteral("mailto:"));
        // Without the maker's addresses the preface names none (no empty e-mail, no empty "()").
        QString text = (email.isEmpty() || m_addresses.feedback.isEmpty() ? qx::str::globalerr_preface_noaddress
                                                                           : qx::str::globalerr_preface)
                           .Text();
        if (!email.isEmpty() && !m_addresses.feedback.isEmpty()) {
            // Each call fills the first "%s" still left, so the e-mail goes into the first and the
            // feedback address into the second. Every translation of this text needs both places,
            // in that order.
            text.replace(text.indexOf(QStringLiteral("%s")), 2, email);
            text.replace(text.indexOf(QStringLiteral("%s")), 2, m_addresses.feedback);
        }
        QStringList lines;
        for (const QString &entry : entries) {
            if (entry.isEmpty())
                break;
            lines << entry;
        }
        view.SetText(text + lines.join(QStringLiteral("\r\n")));
    }
    view.exec();
}

// ------------------------------------------------------------------------------------------ language

void TQuorvexAppForm::N17Click()
{
    const TLacaleAppObject *locale = LacaleAppObject();
    const int language = locale ? locale->Language() : TLacaleAppObject::Russian;
    // A click flips a checkable item by itself, even if the user then declines the change. Both
    // marks are therefore set again from the real language each time the menu opens.
    N18->setChecked(language == TLacaleAppObject::Russian);
    // English is marked only if its language file exists, so with English chosen and the file gone
    // neither item has a mark.
    English1->setChecked(language == TLacaleAppObject::English && locale &&
                         QFileInfo::exists(locale->ProjectsFolder() + QStringLiteral("list/language.en.bin")));
}

void TQuorvexAppForm::N18Click(int language)
{
    TLacaleAppObject *locale = LacaleAppObject();
    // The site lists are kept per interface language: before a switch the user hears which will not show
    // after the restart, and that switching back shows them again.
    if (locale && language != locale->Language()) {
        // Choosing the language already in use skips this question. Any answer but Yes returns
        // before anything is recorded.
        TDefaultMessageBox box(this);
        box.SetText(language == TLacaleAppObject::English ? qx::str::languageswitch_to_en.Text()
                                                          : qx::str::languageswitch_to_ru.Text());
        box.setbutton(TDefaultMessageBox::mYesNo);
        box.setsound(TDefaultMessageBox::mQuestion);
        if (box.Execute() != TDefaultMessageBox::mrYes)
            return;
    }
    // The choice applies at the next start, and only when it could be recorded.
    if (locale && !locale->SetLanguage(language)) {
        m_hooks.notify(qx::str::languagenotsaved);
        return;
    }
    m_hooks.notify(qx::str::dorestartapp);
}

// ------------------------------------------------------------------------------------------ companion

void TQuorvexAppForm::Messager1GetStringMessage(const QString &text)
{
    const qx::CompanionWord word = qx::ParseCompanionWord(text);
    if (word == qx::CompanionWord::ShowMainWindow) {
        // A second start on this data folder: the user wants this window.
        if (!qx::PassiveMode())
            ShowAndRaise();
        return;
    }
    // The remaining words concern a passive run, so they are ignored in an ordinary session and
    // when no run has set its hook.
    const qx::TPassiveRunHook *run = qx::PassiveMode() ? qx::PassiveRun() : nullptr;
    if (!run)
        return;
    switch (word) {
    case qx::CompanionWord::ShowWaitWindow:
        if (run->doShowForm)
            run->doShowForm();
        break;
    case qx::CompanionWord::AbortOperations:
        if (run->stop)
            run->stop();
        break;
    case qx::CompanionWord::Other:
    // Already dealt with above. It is listed because the switch has no default, which lets the
    // compiler point out a word added later.
    case qx::CompanionWord::ShowMainWindow:
        break;
    }
}

void TQuorvexAppForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_toFront)
        return;
    // After the tab area's own handling of the activation, which brings back the tab it had before.
    QMetaObject::invokeMethod(this, [this, pending = m_toFront] {
        // The tab may have been closed between the posting of this call and its running: the
        // pointer is then null, or the area no longer lists the window.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(pending.data()); sub && MDInavigate->subWindowList().contains(sub))
            MDInavigate->setActiveSubWindow(sub);
    }, Qt::QueuedConnection);
    // Cleared at once, so only the first activation after the opening brings the tab forward;
    // later ones leave the user's own choice alone.
    m_toFront = nullptr;
}

void TQuorvexAppForm::PassiveRunFinished(const QString &errorText)
{
    FPassiveErrorText = errorText;
    // A second call during the 800 ms wait replaces the error text but does not start the wait
    // again, so the end is handled once, with the latest text.
    if (!ExitTmerData->isActive())
        ExitTmerData->start();
}

void TQuorvexAppForm::ExitTmerDataTimer()
{
    ExitTmerData->stop();
    const qx::TPassiveRunHook *run = qx::PassiveRun();
    // Without a hook, or without this function in it, the answer is no automatic exit.
    const bool autoExit = run && run->autoExitOnContinue && run->autoExitOnContinue();
    // RunPassiveEnd gets these as callbacks and picks among them from the error text and autoExit.
    // The close goes through closeEvent like any other, which asks no question in passive mode.
    qx::TPassiveEndActions actions;
    actions.listenerExists = [] { return qx::GetMonitorApp(); };
    actions.send = [](const QString &word) { qx::SendToMonitor(word); };
    actions.showMessage = m_hooks.notify;
    actions.closeMainWindow = [this] { close(); };
    qx::RunPassiveEnd(FPassiveErrorText, autoExit, actions);
}

// ------------------------------------------------------------------------------------------ show, close

void TQuorvexAppForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Each show starts the 350 ms again, so several shows in quick succession give a single
    // timeout, counted from the last.
    Timer2->start();
}

namespace {

// A window over the main one (a run's progress, a question, a dialog): the main window closes after it.
QWidget *windowOver(const QWidget *main)
{
    // An open menu or drop-down list counts too, and is looked for first, as it lies above a modal
    // dialog.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != main ? modal : nullptr;
}

} // namespace

void TQuorvexAppForm::RequestQuit(bool ask)
{
    if (m_closed || m_quitting)
        return;
    // Taken before the question and used for its text; with no live runs the quit goes ahead
    // without asking.
    const std::vector<qx::RunKind> runs = qx::LiveRunKinds();
    if (ask && !runs.empty()) {
        // The box belongs to the topmost window, so that it does not open behind a modal dialog
        // that blocks the main one.
        TDefaultMessageBox box(windowOver(this) ? windowOver(this) : this);
        box.SetText(qx::threads::QuitQuestion(runs));
        box.setbutton(TDefaultMessageBox::mYesNo);
        box.setsound(TDefaultMessageBox::mQuestion);
        if (box.Execute() != TDefaultMessageBox::mrYes)
            return;
        if (m_closed || m_quitting)
            return; // quit meanwhile (a signal)
    }
    // Set before quitStep can call close(): closeEvent would otherwise find the runs still going
    // and send the close back here.
    m_quitting = true;
    qx::StopWorkers();
    // Started before the direct call, because quitStep stops the timer once it can close; the
    // other order would leave it running. The direct call spares a quit with nothing on top the
    // first 100 ms.
    m_quitTimer->start();
    quitStep();
}

void TQuorvexAppForm::quitStep()
{
    if (m_closed) {
        m_quitTimer->stop();
        return;
    }
    // Handles one window per step and then returns. With a question over a dialog, and each
    // closing when told to, the question goes at once, the dialog at the 100 ms tick and the main
    // window at 200 ms. A window that refuses is simply asked again at the next tick.
    if (QWidget *over = windowOver(this)) {
        // Cancelled; a run's progress window refuses until its run has stopped and then closes itself.
        if (auto *dialog = qobject_cast<QDialog *>(over))
            dialog->reject();
        else
            over->close();
        return;
    }
    m_quitTimer->stop();
    close();
}

void TQuorvexAppForm::closeEvent(QCloseEvent *event)
{
    // A close that arrives during or after the final work is accepted without doing that work
    // twice.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_quitting && (windowOver(this) || !qx::LiveRunKinds().empty())) {
        // Runs go or a window is open over this one: the quit's question and its wait.
        event->ignore();
        // In passive mode there is nobody to answer, so the quit goes ahead without the question.
        RequestQuit(!qx::PassiveMode());
        return;
    }
    event->accept();
    m_quitTimer->stop();
    // Set before FormCloseQuery, because closing the tabs there runs the event loop. Another close
    // or a termination signal arriving meanwhile finds the flag and returns at once.
    m_closed = true;
    FormCloseQuery();
    // Sent last, when the placement has been dealt with and the tabs or the passive run have had
    // their turn.
    emit ShutdownDone();
}

void TQuorvexAppForm::FormCloseQuery()
{
    // Kept outside the try block and ahead of it, so a failing close step does not cost the user
    // the window's place.
    SaveFormPosition();
    const bool passive = qx::PassiveMode();
    // The close has already been accepted, so an exception is only logged: the steps after it are
    // skipped and the window closes all the same.
    try {
        if (!passive)
            for (const auto &step : m_closeSteps)
                step();
        qx::BusyCursor busy;
        const auto *store = qx::TSettingsStore::Instance();
        const QString monitor = QCoreApplication::applicationDirPath() + QStringLiteral("/QuorvexMonitor");
        // The monitor is looked for beside the program's own executable. It starts only outside
        // passive mode, with the setting on and the file executable, so an installation without it
        // closes quietly.
        if (!passive && store && store->Bool(QStringLiteral("GeneralSittingPage"), QStringLiteral("AppUseMonitorProg")) &&
            QFileInfo(monitor).isExecutable())
            m_hooks.launch(monitor, {QString::fromLatin1(qx::words::kAppDoRun)});
        if (passive) {
            // A passive run clears up through its own hook and does not go through the tabs; both
            // the hook and its function may be absent.
            if (const qx::TPassiveRunHook *run = qx::PassiveRun(); run && run->destroy)
                run->destroy();
        } else {
            CloseAllOpenedServices();
        }
    } catch (const std::exception &e) {
        qWarning() << "closing:" << e.what();
    }
}
