/*
 * Drives the mass-check window: a grid with one row per URL and one column per check definition,
 * plus the commands that fill, sort, run and save it. The constructor builds the widgets and
 * starts a loader, whose steps come back in order through PrepereToLoad, CreateHeaderWorkSpace and
 * FinishedLoad; editing and running wait for the Loaded state set there. The column list owns the
 * definitions while the grid model and header only point to them, so the grid must let go of a
 * column first. The m_applyingLayout flag parts layout changes made by code from the user's drags,
 * and only the drags are stored as widths.
 */
#include "MassCheckParamsForm.h"

#include "MassCheckCellDelegate.h"
#include "MassCheckDialogs.h"
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckWorkList.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/masscheck/MassCheckRun.h"
#include "audits/masscheck/MassCheckStrings.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/ui/runner/ThreadsListModel.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/ui/proxy/ProxyListControllerForm.h"
#include "web/updates/EngineUpdatesList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {

// First argument of the store lookup in option(), so the keys read through it share one group.
const QString kOptions = QStringLiteral("MassCheckParamsService");
// Lower bound in pixels for a shown column. A stored FWidth of 25 is displayed as 40, yet FWidth
// itself stays 25, because such resizes run with m_applyingLayout set.
constexpr int kMinColumnWidth = 40;

// Without a settings store the fallback is the answer, so each caller's second argument is also
// the default in that case.
bool option(const char *key, bool fallback)
{
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->Bool(kOptions, QLatin1String(key)) : fallback;
}

// A pattern that Format rejects comes back unformatted: the user then sees the raw text of the
// question, and no exception leaves the click handler that asked for it.
QString fmt(const QString &pattern, const qx::FormatArg &arg)
{
    try {
        return qx::Format(pattern, {arg});
    } catch (const qx::FormatError &) {
        return pattern;
    }
}

// Null when there are no shell services or they offer no status sink, so callers test the pointer
// each time.
qx::TLoadStatusSink *loadStatus()
{
    auto *services = qx::TShellServices::Instance();
    return services ? services->LoadStatus() : nullptr;
}

// The fallback of true matches the default readWindowFile uses for URLAutoSizeColumn, so a window
// without shell services behaves like one with no saved setting.
bool urlAutoSize()
{
    auto *services = qx::TShellServices::Instance();
    return services ? services->MenuOptions().URL13.load() : true;
}

// A raised error of the column commands: its text becomes a message.
struct ColumnError {
    // Shown to the user as it stands, so it has to be the finished message text.
    QString text;
};

} // namespace

// One set shared by all windows of this class, created at the first call. An unset hook leaves the
// built-in message box, dialog, file picker or browser in use; a set one takes its place.
TMassCheckParamsForm::THooks &TMassCheckParamsForm::Hooks()
{
    static THooks hooks;
    return hooks;
}

// The order matters. The column list comes before the widgets because its constructor may throw,
// and the loader comes last because it receives raw pointers to the proxy, column and update
// lists, which must exist by then and outlive it.
TMassCheckParamsForm::TMassCheckParamsForm(QWidget *parent, const QString &folder) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TMassCheckParamsForm"));
    setWindowTitle(QString::fromUtf8("Массовая проверка показателей"));
    const TLacaleAppObject *locale = LacaleAppObject();
    const QString suffix = locale ? locale->GetLanguagePriffex() : QString();
    // With no locale object the window counts as Russian and the column list gets an empty
    // language suffix.
    const bool russian = !locale || locale->Language() == TLacaleAppObject::Russian;
    // An explicit folder replaces the default one. The window file name is appended to m_folder
    // directly, so the folder has to end with a separator.
    m_folder = folder.isEmpty() ? qx::MassCheckFolder() : folder;
    (void)QDir().mkpath(m_folder);
    m_columns = std::make_unique<TMassCheckParamsColumns>(m_folder, suffix); // may throw
    buildWidgets();
    buildActions();
    LoadFormLanguage(this);
    SetLoadState(0);
    m_proxies = std::make_unique<TProxySwitcherList>(qx::DataPath(QStringLiteral("projects/list/mschpr_list_px.ini")));
    m_updates = std::make_unique<TEngineUpdatesList>();
    // Needs m_updates, hence its place after that list. FinishedLoad calls it again, since the
    // loader may have worked on the same list meanwhile.
    UpdateGeneralUpdatesStatus();
    UpdateButtonState();
    // The update list is handed over only when CheckUpOnLoad is on, which is also its default;
    // otherwise the loader gets null.
    m_loader = qx::MakeWorker<TMassCheckParamsLoader>(this, m_proxies.get(), m_columns.get(),
                                                      option("CheckUpOnLoad", true) ? m_updates.get() : nullptr,
                                                      russian);
    m_loader->ProcessAction();
}

TMassCheckParamsForm::~TMassCheckParamsForm()
{
    // Has to come first: it reads the load state, the rows and the sort column, and the rows go
    // with the model further down.
    writeWindowFile();
    // From here on the loader's remaining GUI steps return early, ask() answers no and ShowMessage
    // stays silent, so nothing served while the loader ends touches the grid or opens a box.
    m_closing = true;
    if (m_updates)
        m_updates->Stop();
    // The loader ends (serving its GUI-thread steps) before the column list it fills goes.
    m_loader.reset();
    // Still true only if PrepereToLoad opened the status and FinishedLoad did not get to close it;
    // testing the flag after the loader has ended avoids closing it twice.
    if (m_loading)
        if (qx::TLoadStatusSink *sink = loadStatus())
            sink->End(QStringLiteral("..."));
    m_hint->HideHint();
    // The grid goes before the rows and columns it shows; its header's viewport sends its last events
    // while the grid is half destroyed, so they stop coming here first.
    if (m_headerViewport)
        m_headerViewport->removeEventFilter(this);
    m_headerViewport = nullptr;
    delete uList;
    uList = nullptr;
    // Deleted by hand although the window is its parent: Qt would delete it only in the base
    // destructor, after the column objects it points to are gone.
    delete m_model;
    m_model = nullptr;
    m_columns.reset(); // modified definitions save themselves
    m_proxies.reset();
    m_updates.reset();
}

int TMassCheckParamsForm::ServiceType() const
{
    return qx::kServiceMassCheck;
}

// Callers such as the tool bar loop use the result unchecked, so a name passed there must be one
// given to an action in buildActions.
QAction *TMassCheckParamsForm::action(const char *name) const
{
    return OwnAction(QLatin1String(name));
}

// ---- widgets

void TMassCheckParamsForm::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    UpdatesStatua = new QLabel(this);
    UpdatesStatua->setObjectName(QStringLiteral("UpdatesStatua"));
    UpdatesStatua->setTextFormat(Qt::RichText);
    UpdatesStatua->setContentsMargins(4, 2, 4, 2);
    // linkHovered sends an empty link when the mouse leaves the link, and that takes the tooltip
    // away again.
    connect(UpdatesStatua, &QLabel::linkHovered, UpdatesStatua, [this](const QString &link) {
        UpdatesStatua->setToolTip(link.isEmpty() ? QString() : qx::str::mc_updates_hint.Text());
    });
    connect(UpdatesStatua, &QLabel::linkActivated, this, [](const QString &link) {
        if (auto *services = qx::TShellServices::Instance())
            (void)services->GoToWebPage(link);
    });
    layout->addWidget(UpdatesStatua);

    uList = new QTreeView(this);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setRootIsDecorated(false);
    uList->setItemsExpandable(false);
    // A row's height comes from its columns' fonts, the same for every row: the view lays out a list of
    // tens of thousands at once.
    uList->setUniformRowHeights(true);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new qx::MassCheckGridModel(this);
    QList<QIcon> images;
    const QStyle *style = QApplication::style();
    // Image numbers are positions in this list: 0 and 1 are blank, 2 is the file picture and 3 the
    // reload picture. Inserting an icon ahead of these would shift the numbers.
    images << QIcon() << QIcon() << style->standardIcon(QStyle::SP_FileIcon)
           << style->standardIcon(QStyle::SP_BrowserReload);
    m_model->SetImages(images);
    uList->setModel(m_model);
    // The option goes in as a function, not as a value, so a changed showyesno is picked up the
    // next time the delegate asks, without a new delegate.
    uList->setItemDelegate(new qx::MassCheckCellDelegate(uList, [] { return option("showyesno", true); }));
    QHeaderView *header = uList->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMinColumnWidth);
    // The header opens no context menu of its own; eventFilter answers the right button release
    // with HeaderMenu instead.
    header->setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse events of a header view arrive at its viewport, so the filter has to sit there. The
    // pointer is kept because the destructor must remove the filter before the grid is deleted.
    m_headerViewport = header->viewport();
    m_headerViewport->installEventFilter(this);
    // Only moves by the user are stored. applyColumnLayout moves sections as well, and storing
    // after each of its steps would overwrite FPosition with half-arranged places while they are
    // still needed.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applyingLayout)
            storePositions();
    });
    // Code that resizes sections sets m_applyingLayout first, so a fitted width never becomes the
    // stored one: a column with FWidth 200 stretched to 600 to fill the grid still saves 200.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_applyingLayout)
            return;
        if (TMassCheckParamsColumn *c = m_model->Column(column); c && c->FWidth != width) {
            c->FWidth = width;
            QString error;
            if (!c->SavePosWidth(&error))
                qWarning("mass-check column width not saved: %s", qPrintable(error));
        }
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { uListHeaderClick(column); });
    layout->addWidget(uList, 1);
    HeaderMenu = new QMenu(this);
    HeaderMenu->setObjectName(QStringLiteral("HeaderMenu"));
    m_hint = new qx::BalloonHint(this);
    // setModel creates the selection model, so these connections have to follow it; setting
    // another model later would leave them on the old one. Each signal can change which commands
    // apply: the selection, the current row or the number of rows.
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtonState(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtonState(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { UpdateButtonState(); });
}

void TMassCheckParamsForm::buildActions()
{
    struct Command {
        // `name` becomes the object name by which action() finds the command. An empty `hint` or
        // `key` means that no tooltip or shortcut is set.
        const char *name, *caption, *hint, *key;
        std::function<void()> run;
    };
    // Numbers passed to a handler choose its variant: URL4Click(0) starts with an empty editor and
    // 1 with a file's lines, while URL7Click(0) checks all rows and 1 the selected ones.
    const Command commands[] = {
        {"URL4", "Добавить URL", "Добавить URL (Ctrl+D)", "Ctrl+D", [this] { URL4Click(0); }},
        {"URL5", "Добавит список URL из файла", "Добавит список URL из файла (Ctrl+O)", "Ctrl+O", [this] { URL4Click(1); }},
        {"URL6", "Сохранить выделенные URL в файл как", "Сохранить выделенные URL в файл как (Ctrl+S)", "Ctrl+S",
         [this] { URL6Click(); }},
        {"URL3", "&Удалить выделенные URL", "Удалить выделенные URL (Del)", "Del", [this] { URL3Click(); }},
        {"URL9", "&Очистить список URL", "", "", [this] { URL9Click(); }},
        {"URL7", "Выполнить обновление всех URL", "Выполнить обновление всех URL (F9)", "F9", [this] { URL7Click(0); }},
        {"URL8", "Выполнить обновление выделенных URL", "Выполнить обновление выделенных URL (Ctrl+F9)", "Ctrl+F9",
         [this] { URL7Click(1); }},
        {"N7", "Установка списка используемых прокси серверов",
         "Установка списка используемых прокси серверов (Ctrl+P)", "Ctrl+P", [this] { N7Click(); }},
        {"URL1", "&Копировать URL в буфер обмена", "", "Ctrl+C", [this] { URL1Click(); }},
        {"URL2", "&Открыть URL в браузере", "", "Ctrl+R", [this] { URL2Click(); }},
        {"N3", "&Выделить всё", "", "Ctrl+A", [this] { N3Click(); }},
        {"N4", "&Инверсия выделенного", "", "Shift+A", [this] { N4Click(); }},
        {"N6", "&Сбросить статус проверки выделенных страниц", "", "Ctrl+Z", [this] { N6Click(); }},
        {"N2", "&Параметры сервиса", "", "", [] {
             if (TOptForm *options = TOptForm::Instance())
                 options->ShowOptionsForm(12, false);
         }},
    };
    for (const Command &c : commands) {
        auto *a = new QAction(QString::fromUtf8(c.caption), this);
        a->setObjectName(QLatin1String(c.name));
        if (*c.hint)
            a->setToolTip(QString::fromUtf8(c.hint));
        if (*c.key) {
            a->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
            // The shortcut fires only while the focus is in this window or its children, so Ctrl+C
            // or Del keep their meaning elsewhere. It works because addAction puts the action on
            // the window itself, not only in a menu.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, c.run);
        addAction(a);
        HoldCommand(a);
    }
    // The tool bar shows the commands as pictures with their hints.
    const std::pair<const char *, const char *> tools[] = {
        {"URL4", "list-add"},      {"URL5", "document-open"},
        {"URL6", "document-save-as"}, {"URL3", "list-remove"},
        {"", nullptr},             {"URL7", "media-seek-forward"},
        {"URL8", "media-playback-start"}, {"", nullptr},
        {"N7", "network-server"}};
    for (const auto &[name, picture] : tools) {
        // An empty name stands for a separator. Its picture is null and no action has that name,
        // so the loop moves on before using either.
        if (!*name) {
            ToolBar1->addSeparator();
            continue;
        }
        action(name)->setIcon(qx::ThemeIcon(QLatin1String(picture)));
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QStringLiteral("ToolButton_") + QLatin1String(name));
        button->setDefaultAction(action(name));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        ToolBar1->addWidget(button);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(action("URL1"));
    QMenu *copyValue = PopupMenu1->addMenu(QString::fromUtf8("&Копировать значение параметра"));
    copyValue->setObjectName(QStringLiteral("N1"));
    // The menu's action carries the name as well, because UpdateButtonState switches commands as
    // actions found by name, with N1 and N5 among them.
    copyValue->menuAction()->setObjectName(QStringLiteral("N1"));
    HoldCommand(copyValue->menuAction());
    PopupMenu1->addAction(action("URL2"));
    QMenu *manual = PopupMenu1->addMenu(QString::fromUtf8("&Просмотр результата вручную"));
    manual->setObjectName(QStringLiteral("N5"));
    manual->menuAction()->setObjectName(QStringLiteral("N5"));
    HoldCommand(manual->menuAction());
    QMenu *copyLink = manual->addMenu(QString::fromUtf8("&Копировать ссылку"));
    copyLink->setObjectName(QStringLiteral("N8"));
    copyLink->menuAction()->setObjectName(QStringLiteral("N8"));
    HoldCommand(copyLink->menuAction());
    QMenu *openLink = manual->addMenu(QString::fromUtf8("&Открыть в браузере"));
    openLink->setObjectName(QStringLiteral("N9"));
    openLink->menuAction()->setObjectName(QStringLiteral("N9"));
    HoldCommand(openLink->menuAction());
    PopupMenu1->addSeparator();
    for (const char *name : {"URL4", "URL5", "URL6", "", "URL3", "URL9", "", "URL7", "URL8", "", "N3", "N4", "N6", "",
                             "N7", "N2"}) {
        if (*name)
            PopupMenu1->addAction(action(name));
        else
            PopupMenu1->addSeparator();
    }
    // UpdateButtonState has to run first: it sets N1 and URL1 from the rows and the load state
    // alone. After the submenus are filled for the focused row, the enable lines narrow that, so a
    // submenu that received no item is greyed out.
    connect(uList, &QWidget::customContextMenuRequested, this, [this, copyValue, copyLink, openLink](const QPoint &p) {
        UpdateButtonState();
        FillCopyValueMenu(copyValue);
        FillManualLookMenu(copyLink, false);
        FillManualLookMenu(openLink, true);
        copyValue->menuAction()->setEnabled(action("URL1")->isEnabled() && !copyValue->isEmpty());
        copyLink->menuAction()->setEnabled(action("URL1")->isEnabled() && !copyLink->isEmpty());
        openLink->menuAction()->setEnabled(action("URL1")->isEnabled() && !openLink->isEmpty());
        PopupMenu1->popup(uList->viewport()->mapToGlobal(p));
    });
}

// ---- loader steps

void TMassCheckParamsForm::PrepereToLoad(TMassCheckParamsLoader *loader)
{
    // First step of a load. Like the other loader steps it does nothing once the destructor has
    // begun.
    if (m_closing)
        return;
    // Marks the status line as open; LoadStatus passes progress on only while this is set, and
    // FinishedLoad or the destructor closes the line.
    m_loading = true;
    if (qx::TLoadStatusSink *sink = loadStatus()) {
        // The stop callback stays with the status sink and may be called after the loader is gone;
        // the guarded pointer is null then and the click does nothing.
        QPointer<TMassCheckParamsLoader> bound(loader);
        sink->Begin(qx::str::mc_load_prepare, 100, [bound] {
            if (bound)
                bound->StopClicked(nullptr);
        });
    }
    // The grid drops its rows and its column pointers here, and CreateHeaderWorkSpace supplies the
    // new set of columns.
    m_model->ClearRows();
    m_model->SetColumns({});
    SetLoadState(Loading);
    UpdateButtonState();
}

// Progress that arrives after FinishedLoad is dropped, so it cannot write into a status that has
// already ended.
void TMassCheckParamsForm::LoadStatus(const QString &text, int percent)
{
    if (m_closing || !m_loading)
        return;
    if (qx::TLoadStatusSink *sink = loadStatus())
        sink->Progress(text, percent);
}

// Needs a matching TreeUpdateEnd, or the grid stays unpainted. Between the two, bulk changes do
// not repaint the grid one by one.
void TMassCheckParamsForm::TreeUpdateBegin()
{
    if (!m_closing)
        uList->setUpdatesEnabled(false);
}

void TMassCheckParamsForm::TreeUpdateEnd()
{
    if (!m_closing)
        uList->setUpdatesEnabled(true);
}

void TMassCheckParamsForm::CreateHeaderWorkSpace()
{
    if (m_closing)
        return;
    QList<TMassCheckParamsColumn *> columns;
    for (int i = 0; i < m_columns->GetCount(); ++i)
        columns << m_columns->GetColumn(i);
    // Held across both passes. setUpGridColumn and applyColumnLayout restore the value they found,
    // so the flag stays true between them and no intermediate place or width is saved.
    m_applyingLayout = true;
    m_model->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setUpGridColumn(i, true);
    // Positions settle only once every column exists: the second pass sets them all again.
    applyColumnLayout();
    m_applyingLayout = false;
    SetAutoIndexColumn();
}

void TMassCheckParamsForm::FinishedLoad(const QString &resultText)
{
    // Cleared before the m_closing test, so that a load ending inside the destructor does not have
    // its status closed again there.
    m_loading = false;
    if (qx::TLoadStatusSink *sink = loadStatus())
        sink->End(QStringLiteral("..."));
    if (m_closing)
        return;
    // A non-empty text means the load failed. The state does not become Loaded then, which keeps
    // adding, editing and running off and also stops writeWindowFile from replacing the saved rows
    // with an empty list.
    if (!resultText.isEmpty()) {
        // The loader's end step calls this: the error comes once the step has returned.
        qx::AfterWorkerStep(this, [this, resultText] { ShowMessage(resultText); });
        UpdateButtonState();
        return;
    }
    SetLoadState(Loaded);
    if (option("showabouthid", true))
        DoShowInfoAboutHiddenColumns();
    // The rows the window had when it was last closed, values and all.
    qx::LoadMassCheckRows(*m_model, qx::MassCheckWorkListFile(m_folder));
    // Follows the columns and the rows because it checks the saved sort column against the column
    // count and then sorts what is there. It also sets the auto-size flag that SetAutoIndexColumn
    // reads next.
    readWindowFile();
    SetAutoIndexColumn();
    UpdateButtonState();
    UpdateGeneralUpdatesStatus();
    if (auto *services = qx::TShellServices::Instance())
        services->UpdateAllMenuWindow();
}

// ---- grid columns

void TMassCheckParamsForm::setUpGridColumn(int index, bool isNew)
{
    // Applies visibility, and for a new column the stored width too. ColumnChanged passes false,
    // so editing a definition leaves the width on screen alone.
    TMassCheckParamsColumn *c = m_model->Column(index);
    if (!c)
        return;
    QHeaderView *header = uList->header();
    // The old value is restored, not simply cleared, since this also runs inside
    // CreateHeaderWorkSpace, which still needs the flag set.
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    header->setSectionHidden(index, !c->FVisible);
    if (isNew)
        header->resizeSection(index, std::max(kMinColumnWidth, c->FWidth));
    m_applyingLayout = was;
}

// Rebuilds the header from the stored definitions: order first, then visibility and width. The
// grid index of a column never changes here, only its visual place.
void TMassCheckParamsForm::applyColumnLayout()
{
    QHeaderView *header = uList->header();
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    QList<int> order(m_model->columnCount());
    std::iota(order.begin(), order.end(), 0);
    // Colliding positions keep the list order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_model->Column(a)->FPosition < m_model->Column(b)->FPosition; });
    // Places are filled from the left, and each section comes from its present place at or to the
    // right of `visual`, so places already filled do not shift. With FPosition 2, 0, 1 for columns
    // 0, 1, 2 the order is 1, 2, 0.
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        header->setSectionHidden(i, !m_model->Column(i)->FVisible);
        header->resizeSection(i, std::max(kMinColumnWidth, m_model->Column(i)->FWidth));
    }
    // Captions of this language stay whole (the stored widths are kept).
    qx::FitSectionsToCaptions(header);
    m_applyingLayout = was;
}

// Saves every column, since moving one shifts others: dragging place 0 to place 2 turns places 1
// and 2 into 0 and 1. A failed save is only logged, and the new position stays in memory.
void TMassCheckParamsForm::storePositions()
{
    QHeaderView *header = uList->header();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        TMassCheckParamsColumn *c = m_model->Column(i);
        c->FPosition = header->visualIndex(i);
        QString error;
        if (!c->SavePosWidth(&error))
            qWarning("mass-check column position not saved: %s", qPrintable(error));
    }
    SetAutoIndexColumn();
}

// Picks the column that takes up spare width, judged by visual place, visibility and whether it
// holds the page URL. m_autoIndex is a grid index, so this must run again after a column is moved,
// shown, hidden, added or removed.
void TMassCheckParamsForm::SetAutoIndexColumn()
{
    QHeaderView *header = uList->header();
    QList<qx::MassCheckColumnPlace> places;
    for (int i = 0; i < m_model->columnCount(); ++i)
        places.push_back({header->visualIndex(i), !header->isSectionHidden(i),
                          m_model->Column(i)->FType == TMassCheckParamsColumn::TypePageUrl});
    m_autoIndex = qx::SetAutoIndexColumn(places, urlAutoSize());
    fitAutoColumn();
}

// Does nothing when m_autoIndex names no column, so it can be called from resize and show events
// before any columns exist.
void TMassCheckParamsForm::fitAutoColumn()
{
    TMassCheckParamsColumn *c = m_model->Column(m_autoIndex);
    if (!c)
        return;
    QHeaderView *header = uList->header();
    int others = 0;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (i != m_autoIndex && !header->isSectionHidden(i))
            others += header->sectionSize(i);
    // Can be negative when the other visible columns alone are wider than the grid; the lower
    // bounds in the resize below then decide.
    const int spare = uList->viewport()->width() - others;
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    // With a viewport of 1000 and 700 taken by the others, the spare is 300: an FWidth of 150
    // grows to 300, while an FWidth of 400 stays 400 and the columns run past the edge.
    header->resizeSection(m_autoIndex, std::max({kMinColumnWidth, c->FWidth, spare}));
    m_applyingLayout = was;
}

void TMassCheckParamsForm::resizeEvent(QResizeEvent *event)
{
    TServiceWindow::resizeEvent(event);
    fitAutoColumn();
}

void TMassCheckParamsForm::showEvent(QShowEvent *event)
{
    TServiceWindow::showEvent(event);
    // The fit depends on the viewport width, which may have been different while the window was
    // loading unseen.
    fitAutoColumn();
    if (auto *services = qx::TShellServices::Instance())
        services->UpdateAllMenuWindow();
}

// All columns go back to their stored widths before the choice is made again; otherwise the column
// stretched last time would keep its extra width and leave no room for the one picked now.
void TMassCheckParamsForm::DoUpdateAutoIndexColumn()
{
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    for (int i = 0; i < m_model->columnCount(); ++i)
        uList->header()->resizeSection(i, std::max(kMinColumnWidth, m_model->Column(i)->FWidth));
    qx::FitSectionsToCaptions(uList->header());
    m_applyingLayout = was;
    SetAutoIndexColumn();
}

// Changes header and definition together and saves at once; a failed save is logged and the change
// stays on screen. Showing or hiding alters the free width, hence the new fit at the end.
void TMassCheckParamsForm::SetColumnVisible(int column, bool visible)
{
    TMassCheckParamsColumn *c = m_model->Column(column);
    if (!c)
        return;
    uList->header()->setSectionHidden(column, !visible);
    c->FVisible = visible;
    QString error;
    if (!c->SavePosWidth(&error))
        qWarning("mass-check column not saved: %s", qPrintable(error));
    SetAutoIndexColumn();
    uList->viewport()->update();
}

void TMassCheckParamsForm::uListHeaderClick(int column)
{
    if (!m_model->Column(column))
        return;
    // Only a click on the column already sorted turns the direction; another column takes over the
    // current one. From a fresh start, clicking column 2 twice gives ascending then descending,
    // and a click on column 0 then sorts it descending.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_model->SetSortColumn(column);
    m_model->SortBy(column, m_sortOrder);
}

// Forgets the sort without calling SortBy. With m_sortColumn at -1 no column counts as already
// sorted, so the next header click starts ascending.
void TMassCheckParamsForm::ResetSort()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_model->SetSortColumn(-1);
}

// Built anew instead of updated, because the items hold grid indexes, which shift when a column is
// deleted.
void TMassCheckParamsForm::CreateHeaderMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    QHeaderView *header = uList->header();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        QAction *item = menu->addAction(m_model->Column(i)->Name());
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i](bool checked) { SetColumnVisible(i, checked); });
    }
    if (menu->isEmpty())
        return;
    menu->addSeparator();
    QAction *reset = menu->addAction(qx::str::mc_reset_sort.Text());
    reset->setObjectName(QStringLiteral("ResetSort"));
    // Offered only while a sort column is set; -1 means none.
    reset->setEnabled(m_sortColumn >= 0);
    connect(reset, &QAction::triggered, this, [this] { ResetSort(); });
}

// Lists visible columns first and hidden ones after a separator, so a hidden column can still be
// edited or deleted. Mode 0 opens the column dialog for the chosen item; another mode deletes the
// column.
void TMassCheckParamsForm::CreateDeleteModifyColumnMenu(QMenu *menu, int mode)
{
    if (!menu)
        return;
    menu->clear();
    QList<int> visible, hidden;
    for (int i = 0; i < m_model->columnCount(); ++i)
        (uList->header()->isSectionHidden(i) ? hidden : visible) << i;
    auto add = [this, menu, mode](int i) {
        const QString title = m_model->Column(i)->Name();
        QAction *item = menu->addAction(title);
        item->setToolTip(title);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i, mode] {
            if (mode == 0)
                AddModifyColumnData(i);
            else
                DeleteColumnData(i);
        });
    };
    for (int i : visible)
        add(i);
    // The separator is added only when both groups have entries, which avoids a stray line at the
    // top or bottom of the menu.
    if (!visible.isEmpty() && !hidden.isEmpty())
        menu->addSeparator();
    for (int i : hidden)
        add(i);
    // Both the menu and its action are switched off until loading is done. The commands behind the
    // items test the state again themselves.
    menu->setEnabled(LoadState() == Loaded);
    menu->menuAction()->setEnabled(LoadState() == Loaded);
}

// Builders are chosen by name, so these literals must match what callers pass; an unknown name
// goes to the base class. `mode` matters only to the edit and delete menu.
void TMassCheckParamsForm::BuildSubMenu(const QString &builder, int mode, QMenu *menu)
{
    if (builder == u"CreateHeaderMenu")
        CreateHeaderMenu(menu);
    else if (builder == u"CreateDeleteModifyColumnMenu")
        CreateDeleteModifyColumnMenu(menu, mode);
    else
        TServiceWindow::BuildSubMenu(builder, mode, menu);
}

// Opens the column menu on a right button release over the header, rebuilt first so its check
// marks match the present visibility. Returning true keeps that release from reaching the header.
bool TMassCheckParamsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_headerViewport && watched == m_headerViewport && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        CreateHeaderMenu(HeaderMenu);
        HeaderMenu->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return TServiceWindow::eventFilter(watched, event);
}

void TMassCheckParamsForm::DoShowInfoAboutHiddenColumns()
{
    QStringList hidden;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_model->Column(i)->FVisible)
            hidden << m_model->Column(i)->Name();
    const QString html = qx::MassCheckHiddenColumnsHtml(hidden);
    if (html.isEmpty())
        return;
    // Anchors the balloon 10 pixels left of the grid's right edge and one pixel above its top: in
    // a grid 800 wide that is the point 790, -1, turned into screen coordinates.
    const QPoint at = uList->mapToGlobal(QPoint(uList->width() - 10, 0)) - QPoint(0, 1);
    m_hint->ShowHint(qx::str::mc_hidden_title, html, at);
}

void TMassCheckParamsForm::UpdateGeneralUpdatesStatus()
{
    if (m_updates)
        UpdatesStatua->setText(qx::ReadableRichText(m_updates->GetStringFullMonitorParams(), palette().color(QPalette::Window)));
}

// ---- the window file

void TMassCheckParamsForm::readWindowFile()
{
    const TMemIniFile ini(m_folder + QStringLiteral("ut_dt.ini"));
    const QString s = QLatin1String(kWindowSection);
    // The flag lives in the shared menu options, not in this window, and urlAutoSize() reads it
    // back from there. Without shell services the saved value is not kept and true applies.
    if (auto *services = qx::TShellServices::Instance())
        services->MenuOptions().URL13 = ini.ReadBool(s, QStringLiteral("URLAutoSizeColumn"), true);
    const int index = ini.ReadInteger(s, QStringLiteral("ShortIndex"), -1);
    const int direction = ini.ReadInteger(s, QStringLiteral("ShortDirection"), 0);
    // Only 1 means descending; another number, or a missing entry, gives ascending.
    m_sortOrder = direction == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The columns may have changed since the file was written: a saved index of 7 with five
    // columns becomes -1, which means no sort.
    m_sortColumn = index >= 0 && index < m_model->columnCount() ? index : -1;
    m_model->SetSortColumn(m_sortColumn);
    if (m_sortColumn >= 0)
        m_model->SortBy(m_sortColumn, m_sortOrder);
}

void TMassCheckParamsForm::writeWindowFile()
{
    // A window that never finished loading has no layout of its own to keep.
    if (LoadState() != Loaded)
        return;
    // The rows go with the window: they are back at the next opening.
    QString why;
    // A failure is logged and the function goes on, so the sort order and the auto-size flag below
    // are still written.
    if (!qx::SaveMassCheckRows(m_model->Rows(), qx::MassCheckWorkListFile(m_folder), &why))
        qWarning("%s", qPrintable(qx::MassCheckWorkListFile(m_folder) + QStringLiteral(": ") + why));
    TIniFile ini(m_folder + QStringLiteral("ut_dt.ini"));
    const QString s = QLatin1String(kWindowSection);
    ini.WriteBool(s, QStringLiteral("URLAutoSizeColumn"), urlAutoSize());
    ini.WriteInteger(s, QStringLiteral("ShortIndex"), m_sortColumn);
    // Mirrors readWindowFile, which takes 1 as descending; change the two together.
    ini.WriteInteger(s, QStringLiteral("ShortDirection"), m_sortOrder == Qt::DescendingOrder ? 1 : 0);
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning("ut_dt.ini not saved: %s", qPrintable(error));
}

// ---- commands

void TMassCheckParamsForm::RefreshCommandStates(const QString &step)
{
    // Steps are matched by name, and a name other than this one is ignored.
    if (step == u"UpdateButtonState")
        UpdateButtonState();
}

bool TMassCheckParamsForm::RunCommand(const QString &method, int tag)
{
    // Built once and shared by all windows of this class, so the entries take the window as an
    // argument; a captured `this` would tie every later window to the first one. Commands without
    // variants ignore the tag.
    static const QHash<QString, std::function<void(TMassCheckParamsForm *, int)>> commands = {
        {QStringLiteral("URL1Click"), [](TMassCheckParamsForm *w, int) { w->URL1Click(); }},
        {QStringLiteral("URL3Click"), [](TMassCheckParamsForm *w, int) { w->URL3Click(); }},
        {QStringLiteral("URL9Click"), [](TMassCheckParamsForm *w, int) { w->URL9Click(); }},
        {QStringLiteral("N3Click"), [](TMassCheckParamsForm *w, int) { w->N3Click(); }},
        {QStringLiteral("N4Click"), [](TMassCheckParamsForm *w, int) { w->N4Click(); }},
        {QStringLiteral("URL4Click"), [](TMassCheckParamsForm *w, int t) { w->URL4Click(t); }},
        {QStringLiteral("URL6Click"), [](TMassCheckParamsForm *w, int) { w->URL6Click(); }},
        {QStringLiteral("URL7Click"), [](TMassCheckParamsForm *w, int t) { w->URL7Click(t); }},
        {QStringLiteral("N7Click"), [](TMassCheckParamsForm *w, int) { w->N7Click(); }},
        {QStringLiteral("AddModifyColumnData"), [](TMassCheckParamsForm *w, int t) { w->AddModifyColumnData(t); }},
        {QStringLiteral("DeleteColumnData"), [](TMassCheckParamsForm *w, int t) { w->DeleteColumnData(t); }},
        {QStringLiteral("DoUpdateAutoIndexColumn"), [](TMassCheckParamsForm *w, int) { w->DoUpdateAutoIndexColumn(); }},
    };
    const auto it = commands.find(method);
    // Names missing from the table go to the base class, whose result is returned, so its commands
    // stay reachable through the same call.
    if (it == commands.end())
        return TServiceWindow::RunCommand(method, tag);
    it.value()(this, tag);
    return true;
}

// The window keeps ownership. This is the same list that the proxy dialog edits and the runs use,
// so a change there counts for the next run.
TProxySwitcherList *TMassCheckParamsForm::ServiceProxyList()
{
    return m_proxies.get();
}

QList<int> TMassCheckParamsForm::SelectedRows() const { return qx::SelectedRowsOf(uList); }

// Follows the current cell, not the selection; the two can differ, as when Ctrl+click deselects a
// row that remains current. Null when there is no current cell.
TMassCheckParamsRow *TMassCheckParamsForm::FocusedRow() const
{
    const QModelIndex current = uList->currentIndex();
    return current.isValid() ? m_model->Row(current.row()) : nullptr;
}

// Gathers the load state, the row counts and the focus, and leaves the rules to MassCheckCommands,
// so a new condition belongs there and a new command needs an entry in the table below.
void TMassCheckParamsForm::UpdateButtonState()
{
    // Selection and model signals are connected to this and can still arrive while the destructor
    // takes the grid apart.
    if (m_closing || !uList)
        return;
    qx::MassCheckCommandInput in;
    in.loadState = LoadState();
    in.rows = m_model->rowCount();
    in.selected = qx::SelectedRowCountOf(uList);
    in.focused = FocusedRow() != nullptr;
    const qx::MassCheckCommandStates s = qx::MassCheckCommands(in);
    const std::pair<const char *, bool> states[] = {
        {"URL4", s.addUrls},       {"URL5", s.addUrls},      {"URL6", s.saveSelected}, {"URL3", s.deleteSelected},
        {"URL9", s.clearList},     {"URL7", s.runAll},       {"URL8", s.runSelected},  {"URL1", s.oneRow},
        {"URL2", s.oneRow},        {"N3", s.selectAll},      {"N4", s.invert},         {"N6", s.resetStatus},
        {"N1", s.oneRow},          {"N5", s.oneRow},
    };
    for (const auto &[name, enabled] : states)
        if (QAction *a = action(name))
            a->setEnabled(enabled);
    // The proxy list and the options do not depend on rows or on loading, so these two stay
    // available in each state.
    action("N7")->setEnabled(true);
    action("N2")->setEnabled(true);
}

// Answers no while the window closes, so a deletion or an overwrite that waits for consent does
// not go ahead. The hook's second argument is true for a question and false for a plain message.
bool TMassCheckParamsForm::ask(const QString &text)
{
    if (m_closing)
        return false;
    if (Hooks().message)
        return Hooks().message(text, true);
    TDefaultMessageBox box(this);
    box.SetText(text);
    box.setbutton(TDefaultMessageBox::mOKCancel);
    box.setsound(TDefaultMessageBox::mQuestion);
    return box.Execute() == TDefaultMessageBox::mrOk;
}

void TMassCheckParamsForm::ShowMessage(const QString &text)
{
    if (m_closing)
        return;
    if (Hooks().message) {
        (void)Hooks().message(text, false);
        return;
    }
    TDefaultMessageBox box(this);
    box.SetText(text);
    (void)box.Execute();
}

// The dialogs passed in are locals of the calling command, so a hook must be done with the pointer
// before it returns. Its return value takes the place of the result of exec().
int TMassCheckParamsForm::RunDialog(QDialog &dialog)
{
    return Hooks().dialog ? Hooks().dialog(&dialog) : dialog.exec();
}

int TMassCheckParamsForm::AddUrls(const QStringList &lines)
{
    const int added = m_model->AddNewUrlToList(lines);
    UpdateButtonState();
    return added;
}

// With tag 1 the file is chosen and read before the dialog opens, so its lines can still be edited
// before they are accepted. A cancelled choice or an unreadable file ends the command without
// showing the dialog.
void TMassCheckParamsForm::URL4Click(int tag)
{
    if (LoadState() != Loaded)
        return;
    TAddPagesListForm dialog(this);
    if (tag == 1) {
        const QString path = Hooks().openFile ? Hooks().openFile()
                                              : QFileDialog::getOpenFileName(this, qx::str::mc_open_title.Text(),
                                                                             QString(), qx::str::mc_open_filter.Text());
        if (path.isEmpty())
            return;
        QString error;
        if (!dialog.LoadPagesFile(path, &error)) {
            ShowMessage(error);
            return;
        }
    }
    if (RunDialog(dialog) == QDialog::Accepted)
        AddUrls(dialog.PageLines());
}

void TMassCheckParamsForm::URL6Click()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const QString suggested = QStringLiteral("PagesList.txt");
    // The picker's own overwrite question is switched off because the check below asks it, which
    // also covers a path that comes from the hook.
    const QString path = Hooks().saveFile ? Hooks().saveFile(suggested)
                                          : QFileDialog::getSaveFileName(this, qx::str::mc_save_title.Text(), suggested,
                                                                         qx::str::mc_open_filter.Text(), nullptr,
                                                                         QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    if (QFile::exists(path) && !ask(fmt(qx::str::mc_overwrite, qx::FormatArg::fromStr(path))))
        return;
    // One UTF-8 line per row with CR LF after each, the last included: rows a and b give
    // "a\r\nb\r\n". The text is complete before the file is touched.
    QByteArray text;
    for (int r : rows)
        text += m_model->Row(r)->Url().toUtf8() + "\r\n";
    QString why;
    if (!qx::SaveFileAtomic(path, text, &why))
        ShowMessage(qx::FileNotSavedText(path, why));
}

void TMassCheckParamsForm::URL3Click()
{
    const QList<int> rows = SelectedRows();
    // An empty selection returns before the question is asked, so it never mentions zero rows.
    if (rows.isEmpty() || !ask(fmt(qx::str::mc_delete_rows, qx::FormatArg::fromInt(rows.size()))))
        return;
    m_model->DeleteRows(rows);
}

void TMassCheckParamsForm::URL9Click()
{
    if (m_model->rowCount() == 0 || !ask(qx::str::mc_delete_all))
        return;
    m_model->ClearRows();
}

void TMassCheckParamsForm::URL1Click()
{
    if (TMassCheckParamsRow *row = FocusedRow(); row && LoadState() == Loaded)
        QApplication::clipboard()->setText(row->Url());
}

void TMassCheckParamsForm::URL2Click()
{
    TMassCheckParamsRow *row = FocusedRow();
    if (!row)
        return;
    if (Hooks().openAddress)
        (void)Hooks().openAddress(row->Url());
    else if (auto *services = qx::TShellServices::Instance())
        (void)services->GoToWebPage(row->Url());
}

void TMassCheckParamsForm::N3Click()
{
    uList->selectAll();
}

// Toggles one block from the first cell to the last, by whole rows: with rows 1 and 3 of 0 to 4
// selected, rows 0, 2 and 4 end up selected. An empty grid has no such corner cells, hence the
// early return.
void TMassCheckParamsForm::N4Click()
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
    uList->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Clears the results of the selected rows without asking, while the rows stay in the list. One
// refresh after the loop serves them all.
void TMassCheckParamsForm::N6Click()
{
    for (int r : SelectedRows())
        m_model->Row(r)->ClearData();
    m_model->Refresh();
}

void TMassCheckParamsForm::N7Click()
{
    ShowProxyControlWindow(m_proxies.get());
}

void TMassCheckParamsForm::fillColumnMenu(QMenu *menu,
                                          const std::function<std::function<void()>(TMassCheckParamsColumn *)> &itemOf)
{
    menu->clear();
    // Both callers hand in functions that use the focused row unchecked, so itemOf must not run
    // without one. The menu is cleared before this test, so no items of an earlier row remain.
    if (!FocusedRow())
        return;
    // Visible columns first, each new one at the top; then a separator and the hidden ones.
    QList<QAction *> hidden;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        TMassCheckParamsColumn *c = m_model->Column(i);
        const std::function<void()> run = itemOf(c);
        // An empty function from itemOf means this column has nothing to offer for the row, so it
        // gets no item.
        if (!run)
            continue;
        // The menu is the parent, so the next clear() deletes the item as well.
        auto *item = new QAction(c->Name(), menu);
        connect(item, &QAction::triggered, this, run);
        // Inserting at the top reverses the visible columns: 0, 1, 2 appear as 2, 1, 0. In an
        // empty menu value(0) is null and the item is simply appended. Hidden columns keep their
        // grid order.
        if (uList->header()->isSectionHidden(i))
            hidden << item;
        else
            menu->insertAction(menu->actions().value(0), item);
    }
    if (!hidden.isEmpty()) {
        menu->addSeparator();
        menu->addActions(hidden);
    }
}

// Offers the columns that have a non-empty text for the focused row. The page URL column is left
// out, since URL1Click already copies the address.
void TMassCheckParamsForm::FillCopyValueMenu(QMenu *menu)
{
    TMassCheckParamsRow *row = FocusedRow();
    fillColumnMenu(menu, [row](TMassCheckParamsColumn *c) -> std::function<void()> {
        QString text;
        if (c->FType == TMassCheckParamsColumn::TypePageUrl || !row->GetData(c->Identifier(), c->FType, text)
            || text.isEmpty())
            return {};
        // The text is copied into the item when the menu is filled, so a click does not depend on
        // the row still being there.
        return [text] { QApplication::clipboard()->setText(text); };
    });
}

// One builder serves both submenus: `open` false copies the result's link and true opens it,
// through the hook if one is set. Columns without a value or a link get no item.
void TMassCheckParamsForm::FillManualLookMenu(QMenu *menu, bool open)
{
    TMassCheckParamsRow *row = FocusedRow();
    fillColumnMenu(menu, [row, open](TMassCheckParamsColumn *c) -> std::function<void()> {
        QString text;
        const std::optional<TMassCheckValue> value = row->GetData(c->Identifier(), c->FType, text);
        if (!value || value->link.isEmpty())
            return {};
        // Copied out of the value because that local ends with this function, while the item runs
        // later.
        const QString link = value->link;
        return [open, link] {
            if (!open)
                QApplication::clipboard()->setText(link);
            else if (TMassCheckParamsForm::Hooks().openAddress)
                (void)TMassCheckParamsForm::Hooks().openAddress(link);
            else if (auto *services = qx::TShellServices::Instance())
                (void)services->GoToWebPage(link);
        };
    });
}

// ---- columns

void TMassCheckParamsForm::AddModifyColumnData(int tag)
{
    if (LoadState() != Loaded)
        return;
    try {
        TMassCheckParamsColumn *column = nullptr;
        // -1 asks for a new column and other tags are grid indexes: with five columns 0 to 4 are
        // valid, while -2 and 5 end in the message about missing data.
        if (tag != -1) {
            if (tag < 0 || tag >= m_model->columnCount())
                throw ColumnError{qx::str::column_data_missing.Text()};
            column = m_model->Column(tag);
            if (!column)
                throw ColumnError{qx::str::column_data_empty.Text()};
        }
        // A null column goes with grid index -1, the form the dialog expects for a new definition.
        // The dialog's result is not used here.
        TAddNewMassCheckParamForm dialog(this, column, column ? tag : -1);
        (void)RunDialog(dialog);
    } catch (const ColumnError &e) {
        ShowMessage(e.text);
    }
}

void TMassCheckParamsForm::DeleteColumnData(int tag)
{
    if (LoadState() != Loaded)
        return;
    if (tag < 0 || tag >= m_model->columnCount()) {
        ShowMessage(qx::str::column_data_missing.Text());
        return;
    }
    TMassCheckParamsColumn *column = m_model->Column(tag);
    if (!column) {
        ShowMessage(qx::str::column_data_empty.Text());
        return;
    }
    if (!ask(fmt(qx::str::mc_delete_column, qx::FormatArg::fromStr(column->Name()))))
        return;
    // Done while the definition still exists, as rows store their values under its identifier.
    ClearColumnValues(column->Identifier());
    // Grid indexes above the deleted column drop by one. With sorting on column 4, deleting 2
    // makes it 3, deleting 4 resets the sort and deleting 5 changes nothing.
    if (m_sortColumn == tag)
        ResetSort();
    else if (m_sortColumn > tag)
        m_sortColumn--;
    // The grid lets go of the column before the list deletes its definition, so the model is not
    // left with a pointer to it.
    m_model->RemoveColumn(tag);
    // Matched by pointer, not by `tag`, so it finds the right definition even if the grid and the
    // list are in different orders. The loop must stop after the deletion, as the count and the
    // indexes have changed.
    for (int i = 0; i < m_columns->GetCount(); ++i)
        if (m_columns->GetColumn(i) == column) {
            m_columns->DeleteColumn(i);
            break;
        }
    // Tells the model the shifted index, since the removal may have moved the sorted column.
    m_model->SetSortColumn(m_sortColumn);
    // The removal closes a gap in the visual order, so the places of the remaining columns are
    // stored again and the stretched column is picked anew.
    storePositions();
}

// Rows keep values by column identifier, not by grid index, so this works for a hidden or moved
// column just the same.
void TMassCheckParamsForm::ClearColumnValues(const QString &columnId)
{
    for (TMassCheckParamsRow *row : m_model->Rows())
        row->DeleteData(columnId);
    m_model->Refresh();
}

// Appends the column at the end of the grid. The model holds only the pointer, so the definition
// must stay alive until it is removed from the grid.
void TMassCheckParamsForm::ColumnAdded(TMassCheckParamsColumn *column)
{
    m_model->AppendColumn(column);
    const int index = m_model->columnCount() - 1;
    setUpGridColumn(index, true);
    // Read after the section exists; before that the header has no visual place for this index.
    column->FPosition = uList->header()->visualIndex(index);
    SetAutoIndexColumn();
    uList->viewport()->update();
}

// Brings the grid in line with an edited definition: visibility, then the caption through
// headerDataChanged, the stretched column and the cells. The width is left as it is.
void TMassCheckParamsForm::ColumnChanged(int gridColumn)
{
    setUpGridColumn(gridColumn, false);
    emit m_model->headerDataChanged(Qt::Horizontal, gridColumn, gridColumn);
    SetAutoIndexColumn();
    m_model->Refresh();
}

// ---- runs

void TMassCheckParamsForm::URL7Click(int tag)
{
    // The progress form runs its own event loop, in which a command can arrive again; m_running
    // turns down a second run until the first has ended.
    if (LoadState() != Loaded || m_running)
        return;
    QList<TMassCheckParamsRow *> rows;
    if (tag == 1) {
        for (int r : SelectedRows())
            rows << m_model->Row(r);
    } else {
        rows = m_model->Rows();
    }
    QList<TMassCheckParamsColumn *> columns;
    // Tags 0 and 1 check every column in the list, hidden ones included. Tag 2 lets the user
    // choose the columns first and starts from all rows.
    if (tag != 2) {
        for (int i = 0; i < m_columns->GetCount(); ++i)
            columns << m_columns->GetColumn(i);
        runColumns(rows, columns);
        return;
    }
    QList<TUpdateMonitorParamsOptionsForm::TOfferedColumn> offered;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        TMassCheckParamsColumn *c = m_model->Column(i);
        offered.push_back({c->Name(), c, c->FType, !uList->header()->isSectionHidden(i)});
    }
    TUpdateMonitorParamsOptionsForm choose(this, qx::kServiceMassCheck, offered);
    (void)RunDialog(choose);
    if (choose.Tag() != 1)
        return;
    // The pointers come back untyped; the cast holds because each offered entry was filled with a
    // TMassCheckParamsColumn pointer above.
    for (void *c : choose.ChosenColumns())
        columns << static_cast<TMassCheckParamsColumn *>(c);
    // Narrows the run from all rows to the selected ones, read after the dialog has closed.
    if (choose.CheckBox2->isChecked()) {
        rows.clear();
        for (int r : SelectedRows())
            rows << m_model->Row(r);
    }
    runColumns(rows, columns);
}

void TMassCheckParamsForm::runColumns(const QList<TMassCheckParamsRow *> &rows,
                                      const QList<TMassCheckParamsColumn *> &columns)
{
    qx::MassCheckRunHooks hooks;
    // The run calls these hooks later, possibly when the window is gone. Each tests the guarded
    // pointer first, and addIcon then answers -1 for no icon.
    QPointer<TMassCheckParamsForm> self(this);
    hooks.invalidate = [self] {
        if (self && self->m_model)
            self->m_model->Refresh();
    };
    hooks.addIcon = [self](const QVariant &icon) { return self && self->m_model ? self->m_model->AddIcon(icon) : -1; };
    hooks.message = [self](const QString &text) {
        if (self)
            self->ShowMessage(text);
    };
    const qx::MassCheckSettings settings = qx::MassCheckSettings::FromStore();
    std::unique_ptr<qx::MassCheckRun> run = qx::MassCheckRun::Prepare(rows, columns, settings, m_proxies.get(), hooks);
    // Two ways to stop before anything starts: Prepare returned no run, or the settings call for
    // proxies, none are there and the user declines to go on. The question is not asked when there
    // is no run.
    if (!run || (qx::ProxiesMissing(settings.useProxyList, m_proxies.get()) && !ask(qx::NoProxiesQuestion())))
        return;
    m_running = true;
    // The thread list and the form both refer to the runner inside `run`. As locals declared after
    // it they are destroyed first, the form before the list it shows.
    TThreadsListModel threads(&run->Runner());
    connect(&run->Runner(), &TThreadsListAction::RowsChanged, &threads, &TThreadsListModel::Refresh);
    TThreadsListActionForm form(&run->Runner(), &threads, windowTitle(), QStringLiteral("MultiThreadsProcessWND"), this);
    form.exec();
    m_running = false;
    if (self && m_model) {
        m_model->Refresh();
        UpdateButtonState();
    }
}

namespace qx {
void RegisterMassCheckWindow()
{
    RegisterCatalogWindow({QStringLiteral("TAddPagesListForm"), [](QWidget *parent) { return new TAddPagesListForm(parent); },
                           QStringLiteral("Button1")});
    // The window's constructor can throw while it reads the column list; the factory logs a
    // std::exception and returns null, so its caller must be ready for no window.
    RegisterServiceFactory(kServiceMassCheck, []() -> TServiceWindow * {
        try {
            return new TMassCheckParamsForm;
        } catch (const std::exception &e) {
            qWarning("mass check: %s", e.what());
            return nullptr;
        }
    });
}
} // namespace qx
