/*
 * Shows a modal window with a list of proxy servers that can be filled, edited, filtered, saved to
 * a text file and checked. The list data, the counts and the rule for which command is enabled
 * live in the controller; the window collects rows and dialog answers, passes them on and then
 * redraws. Menu commands are built by one helper, which registers each under a name and refreshes
 * the window after it runs, so toolbar, popup menu and enabling code find them by that name. A
 * check of many servers goes through a second dialog, while a quick check runs here on the focused
 * row. Window state, options and the list are read in the constructor and written back when the
 * window ends.
 */
#include "CheckProxyServiceForm.h"

#include "CheckProxyProcessForm.h"
#include "FlagDelegate.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/LongListView.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/proxycheck/ProxyCheckRun.h"
#include "web/proxycheck/ProxyCheckStrings.h"
#include "web/proxycheck/ProxyCheckerItem.h"
#include "web/ui/proxy/AddNewProxyListForm.h"
#include "web/ui/proxy/ProxyRunQuestion.h"
#include "web/ui/proxy/ProxyModiftForm.h"
#include "web/ui/proxy/SaveProxyListForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Section of the ini file that holds the window geometry; loadSettings and saveSettings have to
// use the same one.
const QString kSection = QStringLiteral("ProxyCheckerService");
// Shared by every instance of the window and empty until set. An empty hook leaves its menu
// command disabled, see UpdateEnabling.
std::function<void()> g_optionsHook, g_helpHook;

// The path is worked out at each call, not at static initialisation, so the data folder need not
// be known before the program starts.
QString dataIni() { return qx::DataPath(QStringLiteral("dataparam.ini")); }

} // namespace

// Best called before a window is built: an open window notices a new hook only at its next
// UpdateEnabling.
void TCheckProxyServiceForm::SetOptionsPageHook(std::function<void()> hook) { g_optionsHook = std::move(hook); }
void TCheckProxyServiceForm::SetHelpHook(std::function<void()> hook) { g_helpHook = std::move(hook); }

// The order of the steps matters: the model is set before the selection signals are connected, the
// menus are built before the toolbar borrows their actions, and the settings come after both,
// because they tick menu actions and restore the list header.
TCheckProxyServiceForm::TCheckProxyServiceForm(QWidget *parent)
    : QDialog(parent), m_controller(std::make_unique<qx::ProxyCheckerController>())
{
    setObjectName(QStringLiteral("CheckProxyServiceForm"));
    setWindowTitle(QStringLiteral("Проверка прокси серверов"));
    // Wide enough for every caption in either language with the check status beside them.
    resize(1000, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    layout->addWidget(toolBar);

    uList = new qx::LongListView(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setRootIsDecorated(false);
    uList->setUniformRowHeights(true);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setAllColumnsShowFocus(true);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    uList->setModel(&m_controller->Model());
    uList->setItemDelegate(new FlagDelegate(uList));
    // The check status takes what is left of the list's width.
    static const int widths[] = {115, 55, 110, 70, 125, 30, 180, 90, 160};
    // Each column takes its entry of the table above, so the table needs at least kColumns values.
    // These are only starting widths: a header state restored by loadSettings replaces them.
    for (int c = 0; c < qx::ProxyCheckerModel::kColumns; ++c)
        uList->setColumnWidth(c, widths[c]);
    uList->header()->setSectionsMovable(true);
    uList->header()->setMinimumSectionSize(20);
    uList->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(uList, 1);

    auto *status = new QStatusBar(this);
    // The loop variable is a reference to the pointer, so each new label is stored in st, where
    // UpdateCounts finds it. A plain pointer copy would leave the array unset.
    for (QLabel *&panel : st) {
        panel = new QLabel(status);
        status->addWidget(panel, 1);
    }
    layout->addWidget(status);

    // Delays the automatic check by one second after the window is shown, so the window is already
    // on screen when the check dialog opens over it. showEvent starts the timer and done stops it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        // Cleared before the run, so that showing the window again does not start another
        // automatic check. The run itself covers the whole list, not only the servers just added.
        m_controller->FAutoCheck = false;
        CheckRun(0);
    });

    // Has to come before the toolbar: Command() looks actions up by name, and it is buildMenus
    // that registers them.
    buildMenus(menuBar);
    // The toolbar shares the menu's QAction objects, so an icon, a caption or an enabled state set
    // once applies in both places.
    toolBar->addAction(Command("AddProxies"));
    toolBar->addAction(Command("DeleteSelected"));
    toolBar->addAction(Command("LoadFile"));
    // This button has an action of its own, outside addCommand, so it is registered by hand;
    // without that UpdateEnabling could not find it. Saving does not alter the list, so no refresh
    // follows.
    QAction *saveAs = toolBar->addAction(QStringLiteral("Сохранить список серверов как"), this, [this] { save(0); });
    saveAs->setObjectName(QStringLiteral("ToolButton7"));
    m_actions.insert(saveAs->objectName(), saveAs);
    toolBar->addAction(Command("CheckAll"));
    toolBar->addAction(Command("CheckSelected"));
    Command("AddProxies")->setIcon(qx::ThemeIcon(QStringLiteral("list-add")));
    Command("DeleteSelected")->setIcon(qx::ThemeIcon(QStringLiteral("list-remove")));
    Command("LoadFile")->setIcon(qx::ThemeIcon(QStringLiteral("document-open")));
    saveAs->setIcon(qx::ThemeIcon(QStringLiteral("document-save-as")));
    Command("CheckAll")->setIcon(qx::ThemeIcon(QStringLiteral("media-seek-forward")));
    Command("CheckSelected")->setIcon(qx::ThemeIcon(QStringLiteral("media-playback-start")));

    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateEnabling();
        PopupMenu1->popup(uList->viewport()->mapToGlobal(p));
    });
    // The column menu is filled anew at each opening, so its ticks show the columns as they are
    // now.
    connect(uList->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        fillColumnMenu(headMenu);
        headMenu->popup(uList->header()->mapToGlobal(p));
    });
    // Both signals are needed because some commands depend on the selected rows and others on the
    // focused one, and either can change without the other. The selection model belongs to the
    // model set above; setting another model would need these connections made again.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateEnabling(); });
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateEnabling(); });

    // Runs when the widgets, menus and actions all exist, so that the form language has their
    // captions to work on.
    LoadFormLanguage(this);
    const TLacaleAppObject *locale = LacaleAppObject();
    // The name goes through the locale object when there is one and is fixed otherwise. It must be
    // set before loadSettings, which reads the header layout from this path; saveSettings writes
    // to the same path.
    m_headerFile = qx::DataPath(QStringLiteral("projects/list/")
                                + (locale ? locale->GetLangNameEx(QStringLiteral("chproxyserv_h%s.bin"))
                                          : QStringLiteral("chproxyserv_h.bin")));
    loadSettings();
    m_controller->LoadList();
    // No header caption is cut, whatever the language and the saved widths.
    for (int c = 0; c < qx::ProxyCheckerModel::kColumns; ++c)
        uList->setColumnWidth(c, qMax(uList->columnWidth(c), uList->header()->sectionSizeHint(c)));
    // The location widens to its longest value while the list has room (the status stretches to its end).
    qx::KeepCaptionsInView(uList->header(), 6);
    afterCommand();
}

TCheckProxyServiceForm::~TCheckProxyServiceForm()
{
    // Quitting the program ends the window without done(): its state is kept all the same.
    if (!m_saved)
        saveSettings();
}

// Makes an action, registers it under its name and wires it so that a refresh follows each run.
// Because of that, handlers such as deleteSelected or editFocused do not refresh the window
// themselves. Names must be unique, since a second insert under the same name would replace the
// first in m_actions.
QAction *TCheckProxyServiceForm::addCommand(QMenu *menu, const QString &name, const QString &caption,
                                            const QKeySequence &key, std::function<void()> run, int tag)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    // The shortcut works wherever the focus is within this window. Qt does not fire the shortcut
    // of a disabled action, so UpdateEnabling governs the keys as well as the menu items.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, run] {
        run();
        afterCommand();
    });
    // The action also goes to the dialog itself, so its shortcut does not hang on the menu; with a
    // null menu it would work by key alone.
    if (menu)
        menu->addAction(action);
    addAction(action);
    m_actions.insert(name, action);
    return action;
}

// The host is cast without a check, so the caller must pass a QMenuBar, as the constructor does.
// Object names set here serve as lookup keys and must stay in step with the table in
// UpdateEnabling.
void TCheckProxyServiceForm::buildMenus(QWidget *menuHost)
{
    auto *bar = static_cast<QMenuBar *>(menuHost);
    QMenu *file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    addCommand(file, "LoadFile", QStringLiteral("&Загрузить список прокси серверов из файла"), QKeySequence("Ctrl+O"), [this] {
        const QString name = QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title, QString(),
                                                          qx::str::text_files_filter.Text());
        if (!name.isEmpty())
            addProxies(name);
    });
    // The last argument is only stored as the action's data; what the command does is fixed by the
    // number inside the lambda. For the save commands that number is the filter preselected in the
    // save dialog.
    addCommand(file, "SaveAll", QStringLiteral("&Сохранить все сервера в файл"), {}, [this] { save(0); }, 0);
    addCommand(file, "SaveSelected", QStringLiteral("&Сохранить выбранные сервера в файл"), QKeySequence("Ctrl+S"), [this] { save(1); }, 1);
    addCommand(file, "SaveWorking", QStringLiteral("&Сохранить рабочие сервера в файл"), QKeySequence("Ctrl+Shift+S"), [this] { save(2); }, 2);
    addCommand(file, "SaveFailed", QStringLiteral("&Сохранить НЕ рабочие сервера в файл"), QKeySequence("Ctrl+Alt+S"), [this] { save(3); }, 3);
    file->addSeparator();
    addCommand(file, "CloseWindow", QStringLiteral("&Закрыть"), QKeySequence("Ctrl+F4"), [this] { close(); });

    QMenu *edit = bar->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    ColumnsMenu = edit->addMenu(QStringLiteral("&Отображать колонки списка"));
    ColumnsMenu->setObjectName(QStringLiteral("ColumnsMenu"));
    // The submenu is filled when its parent opens, so it already has its items by the time the
    // user reaches it.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        fillColumnMenu(ColumnsMenu);
        UpdateEnabling();
    });
    addCommand(edit, "CopyHost", QStringLiteral("&Копировать хост в буфер обмена"), QKeySequence("Ctrl+C"), [this] { copy(0); }, 0);
    QMenu *more = edit->addMenu(QStringLiteral("&Дополнительно"));
    more->setObjectName(QStringLiteral("MoreMenu"));
    more->menuAction()->setObjectName(QStringLiteral("More"));
    // The submenu's own action is registered like a command, which lets UpdateEnabling grey out
    // the whole submenu. ReplaceHost and ChangeType below work the same way.
    m_actions.insert(QStringLiteral("More"), more->menuAction());
    const char *copyNames[] = {"CopyPort", "CopyUser", "CopyPass", "CopyError", "CopyPlace", "CopyAll"};
    const char16_t *copyCaptions[] = {u"&Копировать номер порта", u"&Копировать имя пользователя",
                                      u"&Копировать пароль авторизации", u"&Копировать текст ошибки",
                                      u"&Копировать географическое местоположение сервера",
                                      u"&Копировать всю информацию о сервере"};
    // Names and captions run in parallel, and the copy number is the index plus one because 0 is
    // the host. For i = 0 this gives CopyPort with Ctrl+1 and copy(1); for i = 5 it gives CopyAll
    // with Ctrl+6 and copy(6).
    for (int i = 0; i < 6; ++i)
        addCommand(more, copyNames[i], QString::fromUtf16(copyCaptions[i]), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)),
                   [this, i] { copy(i + 1); }, i + 1);
    addCommand(edit, "DeleteSelected", QStringLiteral("&Удалить выбранные прокси из списка"), QKeySequence(Qt::Key_Delete),
               [this] { deleteSelected(); });
    addCommand(edit, "ClearList", QStringLiteral("&Очистить список серверов"), QKeySequence("Shift+Del"), [this] { clearList(); });
    addCommand(edit, "SelectAll", QStringLiteral("&Выделить все сервера списка"), QKeySequence("Ctrl+A"), [this] {
        uList->selectAll();
        // Moves the focus to the last row without touching the selection just made, thanks to
        // NoUpdate. With an empty list n is 0 and the step is skipped, as there is no row to
        // focus.
        if (const int n = m_controller->Model().rowCount())
            uList->selectionModel()->setCurrentIndex(m_controller->Model().index(n - 1, 0), QItemSelectionModel::NoUpdate);
    });
    addCommand(edit, "DeselectAll", QStringLiteral("&Снять выбор всех серверов списка"), QKeySequence("Shift+A"), [this] {
        uList->clearSelection();
        // Clearing the selection leaves the current row as it was, so it is dropped separately.
        // FocusedRow then gives -1 and the commands for a single server lose their target.
        uList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }, 1);
    addCommand(edit, "SelectWorking", QStringLiteral("&Выделить только рабочие сервера"), QKeySequence("Ctrl+Shift+A"),
               [this] { selectRows(m_controller->RowsWithResult(true)); }, 0);
    addCommand(edit, "SelectFailed", QStringLiteral("&Выделить НЕ рабочие сервера"), QKeySequence("Ctrl+Shift+E"),
               [this] { selectRows(m_controller->RowsWithResult(false)); }, 1);

    QMenu *proxy = bar->addMenu(QStringLiteral("&Прокси"));
    proxy->setObjectName(QStringLiteral("ProxyMenu"));
    // The edit menu is missing here because its own handler above already calls UpdateEnabling.
    for (QMenu *m : {file, proxy})
        connect(m, &QMenu::aboutToShow, this, &TCheckProxyServiceForm::UpdateEnabling);
    addCommand(proxy, "AddProxies", QStringLiteral("&Добавить прокси сервер\\сервера"), QKeySequence("Ctrl+D"),
               [this] { addProxies({}); });
    addCommand(proxy, "Edit", QStringLiteral("&Изменить параметры прокси сервера"), QKeySequence("Ctrl+M"), [this] { editFocused(); });
    addCommand(proxy, "CheckAll", QStringLiteral("&Проверить все сервера"), QKeySequence("F9"), [this] { CheckRun(0); }, 0);
    addCommand(proxy, "CheckSelected", QStringLiteral("&Проверить выделенные сервера"), QKeySequence("Ctrl+F9"), [this] { CheckRun(1); }, 1);
    addCommand(proxy, "QuickCheck", QStringLiteral("&Быстрая проверка текущего сервера"), QKeySequence("F7"), [this] { QuickCheck(); });
    addCommand(proxy, "ResetAll", QStringLiteral("&Сбросить статус проверки всех серверов"), QKeySequence("Ctrl+R"), [this] {
        QVector<int> all;
        for (int r = 0; r < m_controller->Model().rowCount(); ++r)
            all.append(r);
        m_controller->Reset(all);
    }, 0);
    addCommand(proxy, "ResetSelected", QStringLiteral("&Сбросить статус проверки выделенных серверов"), QKeySequence("Shift+R"),
               [this] { m_controller->Reset(SelectedRows()); }, 1);
    QMenu *view = proxy->addMenu(QStringLiteral("&Отображать хост сервера как"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    auto *viewGroup = new QActionGroup(this);
    const char16_t *viewCaptions[] = {u"&По исходному состоянию", u"&В виде IP адреса", u"&В виде доменного имени"};
    const char *viewNames[] = {"DefView", "IPView", "DomView"};
    // The index is cast straight to HostView, so the order of names and captions must follow that
    // enum. The same names are listed again in loadSettings, which ticks the view that was saved.
    for (int i = 0; i < 3; ++i) {
        QAction *a = addCommand(view, viewNames[i], QString::fromUtf16(viewCaptions[i]), {},
                                [this, i] { m_controller->Model().SetHostView(qx::HostView(i)); }, i);
        a->setCheckable(true);
        a->setChecked(int(m_controller->Model().GetHostView()) == i);
        viewGroup->addAction(a);
    }
    QMenu *replace = proxy->addMenu(QStringLiteral("&Заменить хост сервера(ов) на"));
    replace->setObjectName(QStringLiteral("ReplaceMenu"));
    m_actions.insert(QStringLiteral("ReplaceHost"), replace->menuAction());
    addCommand(replace, "ReplaceByIP", QStringLiteral("&IP сервера"), {}, [this] { m_controller->ReplaceHost(SelectedRows(), 0); }, 0);
    addCommand(replace, "ReplaceByName", QStringLiteral("Доменное имя сервера"), {},
               [this] { m_controller->ReplaceHost(SelectedRows(), 1); }, 1);
    QMenu *type = proxy->addMenu(QStringLiteral("&Изменить тип выделенных серверов"));
    type->setObjectName(QStringLiteral("TypeMenu"));
    m_actions.insert(QStringLiteral("ChangeType"), type->menuAction());
    const char16_t *typeCaptions[] = {u"&HTTP прокси", u"&SOCKS4 прокси", u"&SOCKS5 прокси"};
    // The index is the proxy type handed to the controller: 0 is HTTP, 1 is SOCKS4 and 2 is
    // SOCKS5. save counts its type filters in the same order.
    for (int i = 0; i < 3; ++i)
        addCommand(type, QStringLiteral("Type%1").arg(i), QString::fromUtf16(typeCaptions[i]), {},
                   [this, i] { m_controller->ChangeType(SelectedRows(), i); }, i);

    QMenu *options = bar->addMenu(QStringLiteral("&Параметры"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    addCommand(options, "Options", QStringLiteral("&Параметры сервиса"), QKeySequence("F8"), [] {
        if (g_optionsHook)
            g_optionsHook();
    });
    // Qt flips a checkable action before it emits triggered, so isChecked() here is already the
    // new state.
    QAction *bold = addCommand(options, "BoldHost", QStringLiteral("&Отображать хост сервера жирным шрифтом"), {}, [this] {
        m_controller->Model().SetBoldHost(Command("BoldHost")->isChecked());
    });
    bold->setCheckable(true);
    QMenu *delay = options->addMenu(QStringLiteral("&Задержка между проверкой серверов"));
    delay->setObjectName(QStringLiteral("DelayMenu"));
    auto *delayGroup = new QActionGroup(this);
    const char *delayCaptions[] = {"0.2 сек", "0.4 сек", "0.5 сек", "0.8 сек", "1 сек", "Без задержки"};
    // Captions are paired with Delays() by index, so both must keep the same order and Delays()
    // needs at least as many entries as there are captions. The index also goes into the name, for
    // example TM_0 for the first, and loadSettings finds the action by it.
    for (int i = 0; i < int(std::size(delayCaptions)); ++i) {
        const int ms = qx::ProxyCheckerController::Delays()[i];
        QAction *a = addCommand(delay, QStringLiteral("TM_%1").arg(i), QString::fromUtf8(delayCaptions[i]), {},
                                [this, ms] { m_controller->SetDelay(ms); }, ms);
        a->setCheckable(true);
        delayGroup->addAction(a);
    }
    addCommand(options, "GeoProxies", QStringLiteral("&Управление прокси серверами гео расположения"), {},
               [this] { qx::ShowProxyListWindowHook(m_controller->GeoProxies()); });
    QMenu *help = bar->addMenu(QStringLiteral("&Справка"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    addCommand(help, "Help", QStringLiteral("&Открыть справку программы"), QKeySequence("Ctrl+F1"), [] {
        if (g_helpHook)
            g_helpHook();
    });

    // The popup reuses the menu actions, so their handlers, shortcuts and enabled states need no
    // second copy.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(Command("QuickCheck"));
    PopupMenu1->addAction(Command("CopyHost"));
    PopupMenu1->addAction(Command("DeleteSelected"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TCheckProxyServiceForm::UpdateEnabling);
    headMenu = new QMenu(this);
}

// Rebuilds the menu with one tick per column, for both the edit submenu and the header's popup.
// Clearing first deletes the old actions, which the menu owns, so repeated openings do not pile up
// items.
void TCheckProxyServiceForm::fillColumnMenu(QMenu *menu)
{
    menu->clear();
    for (int c = 0; c < qx::ProxyCheckerModel::kColumns; ++c) {
        QAction *a = menu->addAction(uList->model()->headerData(c, Qt::Horizontal).toString());
        a->setObjectName(QStringLiteral("column_%1").arg(c));
        a->setCheckable(true);
        // Set before toggled is connected, so filling the menu does not itself show or hide
        // columns.
        a->setChecked(!uList->isColumnHidden(c));
        // The first column cannot be switched off, so the list keeps at least one column and its
        // header stays there to be right-clicked.
        a->setEnabled(c != 0);
        a->setData(c);
        connect(a, &QAction::toggled, this, [this, c](bool on) { uList->setColumnHidden(c, !on); });
    }
}

QVector<int> TCheckProxyServiceForm::SelectedRows() const { return qx::SelectedRowsOf(uList); }

// Gives -1 when no row is current. Focus and selection are separate: the focused row need not be
// selected, and copying, editing and the quick check use the focus.
int TCheckProxyServiceForm::FocusedRow() const
{
    const QModelIndex current = uList->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Takes the selection size, the focused row and the counts once and asks the controller about each
// command with the same figures. It runs after each command, on selection changes and when menus
// open.
void TCheckProxyServiceForm::UpdateEnabling()
{
    using C = qx::CheckerCommand;
    const int selected = qx::SelectedRowCountOf(uList);
    const int focused = FocusedRow();
    const qx::ProxyCheckCounts counts = m_controller->Counts();
    // Pairs the action name with the controller's command. A new command that should be greyed out
    // needs a line here; a name with no registered action is passed over.
    const std::pair<const char *, C> rules[] = {
        {"DeleteSelected", C::DeleteSelected}, {"DeselectAll", C::DeselectAll},   {"SaveSelected", C::SaveSelected},
        {"CheckSelected", C::CheckSelected},   {"ResetSelected", C::ResetSelected}, {"ReplaceHost", C::ReplaceHost},
        {"ChangeType", C::ChangeType},         {"SelectAll", C::SelectAll},       {"ClearList", C::ClearList},
        {"SaveAll", C::SaveAll},               {"CheckAll", C::CheckAll},         {"ResetAll", C::ResetAll},
        {"SelectWorking", C::SelectWorking},   {"SaveWorking", C::SaveWorking},   {"SelectFailed", C::SelectFailed},
        {"SaveFailed", C::SaveFailed},         {"More", C::More},                 {"Edit", C::Edit},
        {"QuickCheck", C::QuickCheck},         {"CopyHost", C::CopyHost},         {"CopyPort", C::CopyPort},
        {"CopyUser", C::CopyUser},             {"CopyPass", C::CopyPass},         {"CopyError", C::CopyError},
        {"CopyPlace", C::CopyPlace},           {"CopyAll", C::CopyAll}};
    for (const auto &[name, command] : rules)
        if (QAction *a = Command(QString::fromLatin1(name)))
            a->setEnabled(m_controller->Enabled(command, selected, focused, counts));
    // The toolbar's save button has a different name but follows the rule of the menu's SaveAll.
    if (QAction *save = Command(QStringLiteral("ToolButton7")))
        save->setEnabled(m_controller->Enabled(C::SaveAll, selected, focused, counts));
    Command("Options")->setEnabled(bool(g_optionsHook));
    Command("Help")->setEnabled(bool(g_helpHook));
}

// Fills the status panels in order, so StatusTexts() must return at least four strings.
void TCheckProxyServiceForm::UpdateCounts()
{
    const QStringList texts = m_controller->StatusTexts();
    for (int i = 0; i < 4; ++i)
        st[i]->setText(texts[i]);
}

void TCheckProxyServiceForm::afterCommand()
{
    uList->viewport()->update();
    UpdateEnabling();
    UpdateCounts();
}

// The controller answers with a negative number when the server was not added, and that becomes
// false here. Calls from code do not pass through addCommand, hence the refresh of its own.
bool TCheckProxyServiceForm::AddServer(const QString &host, const QString &port, const QString &user,
                                       const QString &pass, int type)
{
    const bool added = m_controller->AddServer(host, port, user, pass, type) >= 0;
    afterCommand();
    return added;
}

// Returns how many were really added, which can be fewer than were passed.
int TCheckProxyServiceForm::AddServers(const QVector<qx::ProxyCheckEntry> &proxies)
{
    const int added = int(m_controller->AddServers(proxies).size());
    afterCommand();
    return added;
}

// With an empty path the dialog opens blank, and with an existing file it opens with that file
// loaded. A failed load does not stop the dialog from opening. Nothing reaches the list until the
// user accepts.
void TCheckProxyServiceForm::addProxies(const QString &file)
{
    TAddNewProxyListForm dialog(this);
    if (!file.isEmpty() && QFile::exists(file))
        [[maybe_unused]] const bool loaded = dialog.LoadFile(file);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QVector<int> rows = m_controller->AddLines(dialog.Lines(), dialog.FieldOrder(), dialog.Delimiter(), dialog.ProxyType());
    // Select adds the new rows to what was selected before; selectRows, in contrast, replaces the
    // selection.
    markRows(rows, QItemSelectionModel::Select);
}

void TCheckProxyServiceForm::editFocused()
{
    const int row = FocusedRow();
    // A row of -1 from FocusedRow has no item, so the null test below also covers the case of no
    // focus.
    TProxyCheckerItem *item = m_controller->Model().Item(row);
    if (!item)
        return;
    TProxyModiftForm dialog(this);
    dialog.Host->setText(item->FHost);
    dialog.Port->setText(item->FPort);
    dialog.User->setText(item->FUser);
    dialog.Pass->setText(item->FPass);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A result of 0 or more is the row of another server in the list that stands in the way of the
    // edit. The user is told and that row is selected; a negative result needs no message.
    const int other = m_controller->Edit(row, dialog.Host->text(), dialog.Port->text(), dialog.User->text(), dialog.Pass->text());
    if (other >= 0) {
        qx::ShowMessageBox(this, qx::str::elem_is_set_in_list_data.Text(), TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK, qx::str::chproxy_info_title.Text());
        selectRows({other});
    }
}

void TCheckProxyServiceForm::deleteSelected()
{
    const QVector<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The rows are taken before the question, so the number shown is the number removed. Any
    // answer but OK leaves the list as it is.
    if (qx::ShowMessageBox(this, qx::str::chproxy_delete_question.Text().replace(QStringLiteral("%d"), QString::number(rows.size())),
                           TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel, qx::str::chproxy_info_title.Text()) != TDefaultMessageBox::mrOk)
        return;
    m_controller->RemoveRows(rows);
}

void TCheckProxyServiceForm::clearList()
{
    const int n = m_controller->Model().rowCount();
    // The count is tested first, so an empty list returns without asking.
    if (!n || qx::ShowMessageBox(this, qx::str::chproxy_delete_question.Text().replace(QStringLiteral("%d"), QString::number(n)),
                                 TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel, qx::str::chproxy_info_title.Text()) != TDefaultMessageBox::mrOk)
        return;
    m_controller->ClearAll();
}

// Makes the given rows the whole selection. The focus is dropped first, so with no rows, for
// example when no server has failed, neither a selection nor a focused row remains.
void TCheckProxyServiceForm::selectRows(const QVector<int> &rows)
{
    uList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    if (rows.isEmpty())
        uList->clearSelection();
    else
        markRows(rows, QItemSelectionModel::ClearAndSelect);
}

void TCheckProxyServiceForm::markRows(const QVector<int> &rows, QItemSelectionModel::SelectionFlags how)
{
    // Guards the calls to last() below, which need at least one row.
    if (rows.isEmpty())
        return;
    qx::SelectRowsOf(uList, rows, how, rows.last());
    uList->scrollTo(m_controller->Model().index(rows.last(), 0));
}

// Tag 0 is the host, and 1 to 6 follow the list in buildMenus. When there is no text the clipboard
// keeps what it had.
void TCheckProxyServiceForm::copy(int tag)
{
    const QString text = m_controller->CopyText(FocusedRow(), tag);
    if (!text.isEmpty())
        qx::CopyTextToClipbrd(text);
}

// The tag only preselects a filter: the user may choose another in the dialog, and the choice read
// back after it closes is the one that counts.
void TCheckProxyServiceForm::save(int tag)
{
    TSaveProxyListForm dialog(this);
    dialog.ComboBox1->setCurrentIndex(tag);
    if (dialog.exec() != QDialog::Accepted || dialog.FFileName.isEmpty())
        return;
    const QVector<int> selectedRows = SelectedRows();
    // A set, because membership is asked for each row of the list; searching the vector each time
    // would grow slow on a long list with many rows selected.
    const QSet<int> selected(selectedRows.cbegin(), selectedRows.cend());
    const int filter = dialog.ComboBox1->currentIndex();
    QStringList lines;
    for (int r = 0; r < m_controller->Model().rowCount(); ++r) {
        const TProxyCheckerItem *item = m_controller->Model().Item(r);
        // Working and failed both require a tested server, so an unchecked one falls in neither.
        // The type filters sit at the end of the filter list and become a type by subtraction:
        // HttpOnly gives 0, the next gives 1 (SOCKS4). A filter added after them would be read as
        // a type.
        const bool take = filter == TSaveProxyListForm::AllServers || (filter == TSaveProxyListForm::SelectedServers && selected.contains(r))
                          || (filter == TSaveProxyListForm::WorkingServers && item->FTested && item->FWorks)
                          || (filter == TSaveProxyListForm::FailedServers && item->FTested && !item->FWorks)
                          || (filter == TSaveProxyListForm::UncheckedServers && !item->FTested)
                          || (filter >= TSaveProxyListForm::HttpOnly && item->FProxyType == filter - TSaveProxyListForm::HttpOnly);
        if (!take)
            continue;
        const QString line = qx::ProxyResultLine(*item, dialog.Edit1->text(), dialog.CheckBox1->isChecked());
        if (!line.isEmpty())
            lines.append(line);
    }
    QString why;
    // Lines are joined with CRLF and one more closes the last line. If the filter lets nothing
    // through, the file holds just that one line break.
    if (!qx::SaveFileAtomic(dialog.FFileName, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit(),
                            &why)) {
        TDefaultMessageBox box(this);
        box.SetText(qx::FileNotSavedText(dialog.FFileName, why));
        box.setbutton(TDefaultMessageBox::mOK);
        box.setsound(TDefaultMessageBox::mError);
        (void)box.Execute();
    }
}

// Tag 0 checks the whole list and any other value the selected rows. It refreshes on its own
// because the timer calls it too, not only a menu command.
void TCheckProxyServiceForm::CheckRun(int tag)
{
    QVector<int> rows = tag == 0 ? QVector<int>() : SelectedRows();
    if (tag == 0)
        for (int r = 0; r < m_controller->Model().rowCount(); ++r)
            rows.append(r);
    // A run skips servers checked before: over those alone it would do nothing and say nothing.
    const QVector<TProxyCheckerItem *> items = m_controller->Items(rows);
    // all_of is true for an empty range, so the first test keeps an empty set from raising the
    // question. If 5 of 8 servers are tested, nothing is asked and the run goes on to the other 3.
    // Only when all are tested does the user choose between a reset with a new run and keeping the
    // results.
    if (!items.isEmpty() && std::all_of(items.begin(), items.end(), [](const TProxyCheckerItem *i) { return i->FTested; })) {
        if (qx::ShowMessageBox(this, qx::str::chproxy_check_again.Text(), TDefaultMessageBox::mQuestion,
                               TDefaultMessageBox::mYesNo, qx::str::chproxy_info_title.Text()) != TDefaultMessageBox::mrYes)
            return;
        m_controller->Reset(rows);
    }
    TCheckProxyProcessForm dialog(*m_controller, items, this);
    dialog.exec();
    m_controller->Model().Refresh();
    afterCommand();
}

// Checks the focused server without the run dialog. One already tested is left alone, so its
// status has to be reset before it can be checked again.
void TCheckProxyServiceForm::QuickCheck()
{
    const TProxyCheckerItem *item = m_controller->Model().Item(FocusedRow());
    if (!item || item->FTested)
        return;
    m_controller->SetCheckOptions();
    if (m_controller->GeoProxiesMissing() && !qx::ConfirmRunWithoutProxies(this))
        return;
    // Created after the question, so the busy cursor covers only the check and not the message
    // box. It ends with the function.
    qx::BusyCursor busy;
    m_controller->QuickCheck(FocusedRow());
}

void TCheckProxyServiceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // From now on there is state to keep again, so a window shown anew after a save is saved once
    // more when it ends.
    m_saved = false;
    afterCommand();
    if (m_controller->FAutoCheck)
        Timer1->start();
}

void TCheckProxyServiceForm::loadSettings()
{
    TMemIniFile ini(dataIni());
    const int w = ini.ReadInteger(kSection, QStringLiteral("HWWidth"), width());
    const int h = ini.ReadInteger(kSection, QStringLiteral("HWHeight"), height());
    // Only sizes from 1 to 32767 are taken; with anything else the window keeps the size it was
    // built with.
    if (w > 0 && w < 32768 && h > 0 && h < 32768)
        resize(w, h);
    // The default of 5 stands for a position never saved. saveSettings writes 0 along with the
    // coordinates, so only then is the window moved; otherwise its placement is left to the
    // system.
    if (ini.ReadInteger(kSection, QStringLiteral("HWPosT"), 5) == 0)
        move(ini.ReadInteger(kSection, QStringLiteral("HWLeft"), x()), ini.ReadInteger(kSection, QStringLiteral("HWTop"), y()));
    if (ini.ReadInteger(kSection, QStringLiteral("HWState"), 0) == 2)
        setWindowState(Qt::WindowMaximized);
    // Has to precede the ticks below, which mirror the loaded options. setChecked does not emit
    // triggered, so ticking here does not run the commands.
    m_controller->LoadOptions();
    Command("BoldHost")->setChecked(m_controller->Model().BoldHost());
    const char *viewNames[] = {"DefView", "IPView", "DomView"};
    Command(QString::fromLatin1(viewNames[int(m_controller->Model().GetHostView())]))->setChecked(true);
    Command(QStringLiteral("TM_%1").arg(qx::ProxyCheckerController::Delays().indexOf(m_controller->Delay())))->setChecked(true);
    QFile header(m_headerFile);
    if (header.open(QIODevice::ReadOnly)) {
        const QByteArray state = header.readAll();
        // A damaged or foreign state leaves the designed layout.
        if (!uList->header()->restoreState(state) || uList->header()->count() != qx::ProxyCheckerModel::kColumns)
            for (int c = 0; c < qx::ProxyCheckerModel::kColumns; ++c)
                uList->setColumnHidden(c, false);
    }
}

void TCheckProxyServiceForm::saveSettings()
{
    m_saved = true;
    // The list goes with the window: it is back, results and all, at the next opening.
    QString listError;
    if (!m_controller->SaveList(&listError))
        qx::NoteFailedSave(m_controller->WorkListFile(), listError);
    TMemIniFile ini(dataIni());
    // Size and position are written only for a normal window, so a maximized or minimized one
    // leaves the last normal geometry in the file. Minimized is stored as 0 below, so the next
    // opening does not start out of sight.
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    if (state == 0) {
        ini.WriteInteger(kSection, QStringLiteral("HWTop"), y());
        ini.WriteInteger(kSection, QStringLiteral("HWLeft"), x());
        ini.WriteInteger(kSection, QStringLiteral("HWWidth"), width());
        ini.WriteInteger(kSection, QStringLiteral("HWHeight"), height());
        ini.WriteInteger(kSection, QStringLiteral("HWPosT"), 0);
    }
    ini.WriteInteger(kSection, QStringLiteral("HWState"), state == 1 ? 0 : state);
    (void)ini.UpdateFileOrNote();
    m_controller->SaveOptions();
    // A layout not kept leaves the one kept before.
    (void)qx::SaveFileOrNote(m_headerFile, uList->header()->saveState());
}

// Stops the timer first, so a window closed within the first second does not start its automatic
// check afterwards. The destructor then sees m_saved and does not save a second time.
void TCheckProxyServiceForm::done(int result)
{
    Timer1->stop();
    saveSettings();
    QDialog::done(result);
}

// The constructor loads the kept list, and the given proxies are added to it. The call returns
// only when the window is closed.
void ShowCheckProxyServiceForm(const QVector<qx::ProxyCheckEntry> &proxies, bool autoCheck)
{
    std::unique_ptr<TCheckProxyServiceForm> form;
    {
        // The inner block ends the busy cursor before exec(), or it would stay for as long as the
        // window is open. The form is declared outside the block to outlive it.
        qx::BusyCursor busy;
        form = std::make_unique<TCheckProxyServiceForm>(QApplication::activeWindow());
        form->AddServers(proxies);
        // Must be set before exec(), because showEvent reads the flag when the window appears.
        form->SetAutoCheck(autoCheck);
    }
    form->exec();
}

// Other code opens the window through this hook, with the proxies it passes and with the automatic
// check on.
void qx::RegisterProxyCheckerWindow()
{
    qx::SetProxyCheckerWindowHook([](const QVector<qx::ProxyCheckEntry> &proxies) { ShowCheckProxyServiceForm(proxies, true); });
}

namespace qx {

void RegisterProxyCheckerWindowsInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TCheckProxyServiceForm"),
                           [](QWidget *parent) -> QWidget * { return new TCheckProxyServiceForm(parent); }, QString()});
    RegisterCatalogWindow({QStringLiteral("TCheckProxyProcessForm"), [](QWidget *parent) -> QWidget * {
                               // The run dialog holds its controller by reference and does not own
                               // it, so one is made here just for it.
                               auto *controller = new ProxyCheckerController();
                               auto *w = new TCheckProxyProcessForm(*controller, {}, parent);
                               // destroyed is emitted from the QObject destructor, after the
                               // dialog's own destructor and members are done, so the controller
                               // outlives everything that refers to it. Making it a child of the
                               // dialog or deleting it earlier would need that order checked
                               // again.
                               QObject::connect(w, &QObject::destroyed, [controller] { delete controller; });
                               return w;
                           }, QStringLiteral("Button2")});
}

} // namespace qx
