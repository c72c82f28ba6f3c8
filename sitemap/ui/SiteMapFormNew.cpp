/*
 * Runs the sitemap window: a list of sites filtered by section tabs, a panel of values for the
 * selection, a scan queue that can be hidden, and the commands that edit, scan, generate and
 * upload. A worker fills tabs and rows from LoaderPrepare to LoaderFinished, and the load state
 * goes from 0 over 1 to 2, which opens the commands that need the list. Most handlers first ask
 * allowed, then act on SelectedSites or focusedSite and refresh the states. The list and the queue
 * hold pointers to sites kept by m_projects, so they let go of a site before it is deleted.
 */
#include "SiteMapFormNew.h"

#include "AddSiteMapURLNewForm.h"
#include "SiteMapCompliteActionParamsForm.h"
#include "SiteMapDesktopServices.h"
#include "SiteMapListDelegate.h"
#include "SiteMapListGeneratedFilesForm.h"
#include "SiteMapNewGenerateParamsForm.h"
#include "SiteMapQueueModel.h"
#include "SiteMapRowModel.h"
#include "WaitForStopedForm.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ChangeIconURLForm.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/MoveURLinSectionMonitForm.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/SectionMonitorUsedForm.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewScaner.h"
#include "sitemap/lib/SiteMapRunModel.h"
#include "web/http/HttpClass.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "sitemap/lib/SitemapStrings.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDropEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The section of pow.ini that holds this window's own values; LoadParams and SaveParams use the
// same keys in it.
const QString kHts = QStringLiteral("hts");

// Which command state enables an action.
using StateField = bool qx::TSiteMapCommandStates::*;
// Ties an action's object name to a bool member of the command states, so UpdateButtonState can
// set the actions in one loop.
struct TActionRule {
    const char *name;
    StateField state; // null: always
};
// The names must be the ones given in buildActions; a name without an action is silently skipped.
// Several actions may follow one member, as deleteurl and moveurlinsection both follow remove. The
// two commands for generated files are left out because they also depend on the site's folder, and
// UpdateButtonState sets them by itself.
const TActionRule kRules[] = {
    {"AddB", &qx::TSiteMapCommandStates::add},
    {"modyfyurl", &qx::TSiteMapCommandStates::change},
    {"deleteurl", &qx::TSiteMapCommandStates::remove},
    {"moveurlinsection", &qx::TSiteMapCommandStates::remove},
    {"copyurltoclipbrd", &qx::TSiteMapCommandStates::copyUrl},
    {"openurlinbrowser", &qx::TSiteMapCommandStates::copyUrl},
    {"selectallurls", &qx::TSiteMapCommandStates::selectAll},
    {"iconurlchange", &qx::TSiteMapCommandStates::change},
    {"proxylistcontrol", &qx::TSiteMapCommandStates::proxy},
    {"editdatabaseurls", &qx::TSiteMapCommandStates::change},
    {"criticalerrorslist", &qx::TSiteMapCommandStates::criticalErrors},
    {"Action_get_robotsfile", &qx::TSiteMapCommandStates::change},
    {"Action_start_scan", &qx::TSiteMapCommandStates::scan},
    {"Action_restart_scan", &qx::TSiteMapCommandStates::scan},
    {"Action_run_createSM", &qx::TSiteMapCommandStates::scan},
    {"Action_run_createSM_file", &qx::TSiteMapCommandStates::change},
    {"Action_upload_files", &qx::TSiteMapCommandStates::upload},
    {"Action_upload_sel_files", &qx::TSiteMapCommandStates::upload},
    {"Action_stop_all_action_sel_urls", &qx::TSiteMapCommandStates::stop},
    {"Action_wait_list_panel", &qx::TSiteMapCommandStates::proxy},
    {"serviceoptions", nullptr},
};

QPixmap standardPixmap(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(16, 16);
}

QPixmap triangle(bool down)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(120, 120, 120));
    const QPolygon shape = down ? QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 11)})
                                : QPolygon({QPoint(5, 3), QPoint(11, 8), QPoint(5, 13)});
    painter.drawPolygon(shape);
    return p;
}

} // namespace

// --- section tabs ---------------------------------------------------------------------------------

TSiteMapTabSet::TSiteMapTabSet(QWidget *parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("TabSet1"));
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setDocumentMode(true);
}

// QTabBar keeps a current tab as long as it has tabs, so the state without a selected tab is held
// in m_none. Select(-1) on a bar with three tabs sets the flag and leaves the current index alone;
// on an empty bar the flag stays false. A valid index clears it, and setCurrentIndex then sends
// currentChanged if the index really changes.
void TSiteMapTabSet::Select(int index)
{
    if (index < 0 || index >= count()) {
        m_none = count() > 0;
        update();
        return;
    }
    m_none = false;
    setCurrentIndex(index);
    update();
}

// The section decides the text and is told whether its tab is the selected one; the bar's own text
// serves only tabs without a section. Measuring, painting and Refresh all use this method, so
// width and drawing agree.
QString TSiteMapTabSet::ShownText(int index) const
{
    if (TSiteSectionElement *section = qx::SectionOfTab(this, index))
        return section->TabText(index == Selected());
    return tabText(index);
}

// While no tab is marked, a click on the tab that QTabBar still holds as current changes no index
// and would send no currentChanged. The flag is therefore cleared before the base class handles
// the press, and the click signal tells the window to filter. A repeated signal does no harm,
// because applyFilter returns when the section is already in force.
void TSiteMapTabSet::mousePressEvent(QMouseEvent *event)
{
    const int at = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at >= 0 && m_none) {
        m_none = false;
        if (at == currentIndex())
            emit tabBarClicked(at);
    }
    QTabBar::mousePressEvent(event);
    update();
}

// Compares each shown text with the one tabSizeHint measured last. One difference is enough, since
// the whole bar is then measured again. A tab that was never measured is compared with an empty
// string and so counts as changed.
void TSiteMapTabSet::Refresh()
{
    for (int i = 0; i < count(); ++i)
        if (ShownText(i) != m_measured.value(i)) {
            // Setting a tab's text again is what makes QTabBar measure every tab anew.
            setTabText(0, tabText(0));
            break;
        }
    update();
}

QSize TSiteMapTabSet::tabSizeHint(int index) const
{
    // TabSet1MeasureTab: the text's width + 4 (with the margins of the drawn tab), its height.
    QFont font = this->font();
    if (TSiteSectionElement *section = qx::SectionOfTab(this, index))
        font = qx::SectionQFont(index == Selected() ? section->fTextSelectedFont : section->fTextFont);
    const QFontMetrics fm(font);
    const QString text = ShownText(index);
    // Tabs may have come or gone since the last measurement; the list is brought to the present
    // count before the index is used.
    if (m_measured.size() != count())
        m_measured.resize(count());
    m_measured[index] = text;
    const int height = std::max(kTabHeight, fm.height() + 2);
    // A text 50 pixels wide gives a tab of 50 + 4 + 16 = 70 pixels. The height is the font's
    // height plus 2, but at least kTabHeight.
    return QSize(fm.horizontalAdvance(text) + 4 + 16, height);
}

void TSiteMapTabSet::paintEvent(QPaintEvent *)
{
    // TabSet1DrawTab: the list background for the selected tab (white in a light theme), the button face
    // for the others; each tab in its section's font (the active font on the selected tab), its colour
    // kept readable on the tab, the text centred.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool selected = i == Selected();
        const QColor fill = palette().color(selected ? QPalette::Base : QPalette::Button);
        painter.fillRect(r.adjusted(0, 0, -1, -1), fill);
        painter.setPen(palette().color(QPalette::Mid));
        // drawRect paints its outline one pixel beyond the width and height it is given, so the
        // rectangle is one pixel smaller to keep the right and bottom edges inside the tab.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        QFont font = this->font();
        QColor colour = palette().color(QPalette::ButtonText);
        if (TSiteSectionElement *section = qx::SectionOfTab(this, i)) {
            const TSectionFont &f = selected ? section->fTextSelectedFont : section->fTextFont;
            font = qx::SectionQFont(f);
            colour = qx::TColorToQColor(f.Color);
        }
        painter.setFont(font);
        painter.setPen(qx::ReadableOn(colour, fill));
        painter.drawText(r, Qt::AlignCenter, ShownText(i));
    }
}

// --- window ---------------------------------------------------------------------------------------

TSiteMapFormNew::TSiteMapFormNew(QWidget *parent, THooks hooks, const QString &dataRoot)
    : TServiceWindow(parent), m_hooks(std::move(hooks)), m_root(dataRoot.isEmpty() ? qx::DataRoot() : dataRoot)
{
    // Each hook left empty gets its real dialog or service here. The hooks in this block are later
    // called without a null check, so a new one of this kind needs a default too. The message hook
    // answers true only when the box was closed with OK, which the question callers take as
    // consent.
    if (!m_hooks.message)
        m_hooks.message = [this](const QString &text, bool question) {
            TDefaultMessageBox box(this);
            box.SetText(text);
            box.setbutton(question ? TDefaultMessageBox::mOKCancel : TDefaultMessageBox::mOK);
            box.setsound(question ? TDefaultMessageBox::mQuestion : TDefaultMessageBox::mWarning);
            return box.Execute() == TDefaultMessageBox::mrOk;
        };
    if (!m_hooks.execDialog)
        m_hooks.execDialog = [](QDialog *dialog) { return dialog->exec(); };
    if (!m_hooks.popup)
        m_hooks.popup = [](QMenu *menu, const QPoint &at) { return menu->exec(at); };
    if (!m_hooks.openFolder)
        m_hooks.openFolder = [this](const QString &path) { (void)qx::OpenFileOrSay(this, path); };
    if (!m_hooks.openAddress)
        m_hooks.openAddress = [](const QString &address) {
            if (auto *shell = qx::TShellServices::Instance())
                shell->GoToWebPage(address);
        };
    if (!m_hooks.showOptions)
        m_hooks.showOptions = [] {
            if (TOptForm *options = TOptForm::Instance())
                options->ShowOptionsForm(2, false);
        };
    if (!m_hooks.showProxies)
        m_hooks.showProxies = [](TProxySwitcherList *list) { list->ShowControllerWindow(); };
    if (!m_hooks.chooseFiles)
        m_hooks.chooseFiles = [this](const QString &title, const QString &filter) {
            return QFileDialog::getOpenFileNames(this, title, QString(), filter);
        };
    // The choice is written only after the dialog was both accepted and confirmed. On false it
    // stays untouched, and the caller gives up the command.
    if (!m_hooks.generationDialog)
        m_hooks.generationDialog = [this](TSiteMapItemNew *site, TSiteMapGenerateFileObj::DialogChoice &choice) {
            TSiteMapNewGenerateParamsForm dialog(QStringLiteral("ExportSiteMapSuspendFormatWND"), m_root, this,
                                                 m_hooks.generationDialogHooks);
            dialog.Site = site;
            if (m_hooks.execDialog(&dialog) != QDialog::Accepted || !dialog.Confirmed())
                return false;
            choice = dialog.Choice();
            return true;
        };

    // FormCreate, in its order.
    setObjectName(QStringLiteral("TSiteMapFormNew"));
    setWindowTitle(QStringLiteral("Управление SiteMap"));
    // Images come first because the layout hands the list's delegate a pointer to them, and
    // actions come next because the toolbar and the menus look them up by name. The language is
    // loaded once the widgets and actions it has to translate exist.
    buildImages();
    buildActions();
    buildLayout();
    LoadFormLanguage(this);
    FClosing = false;
    setWindowIcon(QIcon(m_images.value(6)));
    m_rows->Clear();
    FActiveSection = -1;
    FSectionFilter.clear();
    // State 0 is the time before loading. LoaderPrepare sets 1, and LoaderFinished sets 2 only
    // when there was no error.
    SetLoadState(0);
    // The path is joined without a separator, so m_root has to end with a slash.
    FSettingsFile = m_root + QStringLiteral("projects/sitemap/pow.ini");
    // Needs the panels from buildLayout and the file name just set. The active section it reads is
    // used much later, when CreateSectionsList builds the tabs.
    LoadParams();
    // The sections are created first because m_projects keeps working with the pointer it gets
    // here; the destructor resets the two in the opposite order.
    m_sections = std::make_unique<TSiteMapNewSections>(m_root + QStringLiteral("projects/sitemap/mr_sectlist.bin"));
    m_projects = std::make_unique<TSiteMapItemsNew>(m_root, m_sections.get());
    m_projects->OnBeginAction = [this] { BeginAction(); };
    m_projects->OnEndAction = [this] { EndAction(); };
    m_projects->Window = m_queue;
    m_queue->SetShown(m_waitVisible);
    m_desktop = new TSiteMapDesktopServices(this);
    m_projects->SetDesktop(m_desktop);
    m_proxies = std::make_unique<TProxySwitcherList>(m_root + QStringLiteral("projects/sitemap/proxyList.ini"), false);
    // Comes after both m_projects and m_proxies exist, since it passes the options to the first
    // and the switch for using proxies to the second.
    AssignServiceParams();
    UpdateButtonState();
    UpdateListURLTimer.setInterval(600);
    connect(&UpdateListURLTimer, &QTimer::timeout, this, &TSiteMapFormNew::UpdateListURLTimerTimer);
    UpdateListURLTimer.start();
    // Only the interval and the slot are set here. LoaderFinished starts this timer, so the
    // question about the previous session's log waits until loading has ended.
    LogScanerListener.setInterval(800);
    connect(&LogScanerListener, &QTimer::timeout, this, &TSiteMapFormNew::LogScanerListenerTimer);
    // Started last: the worker is given the proxies, the projects and the sections, and it calls
    // back into this window, so all of them must be ready. For the same reason CloseDown gets rid
    // of it before anything else is taken down.
    m_loader = qx::MakeWorker<TSiteMapLoaderNew>(this, this, m_proxies.get(), m_projects.get(), m_sections.get());
    m_loader->ProcessAction();
}

TSiteMapFormNew::~TSiteMapFormNew()
{
    // The shell deletes its windows at shutdown without closing them.
    CloseDown();
    // The timers are members whose slots read m_projects, so they are stopped before it is reset.
    UpdateListURLTimer.stop();
    LogScanerListener.stop();
    // While the sites are being destroyed, nothing may call back into a window that is going away
    // itself, so the callbacks and the borrowed pointers are cut first.
    if (m_projects) {
        m_projects->SetDesktop(nullptr);
        m_projects->Window = nullptr;
        m_projects->OnBeginAction = nullptr;
        m_projects->OnEndAction = nullptr;
    }
    // The rows and the queue entries point to sites, so both models are emptied before m_projects
    // is reset.
    m_rows->Clear();
    m_queue->Clear();
    m_projects.reset();
    // Saved after the sites are gone but before the section list is reset. A failure goes to the
    // log only, as the window is past showing a message.
    if (m_sections) {
        QString error;
        if (!m_sections->SaveList(&error))
            qWarning("sitemap sections not saved: %s", qPrintable(error));
    }
    m_sections.reset();
    m_proxies.reset();
}

int TSiteMapFormNew::ServiceType() const { return qx::kServiceSiteMap; }

void TSiteMapFormNew::buildImages()
{
    // The image list: 4 the default site icon, 6 the window's icon, 7 expanded, 8 collapsed, 10 the
    // mark of the quick menus' first item.
    m_images = {standardPixmap(QStyle::SP_FileIcon),
                standardPixmap(QStyle::SP_DirIcon),
                standardPixmap(QStyle::SP_BrowserReload),
                standardPixmap(QStyle::SP_BrowserStop),
                standardPixmap(QStyle::SP_DriveNetIcon),
                standardPixmap(QStyle::SP_TrashIcon),
                standardPixmap(QStyle::SP_FileDialogListView),
                triangle(true),
                triangle(false),
                standardPixmap(QStyle::SP_MediaPlay),
                standardPixmap(QStyle::SP_DialogNoButton)};
}

// Pictures are appended, so the indexes already held by rows and queue entries stay valid. The
// built-in list fills 0 to 10, and the first site icon added gets 11.
int TSiteMapFormNew::addImage(const QPixmap &pixmap)
{
    m_images.push_back(pixmap);
    return int(m_images.size() - 1);
}

// Creates a named action that the rest of the class finds through Action(name). The name is
// therefore part of the contract with kRules, the toolbar, the menus and RunCommand.
QAction *TSiteMapFormNew::addAction(const char *name, const QString &caption, const QKeySequence &key,
                                    void (TSiteMapFormNew::*handler)(), const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    // The keys work while this window or one of its children has the focus, so other windows can
    // use the same keys for themselves.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    // A shortcut with this context takes effect only through a widget that holds the action. The
    // call is qualified because this class has an addAction of its own that hides the one of
    // QWidget.
    QWidget::addAction(action);
    return HoldCommand(action);
}

QAction *TSiteMapFormNew::Action(const QString &name) const { return OwnAction(name); }

void TSiteMapFormNew::buildActions()
{
    using Self = TSiteMapFormNew;
    addAction("AddB", QStringLiteral("&Добавить сайт"), QKeySequence(Qt::CTRL | Qt::Key_D), &Self::AddBClick,
              QStringLiteral("Добавить URL (Ctrl+D)"));
    addAction("modyfyurl", QStringLiteral("&Изменить сайт"), QKeySequence(Qt::CTRL | Qt::Key_E), &Self::modyfyurlExecute,
              QStringLiteral("Изменить параметры сайта (Ctrl+E)"));
    addAction("deleteurl", QStringLiteral("&Удалить выделенные сайты"), QKeySequence(Qt::Key_Delete),
              &Self::deleteurlExecute, QStringLiteral("Удалить выделенные сайты (Del)"));
    addAction("moveurlinsection", QStringLiteral("&Переместить сайт(ы)"), QKeySequence(Qt::CTRL | Qt::Key_M),
              &Self::MoveSitesExecute);
    addAction("copyurltoclipbrd", QStringLiteral("&Копировать URL в буфер обмера"), QKeySequence(Qt::CTRL | Qt::Key_C),
              &Self::CopyURLExecute);
    addAction("openurlinbrowser", QStringLiteral("&Открыть URL в браузере"), QKeySequence(Qt::CTRL | Qt::Key_O),
              &Self::OpenURLExecute);
    addAction("selectallurls", QStringLiteral("&Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A),
              &Self::SelectAllExecute);
    addAction("iconurlchange", QStringLiteral("&Изменить иконку сайта"), QKeySequence(Qt::CTRL | Qt::Key_I),
              &Self::iconurlchangeExecute);
    addAction("proxylistcontrol", QStringLiteral("&Управление списком прокси серверов"),
              QKeySequence(Qt::CTRL | Qt::Key_P), &Self::proxylistcontrolExecute,
              QStringLiteral("Управление прокси серверами (Ctrl+P)"));
    addAction("editdatabaseurls", QStringLiteral("&Управление базой ссылок сайта"),
              QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Q), &Self::EditDatabaseExecute,
              QStringLiteral("Редактирование базы ссылок сайта (Shift+Ctrl+Q)"));
    addAction("criticalerrorslist", QStringLiteral("&Просмотр списка критических ошибок выполнения"),
              QKeySequence(Qt::Key_F11), &Self::N14Click);
    addAction("Action_get_robotsfile", QStringLiteral("&Запросить файл robots.txt"), QKeySequence(Qt::Key_F5),
              &Self::Action_get_robotsfileExecute, QStringLiteral("Запросить файл robots.txt (F5)"));
    addAction("lookgeneratedfiles", QStringLiteral("&Обзор сгенерированных файлов сайта"), QKeySequence(),
              &Self::LookGeneratedFilesExecute);
    addAction("opengeneratedfolder", QStringLiteral("&Открыть каталог генерации файлов сайта"), QKeySequence(),
              &Self::OpenGeneratedFolderExecute);
    addAction("serviceoptions", QStringLiteral("&Параметры сервиса"), QKeySequence(), &Self::ServiceOptionsExecute);
    // These commands need an argument, but addAction takes only a member function without one. The
    // action is therefore created with a placeholder handler, whose connection is dropped and
    // replaced by the given function.
    const auto run = [this](const char *name, const QString &caption, const QKeySequence &key, const QString &hint,
                            std::function<void()> handler) {
        QAction *action = addAction(name, caption, key, &TSiteMapFormNew::laterCommand, hint);
        action->disconnect(this);
        connect(action, &QAction::triggered, this, std::move(handler));
    };
    // The number passed on chooses the job in Action_start_scanExecute: 0 scans, 1 scans from the
    // beginning, 2 generates and 3 generates into a chosen file.
    run("Action_start_scan", QStringLiteral("&Запустить сканирование выделенных сайтов"), QKeySequence(Qt::Key_F9),
        QStringLiteral("Запустить сканирование выделенных сайтов (F9)"), [this] { Action_start_scanExecute(0); });
    run("Action_restart_scan", QStringLiteral("&Перезапустить сканирование выделенных сайтов с начала"),
        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F9), QString(), [this] { Action_start_scanExecute(1); });
    run("Action_run_createSM", QStringLiteral("&Запустить генерацию SiteMap выделенных сайтов"),
        QKeySequence(Qt::Key_F8), QStringLiteral("Запустить создание файлов SiteMap выделенных сайтов (F8)"),
        [this] { Action_start_scanExecute(2); });
    run("Action_run_createSM_file", QStringLiteral("&Генерация SiteMap сайта в указанный файл"),
        QKeySequence(Qt::CTRL | Qt::Key_F8), QStringLiteral("Генерация SiteMap сайта в указанный файл (Ctrl+F8)"),
        [this] { Action_start_scanExecute(3); });
    run("Action_upload_files", QStringLiteral("&Загрузить сгенерированные файлы выделенных сайтов на сервер"),
        QKeySequence(Qt::Key_F7),
        QStringLiteral("Загрузить сгенерированные файлы SiteMap выделенных сайтов на сервер (F7)"),
        [this] { Action_upload_filesExecute(0); });
    run("Action_upload_sel_files", QStringLiteral("&Загрузить указанные файлы на сервер выделенных сайтов"),
        QKeySequence(Qt::CTRL | Qt::Key_F7), QStringLiteral("Загрузить указанные файлы на сервер выделенных сайтов (Ctrl+F7)"),
        [this] { Action_upload_filesExecute(1); });
    run("Action_stop_all_action_sel_urls", QStringLiteral("&Остановить все операции выделенных сайтов"),
        QKeySequence(Qt::CTRL | Qt::Key_F2), QStringLiteral("Остановить все выполнения выделенных сайтов (Ctrl+F2)"),
        [this] { Action_stop_all_action_sel_urlsExecute(); });
    run("Action_wait_list_panel", QStringLiteral("&Очередь сканирования"), QKeySequence(Qt::CTRL | Qt::Key_F9),
        QStringLiteral("Включить\\Отключить режим очереди сканирования сайтов (Ctrl+F9)"),
        [this] { Action_wait_list_panelExecute(); });
}

void TSiteMapFormNew::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    const struct {
        const char *name;
        const char *icon; // freedesktop name
    } tools[] = {{"AddB", "list-add"},
                 {"modyfyurl", "document-properties"},
                 {"deleteurl", "list-remove"},
                 {"Action_start_scan", "media-playback-start"},
                 {"Action_stop_all_action_sel_urls", "media-playback-stop"},
                 {"Action_run_createSM", "document-new"},
                 {"Action_upload_files", "document-send"},
                 {"Action_get_robotsfile", "text-x-generic"},
                 {"editdatabaseurls", "view-list-details"},
                 {"proxylistcontrol", "network-server"}};
    // Each name must belong to an action made in buildActions, because the result is used without
    // a null check.
    for (const auto &tool : tools) {
        QAction *action = Action(QLatin1String(tool.name));
        action->setIcon(qx::ThemeIcon(QLatin1String(tool.icon)));
        m_toolBar->addAction(action);
    }
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    // The scan queue panel; its list and commands come with the runs.
    m_waitPanel = new QWidget(m_splitter);
    m_waitPanel->setObjectName(QStringLiteral("WaitListPanel"));
    m_waitPanel->setMinimumWidth(137);
    // The order of the splitter's parts is fixed: the queue is 0, the site list 1 and the value
    // panel 2. The stretch factor below, showEvent and Action_wait_list_panelExecute all address
    // the parts by these numbers.
    m_splitter->addWidget(m_waitPanel);
    buildQueue();

    uList = new QListView(m_splitter);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setUniformItemSizes(false);
    uList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    uList->setMouseTracking(true);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    uList->setDragEnabled(true);
    uList->setAcceptDrops(true);
    uList->setDragDropMode(QAbstractItemView::DragDrop);
    m_rows = new TSiteMapRowModel(uList);
    uList->setModel(m_rows);
    m_delegate = new TSiteMapListDelegate(&m_images, uList);
    uList->setItemDelegate(m_delegate);
    // Mouse and drag events arrive at the viewport, key and focus events at the view itself, so
    // the filter is installed on both.
    uList->viewport()->installEventFilter(this);
    uList->installEventFilter(this);
    // The queue's drops and keys (its filters wait for the site list they refer to).
    wList->viewport()->installEventFilter(this);
    wList->installEventFilter(this);
    // focusedSite reads the selection as well as the current row, so a change of either has to
    // refresh the commands and the panel.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    m_splitter->addWidget(uList);

    buildControlPanel();
    m_splitter->addWidget(m_panel);
    // Only the site list takes up the width gained when the window grows; the two side panels keep
    // theirs.
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    m_tabs = new TSiteMapTabSet(this);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The first signal covers a switch to another tab, the second a click on the tab that is
    // already current. The second is queued so that the filter runs after QTabBar has handled the
    // press and moved its current index.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this] { QMetaObject::invokeMethod(this, [this] { TabSet1Click(); }, Qt::QueuedConnection); });
    layout->addWidget(m_tabs);

    // The tab menu.
    m_tabMenu = new QMenu(this);
    m_tabMenu->setObjectName(QStringLiteral("PopupMenu3"));
    QAction *add = m_tabMenu->addAction(QStringLiteral("&Добавить раздел"), this, &TSiteMapFormNew::N1Click);
    add->setObjectName(QStringLiteral("N1"));
    HoldCommand(add);
    QMenu *modify = m_tabMenu->addMenu(QStringLiteral("&Изменить параметры раздела"));
    modify->setObjectName(QStringLiteral("N3"));
    HoldCommand(QStringLiteral("N3"), modify->menuAction());
    QMenu *remove = m_tabMenu->addMenu(QStringLiteral("&Удалить раздел"));
    remove->setObjectName(QStringLiteral("N4"));
    HoldCommand(QStringLiteral("N4"), remove->menuAction());
    QAction *move = m_tabMenu->addAction(QStringLiteral("&Переместить раздел"), this, &TSiteMapFormNew::N6Click);
    move->setObjectName(QStringLiteral("N6"));
    HoldCommand(move);
    // The submenus are rebuilt each time because their handlers carry tab numbers, which hold only
    // until a tab is added, moved or removed.
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this, add, modify, remove, move](const QPoint &pos) {
        add->setEnabled(LoadState() == 2);
        CreateSectionsMenuList(modify, false, [this](int tab) { DoModifySection(tab); });
        CreateSectionsMenuList(remove, true, [this](int tab) { DoDeleteSection(tab); });
        // Moving follows the delete submenu: both need a loaded window with at least one section
        // tab.
        move->setEnabled(remove->menuAction()->isEnabled());
        m_hooks.popup(m_tabMenu, m_tabs->mapToGlobal(pos));
    });

    // The list's menu.
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const char *name : {"criticalerrorslist", "", "AddB", "modyfyurl", "deleteurl", "moveurlinsection", "",
                             "copyurltoclipbrd", "openurlinbrowser", "selectallurls", "", "iconurlchange",
                             "editdatabaseurls", "lookgeneratedfiles", "opengeneratedfolder", "",
                             "Action_start_scan", "Action_restart_scan", "Action_run_createSM",
                             "Action_run_createSM_file", "Action_upload_files", "Action_upload_sel_files",
                             "Action_get_robotsfile", "Action_stop_all_action_sel_urls", "", "proxylistcontrol",
                             "serviceoptions"}) {
        if (!*name)
            m_listMenu->addSeparator();
        else
            m_listMenu->addAction(Action(QLatin1String(name)));
    }
    m_listMenu->setDefaultAction(Action(QStringLiteral("criticalerrorslist")));
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Jobs start and end without any change of selection, so the states are brought up to date
        // before the menu shows them.
        UpdateButtonState();
        m_hooks.popup(m_listMenu, uList->viewport()->mapToGlobal(pos));
    });
}

void TSiteMapFormNew::buildControlPanel()
{
    m_panel = new QWidget(m_splitter);
    m_panel->setObjectName(QStringLiteral("ControlViewPanel"));
    auto *outer = new QVBoxLayout(m_panel);
    m_panelGrid = new QGridLayout;
    m_panelGrid->setHorizontalSpacing(6);
    outer->addLayout(m_panelGrid);
    outer->addStretch(1);
    // Asked without a site, only to learn the captions, tags and number of rows.
    // UpdateControlPanel later fills the labels by position, so SiteMapControlPanel has to return
    // its rows in the same order with and without a site.
    const QList<qx::TSiteMapPanelRow> rows = qx::SiteMapControlPanel(nullptr, 0, 0, 0);
    for (int i = 0; i < rows.size(); ++i) {
        auto *caption = new QLabel(rows[i].caption, m_panel);
        caption->setObjectName(QStringLiteral("PanelCaption%1").arg(i));
        auto *value = new qx::ClickLabel(rows[i].value, m_panel);
        value->setObjectName(QStringLiteral("PanelValue%1").arg(i));
        // CreateQuickMenuPanel and ValueLabel read this property back to tell which value a label
        // stands for.
        value->setProperty("Tag", rows[i].tag);
        // A negative tag marks a value without a quick menu; such a label gets neither the hand
        // cursor nor the handler.
        if (rows[i].tag >= 0) {
            value->SetHoverColors(true);
            value->setCursor(Qt::PointingHandCursor);
            connect(value, &qx::ClickLabel::clicked, this, [this, value] { CreateQuickMenuPanel(value); });
        }
        m_panelGrid->addWidget(caption, i, 0);
        m_panelGrid->addWidget(value, i, 1);
        m_panelCaptions << caption;
        m_panelValues << value;
        if (i == 2) {
            // Start and stop of the focused site beside its status.
            auto *buttons = new QHBoxLayout;
            m_startButton = new QToolButton(m_panel);
            m_startButton->setObjectName(QStringLiteral("SpeedButton1"));
            m_startButton->setIcon(qx::ThemeIcon(QStringLiteral("media-playback-start")));
            m_stopButton = new QToolButton(m_panel);
            m_stopButton->setObjectName(QStringLiteral("SpeedButton2"));
            m_stopButton->setIcon(qx::ThemeIcon(QStringLiteral("media-playback-stop")));
            m_startButton->setToolTip(QStringLiteral("Запустить сканирование сайта (F9)"));
            m_stopButton->setToolTip(QStringLiteral("Остановить выполнение сайта (Ctrl+F2)"));
            connect(m_startButton, &QToolButton::clicked, this, &TSiteMapFormNew::SpeedButton1Click);
            connect(m_stopButton, &QToolButton::clicked, this, &TSiteMapFormNew::SpeedButton2Click);
            buttons->addWidget(m_startButton);
            buttons->addWidget(m_stopButton);
            m_panelGrid->addLayout(buttons, i, 2);
        }
        // The row is recognised by its caption. A click opens the address only while exactly one
        // site is selected, which UpdateControlPanel also shows through the cursor.
        if (rows[i].caption == qx::str::smw_current_site.Text())
            connect(value, &qx::ClickLabel::clicked, this, [this] {
                if (SelectedSites().size() == 1)
                    OpenURLExecute();
            });
    }
}

// --- settings -------------------------------------------------------------------------------------

void TSiteMapFormNew::LoadParams()
{
    // A missing file or key leaves the defaults given here: no active section and a hidden queue,
    // while the widths keep the values the members already have.
    TMemIniFile ini(FSettingsFile);
    FActiveSection = ini.ReadInteger(kHts, QStringLiteral("ActiveSection"), -1);
    // Widths have a lower limit, so a stored 100 becomes 246 here, and the queue panel below never
    // gets less than 137.
    m_panelWidth = std::max(246, ini.ReadInteger(kHts, QStringLiteral("ControlViewPanel"), m_panelWidth));
    m_waitWidth = std::max(137, ini.ReadInteger(kHts, QStringLiteral("ControlWaitListPanel"), m_waitWidth));
    m_waitVisible = ini.ReadBool(kHts, QStringLiteral("ControlWaitListPanelV"), false);
    m_waitPanel->setVisible(m_waitVisible);
    if (m_queue)
        m_queue->SetShown(m_waitVisible);
    // Only a first guess; the splitter shares out the real widths in showEvent, once the window
    // has a size.
    m_panel->resize(m_panelWidth, m_panel->height());
    m_waitPanel->resize(m_waitWidth, m_waitPanel->height());
}

void TSiteMapFormNew::SaveParams()
{
    // A fresh read of the file: the dialogs, the editor and the announcer keep sections of their own.
    TMemIniFile ini(FSettingsFile);
    // When tabs exist but none is marked, the last tab is stored instead: with three tabs, -1 is
    // written as 2. Without tabs, -1 stays.
    int active = m_tabs->Selected();
    if (active < 0 && m_tabs->count() > 0)
        active = m_tabs->count() - 1;
    ini.WriteInteger(kHts, QStringLiteral("ActiveSection"), active);
    // Before the first show the panels have no meaningful width, so the loaded values are written
    // back unchanged. A hidden queue panel likewise keeps the width remembered from when it was
    // last visible.
    if (m_sized) {
        m_panelWidth = std::max(246, m_panel->width());
        if (m_waitPanel->isVisible())
            m_waitWidth = std::max(137, m_waitPanel->width());
    }
    ini.WriteInteger(kHts, QStringLiteral("ControlViewPanel"), m_panelWidth);
    ini.WriteInteger(kHts, QStringLiteral("ControlWaitListPanel"), m_waitWidth);
    ini.WriteBool(kHts, QStringLiteral("ControlWaitListPanelV"), m_waitVisible);
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning("sitemap window settings not saved: %s", qPrintable(error));
}

// Only the first show shares out the widths; later ones keep what the user dragged. In a splitter
// of 1000 pixels with a panel of 300 and a queue of 150, the parts become 150, 550 and 300, or 0,
// 700 and 300 while the queue is hidden.
void TSiteMapFormNew::showEvent(QShowEvent *event)
{
    TServiceWindow::showEvent(event);
    if (m_sized)
        return;
    m_sized = true;
    // The total is raised if needed, so that the site list gets at least 200 in the sizes asked
    // for, even in a very narrow window.
    const int total = std::max(m_splitter->width(), m_panelWidth + m_waitWidth + 200);
    m_splitter->setSizes({m_waitVisible ? m_waitWidth : 0, total - m_panelWidth - (m_waitVisible ? m_waitWidth : 0),
                          m_panelWidth});
}

// Run by the constructor and again through RunCommand under this name. Without a settings store
// the options stay as they are, but the proxy list is still told whether to be used.
void TSiteMapFormNew::AssignServiceParams()
{
    if (qx::TSettingsStore *store = qx::TSettingsStore::Instance())
        m_projects->AssignServiceParams(store->Snapshot());
    m_proxies->SetUse(m_projects->Options.UseProxyList);
}

// --- states ---------------------------------------------------------------------------------------

TSiteMapItemNew *TSiteMapFormNew::focusedSite() const
{
    // Exactly one selected row counts. With none or several the result is null, and the commands
    // for a single site then do nothing.
    const QModelIndexList selected = uList->selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return nullptr;
    return m_rows->Site(uList->currentIndex().isValid() ? uList->currentIndex().row() : selected.first().row());
}

QList<TSiteMapItemNew *> TSiteMapFormNew::SelectedSites() const
{
    QList<int> rows;
    for (const QModelIndex &index : uList->selectionModel()->selectedIndexes())
        rows << index.row();
    // The selection lists rows in the order in which they were picked; sorting makes jobs and
    // messages follow the order of the list.
    std::sort(rows.begin(), rows.end());
    QList<TSiteMapItemNew *> sites;
    for (int row : rows)
        sites << m_rows->Site(row);
    return sites;
}

// Collects what SiteMapCommandStates needs, so the rules themselves depend on plain values and not
// on widgets.
qx::TSiteMapStateInput TSiteMapFormNew::stateInput() const
{
    qx::TSiteMapStateInput in;
    in.loadState = LoadState();
    in.selectedRows = int(uList->selectionModel()->selectedIndexes().size());
    in.rowCount = m_rows->rowCount();
    if (TSiteMapItemNew *site = focusedSite()) {
        in.focusedSite = true;
        in.focusedRuns = site->FInProcess();
        in.focusedFtp = site->FTPInfo.UseFTP;
        in.focusedErrors = !site->CriticalErrors().isEmpty();
    }
    // The search stops at the first running site and is skipped for more than 15 rows. That bounds
    // the cost of a refresh that runs on each change of selection; with 16 rows anySelectedRuns
    // simply keeps its default.
    if (in.selectedRows <= 15)
        for (TSiteMapItemNew *site : SelectedSites())
            if (site && site->FInProcess()) {
                in.anySelectedRuns = true;
                break;
            }
    return in;
}

// The central refresh: it works out the states, applies them through kRules and then brings the
// value panel and the tabs into line. It returns early while closing or before the list exists,
// because signals can arrive at both times. The result stays in m_states, where updateQueueMenu
// reads it later.
void TSiteMapFormNew::UpdateButtonState()
{
    if (FClosing || !uList)
        return;
    m_states = qx::SiteMapCommandStates(stateInput());
    for (const TActionRule &rule : kRules)
        if (QAction *action = Action(QLatin1String(rule.name)))
            action->setEnabled(!rule.state || m_states.*rule.state);
    TSiteMapItemNew *site = focusedSite();
    // These two commands need a single site whose generator reports a folder that can be looked
    // into, which the command states do not know.
    const bool look = m_states.change && site && site->Generator.CanLookGeneratedFilesPath();
    Action(QStringLiteral("lookgeneratedfiles"))->setEnabled(look);
    Action(QStringLiteral("opengeneratedfolder"))->setEnabled(look);
    UpdateControlPanel();
    m_tabs->Refresh();
}

void TSiteMapFormNew::RefreshCommandStates(const QString &) { UpdateButtonState(); }

// Refreshes the states before answering, because a job may have ended since the last refresh.
// Handlers ask it first, so a command obeys the same rule whether it comes from a key, a menu or
// RunCommand. A missing action counts as not allowed.
bool TSiteMapFormNew::allowed(QAction *action)
{
    UpdateButtonState();
    return action && action->isEnabled();
}

void TSiteMapFormNew::UpdateControlPanel()
{
    if (!m_panel)
        return;
    const QList<TSiteMapItemNew *> selected = SelectedSites();
    TSiteMapItemNew *site = nullptr;
    if (!selected.isEmpty()) {
        const QModelIndex current = uList->currentIndex();
        // The panel describes the current row if it belongs to the selection, otherwise the first
        // selected one. With rows 2 and 5 selected and row 7 current, it shows the site of row 2.
        site = current.isValid() && uList->selectionModel()->isSelected(current) ? m_rows->Site(current.row())
                                                                                   : selected.first();
    }
    const QList<qx::TSiteMapPanelRow> rows = qx::SiteMapControlPanel(
        site, int(selected.size()), m_projects ? m_projects->RunningCount.load() : 0,
        m_projects ? m_projects->CompliteAction.load() : 0);
    // The labels were created once in buildControlPanel, so the shorter of the two lists sets the
    // limit.
    for (int i = 0; i < rows.size() && i < m_panelValues.size(); ++i) {
        qx::ClickLabel *value = m_panelValues[i];
        m_panelCaptions[i]->setText(rows[i].caption);
        value->setText(rows[i].value);
        value->setEnabled(rows[i].enabled);
        if (rows[i].colour == qx::TSiteMapPanelRow::Running)
            value->SetTextColor(0x008000);
        else if (rows[i].colour == qx::TSiteMapPanelRow::Stopped)
            value->SetTextColor(0x000000);
        else
            value->SetTextColor(0xFF0000);
        if (rows[i].caption == qx::str::smw_current_site.Text())
            value->setCursor(selected.size() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    const bool one = selected.size() == 1 && site;
    // At most one of the two buttons is enabled: start for an idle site, stop for a running one.
    // Both need a loaded window and a single selected site.
    m_startButton->setEnabled(one && LoadState() == 2 && !site->FInProcess());
    m_stopButton->setEnabled(one && LoadState() == 2 && site->FInProcess());
}

qx::ClickLabel *TSiteMapFormNew::ValueLabel(int tag) const
{
    for (qx::ClickLabel *label : m_panelValues)
        if (label->property("Tag").toInt() == tag)
            return label;
    return nullptr;
}

QList<QPair<QString, QString>> TSiteMapFormNew::PanelTexts() const
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < m_panelValues.size(); ++i)
        out.push_back({m_panelCaptions[i]->text(), m_panelValues[i]->text()});
    return out;
}

// --- quick menus ----------------------------------------------------------------------------------

void TSiteMapFormNew::CreateQuickMenuPanel(qx::ClickLabel *label)
{
    if (!label || !label->isEnabled())
        return;
    // The tag alone decides which items the menu offers; what the items act on is settled after
    // the choice.
    const int tag = label->property("Tag").toInt();
    const qx::TSiteMapQuickMenu items = qx::SiteMapQuickMenu(tag);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ControlPanelQuickMenu"));
    for (int i = 0; i < items.items.size(); ++i) {
        QAction *action = menu.addAction(items.items[i]);
        // The position in the list is what DoExcecuteQuickMenuItem receives, so the order of the
        // items carries meaning and not just the captions.
        action->setData(i);
        action->setCheckable(true);
        // The present value is found by comparing captions, so an item and the panel must use
        // exactly the same text for it.
        action->setChecked(items.items[i] == label->text());
        if (i == 0 && (tag == 0 || tag == 1 || tag == 2))
            action->setIcon(QIcon(m_images.value(10)));
        if (items.separatorsAfter.contains(i))
            menu.addSeparator();
    }
    // Closing the menu without a choice gives null, and nothing is changed. The chosen action
    // belongs to the local menu, so its number has to be read before this method returns.
    QAction *chosen = m_hooks.popup(&menu, label->mapToGlobal(label->rect().bottomLeft()));
    label->SetTextColor(0xFF0000);
    if (chosen)
        DoExcecuteQuickMenuItem(tag, chosen->data().toInt());
}

void TSiteMapFormNew::DoExcecuteQuickMenuItem(int tag, int item)
{
    // Tag 0 is the window's completion action, and the item number is used directly as its code.
    // Other tags change the selected sites, and with nothing selected they have no effect.
    if (tag == 0) {
        SetCompleteOperation(item);
    } else {
        const QList<TSiteMapItemNew *> sites = SelectedSites();
        if (!sites.isEmpty()) {
            // Returns the sites that could not be saved, so one message names them all instead of
            // one message for each.
            const QStringList failed = qx::ApplySiteMapQuickChoice(tag, item, sites);
            if (!failed.isEmpty())
                message(qx::SmFormat(qx::str::smw_save_failed, {failed.join(QStringLiteral(", "))}));
            uList->viewport()->update();
        }
    }
    UpdateControlPanel();
}

void TSiteMapFormNew::SetCompleteOperation(int code)
{
    if (!m_projects)
        return;
    // These codes need parameters, so their dialog comes first, and cancelling it keeps the
    // earlier action and its parameters. Other codes take effect at once.
    if (code == 1 || code == 2 || code == 3 || code == 9) {
        TSiteMapCompliteActionParamsForm dialog(code, m_root + QStringLiteral("projects/list/"), this);
        dialog.LoadFrom(m_projects->CompleteAction());
        if (m_hooks.execDialog(&dialog) != QDialog::Accepted)
            return;
        dialog.StoreTo(m_projects->CompleteAction());
        QString why;
        // A failed save is only reported; the action with its new parameters is still set below
        // for the running program.
        if (!m_projects->CompleteAction().SaveParams(&why))
            message(qx::SmFormat(qx::str::smw_save_failed,
                                 {m_projects->Folder() + QStringLiteral("mUlList.ini: ") + why}));
    }
    m_projects->SetFCompliteAction(code);
    UpdateControlPanel();
}

// --- loader ---------------------------------------------------------------------------------------

bool TSiteMapFormNew::LoaderRunning() const { return m_loader && !m_loader->Ended(); }

// The loader's first step: it empties tabs and rows and sets state 1, which closes the commands
// that wait for a loaded list.
void TSiteMapFormNew::LoaderPrepare()
{
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_rows->Clear();
    SetLoadState(1);
}

// Painting stays off while rows are added in batches. TreeUpdateEnd turns it on again whether or
// not the loading ran to its end, so the two calls have to stay paired.
void TSiteMapFormNew::LoaderBeginUpdate() { uList->setUpdatesEnabled(false); }

void TSiteMapFormNew::CreateSectionsList()
{
    // Building the tabs changes the current tab several times. The signals are blocked so that the
    // list is not filtered each time; TreeUpdateEnd filters once at the end.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        TSiteSectionElement *section = m_sections->Item(i);
        // A section goes to its saved position if the bar already has that many tabs, otherwise to
        // the end. Positions 2, 0 and 1 arriving in this order still come out right: the first is
        // appended, the second is put before it and the third between them.
        const int position = section->fIndexInList;
        int at;
        if (position >= 0 && position < m_tabs->count())
            at = m_tabs->insertTab(position, section->Name());
        else
            at = m_tabs->addTab(section->Name());
        qx::SetSectionTab(m_tabs, at, section);
    }
    // A single tab is selected in any case. With more, the saved tab is used: a number past the
    // end falls back to 0, and -1 leaves the bar without a marked tab.
    if (m_tabs->count() == 1)
        m_tabs->Select(0);
    else if (m_tabs->count() > 0)
        m_tabs->Select(FActiveSection >= m_tabs->count() ? 0 : FActiveSection);
}

void TSiteMapFormNew::AddSiteRows(const QList<TRow> &rows)
{
    QVector<TSiteMapRowModel::TRow> out;
    out.reserve(rows.size());
    for (const TRow &row : rows) {
        // Index 4 is the default site icon and stays in use when the site has no picture or the
        // picture gives an empty pixmap.
        int icon = 4;
        if (!row.Icon.isNull()) {
            // The conversion is done here because pixmaps belong to the GUI thread, while a QImage
            // can be prepared in a worker.
            const QPixmap pixmap = QPixmap::fromImage(row.Icon);
            if (!pixmap.isNull())
                icon = addImage(pixmap);
        }
        out.push_back({icon, row.Site});
    }
    m_rows->Append(out);
}

void TSiteMapFormNew::TreeUpdateEnd(bool running)
{
    // The filter is applied only if the loading was not broken off; it is forced, as the rows are
    // new while the section may still be the same.
    uList->setUpdatesEnabled(true);
    if (running)
        applyFilter(true);
}

void TSiteMapFormNew::LoaderFinished(const QString &error, const QList<TSiteMapItemsNew::TSkippedProject> &skipped)
{
    // The loaded list starts without a selected or current row, so no command is aimed at a site
    // the user did not pick.
    uList->selectionModel()->clear();
    uList->setCurrentIndex(QModelIndex());
    uList->clearFocus();
    // The loader's end step calls this: its messages come once the step has returned.
    if (!error.isEmpty())
        qx::AfterWorkerStep(this, [this, error] { message(error); });
    else
        SetLoadState(2);
    // Started on the first finished load. The flag keeps a late step of the loader from starting
    // the timer again once closing has begun.
    if (!LogScanerListener.isActive() && !m_closedDown)
        LogScanerListener.start();
    // Projects left out under one heading; projects shown without their file (they can be deleted
    // from the list) in a sentence each.
    QString left, shown;
    // The two texts are joined differently: the projects left out follow a heading, so each begins
    // with a line break, while the projects shown get a break only between two entries.
    for (const auto &s : skipped) {
        if (s.Shown)
            shown += (shown.isEmpty() ? QString() : QStringLiteral("\r\n")) + s.Error;
        else
            left += QStringLiteral("\r\n") + s.Error;
    }
    if (!left.isEmpty()) {
        const QString text = qx::str::smw_skipped_projects + left;
        qx::AfterWorkerStep(this, [this, text] { message(text); });
    }
    if (!shown.isEmpty())
        qx::AfterWorkerStep(this, [this, shown] { message(shown); });
    UpdateButtonState();
    if (auto *shell = qx::TShellServices::Instance())
        shell->UpdateAllMenuWindow();
}

// --- sections -------------------------------------------------------------------------------------

TSiteSectionElements *TSiteMapFormNew::SectionsList() { return m_sections.get(); }

void TSiteMapFormNew::RenameSection(const QString &oldName, const QString &newName)
{
    m_projects->RenameSection(oldName, newName);
    // The rename changes the sites in memory; this writes the ones it touched to disk.
    saveChangedSites();
}

void TSiteMapFormNew::saveChangedSites()
{
    // The sites keep their sections in the list file.
    for (int i = 0; i < m_projects->GetCount(); ++i) {
        TSiteMapItemNew *site = m_projects->GetURL(i);
        // Only sites whose sections changed are written. Each failure gets a message with the
        // site's address, and the loop goes on with the next one.
        if (site->SectionsModified) {
            site->Modified = true;
            QString why;
            if (!site->SaveData(&why))
                message(qx::SmFormat(qx::str::smw_save_failed, {site->URL + QStringLiteral(": ") + why}));
        }
    }
}

void TSiteMapFormNew::applyFilter(bool force)
{
    // A tab without a section, no marked tab and a section with a special id of 0 or more all lead
    // to an empty name, which shows every site.
    TSiteSectionElement *section = qx::SectionOfTab(m_tabs, m_tabs->Selected());
    if (section && section->fSpecialId >= 0)
        section = nullptr;
    const QString name = section ? section->Name() : QString();
    // Clicking the same section again is ignored. The force flag is for callers that changed rows
    // or memberships under an unchanged name, and m_filterSet tells a filter for all sites from
    // one that was never applied.
    if (!force && m_filterSet && name == FSectionFilter)
        return;
    FSectionFilter = name;
    m_filterSet = true;
    uList->setUpdatesEnabled(false);
    DoPhilterList();
    uList->setUpdatesEnabled(true);
}

void TSiteMapFormNew::TabSet1Click() { applyFilter(false); }

void TSiteMapFormNew::DoPhilterList()
{
    // The rows the filter hides leave the selection in one change.
    QList<int> hidden;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        TSiteMapItemNew *site = m_rows->Site(row);
        if (!site)
            continue;
        const bool shown = FSectionFilter.isEmpty() || site->CheckForSection(FSectionFilter);
        uList->setRowHidden(row, !shown);
        if (!shown)
            hidden << row;
    }
    // Commands act on the selection, so a row that is out of sight must not stay in it; otherwise
    // deleting or scanning would reach sites the user cannot see.
    if (!hidden.isEmpty())
        uList->selectionModel()->select(qx::RowsSelection(m_rows, hidden), QItemSelectionModel::Deselect);
    uList->viewport()->update();
    // The selection may be unchanged while the rows in sight differ, so the states are refreshed
    // explicitly and not left to the selection signal.
    UpdateButtonState();
}

// Writes the present order of the tabs back into the sections; CreateSectionsList reads these
// positions to put the tabs in the same order.
void TSiteMapFormNew::UpdateSectionsListItems()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (TSiteSectionElement *section = qx::SectionOfTab(m_tabs, i))
            section->SetfIndexInList(i);
}

// Builds one item for each section tab and passes the tab's number to the handler. The numbers are
// taken now, so the menu has to be built again before each showing.
void TSiteMapFormNew::CreateSectionsMenuList(QMenu *menu, bool deleteMode, const std::function<void(int)> &handler)
{
    menu->clear();
    // Until the list is loaded, the menu stays empty and its entry in the parent menu is disabled.
    if (LoadState() != 2) {
        menu->menuAction()->setEnabled(false);
        return;
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        TSiteSectionElement *section = qx::SectionOfTab(m_tabs, i);
        if (!section)
            continue;
        QAction *item = menu->addAction(section->Name());
        item->setToolTip(section->Name());
        item->setData(i);
        // Read-only sections are still listed when deleting, but cannot be chosen; for changing
        // parameters they stay enabled.
        item->setEnabled(!(deleteMode && section->fReadOnly));
        connect(item, &QAction::triggered, this, [handler, i] { handler(i); });
    }
    menu->menuAction()->setEnabled(!menu->isEmpty());
}

// Lets a caller fill a submenu by the name of its builder. Mode 1 lists the sections for deletion,
// any other mode for changing; an unknown builder name leaves the menu untouched.
void TSiteMapFormNew::BuildSubMenu(const QString &builder, int mode, QMenu *menu)
{
    if (builder != u"CreateSectionsMenuList" || !menu)
        return;
    if (mode == 1)
        CreateSectionsMenuList(menu, true, [this](int tab) { DoDeleteSection(tab); });
    else
        CreateSectionsMenuList(menu, false, [this](int tab) { DoModifySection(tab); });
}

void TSiteMapFormNew::ShowUsedWindowAsSection(int tab, bool moveMode)
{
    // A negative tab gives a null section, which is how the handlers for adding and for moving
    // open the same dialog without a section to edit.
    TSiteSectionElement *section = tab >= 0 ? qx::SectionOfTab(m_tabs, tab) : nullptr;
    TSectionMonitorUsedForm dialog(this, moveMode, section, this);
    m_hooks.execDialog(&dialog);
    // The dialog may have changed the section's name, so the tab text follows it. The tab number
    // is checked again because the dialog also had the chance to change the number of tabs.
    if (!moveMode && section && tab >= 0 && tab < m_tabs->count() && m_tabs->tabText(tab) != section->Name())
        m_tabs->setTabText(tab, section->Name());
    m_tabs->Refresh();
    UpdateButtonState();
}

void TSiteMapFormNew::N1Click()
{
    UpdateButtonState();
    // The state is tested here as well, since RunCommand calls this handler directly and not
    // through the menu that would be disabled.
    if (LoadState() == 2)
        ShowUsedWindowAsSection(-1, false);
}

void TSiteMapFormNew::N6Click()
{
    UpdateButtonState();
    if (LoadState() == 2)
        ShowUsedWindowAsSection(-1, true);
}

void TSiteMapFormNew::DoModifySection(int tab)
{
    if (LoadState() == 2 && tab >= 0)
        ShowUsedWindowAsSection(tab, false);
}

void TSiteMapFormNew::saveSections()
{
    QString error;
    if (!m_sections->SaveList(&error))
        message(qx::SmFormat(qx::str::smw_sections_save_failed, {error}));
}

void TSiteMapFormNew::DoDeleteSection(int tab)
{
    // The menu already disables these cases; the checks guard the method against a call with an
    // outdated tab number.
    if (LoadState() != 2 || tab < 0)
        return;
    TSiteSectionElement *section = qx::SectionOfTab(m_tabs, tab);
    if (!section || section->fReadOnly)
        return;
    if (!m_hooks.message(qx::SmFormat(qx::str::smw_ask_delete_section, {section->Name()}), true))
        return;
    // The filter is forgotten so that it cannot go on naming a section that no longer exists.
    FSectionFilter.clear();
    m_filterSet = false;
    // Name and selection are noted before the deletion, because the section and its tab are gone
    // when the lines below need them.
    const QString name = section->Name();
    const bool wasSelected = m_tabs->Selected() == tab;
    {
        // Removing a tab moves the current one and would filter the list halfway through the
        // change; the signals stay blocked until list and tabs agree again.
        const QSignalBlocker block(m_tabs);
        m_sections->DeleteItem(section->Index, true);
        m_sections->fModified = true;
        m_tabs->removeTab(tab);
    }
    // The sites lose the section too, and the ones affected are written, so no project keeps a
    // membership in a deleted section.
    m_projects->DeleteSection(name);
    saveChangedSites();
    if (wasSelected && m_tabs->count() > 0) {
        const QSignalBlocker block(m_tabs);
        // The tab that moves into the gap is selected, or the one before it if the last was
        // deleted: of three tabs, deleting tab 1 selects the new tab 1, and deleting tab 2 also
        // selects tab 1.
        m_tabs->Select(tab < m_tabs->count() ? tab : tab - 1);
    }
    m_tabs->Refresh();
    saveSections();
    // The signals were blocked, so the new section has to be applied by hand.
    applyFilter(true);
}

int TSiteMapFormNew::SelectedSitesCount() { return int(uList->selectionModel()->selectedIndexes().size()); }

void TSiteMapFormNew::SetNewSectionList(const QStringList &sections)
{
    // Failures are gathered into one message. A site that could not be saved keeps its new
    // sections in memory.
    QStringList failed;
    for (const QModelIndex &index : uList->selectionModel()->selectedIndexes()) {
        // Rows hidden by the section filter are passed over, even if they should still be
        // selected.
        if (uList->isRowHidden(index.row()))
            continue;
        TSiteMapItemNew *site = m_rows->Site(index.row());
        if (!site)
            continue;
        site->SetNewSectionList(sections);
        site->Modified = true;
        QString why;
        if (!site->SaveData(&why))
            failed << site->URL + QStringLiteral(": ") + why;
    }
    if (!failed.isEmpty())
        message(qx::SmFormat(qx::str::smw_save_failed, {failed.join(QStringLiteral("; "))}));
}

QStringList TSiteMapFormNew::FocusedItemSections()
{
    // Uses the current row and not focusedSite, so it also gives an answer while several sites are
    // selected.
    const QModelIndex current = uList->currentIndex();
    TSiteMapItemNew *site = current.isValid() ? m_rows->Site(current.row()) : nullptr;
    return site ? site->Sections : QStringList();
}

bool TSiteMapFormNew::CheckForSection(const QString &section)
{
    const QModelIndex current = uList->currentIndex();
    TSiteMapItemNew *site = current.isValid() ? m_rows->Site(current.row()) : nullptr;
    return site && site->CheckForSection(section);
}

// --- site commands --------------------------------------------------------------------------------

void TSiteMapFormNew::deleteurlExecute()
{
    if (!allowed(Action(QStringLiteral("deleteurl"))))
        return;
    const QList<TSiteMapItemNew *> sites = SelectedSites();
    // Deleting is all or nothing: with three sites selected and one running, idle is 2 instead of
    // 3 and the whole request is refused.
    int idle = 0;
    for (TSiteMapItemNew *site : sites)
        idle += site && !site->FInProcess() ? 1 : 0;
    if (idle != sites.size()) {
        message(qx::str::smw_sites_busy);
        return;
    }
    if (!m_hooks.message(qx::SmFormat(qx::str::smw_ask_delete_sites, {QString::number(idle)}), true))
        return;
    qx::BusyCursor busy;
    // The rows are read again because the question let events through. A site that was started
    // meanwhile is skipped and stays in the list.
    QList<int> rows;
    for (const QModelIndex &index : uList->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<int> gone;
    QList<TSiteMapItemNew *> doomed;
    for (int row : rows) {
        TSiteMapItemNew *site = m_rows->Site(row);
        if (!site || site->FInProcess())
            continue;
        gone << row;
        doomed << site;
    }
    // The views let go of the rows before their sites go: clearing the selection measures rows.
    uList->selectionModel()->clear();
    m_rows->RemoveRows(gone);
    // Queue entries hold pointers to the same sites, so they go before the sites do.
    m_queue->RemoveSites(doomed);
    // DeleteURL forgets the site's files (DeleteData) and takes it from the list; the indexes of the
    // sites after it move, so each is read just before its own deletion.
    for (TSiteMapItemNew *site : doomed)
        m_projects->DeleteURL(site->Index);
    saveSections();
    // Forced, since the set of rows changed while the section did not; it also refreshes the
    // command states.
    applyFilter(true);
}

void TSiteMapFormNew::MoveSitesExecute()
{
    if (!allowed(Action(QStringLiteral("moveurlinsection"))))
        return;
    TMoveURLinSectionMonitForm dialog(this, this);
    m_hooks.execDialog(&dialog);
    m_tabs->Refresh();
    UpdateButtonState();
}

void TSiteMapFormNew::CopyURLExecute()
{
    if (!allowed(Action(QStringLiteral("copyurltoclipbrd"))))
        return;
    if (TSiteMapItemNew *site = focusedSite())
        qx::CopyTextToClipbrd(site->URL);
}

void TSiteMapFormNew::OpenURLExecute()
{
    if (!allowed(Action(QStringLiteral("openurlinbrowser"))))
        return;
    // Sites store their address without a scheme, so it is added here.
    if (TSiteMapItemNew *site = focusedSite())
        m_hooks.openAddress(QStringLiteral("http://") + site->URL);
}

void TSiteMapFormNew::SelectAllExecute()
{
    if (!allowed(Action(QStringLiteral("selectallurls"))))
        return;
    // Only rows in sight are selected, in keeping with the section filter; a plain selectAll on
    // the view is therefore not used.
    QList<int> shown;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (!uList->isRowHidden(row))
            shown << row;
    qx::SelectRowsOf(uList, shown, QItemSelectionModel::ClearAndSelect);
    UpdateButtonState();
}

void TSiteMapFormNew::iconurlchangeExecute()
{
    if (!allowed(Action(QStringLiteral("iconurlchange"))))
        return;
    int row = -1;
    TSiteMapItemNew *site = nullptr;
    // With several sites selected, the topmost row is the one changed: from rows 5 and 2 it takes
    // 2.
    for (const QModelIndex &index : uList->selectionModel()->selectedIndexes())
        if (TSiteMapItemNew *s = m_rows->Site(index.row()); s && (row < 0 || index.row() < row)) {
            row = index.row();
            site = s;
        }
    if (!site)
        return;
    TChangeIconURLForm dialog(site->Favicon, this);
    // An optional hook, so it is tested before the call, unlike execDialog, which has a default.
    if (m_hooks.prepareIconDialog)
        m_hooks.prepareIconDialog(&dialog);
    if (m_hooks.execDialog(&dialog) != QDialog::Accepted || dialog.NewIcon().isEmpty())
        return;
    // The icon is stored as the dialog delivered it, even if it cannot be decoded; the row then
    // shows the default icon 4.
    const QImage image = TSiteMapLoaderNew::DecodeIcon(dialog.NewIcon());
    site->Favicon = dialog.NewIcon();
    site->Modified = true;
    QString why;
    if (!site->SaveData(&why))
        message(qx::SmFormat(qx::str::smw_save_failed, {site->URL + QStringLiteral(": ") + why}));
    m_rows->SetIcon(row, image.isNull() ? 4 : addImage(QPixmap::fromImage(image)));
    uList->viewport()->update();
    UpdateButtonState();
}

void TSiteMapFormNew::proxylistcontrolExecute()
{
    if (!allowed(Action(QStringLiteral("proxylistcontrol"))))
        return;
    m_hooks.showProxies(m_proxies.get());
}

void TSiteMapFormNew::ServiceOptionsExecute() { m_hooks.showOptions(); }

void TSiteMapFormNew::OpenGeneratedFolderExecute()
{
    if (!allowed(Action(QStringLiteral("opengeneratedfolder"))))
        return;
    if (TSiteMapItemNew *site = focusedSite())
        m_hooks.openFolder(site->Generator.GetRealPath());
}

void TSiteMapFormNew::EditDatabaseExecute()
{
    if (!allowed(Action(QStringLiteral("editdatabaseurls"))))
        return;
    if (TSiteMapItemNew *site = focusedSite()) {
        TSiteMapNewEditDBForm editor(site, this, m_hooks.editorHooks, m_root);
        (void)m_hooks.execDialog(&editor);
        // The dialog may have changed what the commands depend on, so the states are worked out
        // anew once it has closed.
        UpdateButtonState();
    }
}

void TSiteMapFormNew::LookGeneratedFilesExecute()
{
    if (!allowed(Action(QStringLiteral("lookgeneratedfiles"))))
        return;
    if (TSiteMapItemNew *site = focusedSite()) {
        TSiteMapListGeneratedFilesForm dialog(site, this);
        (void)m_hooks.execDialog(&dialog);
        UpdateButtonState();
    }
}

TProxySwitcherList *TSiteMapFormNew::ServiceProxyList() { return m_proxies.get(); }

// Runs a command by the name of its handler. True means that the name is known, even when the
// command was not allowed and nothing happened; false is returned only for an unknown name.
bool TSiteMapFormNew::RunCommand(const QString &method, int tag)
{
    // The run commands carry their Tag from the menu item.
    if (method == u"Action_start_scanExecute" || method == u"Action_run_createSM_fileExecute") {
        static const char *const byTag[] = {"Action_start_scan", "Action_restart_scan", "Action_run_createSM",
                                             "Action_run_createSM_file"};
        // The tag is limited to 0 to 3, so -1 scans and 7 generates into a file. The separate
        // method name for files stands for 3 whatever tag comes with it.
        const int t = method == u"Action_run_createSM_fileExecute" ? 3 : std::clamp(tag, 0, 3);
        if (allowed(Action(QLatin1String(byTag[t]))))
            Action_start_scanExecute(t);
        return true;
    }
    if (method == u"Action_upload_filesExecute") {
        // One rule serves both kinds of upload, since the two actions follow the same member in
        // kRules. A tag other than 1 uploads the generated files.
        if (allowed(Action(QStringLiteral("Action_upload_files"))))
            Action_upload_filesExecute(tag == 1 ? 1 : 0);
        return true;
    }
    if (method == u"AssignServiceParams") {
        AssignServiceParams();
        return true;
    }
    static const QHash<QString, QString> byMethod = {
        {QStringLiteral("AddBClick"), QStringLiteral("AddB")},
        {QStringLiteral("modyfyurlExecute"), QStringLiteral("modyfyurl")},
        {QStringLiteral("deleteurlExecute"), QStringLiteral("deleteurl")},
        {QStringLiteral("iconurlchangeExecute"), QStringLiteral("iconurlchange")},
        {QStringLiteral("EditDatabaseExecute"), QStringLiteral("editdatabaseurls")},
        {QStringLiteral("proxylistcontrolExecute"), QStringLiteral("proxylistcontrol")},
        {QStringLiteral("Action_stop_all_action_sel_urlsExecute"), QStringLiteral("Action_stop_all_action_sel_urls")},
        {QStringLiteral("Action_start_scanExecute"), QStringLiteral("Action_start_scan")},
        {QStringLiteral("Action_run_createSM_fileExecute"), QStringLiteral("Action_run_createSM_file")},
        {QStringLiteral("Action_upload_filesExecute"), QStringLiteral("Action_upload_files")},
        {QStringLiteral("Action_get_robotsfileExecute"), QStringLiteral("Action_get_robotsfile")},
    };
    // The section commands belong to the tab menu and check the load state themselves, so they are
    // called directly and not through the table.
    if (method == u"N1Click") {
        N1Click();
        return true;
    }
    if (method == u"N6Click") {
        N6Click();
        return true;
    }
    const auto it = byMethod.constFind(method);
    if (it == byMethod.constEnd())
        return false;
    // Triggering the action takes the same path as a key or a menu click, so the handler is
    // connected in one place only.
    if (QAction *action = Action(*it); allowed(action))
        action->trigger();
    return true;
}

// --- pointer and closing --------------------------------------------------------------------------

bool TSiteMapFormNew::ToggleCollapse(const QPoint &pos)
{
    // A position beside the rows gives an invalid index, and the method reports that nothing was
    // switched.
    const QModelIndex index = uList->indexAt(pos);
    TSiteMapItemNew *site = index.isValid() ? m_rows->Site(index.row()) : nullptr;
    if (!site)
        return false;
    // The button's place comes from the delegate's own geometry, so the area that reacts is the
    // one that is drawn.
    const auto g = TSiteMapListDelegate::Geometry(uList->visualRect(index), uList->viewport()->width(), uList->font(), site);
    if (g.button.isEmpty() || !g.button.contains(pos))
        return false;
    site->SetFCollapseInfo(!site->Collapsed);
    m_rows->SetIcon(index.row(), m_rows->Icon(index.row())); // the row's height follows
    // A collapsed row has another height, so the positions of the rows below it must be worked out
    // anew before painting.
    uList->doItemsLayout();
    uList->viewport()->update();
    return true;
}

bool TSiteMapFormNew::eventFilter(QObject *watched, QEvent *event)
{
    // Asked first, because it deals with drags over both lists and with the queue's keys; what it
    // has consumed must not reach the views.
    if (queueDrop(watched, event))
        return true;
    if (watched == uList->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = uList->indexAt(pos);
            TSiteMapItemNew *site = index.isValid() ? m_rows->Site(index.row()) : nullptr;
            bool hand = false;
            if (site) {
                const auto g = TSiteMapListDelegate::Geometry(uList->visualRect(index), uList->viewport()->width(),
                                                              uList->font(), site);
                // The hand appears only where the button is free of the address: a long address
                // that reaches into the button suppresses it.
                hand = !g.button.isEmpty() && g.button.contains(pos) && g.urlRight < g.button.left();
            }
            uList->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            // A press on the collapse button is swallowed, so it neither selects the row nor
            // starts a drag.
            if (mouse->button() == Qt::LeftButton && ToggleCollapse(pos))
                return true;
            // A press beside the rows clears the selection, and the panel then shows no site.
            if (!uList->indexAt(pos).isValid()) {
                uList->selectionModel()->clear();
                UpdateButtonState();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            UpdateButtonState();
        }
    } else if (watched == uList && (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusIn)) {
        UpdateButtonState();
    }
    return TServiceWindow::eventFilter(watched, event);
}

void TSiteMapFormNew::closeEvent(QCloseEvent *event)
{
    // Closing is never refused: the loader and the jobs are stopped and awaited.
    CloseDown();
    // CloseDown returns only after the jobs have ended, so nothing is left to wait for when the
    // window goes.
    event->accept();
    TServiceWindow::closeEvent(event);
}

// --- adding and changing sites -------------------------------------------------------------------

void TSiteMapFormNew::AddModifyURL(TSiteMapItemNew *site)
{
    // The section in view is offered to the dialog as the active one. A special section is passed
    // as an empty name, because it is a view of the list and not a membership.
    TSiteSectionElement *section = qx::SectionOfTab(m_tabs, m_tabs->Selected());
    const QString active = section && section->fSpecialId < 0 ? section->Name() : QString();
    TAddSiteMapURLNewForm dialog(m_projects.get(), site, m_root, active, this, m_hooks.siteDialog);
    if (m_hooks.prepareSiteDialog)
        m_hooks.prepareSiteDialog(&dialog);
    // Cancelling, or a dialog that ends without a site, leaves the list as it was.
    if (m_hooks.execDialog(&dialog) != QDialog::Accepted || !dialog.Site())
        return;
    // A null argument means a new site: the dialog delivers it, and it still needs an icon and a
    // row. A changed site keeps its object, so its row stays valid.
    if (!site) {
        TSiteMapItemNew *added = dialog.Site();
        const QImage image = TSiteMapLoaderNew::DecodeIcon(added->Favicon);
        m_rows->Append({{image.isNull() ? 4 : addImage(QPixmap::fromImage(image)), added}});
        saveSections();
    }
    m_tabs->Refresh();
    // The site may have moved in or out of the section in view, so the rows are filtered again
    // even though the section is the same.
    applyFilter(true);
}

void TSiteMapFormNew::AddBClick()
{
    if (allowed(Action(QStringLiteral("AddB"))))
        AddModifyURL(nullptr);
}

void TSiteMapFormNew::modyfyurlExecute()
{
    if (!allowed(Action(QStringLiteral("modyfyurl"))))
        return;
    TSiteMapItemNew *site = focusedSite();
    if (!site)
        return;
    // A running site is not opened for changes, because its jobs work with the same object.
    if (site->FInProcess()) {
        message(qx::str::smw_site_busy);
        return;
    }
    AddModifyURL(site);
    uList->viewport()->update();
    UpdateButtonState();
}

// --- runs -----------------------------------------------------------------------------------------

void TSiteMapFormNew::startJobs(const QList<TSiteMapItemNew *> &sites, int tag,
                                const TSiteMapGenerateFileObj::DialogChoice *choice)
{
    // Running sites are passed over, and scans that could not start are gathered so that one
    // message reports them together, one per line.
    QStringList refused;
    for (TSiteMapItemNew *site : sites) {
        if (!site || site->FInProcess())
            continue;
        // Tags 0 and 1 start the scanner, 1 from the beginning; other tags start the generator,
        // which gets the dialog's choice or null.
        if (tag == 0 || tag == 1) {
            TSiteMapNewScaner *scanner = site->Scanner();
            scanner->StartScaning(tag == 1);
            // Another crawl of the site (a console crawl, another copy of the program) holds it.
            if (!scanner->Scanning() && !scanner->StartFailure().isEmpty())
                refused << scanner->StartFailure();
        } else {
            (void)site->Generator.StartGenerate(choice, false);
        }
    }
    if (!refused.isEmpty())
        message(refused.join(QLatin1Char('\n')));
}

void TSiteMapFormNew::Action_start_scanExecute(int tag)
{
    // Generating into a file has its own rule, so for tag 3 it is enough that this action is
    // allowed when the scan action is not.
    if (!allowed(Action(QStringLiteral("Action_start_scan"))) && !(tag == 3 && allowed(Action(QStringLiteral("Action_run_createSM_file")))))
        return;
    const QList<TSiteMapItemNew *> selected = SelectedSites();
    const qx::TSiteMapRunPlan plan = qx::SiteMapRunPlan(selected);
    // One idle site is enough to go on; startJobs skips the others. Only when every selected site
    // is busy does the command end with a message.
    if (plan.idle.isEmpty()) {
        message(qx::str::smw_sites_busy);
        return;
    }
    // Restarting is asked about first, and a refusal ends the command before anything else is
    // asked.
    if (tag == 1 && !m_hooks.message(qx::str::smw_ask_restart, true))
        return;
    // Missing proxies matter to scans only, so generation does not ask. The test comes after the
    // other refusals, so the user is not asked about a run that cannot start anyway.
    if ((tag == 0 || tag == 1) && qx::ProxiesMissing(m_projects->Options.UseProxyList, m_proxies.get()) &&
        !m_hooks.message(qx::NoProxiesQuestion(), true))
        return;
    TSiteMapGenerateFileObj::DialogChoice choice;
    if (tag == 3) {
        // Into a file: one site, with what the generation dialog chose.
        if (selected.size() != 1 || !m_hooks.generationDialog(selected.first(), choice))
            return;
    }
    startJobs(selected, tag, tag == 3 ? &choice : nullptr);
    UpdateButtonState();
}

void TSiteMapFormNew::Action_upload_filesExecute(int tag)
{
    if (!allowed(Action(QStringLiteral("Action_upload_files"))))
        return;
    // The decision sorts the selection into sites to upload, a refusal because of running jobs,
    // and a count of sites without FTP. The rest of this method only carries it out.
    const qx::TSiteMapUploadDecision d = qx::SiteMapUploadDecision(qx::SiteMapRunPlan(SelectedSites()));
    if (d.busyMessage) {
        message(qx::str::smw_sites_busy);
        return;
    }
    if (!d.upload.isEmpty()) {
        QStringList files;
        // The files are chosen once and go to each of the sites. Cancelling the choice ends the
        // command without uploading anything.
        if (tag == 1) {
            const QStringList chosen =
                m_hooks.chooseFiles(qx::str::smw_upload_files_title, QStringLiteral("Any Files (*.*)"));
            if (chosen.isEmpty())
                return;
            files = chosen;
        }
        // Tested again here, since the file dialog let events through and a site may have been
        // started in the meantime.
        for (TSiteMapItemNew *site : d.upload)
            if (!site->FInProcess())
                (void)site->FTPInfo.StartUpload(tag == 1 ? &files : nullptr, false);
    }
    // Reported after the uploads were started, so sites without FTP do not hold up the ones that
    // have it.
    if (d.noFtpCount > 0)
        message(qx::SmFormat(qx::str::smw_no_ftp_sites, {QString::number(d.noFtpCount)}));
    UpdateButtonState();
}

void TSiteMapFormNew::Action_stop_all_action_sel_urlsExecute()
{
    if (!allowed(Action(QStringLiteral("Action_stop_all_action_sel_urls"))))
        return;
    // Called before the jobs are aborted, as in SpeedButton2Click and CloseDown; the order is the
    // same in all three places and should stay so.
    m_projects->RestoreCompliteAvtion();
    for (TSiteMapItemNew *site : SelectedSites())
        if (site && site->FInProcess())
            site->AbortAll(false);
    UpdateButtonState();
}

void TSiteMapFormNew::SpeedButton1Click()
{
    const QList<TSiteMapItemNew *> selected = SelectedSites();
    // The button can be clicked before its state has caught up with the selection, so the
    // conditions from UpdateControlPanel are tested again.
    if (LoadState() == 2 && selected.size() == 1 && selected.first() && !selected.first()->FInProcess())
        startJobs(selected, 0, nullptr);
    UpdateButtonState();
    // Set after the refresh, which could enable the button again if the job has not yet reported
    // itself. The button stays off until the next refresh, for example the one from BeginAction.
    m_startButton->setEnabled(false);
}

void TSiteMapFormNew::SpeedButton2Click()
{
    m_projects->RestoreCompliteAvtion();
    const QList<TSiteMapItemNew *> selected = SelectedSites();
    if (selected.size() == 1 && selected.first())
        selected.first()->AbortAll(false);
    UpdateButtonState();
    // The job needs time to end, and the refresh would still see it running; the button stays off
    // until the next refresh.
    m_stopButton->setEnabled(false);
}

void TSiteMapFormNew::Action_get_robotsfileExecute()
{
    if (!allowed(Action(QStringLiteral("Action_get_robotsfile"))))
        return;
    TSiteMapItemNew *site = focusedSite();
    if (!site)
        return;
    const QString address = QStringLiteral("http://") + site->URL + QStringLiteral("/robots.txt");
    // Only the text is wanted, so the request fetches neither icon nor title. It runs on this
    // thread and holds up the window until it ends, limited by the timeout from the options.
    THttpClass http;
    http.SetfGetFavIcon(false);
    http.fGetTitle = false;
    http.SetTimeout(m_projects->Options.TimeoutMs);
    bool ok;
    {
        // The inner block ends the busy cursor before a message or the viewer opens.
        qx::BusyCursor busy;
        ok = http.HttpQuery(address, QStringLiteral("GET"), false);
    }
    if (!ok) {
        // The query's own error text is preferred; without one, the HTTP code is turned into
        // words.
        message(http.Error.isEmpty() ? THttpClass::GetErrorCodeStr(http.GetHttpCode()) : http.Error);
        return;
    }
    THtmlTextViewForm viewer(this);
    viewer.setWindowTitle(qx::SmFormat(qx::str::smw_view_file, {address}));
    viewer.SetText(http.Data);
    m_hooks.execDialog(&viewer);
}

void TSiteMapFormNew::N14Click()
{
    if (!allowed(Action(QStringLiteral("criticalerrorslist"))))
        return;
    TSiteMapItemNew *site = focusedSite();
    if (!site)
        return;
    THtmlTextViewForm viewer(this);
    viewer.setWindowTitle(qx::SmFormat(qx::str::smw_site_errors, {site->URL}));
    viewer.SetText(qx::SiteMapErrorsText(site->CriticalErrors()));
    m_hooks.execDialog(&viewer);
}

void TSiteMapFormNew::LogScanerListenerTimer()
{
    // Works as a single shot: the timer stops itself on the first tick, whatever comes after.
    LogScanerListener.stop();
    if (!m_projects || m_projects->PreviousSessionLog.isEmpty() || m_closedDown)
        return;
    // Taken first: the question is never asked twice.
    const QStringList log = std::exchange(m_projects->PreviousSessionLog, QStringList());
    // The log has already left m_projects at this point, so refusing to see it also discards it.
    if (!m_hooks.message(qx::str::smw_ask_previous_errors, true))
        return;
    THtmlTextViewForm viewer(this);
    viewer.setWindowTitle(qx::str::smw_previous_errors);
    viewer.SetText(log.join(QStringLiteral("\r\n")));
    m_hooks.execDialog(&viewer);
}

void TSiteMapFormNew::UpdateListURLTimerTimer()
{
    // The timer runs for the whole life of the window; without running jobs a tick costs no more
    // than this test.
    if (!m_projects || m_projects->RunningCount.load() <= 0 || FClosing)
        return;
    // The panel's count and the rows in sight; the paint reads the sites' progress.
    if (!m_panelValues.isEmpty())
        m_panelValues.first()->setText(QString::number(m_projects->RunningCount.load()));
    uList->viewport()->update();
    if (m_waitVisible)
        wList->viewport()->update();
}

// Called by m_projects when a job begins, and through EndAction when one ends; both need the same
// refresh of commands and rows.
void TSiteMapFormNew::BeginAction()
{
    // While closing, the jobs report their end one by one, and refreshing a window that is going
    // away would be wasted work.
    if (FClosing)
        return;
    UpdateButtonState();
    uList->viewport()->update();
    if (m_waitVisible)
        wList->viewport()->update();
}

void TSiteMapFormNew::EndAction() { BeginAction(); }

int TSiteMapFormNew::GetCountOfWorckURL() const { return m_projects ? m_projects->RunningCount.load() : 0; }

// --- closing --------------------------------------------------------------------------------------

void TSiteMapFormNew::WaitForAllCanceled()
{
    // Waits in two stages: quietly for up to 2500 milliseconds, which is enough for jobs that stop
    // soon, and then behind a window that shows how many are left.
    if (GetCountOfWorckURL() < 1)
        return;
    // The jobs' finish steps come through the hand-over queue; nothing else is handled meanwhile.
    TMainThreadQueue::Instance().ServeUntil([this] { return GetCountOfWorckURL() <= 0; }, 2500);
    if (GetCountOfWorckURL() <= 0)
        return;
    // The form gets the present count and a function to read it again, so it can follow the jobs
    // as they end.
    TWaitForStopedForm form(GetCountOfWorckURL(), [this] { return GetCountOfWorckURL(); }, uList, this);
    if (m_hooks.waitShown)
        m_hooks.waitShown(&form);
    form.exec();
}

void TSiteMapFormNew::CloseDown()
{
    // Closing the window and destroying it both come here, and only the first call does the work.
    if (m_closedDown)
        return;
    m_closedDown = true;
    qx::BusyCursor busy;
    // Set before any waiting, because refreshes and timer ticks that arrive meanwhile test it and
    // return at once.
    FClosing = true;
    LogScanerListener.stop();
    // The loader first (it fills this window), then the jobs.
    m_loader.reset();
    if (m_projects) {
        m_projects->RestoreCompliteAvtion();
        // One round may not be enough: the wait can return with jobs still counted, so the abort
        // is repeated and the count is brought up to date until it reaches zero.
        while (m_projects->RunningCount.load() > 0) {
            m_projects->AbortAll();
            WaitForAllCanceled();
            m_projects->UpdateRuningCount();
        }
    }
    // Written last, after the jobs, but while the tabs and panels it reads still exist.
    SaveParams();
}

// --- scan queue -----------------------------------------------------------------------------------

void TSiteMapFormNew::buildQueue()
{
    auto *layout = new QVBoxLayout(m_waitPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    wList = new QTreeView(m_waitPanel);
    wList->setObjectName(QStringLiteral("wList"));
    wList->setRootIsDecorated(false);
    wList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    wList->setDragEnabled(true);
    wList->setAcceptDrops(true);
    wList->setDragDropMode(QAbstractItemView::DragDrop);
    wList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The queue has an order of its own that the user sets by dragging. Built-in sorting stays
    // off, and the model is sorted only when a header is clicked.
    wList->setSortingEnabled(false);
    wList->header()->setSectionsClickable(true);
    wList->header()->setSortIndicatorShown(false);
    m_queue = new TSiteMapQueueModel(&m_images, wList);
    wList->setModel(m_queue);
    layout->addWidget(wList);
    connect(wList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A click on the sorted column turns the order round.
        QHeaderView *header = wList->header();
        const Qt::SortOrder order = header->isSortIndicatorShown() && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        m_queue->sort(column, order);
    });

    m_queueMenu = new QMenu(this);
    m_queueMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // Makes one queue command that belongs to both the list, for its key, and the menu, for the
    // mouse.
    const auto item = [this](const char *name, const QString &caption, const QKeySequence &key,
                             std::function<void()> handler) {
        auto *action = new QAction(caption, wList);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // The key works only while the queue itself has the focus. Ctrl+A also exists for the
        // whole window, and queueDrop decides between the two.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A key can arrive without the menu ever having been opened, so the enabled states are
        // worked out before the handler is allowed to run.
        connect(action, &QAction::triggered, this, [this, handler, action] {
            updateQueueMenu();
            if (action->isEnabled())
                handler();
        });
        wList->addAction(action);
        m_queueMenu->addAction(action);
        return HoldCommand(action);
    };
    QAction *start = item("N15", QStringLiteral("&Запустить сканирование текущего сайта"),
                          QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
                              // The current row is the one started. updateQueueMenu enables the
                              // command only with a single selected entry.
                              TSiteMapItemNew *site = m_queue->Site(wList->currentIndex().row());
                              if (site && !site->FInProcess())
                                  startJobs({site}, 0, nullptr);
                              UpdateButtonState();
                          });
    m_queueMenu->setDefaultAction(start);
    item("N16", QStringLiteral("&Убрать выделенные сайты из очереди"), QKeySequence(Qt::CTRL | Qt::Key_Right),
         [this] { RemoveSelectedQueueEntries(); });
    m_queueMenu->addSeparator();
    item("N17", QStringLiteral("&Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { wList->selectAll(); });
    item("N18", QStringLiteral("&Инверсия выделенного"), QKeySequence(Qt::SHIFT | Qt::Key_A), [this] {
        QItemSelection all(m_queue->index(0), m_queue->index(m_queue->rowCount() - 1));
        if (m_queue->rowCount() > 0)
            wList->selectionModel()->select(all, QItemSelectionModel::Toggle);
    });
    m_queueMenu->addSeparator();
    item("N19", QStringLiteral("&Отключить режим очереди"), QKeySequence(), [this] { Action_wait_list_panelExecute(); });
    connect(wList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateQueueMenu();
        m_hooks.popup(m_queueMenu, wList->viewport()->mapToGlobal(pos));
    });
}

// Sorted from top to bottom, so moving and removing work on the entries in the order in which they
// stand in the queue.
QList<int> TSiteMapFormNew::selectedQueueRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : wList->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Only the commands with conditions are set; selecting all and inverting stay enabled. The last
// condition comes from m_states, as left by the latest UpdateButtonState.
void TSiteMapFormNew::updateQueueMenu()
{
    const QList<int> rows = selectedQueueRows();
    // With no or several entries selected there is no site to start, and the start command is
    // disabled.
    TSiteMapItemNew *site = rows.size() == 1 ? m_queue->Site(wList->currentIndex().row()) : nullptr;
    const auto set = [this](const char *name, bool on) {
        for (QAction *a : m_queueMenu->actions())
            if (a->objectName() == QLatin1String(name))
                a->setEnabled(on);
    };
    set("N15", LoadState() == 2 && site && !site->FInProcess());
    set("N16", LoadState() == 2 && !rows.isEmpty());
    set("N19", m_states.proxy);
}

void TSiteMapFormNew::Action_wait_list_panelExecute()
{
    if (!allowed(Action(QStringLiteral("Action_wait_list_panel"))))
        return;
    // The model, the panel and the remembered flag change together; SaveParams then stores the
    // flag at once, so it does not depend on a regular close.
    m_waitVisible = !m_waitVisible;
    m_queue->SetShown(m_waitVisible);
    m_waitPanel->setVisible(m_waitVisible);
    if (m_waitVisible) {
        // The splitter stands right of the panel.
        QList<int> sizes = m_splitter->sizes();
        if (sizes.size() == 3 && sizes[0] < m_waitWidth) {
            // The queue takes its width from the site list and leaves the value panel alone: with
            // a remembered width of 150, sizes of 0, 700 and 300 become 150, 550 and 300.
            sizes[1] = std::max(0, sizes[1] - (m_waitWidth - sizes[0]));
            sizes[0] = m_waitWidth;
            m_splitter->setSizes(sizes);
        }
    } else if (m_sized) {
        // The width is remembered for the next opening and never falls below 137.
        m_waitWidth = std::max(137, m_waitPanel->width());
    }
    SaveParams();
}

// Queues the selected sites at the given row; -1 stands for a drop that did not land on an entry.
void TSiteMapFormNew::DropSitesOnQueue(int before)
{
    QVector<TSiteMapQueueModel::TEntry> entries;
    QList<int> rows;
    for (const QModelIndex &index : uList->selectionModel()->selectedIndexes())
        if (!uList->isRowHidden(index.row()))
            rows << index.row();
    // The sites enter the queue in the order of the list and not in the order in which they were
    // selected.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (TSiteMapItemNew *site = m_rows->Site(row))
            entries.push_back({m_rows->Icon(row), site, true});
    // A result of 0 or more is the row of a site that was queued before; a negative one means
    // there is nothing to point out.
    const int existing = m_queue->InsertSites(entries, before);
    if (existing >= 0) {
        // A site already queued: its entry is shown instead of a second one.
        const QModelIndex index = m_queue->index(existing);
        wList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        wList->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
}

void TSiteMapFormNew::MoveQueueEntries(int before)
{
    // The model returns the rows where the entries ended up; selecting them keeps the dragged
    // entries marked, so they can be moved on.
    const QList<int> rows = m_queue->MoveRows(selectedQueueRows(), before);
    qx::SelectRowsOf(wList, rows, QItemSelectionModel::ClearAndSelect);
}

void TSiteMapFormNew::RemoveSelectedQueueEntries()
{
    m_queue->RemoveRows(selectedQueueRows());
    // The entries below move up after the removal. Clearing the selection keeps a second key press
    // from removing the ones that took their place.
    wList->selectionModel()->clear();
}

bool TSiteMapFormNew::queueDrop(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Filters can deliver events while the window is still being built, before these objects
    // exist.
    if (!wList || !uList || !m_queue)
        return false;
    // Accepting this event makes Qt deliver the key as an ordinary key press instead of running
    // the window's shortcut. Ctrl+A thus selects the queue's entries and not the sites.
    if (watched == wList && type == QEvent::ShortcutOverride) {
        // The queue's own keys win over the window's while the queue has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *a : wList->actions())
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                event->accept();
                return true;
            }
        return false;
    }
    // The second half of the key handling: the press kept back above arrives here and triggers the
    // matching action. Actions without a key are skipped, and keys that match nothing go on to the
    // view.
    if (watched == wList && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *a : wList->actions())
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                a->trigger();
                return true;
            }
        return false;
    }
    const bool onQueue = watched == wList->viewport();
    const bool onList = watched == uList->viewport();
    if (!onQueue && !onList)
        return false;
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Enter and move events derive from QDropEvent, so one cast serves the three types let through
    // above.
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *data = drop->mimeData();
    const bool fromRows = data && data->hasFormat(TSiteMapQueueModel::kSiteRowsMime);
    const bool fromQueue = data && data->hasFormat(TSiteMapQueueModel::kQueueMime);
    // Accepted: rows on the queue, entries on the queue or on the list; a drag inside the list is not.
    const bool accepted = LoadState() == 2 && (onQueue ? (fromRows || fromQueue) : fromQueue);
    if (!accepted) {
        // Refused but still consumed, so the view's own drag handling cannot accept what was
        // turned down here.
        drop->ignore();
        return true;
    }
    // While the drag is only hovering, it is accepted without changing anything; the work is done
    // on the drop.
    if (type != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    // Reported as a copy because a view that starts a drag removes its rows after a move. The
    // entries are rearranged or removed by this window alone.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Dragging queue entries onto the site list takes them out of the queue; the sites themselves
    // stay where they are.
    if (onList) {
        RemoveSelectedQueueEntries();
    } else {
        // Below the last entry there is no index, and -1 is passed as the target row.
        const QModelIndex under = wList->indexAt(drop->position().toPoint());
        if (fromRows)
            DropSitesOnQueue(under.isValid() ? under.row() : -1);
        else
            MoveQueueEntries(under.isValid() ? under.row() : -1);
    }
    wList->viewport()->update();
    return true;
}

void qx::RegisterSiteMapWindow()
{
    // The factory uses the default arguments, so a window made here works on the program's data
    // root with the real dialogs and services.
    RegisterServiceFactory(kServiceSiteMap, [] { return new TSiteMapFormNew; });
    RegisterSiteMapEditorWindows();
    // The completion dialog (on its chain page) and the power countdown, for the walk over every window.
    RegisterCatalogWindow({QStringLiteral("TSiteMapCompliteActionParamsForm"), [](QWidget *parent) -> QWidget * {
                               return new TSiteMapCompliteActionParamsForm(9, qx::DataPath(QStringLiteral("projects/list/")), parent);
                           }, QStringLiteral("Button1")});
    // Nothing is connected to expired here, so a countdown that runs out in this window only
    // closes it and requests no power action.
    RegisterCatalogWindow({QStringLiteral("TSiteMapPowerCountdownForm"),
                           [](QWidget *parent) -> QWidget * { return new TSiteMapPowerCountdownForm(5, 60, parent); },
                           QString()});
    // The site dialog for a new site (no list: its OK does nothing).
    RegisterCatalogWindow({QStringLiteral("TAddSiteMapURLNewForm"), [](QWidget *parent) -> QWidget * {
                               return new TAddSiteMapURLNewForm(nullptr, nullptr, qx::DataRoot(), QString(), parent);
                           }, QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TSiteMapNewGenerateParamsForm"), [](QWidget *parent) -> QWidget * {
                               return new TSiteMapNewGenerateParamsForm(QStringLiteral("ExportSiteMapSuspendFormatWND"),
                                                                        qx::DataRoot(), parent);
                           }, QString()});
    // The wait of the closing, with one job still running.
    RegisterCatalogWindow({QStringLiteral("TWaitForStopedForm"), [](QWidget *parent) -> QWidget * {
                               // The count function always answers 1, so the form never sees its
                               // jobs end, and there is no list to go with it.
                               return new TWaitForStopedForm(1, [] { return 1; }, nullptr, parent);
                           }, QString()});
}
