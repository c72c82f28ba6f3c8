/*
 * Drives the window that checks whether a given link stands on a list of pages: it holds the page
 * list, the link text and the saved templates, and runs the check. The pages live in m_model, and
 * the menu items hold the current options until readOptionsFromMenus copies them into m_options.
 * Commands go through guard, which calls UpdateButtonState first, so one function decides what may
 * run. N16Click queues the unchecked pages and hands raw pointers to them to a modal run, while a
 * timer repaints the list. The constructor loads options, header layout, templates and the last
 * list, in that order, and saveState writes them back once when the window closes.
 */
#include "CheckLinkSetOnURLForm.h"

#include "BackLinkDialogs.h"
#include "CheckLinkSetOnUrlActionForm.h"
#include "audits/backlink/BackLinkRun.h"
#include "audits/backlink/BackLinkStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/LongListView.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ServiceWindow.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "web/ui/proxy/ProxyListControllerForm.h"
#include "foundation/locale/CommonStrings.h"

#include <Qsci/qsciscintilla.h>

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// How often the list follows a check run's results.
constexpr int kRunRefreshMs = 100;

// Fills a pattern that takes one argument. A pattern that does not fit the argument is returned
// unformatted, so a bad text shows up in the window instead of an exception leaving a slot.
QString fmt(const QString &pattern, const qx::FormatArg &arg)
{
    try {
        return qx::Format(pattern, {arg});
    } catch (const qx::FormatError &) {
        return pattern;
    }
}

// Section of params.ini that holds the window's place. The constructor reads it and saveState
// writes it, so both must use this one name.
const QString kPlacementSection = QStringLiteral("WinPosition");

// Menu texts of the thread counts.
const char *const kThreadCaptions[] = {"1 поток", "2 потока", "3 потока", "4 потока", "5 потоков",
                                       "7 потоков", "8 потоков", "10 потоков", "12 потоков", "15 потоков"};

} // namespace

// Empty folder arguments fall back to the default folders. The order of the body matters: widgets
// first, then buildMenus, then the connections, and the stored state last, because loading it sets
// check marks and text that the handlers react to.
TCheckLinkSetOnURLForm::TCheckLinkSetOnURLForm(QWidget *parent, const QString &folder, const QString &listFolder)
    : QDialog(parent)
    , m_folder(folder.isEmpty() ? qx::BackLinkFolder() : folder)
    , m_listFolder(listFolder.isEmpty() ? qx::DataPath(QStringLiteral("projects/list/")) : listFolder)
    , m_model(new qx::BackLinkPageModel(this))
{
    setObjectName(QStringLiteral("TCheckLinkSetOnURLForm"));
    setWindowTitle(QStringLiteral("Проверка установленной ссылки на сайт"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Wide enough for the columns' captions in either language with the addresses beside them.
    resize(1000, 640);

    // The commands reach dialogs and the shell through m_hooks, and each place that calls a hook
    // tests it for being empty first. This one returns true only for OK; a plain message has no
    // use for the result, a question gets a Cancel button.
    m_hooks.message = [this](const QString &text, bool question) {
        TDefaultMessageBox box(this);
        box.SetText(text);
        if (question) {
            box.setbutton(TDefaultMessageBox::mOKCancel);
            box.setsound(TDefaultMessageBox::mQuestion);
        }
        return box.Execute() == TDefaultMessageBox::mrOk;
    };
    m_hooks.openFile = [this] {
        return QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title.Text(), QString(),
                                            qx::str::text_files_filter.Text());
    };
    // Without a running shell this returns false and opens nothing.
    m_hooks.openAddress = [](const QString &address) {
        qx::TShellServices *shell = qx::TShellServices::Instance();
        return shell && shell->GoToWebPage(address);
    };
    m_hooks.help = [] {
        if (qx::TShellServices *shell = qx::TShellServices::Instance())
            shell->N16Click();
    };

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu bar inside the dialog on platforms that would otherwise move it to the
    // desktop's global menu bar.
    MainMenu1->setNativeMenuBar(false);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(20, 20));

    auto *templateLabel = new QLabel(QStringLiteral("Выбрать шаблон"), this);
    templateLabel->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    Button1 = new QPushButton(QStringLiteral("Загрузить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Must be plain text: the example below contains an <a href> tag, which the label's automatic
    // format detection would take for rich text and show as a link instead of its source.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral("Текст проверяемой ссылки, например: <a href=\"http://www.your-site.com/\">Ваш сайт</a>"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);

    uList = new qx::LongListView(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setModel(m_model);
    uList->setRootIsDecorated(false);
    // Lets the view take one row's height for all rows instead of measuring each, which matters
    // with thousands of pages. It holds only as long as every row is equally high.
    uList->setUniformRowHeights(true);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setAllColumnsShowFocus(true);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = uList->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder); // no sort column until the user picks one
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // One width per column. The loop indexes this array up to kColumns, so a new column in the
    // model needs an entry here as well, or the read goes past the end.
    const int widths[] = {260, 100, 120, 110, 180, 220};
    for (int c = 0; c < qx::BackLinkPageModel::kColumns; ++c)
        header->resizeSection(c, widths[c]);
    qx::FitSectionsToCaptions(header);
    qx::KeepCaptionsInView(header, 0);
    // Taken before restoreHeader touches the header, as this is the layout it goes back to when
    // the stored one is of no use.
    m_designHeader = header->saveState();

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // updateCounts fills these panels by index: total, found, missing, errors, and a fixed text in
    // the fifth. Only the fifth stretches; the first four keep the width of their text.
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(panel, i == 4 ? 1 : 0);
        StatusPanels << panel;
    }

    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(templateLabel);
    templateRow->addWidget(ComboBox1);
    templateRow->addWidget(Button1);
    templateRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addLayout(templateRow);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    layout->addWidget(uList, 1);
    layout->addWidget(status);

    // Has to come before the options are applied and before the first UpdateButtonState, since
    // both look up the actions created here.
    buildMenus();

    connect(Button1, &QPushButton::clicked, this, [this] { LoadSelectedTemplate(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { UpdateButtonState(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { UpdateButtonState(); });
    // The model decides what a click does to the sorting. The header's arrow is then set from the
    // model, so the arrow and the real order cannot disagree.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        m_model->ClickHeader(column);
        uList->header()->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
    });
    // The menu is filled anew each time, so its check marks match the columns hidden at that
    // moment.
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        FillColumnMenu(HeaderMenu);
        HeaderMenu->exec(uList->header()->mapToGlobal(at));
    });
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateButtonState();
        PopupMenu1->exec(uList->viewport()->mapToGlobal(at));
    });
    // Both signals are needed: the focus can move without the selection changing, as with Ctrl and
    // an arrow key, and some commands depend on the focused page while others depend on the
    // selected rows. The selection model exists only after setModel, so these lines must stay
    // below it.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    connect(m_model, &qx::BackLinkPageModel::CountsChanged, this, [this] {
        updateCounts();
        UpdateButtonState();
    });

    // The window's start: the folder, the proxy list, the options, the layout and the templates.
    QDir().mkpath(m_folder);
    // Owned by this window. The check run and the proxy settings window get only a raw pointer to
    // it.
    m_proxyList = std::make_unique<TProxySwitcherList>(qx::BackLinkProxyListFile(m_listFolder), true);
    m_options = qx::BackLinkOptions::Load(m_folder);
    applyOptionsToMenus();
    LoadFormLanguage(this);
    // Set directly although the menu items are connected to the same setters: an action that
    // already has the wanted state emits no toggled signal, so a stored "off" would never reach
    // the model through the menu.
    m_model->SetPresenceBold(m_options.existsLinkBold);
    m_model->SetUrlBold(m_options.linkTextBold);
    restoreHeader();
    {
        TMemIniFile params(m_folder + QStringLiteral("params.ini"));
        qx::LoadFormPositionAction(this, kPlacementSection, 0, &params);
    }
    // Fills the combo box with its signals blocked, so the button states are brought up to date
    // only by the UpdateButtonState call at the end.
    loadTemplates();
    // The list and link text the window had when it was last closed.
    m_model->Change([&](qx::BackLinkWorkspace &w) { (void)qx::LoadWorkspaceFile(qx::BackLinkWorkListFile(m_folder), w); });
    // The box is the live copy of the link text from here on. The workspace's copy is written back
    // from it only when the window or a template is saved.
    Memo1->setPlainText(m_model->Workspace().linkText);
    // restoreHeader chose the sort column while the list was still empty, so the rows loaded since
    // then have to be put in that order now.
    m_model->Resort();
    updateCounts();
    UpdateButtonState();
}

// Covers a window destroyed without having been closed. After done() the call does nothing,
// because saveState runs only once. The child widgets it reads still exist here, as Qt deletes
// them after this body.
TCheckLinkSetOnURLForm::~TCheckLinkSetOnURLForm()
{
    saveState();
}

// Creates a menu command. The name is the key by which Command() and UpdateButtonState find it
// later, so it must be unique. With an empty `run` the action is not guarded, and the caller
// connects it or uses it as a check mark.
QAction *TCheckLinkSetOnURLForm::addCommand(QMenu *menu, const char *name, const QString &caption,
                                            const QString &shortcut, std::function<void()> run)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    m_commands.Hold(a);
    if (!shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(shortcut));
        // The action is added to the window as well as to the menu, so the key works anywhere in
        // the window while the menu is closed.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    if (run)
        guard(a, std::move(run));
    return a;
}

// Qt emits triggered only for an enabled action, so the test here catches a command whose state
// went stale while it still looked enabled. It cannot help one wrongly left disabled, which is why
// every change to the list, the selection or the link text must also lead to UpdateButtonState.
void TCheckLinkSetOnURLForm::guard(QAction *action, std::function<void()> run)
{
    connect(action, &QAction::triggered, this, [this, action, run = std::move(run)] {
        // A command recomputes the states first and does nothing when it is disabled.
        UpdateButtonState();
        if (action->isEnabled())
            run();
    });
}

// Builds the menu bar first and the tool bar after it, because each tool button looks up its menu
// command by name. A renamed command must be renamed in the tool table, in UpdateButtonState and
// in the two option functions too.
void TCheckLinkSetOnURLForm::buildMenus()
{
    QMenu *file = MainMenu1->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("N4"));
    addCommand(file, "N5", QStringLiteral("&Новая рабочая область"), QStringLiteral("Ctrl+N"), [this] { N1Click(); });
    addCommand(file, "N6", QStringLiteral("&Добавить список страниц из файла"), QStringLiteral("Ctrl+O"), [this] { N2Click(); });
    addCommand(file, "N45", QStringLiteral("&Сохранить выделенные страницы в файл как"), QStringLiteral("Shift+S"), [this] { N45Click(); });
    addCommand(file, "N3", QStringLiteral("&Сохранить текущую рабочую область в шаблоны"), QStringLiteral("Ctrl+S"), [this] { N3Click(); });
    QMenu *loadMenu = file->addMenu(QStringLiteral("&Загрузить шаблон"));
    loadMenu->setObjectName(QStringLiteral("N7"));
    QMenu *deleteMenu = file->addMenu(QStringLiteral("&Удалить шаблон"));
    deleteMenu->setObjectName(QStringLiteral("N8"));
    file->addSeparator();
    QAction *close = addCommand(file, "N9", QStringLiteral("&Закрыть"), QStringLiteral("Alt+F4"), nullptr);
    // reject() ends in done(), so closing from the menu saves the window's state like any other
    // way of closing it.
    connect(close, &QAction::triggered, this, &QDialog::reject);
    // The two submenus are rebuilt each time the File menu opens. Their actions carry a template's
    // index, which is right only until a template is added or deleted, so they must not outlive a
    // change to m_templates.
    connect(file, &QMenu::aboutToShow, this, [this, loadMenu, deleteMenu] {
        for (QMenu *m : {loadMenu, deleteMenu}) {
            m->clear();
            if (m_templates.empty()) {
                m->addAction(qx::str::blNoTemplates)->setEnabled(false);
                continue;
            }
            for (int i = 0; i < int(m_templates.size()); ++i) {
                QAction *a = m->addAction(m_templates[size_t(i)]->Name);
                if (m == loadMenu)
                    connect(a, &QAction::triggered, this, [this, i] {
                        // The choice goes through the combo box because LoadSelectedTemplate takes
                        // its index from there; the box then also shows which template was loaded.
                        ComboBox1->setCurrentIndex(i);
                        LoadSelectedTemplate();
                    });
                else
                    connect(a, &QAction::triggered, this, [this, i] { DeleteTemplate(i); });
            }
        }
    });

    QMenu *edit = MainMenu1->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("N10"));
    addCommand(edit, "N11", QStringLiteral("&Копировать адрес страницы"), {}, [this] { CopyAddress(); });
    addCommand(edit, "N12", QStringLiteral("&Открыть страницу в браузере"), {}, [this] { OpenInBrowser(); });
    QMenu *columns = edit->addMenu(QStringLiteral("&Колонки списка страниц"));
    columns->setObjectName(QStringLiteral("N13"));
    // The column submenu is filled when its parent opens, so it already has its entries when the
    // user gets to it.
    connect(edit, &QMenu::aboutToShow, this, [this, columns] {
        UpdateButtonState();
        FillColumnMenu(columns);
    });
    edit->addSeparator();
    addCommand(edit, "N14", QStringLiteral("&Удалить выделенные страницы списка"), {}, [this] { DeleteSelected(); });
    addCommand(edit, "N15", QStringLiteral("&Очистить весь список"), QStringLiteral("Shift+Del"), [this] { ClearAll(); });
    edit->addSeparator();
    addCommand(edit, "N17", QStringLiteral("&Выделить всё"), QStringLiteral("Ctrl+A"), [this] { uList->selectAll(); });
    addCommand(edit, "N18", QStringLiteral("&Выделить успешные"), QStringLiteral("Ctrl+H"), [this] { SelectFound(); });
    addCommand(edit, "N20", QStringLiteral("&Инверсия выделенного"), QStringLiteral("Shift+A"), [this] { InvertSelection(); });

    QMenu *view = MainMenu1->addMenu(QStringLiteral("&Вид"));
    view->setObjectName(QStringLiteral("N21"));
    QAction *presence = addCommand(view, "N22", QStringLiteral("&Отображать \"Наличие ссылки\" жирным шрифтом"),
                                   QStringLiteral("Alt+L"), nullptr);
    QAction *urlBold = addCommand(view, "N23", QStringLiteral("&Отображать \"URL страницы\" жирным шрифтом"),
                                  QStringLiteral("Alt+U"), nullptr);
    presence->setCheckable(true);
    urlBold->setCheckable(true);
    // Connected straight to the model and not through guard, so the setters also follow check
    // marks set by code, as in applyOptionsToMenus.
    connect(presence, &QAction::toggled, m_model, &qx::BackLinkPageModel::SetPresenceBold);
    connect(urlBold, &QAction::toggled, m_model, &qx::BackLinkPageModel::SetUrlBold);

    QMenu *check = MainMenu1->addMenu(QStringLiteral("&Проверка"));
    check->setObjectName(QStringLiteral("N24"));
    addCommand(check, "N16", QStringLiteral("&Выполнить проверку всех страниц"), QStringLiteral("F9"),
               [this] { N16Click(false); });
    addCommand(check, "N25", QStringLiteral("&Выполнить проверку выделенных страниц списка"), QStringLiteral("Ctrl+F9"),
               [this] { N16Click(true); });
    addCommand(check, "N26", QStringLiteral("&Найти и выделить текст ссылки в коде страницы"), {}, [this] { FindLink(); });
    check->addSeparator();
    addCommand(check, "N19", QStringLiteral("&Добавить страницы"), QStringLiteral("Ctrl+D"), [this] { N19Click(); });
    addCommand(check, "N29", QStringLiteral("&Изменить правило проверки выбранных страниц"), QStringLiteral("F7"), [this] { N29Click(); });
    check->addSeparator();
    addCommand(check, "N27", QStringLiteral("&Сбросить статус проверки выделенных страниц"), QStringLiteral("Ctrl+R"),
               [this] { ResetStatus(false); });
    addCommand(check, "N28", QStringLiteral("&Обнулить статус проверки всего списка"), QStringLiteral("Ctrl+Shift+R"),
               [this] { ResetStatus(true); });

    QMenu *params = MainMenu1->addMenu(QStringLiteral("&Параметры"));
    params->setObjectName(QStringLiteral("N30"));
    QMenu *threads = params->addMenu(QStringLiteral("&Количество потоков сканирования"));
    threads->setObjectName(QStringLiteral("N31"));
    m_threadsGroup = new QActionGroup(this);
    m_threadsGroup->setExclusive(true);
    // Index i means the same choice in kThreadCaptions, kThreadCounts, m_options.threads and
    // m_threadActions. The literal 10 is repeated in the loops that read and write the check
    // marks, so a change in the number of choices has to be made in all of them.
    for (int i = 0; i < 10; ++i) {
        QAction *a = threads->addAction(QString::fromUtf8(kThreadCaptions[i]));
        a->setObjectName(QStringLiteral("Thread%1").arg(qx::BackLinkOptions::kThreadCounts[size_t(i)]));
        m_commands.Hold(a);
        a->setCheckable(true);
        m_threadsGroup->addAction(a);
        m_threadActions << a;
    }
    // An option is a check mark without a command of its own. Its state is picked up later by
    // readOptionsFromMenus.
    auto option = [&](const char *name, const QString &caption) {
        QAction *a = addCommand(params, name, caption, {}, nullptr);
        a->setCheckable(true);
        return a;
    };
    option("N32", QStringLiteral("&Игнорировать переносы строк при проверке"));
    option("N33", QStringLiteral("&Передавать текст ссылки в кодировке UTF8"));
    option("N34", QStringLiteral("&Экранировать символы текста ссылки (Encode)"));
    QAction *useProxy = option("N35", QStringLiteral("&Использовать прокси сервер"));
    addCommand(params, "N36", QStringLiteral("&Настройка используемых прокси серверов"), QStringLiteral("Shift+P"),
               [this] { ShowProxySettings(); });
    // The proxy settings command is enabled only while this option is checked, so toggling it has
    // to refresh the states.
    connect(useProxy, &QAction::toggled, this, [this] { UpdateButtonState(); });
    QMenu *templates = params->addMenu(QStringLiteral("&Шаблоны"));
    templates->setObjectName(QStringLiteral("N37"));
    // Both options are created in the parameters menu by the helper and then moved to the submenu.
    // removeAction only detaches an action and does not delete it, so the parameters menu remains
    // their parent and they stay alive.
    option("N38", QStringLiteral("&Добавлять страницы к текущим при загрузке"));
    option("N39", QStringLiteral("&Не изменять текущую ссылку"));
    templates->addAction(Command(QStringLiteral("N38")));
    templates->addAction(Command(QStringLiteral("N39")));
    params->removeAction(Command(QStringLiteral("N38")));
    params->removeAction(Command(QStringLiteral("N39")));

    QMenu *help = MainMenu1->addMenu(QStringLiteral("&Справка"));
    help->setObjectName(QStringLiteral("N40"));
    QAction *helpItem = addCommand(help, "N41", QStringLiteral("&Открыть справку программы"), QStringLiteral("F1"), nullptr);
    connect(helpItem, &QAction::triggered, this, [this] {
        if (m_hooks.help)
            m_hooks.help();
    });

    // The tool bar: the same commands as icon buttons with their hints.
    struct Tool {
        const char *command, *text, *hint;
        const char *icon; // freedesktop name
    };
    const Tool tools[] = {
        {"N19", "Добавить", "Добавить сайт(ы)\\страницу(ы) (Ctrl+D)", "list-add"},
        {"N6", "Из файла", "Добавить список страниц из файла (Ctrl+O)", "document-open"},
        {"N45", "Сохранить", "Сохранить выделенные страницы в файл как (Shift+S)", "document-save-as"},
        {"N14", "Удалить", "Удалить выделенные сайты\\страницы (Del)", "list-remove"},
        {"N3", "В шаблоны", "Сохранить текущую рабочую область в шаблоны (Ctrl+S)", "bookmark-new"},
        {"N25", "Проверить выбранные", "Проверить выбранные сайты (Ctrl+F9)", "media-playback-start"},
        {"N16", "Проверить все", "Проверить все сайты списка (F9)", "media-seek-forward"},
    };
    // Each button is an action of its own, with its own icon and hint, that triggers the menu
    // command; the click thus passes the same guard as the menu item.
    for (const Tool &t : tools) {
        QAction *a = ToolBar1->addAction(qx::ThemeIcon(QLatin1String(t.icon)), QString::fromUtf8(t.text));
        a->setObjectName(QStringLiteral("ToolButton_") + QString::fromLatin1(t.command));
        m_commands.Hold(a);
        a->setToolTip(QString::fromUtf8(t.hint));
        QAction *target = Command(QString::fromLatin1(t.command));
        connect(a, &QAction::triggered, target, &QAction::trigger);
        // Copies the enabled state whenever the menu command changes. Both actions start enabled,
        // so following the changes is enough to keep them equal.
        connect(target, &QAction::changed, a, [a, target] { a->setEnabled(target->isEnabled()); });
    }

    // The page list's pop-up; its keys work while the list has the focus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Works like addCommand, but the key belongs to the list alone. Ctrl+C and Del therefore keep
    // their usual meaning in the link text box when that has the focus.
    auto popup = [this](const char *name, const QString &caption, const QString &key, std::function<void()> run) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        m_commands.Hold(a);
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetShortcut);
            uList->addAction(a);
        }
        guard(a, std::move(run));
        return a;
    };
    popup("P1", QStringLiteral("&Копировать URL страницы"), QStringLiteral("Ctrl+C"), [this] { CopyAddress(); });
    popup("P2", QStringLiteral("&Открыть страницу в браузере"), QStringLiteral("F2"), [this] { OpenInBrowser(); });
    popup("P3", QStringLiteral("&Удалить выделенные страницы"), QStringLiteral("Del"), [this] { DeleteSelected(); });
    PopupMenu1->addSeparator();
    popup("P4", QStringLiteral("&Просмотр текста файла Robots.txt"), {}, [this] { ViewRobots(); });
    popup("P5", QStringLiteral("&Просмотр исходного текста страницы"), {}, [this] { ViewSource(); });
    popup("P6", QStringLiteral("&Найти и выделить текст ссылки в коде страницы"), {}, [this] { FindLink(); });

    HeaderMenu = new QMenu(this);
    HeaderMenu->setObjectName(QStringLiteral("HeaderMenu"));
}

// Fills both the header's pop-up and the Edit submenu. Column 0, the address, cannot be switched
// off, and restoreHeader rejects a stored layout that hides it. The toggled connection is made
// after setChecked, so filling the menu does not itself change a column.
void TCheckLinkSetOnURLForm::FillColumnMenu(QMenu *menu)
{
    menu->clear();
    for (int c = 0; c < qx::BackLinkPageModel::kColumns; ++c) {
        QAction *a = menu->addAction(m_model->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!uList->isColumnHidden(c));
        a->setEnabled(c != 0);
        connect(a, &QAction::toggled, this, [this, c](bool on) { uList->setColumnHidden(c, !on); });
    }
}

// The stored flags could name several thread counts at once. An item is checked only when its flag
// is set and its count is the one GetThreadsCount settled on, so the exclusive group is not handed
// competing marks.
void TCheckLinkSetOnURLForm::applyOptionsToMenus()
{
    const int count = m_options.GetThreadsCount();
    for (int i = 0; i < 10; ++i)
        m_threadActions[i]->setChecked(m_options.threads[size_t(i)] &&
                                       qx::BackLinkOptions::kThreadCounts[size_t(i)] == count);
    Command(QStringLiteral("N32"))->setChecked(m_options.ignoreBreaks);
    Command(QStringLiteral("N33"))->setChecked(m_options.sendAsUtf8);
    Command(QStringLiteral("N34"))->setChecked(m_options.doEncoded);
    Command(QStringLiteral("N35"))->setChecked(m_options.useProxy);
    Command(QStringLiteral("N38"))->setChecked(m_options.addOnLoadTemplate);
    Command(QStringLiteral("N39"))->setChecked(m_options.saveLinkOnLoadTemplate);
    Command(QStringLiteral("N22"))->setChecked(m_options.existsLinkBold);
    Command(QStringLiteral("N23"))->setChecked(m_options.linkTextBold);
}

// m_options is stale whenever the user has touched a menu since the last call. Code that is about
// to use or save the options calls this first, as the check run, template loading and saveState
// do.
void TCheckLinkSetOnURLForm::readOptionsFromMenus()
{
    for (int i = 0; i < 10; ++i)
        m_options.threads[size_t(i)] = m_threadActions[i]->isChecked();
    m_options.ignoreBreaks = Command(QStringLiteral("N32"))->isChecked();
    m_options.sendAsUtf8 = Command(QStringLiteral("N33"))->isChecked();
    m_options.doEncoded = Command(QStringLiteral("N34"))->isChecked();
    m_options.useProxy = Command(QStringLiteral("N35"))->isChecked();
    m_options.addOnLoadTemplate = Command(QStringLiteral("N38"))->isChecked();
    m_options.saveLinkOnLoadTemplate = Command(QStringLiteral("N39"))->isChecked();
    m_options.existsLinkBold = Command(QStringLiteral("N22"))->isChecked();
    m_options.linkTextBold = Command(QStringLiteral("N23"))->isChecked();
}

int TCheckLinkSetOnURLForm::GetThreadsCount() const
{
    for (int i = 0; i < 10; ++i)
        if (m_threadActions[i]->isChecked())
            return qx::BackLinkOptions::kThreadCounts[size_t(i)];
    // With no item checked the run uses a single thread.
    return 1;
}

void TCheckLinkSetOnURLForm::restoreHeader()
{
    QHeaderView *header = uList->header();
    // An empty result means that no layout is stored, and the tests below then go straight to the
    // design layout.
    const QByteArray saved = qx::LoadHeaderLayout(m_folder);
    // A layout that does not restore, or that hides the address column, leaves the design layout.
    if (saved.isEmpty() || !header->restoreState(saved) || header->isSectionHidden(0) ||
        header->count() != qx::BackLinkPageModel::kColumns) {
        // Needed even though the stored layout was refused: when restoreState succeeds and a later
        // test fails, the header has already been changed.
        header->restoreState(m_designHeader);
    }
    // The stored state carries these two flags as well and may have switched them off, so they are
    // set again after either restore.
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // The restored sort indicator is the list's sort column too.
    const int sortColumn = header->sortIndicatorSection();
    // Section -1 stands for no sort column; the model is then left unsorted.
    if (sortColumn >= 0 && sortColumn < qx::BackLinkPageModel::kColumns)
        m_model->sort(sortColumn, header->sortIndicatorOrder());
}

// Item i of the combo box stands for m_templates[i]. Loading, deleting and saving templates all
// rely on that, so the two must always be changed together.
void TCheckLinkSetOnURLForm::loadTemplates()
{
    m_templates = qx::LoadTemplates(m_folder);
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (const auto &t : m_templates)
        ComboBox1->addItem(t->Name);
    // The first item added to an empty combo box becomes the current one by itself; this takes the
    // choice back, so no template counts as selected at the start.
    ComboBox1->setCurrentIndex(-1);
}

// Both done() and the destructor call this, and m_saved lets only the first call through. None of
// the writes can stop the window from closing: a list that cannot be written is logged, and the
// other results are ignored.
void TCheckLinkSetOnURLForm::saveState()
{
    if (m_saved)
        return;
    m_saved = true;
    readOptionsFromMenus();
    // The list goes with the window: it is back at the next opening.
    m_model->Workspace().linkText = linkText();
    QString why;
    if (!qx::SaveWorkspaceFile(m_model->Workspace(), qx::BackLinkWorkListFile(m_folder), &why))
        qWarning("%s", qPrintable(qx::BackLinkWorkListFile(m_folder) + QStringLiteral(": ") + why));
    (void)m_options.Save(m_folder); // options not kept are no fault of the user's work
    (void)qx::SaveHeaderLayout(uList->header()->saveState(), m_folder);
    // The file is opened again instead of being kept from the constructor, so only the placement
    // is changed in what params.ini holds now.
    TMemIniFile params(m_folder + QStringLiteral("params.ini"));
    (void)qx::SaveFormPositionAction(this, kPlacementSection, &params);
    (void)params.UpdateFileOrNote();
}

void TCheckLinkSetOnURLForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done after the base class has handled the event, so the link text box has the focus each
    // time the window is shown.
    Memo1->setFocus();
}

// OK, Cancel, Esc and the close button all end here. The state is saved before the base class
// hides the window, while the placement is still that of a visible window.
void TCheckLinkSetOnURLForm::done(int result)
{
    saveState();
    QDialog::done(result);
}

// The text in the box is the one to use. The workspace's linkText lags behind it until someone
// copies it over.
QString TCheckLinkSetOnURLForm::linkText() const { return Memo1->toPlainText(); }

QList<int> TCheckLinkSetOnURLForm::SelectedRows() const { return qx::SelectedRowsOf(uList); }

// Replaces the selection. For an empty list there is no first row to pass, so -1 stands in for it.
void TCheckLinkSetOnURLForm::SelectRows(const QList<int> &rows)
{
    qx::SelectRowsOf(uList, rows, QItemSelectionModel::ClearAndSelect, rows.isEmpty() ? -1 : rows.first());
}

// The page with the focus, which need not be selected. With no current row the index gives row -1,
// and callers must test the result for null.
TBackLinkCheckListItem *TCheckLinkSetOnURLForm::focusedPage() const
{
    return m_model->Page(uList->currentIndex().row());
}

// Gathers the facts, leaves the decision to qx::UpdateButtonState and applies the answer. A pop-up
// item and its menu twin, such as P1 and N11, take the same flag and must stay in step. N5, N6,
// N19 and N3 are not touched here, so they stay enabled.
void TCheckLinkSetOnURLForm::UpdateButtonState()
{
    qx::BackLinkButtonInput in;
    in.rows = m_model->rowCount();
    in.selected = qx::SelectedRowCountOf(uList);
    if (TBackLinkCheckListItem *page = focusedPage()) {
        // Read once into a local, so both flags below come from the same reading of the page.
        const BackLinkPageState state = page->State();
        in.focusedIsPage = true;
        in.focusedHasRobots = state.robotsExists;
        in.focusedHasPageText = !state.pageText.isEmpty();
    }
    in.linkText = linkText();
    in.templateSelected = ComboBox1->currentIndex() >= 0;
    // The qx:: is needed: without it the name would find this member function.
    const qx::BackLinkButtonStates s = qx::UpdateButtonState(in);
    auto set = [this](const char *name, bool on) {
        if (QAction *a = Command(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    set("N45", s.saveList);
    set("N15", s.clearList);
    set("N18", s.selectFound);
    set("N28", s.resetAll);
    set("N11", s.copyAddress);
    set("P1", s.copyAddress);
    set("N12", s.openInBrowser);
    set("P2", s.openInBrowser);
    set("N14", s.deleteSelected);
    set("P3", s.deleteSelected);
    set("N29", s.changeRules);
    set("N20", s.invert);
    set("N27", s.resetSelected);
    set("P4", s.viewRobots);
    set("P5", s.viewSource);
    set("N26", s.findLink);
    set("P6", s.findLink);
    set("N17", s.selectAll);
    set("N16", s.checkAll);
    set("N25", s.checkSelected);
    set("N36", Command(QStringLiteral("N35"))->isChecked());
    // The combo box needs a chosen template for this; the flag comes from templateSelected above.
    Button1->setEnabled(s.loadTemplate);
}

void TCheckLinkSetOnURLForm::updateCounts()
{
    const auto c = m_model->CountStatuses();
    StatusPanels[0]->setText(fmt(qx::str::blPanelTotal, qx::FormatArg::fromInt(c.total)));
    StatusPanels[1]->setText(fmt(qx::str::blPanelFound, qx::FormatArg::fromInt(c.found)));
    StatusPanels[2]->setText(fmt(qx::str::blPanelMissing, qx::FormatArg::fromInt(c.missing)));
    StatusPanels[3]->setText(fmt(qx::str::blPanelErrors, qx::FormatArg::fromInt(c.errors)));
    StatusPanels[4]->setText(qx::str::blPanelDone);
}

QStringList TCheckLinkSetOnURLForm::PanelTexts() const
{
    QStringList out;
    for (QLabel *l : StatusPanels)
        out << l->text();
    return out;
}

// A missing hook counts as "no", so nothing is deleted or overwritten without an answer.
bool TCheckLinkSetOnURLForm::ask(const QString &text) { return m_hooks.message && m_hooks.message(text, true); }

void TCheckLinkSetOnURLForm::tell(const QString &text)
{
    if (m_hooks.message)
        m_hooks.message(text, false);
}

// ------------------------------------------------------------------------------------------ commands

void TCheckLinkSetOnURLForm::N1Click()
{
    // Starts over without asking, unlike ClearAll, and also empties the link text and the template
    // choice. Options and saved templates stay as they are.
    m_model->Clear();
    Memo1->clear();
    ComboBox1->setCurrentIndex(-1);
    UpdateButtonState();
}

void TCheckLinkSetOnURLForm::N2Click()
{
    const QString path = m_hooks.openFile ? m_hooks.openFile() : QString();
    if (path.isEmpty())
        return;
    // Handed to N19Click through this member, so pages from a file go through the same dialog as
    // pages typed by hand.
    m_pendingFile = path;
    N19Click();
}

void TCheckLinkSetOnURLForm::N19Click()
{
    std::unique_ptr<TAddNewPagesInCheckBackSetLinkForm> dialog;
    {
        // The busy cursor covers only the building of the dialog. The inner block ends it before
        // exec(), or it would stay on while the user works in the dialog.
        qx::BusyCursor busy;
        dialog = std::make_unique<TAddNewPagesInCheckBackSetLinkForm>(this, m_listFolder);
    }
    // Taken and cleared in one step, so a file that fails to load or a cancelled dialog cannot
    // leave its path behind for the next plain "add pages".
    const QString pending = std::exchange(m_pendingFile, QString());
    if (!pending.isEmpty() && QFileInfo::exists(pending)) {
        QString error;
        // A file that cannot be read is reported, but the dialog still opens so that the pages can
        // be entered by hand.
        if (!dialog->LoadPagesFile(pending, &error))
            tell(error);
    }
    if (dialog->exec() != QDialog::Accepted)
        return;
    // A negative result means that no page was added, and the list then needs neither scrolling
    // nor sorting.
    const int first = m_model->AddPages(dialog->PageLines(), dialog->RuleList->Rules().Rules());
    if (first >= 0) {
        // Scrolling comes before Resort, because sorting may move the last row elsewhere.
        uList->scrollTo(m_model->index(m_model->rowCount() - 1, 0), QAbstractItemView::PositionAtTop);
        m_model->Resort();
    }
    UpdateButtonState();
}

// Checks the whole list or the selected rows, but queues only pages whose status is bcsNotChecked.
// In a list of ten pages with seven already checked, three are queued; a page with any other
// status is left out until its status is reset.
void TCheckLinkSetOnURLForm::N16Click(bool selectedOnly)
{
    std::vector<TBackLinkCheckListItem *> queue;
    const std::vector<TBackLinkCheckListItem *> pages =
        selectedOnly ? m_model->Pages(SelectedRows()) : m_model->AllPages();
    for (TBackLinkCheckListItem *p : pages)
        if (p->CheckStatus() == bcsNotChecked)
            queue.push_back(p);
    if (queue.empty()) {
        tell(qx::str::blQueueEmpty);
        return;
    }
    // The options have to be fresh here, because the proxy question and the run parameters below
    // are taken from m_options.
    readOptionsFromMenus();
    if (qx::ProxiesMissing(m_options.useProxy, m_proxyList.get()) && !ask(qx::NoProxiesQuestion()))
        return;
    // Values from the settings store come first, if there is a store; the fields set below then
    // replace whatever it gave for them.
    qx::BackLinkRunParams params;
    if (const qx::TSettingsStore *store = qx::TSettingsStore::Instance())
        params = qx::BackLinkRunParams::FromStore(*store);
    params.linkText = linkText();
    params.ignoreBreaks = m_options.ignoreBreaks;
    params.sendAsUtf8 = m_options.sendAsUtf8;
    params.doEncoded = m_options.doEncoded;
    params.useProxy = m_options.useProxy;
    params.proxyList = m_proxyList.get();
    try {
        // The run works on raw pointers to pages owned by the model. The modal form keeps the user
        // from deleting rows meanwhile, so it must not be turned into a non-modal window without
        // another guard. The thread count comes straight from the menu.
        TCheckLinkSetOnUrlAction run(queue, GetThreadsCount(), params);
        TCheckLinkSetOnUrlActionForm form(run, this);
        // Results come a page at a time, thousands of them in a long list: the list is repainted and
        // recounted once per tick of this timer, never per result (a change signalled over every row
        // makes the view walk all of them).
        QTimer refresh;
        // The first result starts the timer and later ones find it active, so 500 results within
        // 100 ms cause one repaint and one recount. At most about ten refreshes a second take
        // place, however long the list is.
        refresh.setSingleShot(true);
        refresh.setInterval(kRunRefreshMs);
        connect(&refresh, &QTimer::timeout, this, [this] {
            uList->viewport()->update();
            updateCounts();
            UpdateButtonState();
        });
        connect(&run, &TCheckLinkSetOnUrlAction::RowsChanged, &refresh, [&refresh] {
            if (!refresh.isActive())
                refresh.start();
        });
        // A zero timer fires only once exec() runs its event loop, so the hook gets a form that is
        // already up. With the form as context the call is dropped if the form is gone by then.
        if (m_hooks.runShown)
            QTimer::singleShot(0, &form, [this, &form] { m_hooks.runShown(&form); });
        form.exec();
    } catch (const std::exception &e) {
        // Reached when building or running the check throws; the message is shown, and the refresh
        // below still takes place.
        tell(QString::fromUtf8(e.what()));
    }
    // The timer goes out of scope with the form, and a tick still pending is lost. This full
    // refresh brings in the results that came after the last one.
    m_model->RefreshAll();
    UpdateButtonState();
}

void TCheckLinkSetOnURLForm::N45Click()
{
    // The dialog closes with OK only after a file was picked, so FileName() is set below.
    TSavePagesListOnCheckLinkBackForm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // ".txt" goes only to a name without an extension; the name written is the one asked about.
    const QString path = qx::BackLinkSaveListName(dialog.FileName());
    if (QFileInfo::exists(path) && !ask(fmt(qx::str::blAskOverwrite, qx::FormatArg::fromStr(path))))
        return;
    // Gives the whole list plus the set of selected rows, and the dialog's choice settles which
    // addresses are written.
    QSet<int> selected;
    for (int r : SelectedRows())
        selected.insert(r);
    QString error;
    if (!qx::SaveBackLinkList(path, qx::BackLinkSaveListAddresses(m_model->AllPages(), selected, dialog.Choice()), &error))
        tell(error);
}

void TCheckLinkSetOnURLForm::N29Click()
{
    // Collected before the dialog opens. The pointers stay valid because the modal dialog leaves
    // no way to remove pages in the meantime.
    const std::vector<TBackLinkCheckListItem *> pages = m_model->Pages(SelectedRows());
    if (pages.empty()) {
        tell(qx::str::blNoPagesForChangeRules);
        return;
    }
    TChangeRuleOfFindBackLinkSetForm dialog(pages, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Runs only after OK and changes the items directly, so the model has to be told by
    // RefreshAll.
    qx::ChangeBackLinkRules(pages, dialog.RuleList->Rules().Rules());
    m_model->RefreshAll();
}

void TCheckLinkSetOnURLForm::N3Click()
{
    TSetStringValueForm prompt(this);
    // The existing names are offered as choices, so a template can be picked to be saved again.
    QStringList names;
    for (const auto &t : m_templates)
        names << t->Name;
    // A name the index cannot hold ("[", "]", a line break) keeps OK disabled.
    prompt.Setup(qx::str::blTemplateNamePrompt, names, ComboBox1->currentText(),
                 [](const QString &text) { return qx::IsValidTemplateName(text); });
    if (prompt.exec() != QDialog::Accepted)
        return;
    // The text box is ahead of the workspace, so its text is copied in before the workspace is
    // saved.
    m_model->Workspace().linkText = linkText();
    QString error;
    const size_t before = m_templates.size();
    TBackLinkCheckTemplate *saved = qx::SaveBackLinkTemplate(m_templates, prompt.Value(), m_model->Workspace(), m_folder, &error);
    if (!saved) {
        tell(error);
        return;
    }
    // The combo box gets an item only when the vector grew. With three templates, a save that
    // leaves the size at 3 adds nothing and selects the existing item, while one that makes it 4
    // appends a fourth.
    if (m_templates.size() > before)
        ComboBox1->addItem(saved->Name);
    // Finds the saved template by its address, so the selection does not depend on comparing
    // names.
    for (int i = 0; i < int(m_templates.size()); ++i)
        if (m_templates[size_t(i)].get() == saved)
            ComboBox1->setCurrentIndex(i);
}

void TCheckLinkSetOnURLForm::LoadSelectedTemplate()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= int(m_templates.size()))
        return;
    readOptionsFromMenus();
    // Taken before the load, which can replace the workspace's link text. An empty text is not
    // worth keeping: `keep` is then empty and the template's own link is shown, even with the
    // option on.
    const QString keep = m_options.saveLinkOnLoadTemplate ? linkText() : QString();
    const TBackLinkCheckTemplate &t = *m_templates[size_t(index)];
    // Clearing and loading happen within one Change call. With the "add on load" option the old
    // pages stay and those of the template join them.
    m_model->Change([&](qx::BackLinkWorkspace &w) {
        if (!m_options.addOnLoadTemplate)
            w.pages.clear();
        (void)t.LoadTemplate(w); // a template without its file changes nothing
    });
    const QString loaded = m_model->Workspace().linkText;
    Memo1->setPlainText(!keep.isEmpty() ? keep : loaded);
    // The loaded pages have to be brought into the sort order the user has chosen.
    m_model->Resort();
    UpdateButtonState();
}

// The entry leaves the vector and the combo box under the same index, which keeps the two
// parallel. An error while deleting is shown first, and the entry is taken out in either case.
void TCheckLinkSetOnURLForm::DeleteTemplate(int index)
{
    if (index < 0 || index >= int(m_templates.size()))
        return;
    QString error;
    if (!m_templates[size_t(index)]->DeleteTemplate(&error))
        tell(error);
    m_templates.erase(m_templates.begin() + index);
    ComboBox1->removeItem(index);
}

void TCheckLinkSetOnURLForm::DeleteSelected()
{
    const QList<int> rows = SelectedRows();
    // The empty test comes first, so no question is asked about zero pages.
    if (rows.isEmpty() || !ask(fmt(qx::str::blAskDeleteSelected, qx::FormatArg::fromInt(rows.size()))))
        return;
    m_model->RemoveRows(rows);
}

// Empties only the page list; the link text and the chosen template stay, unlike in N1Click.
void TCheckLinkSetOnURLForm::ClearAll()
{
    if (ask(qx::str::blAskDeleteAll))
        m_model->Clear();
}

// Selects the pages with status bcsFound and drops the former selection. If there are none, an
// empty list is passed on.
void TCheckLinkSetOnURLForm::SelectFound()
{
    QList<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->Page(r)->CheckStatus() == bcsFound)
            rows << r;
    SelectRows(rows);
}

void TCheckLinkSetOnURLForm::InvertSelection()
{
    // One flag per row, so each row is tested in constant time. With five rows and rows 1 and 3
    // selected, rows 0, 2 and 4 are selected afterwards.
    QList<bool> selected(m_model->rowCount(), false);
    for (int r : SelectedRows())
        selected[r] = true;
    QList<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (!selected[r])
            rows << r;
    SelectRows(rows);
}

// The items are changed without the model knowing, so one RefreshAll after the loop updates the
// view and not one signal per page.
void TCheckLinkSetOnURLForm::ResetStatus(bool all)
{
    for (TBackLinkCheckListItem *p : all ? m_model->AllPages() : m_model->Pages(SelectedRows()))
        p->RestoryCheckStatus();
    m_model->RefreshAll();
}

// Works on the focused page only, however many rows are selected.
void TCheckLinkSetOnURLForm::CopyAddress()
{
    if (TBackLinkCheckListItem *p = focusedPage())
        qx::CopyTextToClipbrd(p->Url());
}

void TCheckLinkSetOnURLForm::OpenInBrowser()
{
    if (TBackLinkCheckListItem *p = focusedPage(); p && m_hooks.openAddress)
        m_hooks.openAddress(p->Url());
}

// Shows a text in a modal viewer and, for selStart of 0 or more, selects the given range. The
// editor wants lines and columns, so the character offset is converted by counting line breaks.
void TCheckLinkSetOnURLForm::showViewer(const QString &title, const QString &text, qsizetype selStart, qsizetype selLength)
{
    THtmlTextViewForm view(this);
    view.setWindowTitle(title);
    view.SetText(text);
    if (selStart >= 0) {
        // The caret to the found line; a line outside the view (two lines kept from either edge) is
        // brought to the middle.
        const QString before = text.left(selStart);
        const int line = int(before.count(QLatin1Char('\n')));
        const int column = int(selStart - (before.lastIndexOf(QLatin1Char('\n')) + 1));
        const QString found = text.mid(selStart, selLength);
        const int endLine = line + int(found.count(QLatin1Char('\n')));
        // A match that spans lines ends at the number of characters after its last break: "x\nyz"
        // gives 4 - 2 = 2. A match within one line ends at its start column plus its length.
        const int endColumn = found.contains(QLatin1Char('\n'))
                                  ? int(found.size() - (found.lastIndexOf(QLatin1Char('\n')) + 1))
                                  : column + int(selLength);
        QsciScintilla *editor = view.uList;
        const int first = editor->firstVisibleLine();
        const int shown = int(editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
        if (line < first + 2 || line > first + shown - 3)
            editor->setFirstVisibleLine(std::max(0, line - shown / 2));
        editor->setSelection(line, column, endLine, endColumn);
    }
    view.exec();
}

// A page can lose the focus or never have it, so the null test stays even though the command is
// disabled without robots text.
void TCheckLinkSetOnURLForm::ViewRobots()
{
    TBackLinkCheckListItem *p = focusedPage();
    if (!p)
        return;
    showViewer(fmt(qx::str::blViewFile, qx::FormatArg::fromStr(p->GetRobotsFileLisk())), p->State().robotsText);
}

void TCheckLinkSetOnURLForm::ViewSource()
{
    if (TBackLinkCheckListItem *p = focusedPage())
        showViewer(p->Url(), p->State().pageText);
}

void TCheckLinkSetOnURLForm::FindLink()
{
    TBackLinkCheckListItem *p = focusedPage();
    if (!p)
        return;
    // Kept in one variable, since the offsets found are valid only for exactly the text that is
    // then shown.
    const QString text = p->State().pageText;
    const auto [at, length] = qx::FindLinkInPageText(text, linkText());
    // The viewer opens even without a match; a negative position simply means that nothing is
    // selected.
    showViewer(fmt(qx::str::blViewFile, qx::FormatArg::fromStr(p->Url())), text, at, length);
}

// Edits the same list object that the next check run uses, so changes there need no reloading
// here.
void TCheckLinkSetOnURLForm::ShowProxySettings() { ShowProxyControlWindow(m_proxyList.get()); }

// Registers the five dialogs with the window catalogue and the check window as a command. Each
// factory must build its dialog without any real data, hence the null rule, the empty page list
// and the default folders.
void qx::RegisterBackLinkChecker()
{
    // The checker's dialogs, for the walk over every window.
    RegisterCatalogWindow({QStringLiteral("TSetRuleOfCheckURLLinkForm"),
                           [](QWidget *parent) -> QWidget * { return new TSetRuleOfCheckURLLinkForm(nullptr, parent); },
                           QStringLiteral("Button1")});
    RegisterCatalogWindow({QStringLiteral("TAddNewPagesInCheckBackSetLinkForm"),
                           [](QWidget *parent) -> QWidget * { return new TAddNewPagesInCheckBackSetLinkForm(parent); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("TChangeRuleOfFindBackLinkSetForm"),
                           [](QWidget *parent) -> QWidget * { return new TChangeRuleOfFindBackLinkSetForm({}, parent); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("TSetStringValueForm"),
                           [](QWidget *parent) -> QWidget * { return new TSetStringValueForm(parent); },
                           QStringLiteral("Button1")});
    RegisterCatalogWindow({QStringLiteral("TSavePagesListOnCheckLinkBackForm"),
                           [](QWidget *parent) -> QWidget * { return new TSavePagesListOnCheckLinkBackForm(parent); },
                           QString()});
    // No folders are passed, so the constructor falls back to the default ones. The window is
    // created afresh for each call and picks up the list it saved at its last closing.
    qx::RegisterCommandFactory(QStringLiteral("N151"), [](QWidget *owner) -> QDialog * {
        return new TCheckLinkSetOnURLForm(owner);
    });
}
