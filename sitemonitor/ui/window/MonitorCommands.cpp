// The monitor window's commands and menus: the grid and update menus, the enabled states they follow,
// updates, site deletion, history load and pack, the graph and history windows, and the hooks through
// which the main window's menu groups reach them.
#include "MonitorFullAnalizURLForm.h"

#include "MonitorGrid.h"
#include "shell/progress/ScanFailures.h"
#include "shell/ui/SiteIcons.h"
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/reports/OfficeFunctions.h"
#include "shell/ui/ChangeIconURLForm.h"
#include "shell/ui/ExcelReportWindowForm.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/MoveURLinSectionMonitForm.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/SectionMonitorUsedForm.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/history/FullParamsMonitorHistoryCreater.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/report/ExcelFullAnalizMonitorReporter.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/threads/ThreadsListAction.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "sitemonitor/scan/FullParamsMonitorMultiScaner.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "sitemonitor/scan/ScanSettings.h"
#include "sitemonitor/ui/dialogs/AddNewURLinMonitopParamForm.h"
#include "sitemonitor/ui/dialogs/AddNewValueInMonitorParamsForm.h"
#include "sitemonitor/ui/dialogs/SetHintWindowForm.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/MonitorProgressForm.h"
#include "shell/ui/monitor/WaitWindowStatus.h"
#include "sitemonitor/view/MonitorCommandStates.h"
#include "sitemonitor/view/ViewStrings.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/updates/EngineUpdatesList.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <iterator>

namespace {

// Turns menu choices, shortcuts and named calls from outside into work on the sites, sections and
// columns. Many commands test themselves through itemEnabled, which recounts the list and
// recomputes the states first, so a call through RunCommand meets the same conditions as a click.
// Long jobs gather their sites, build a worker and run a modal window over it. FWorker points at
// that worker while the window is open and is cleared before the worker goes. Columns are reached
// by two numberings, the grid's and the column list's, which must not be mixed.
struct MenuRow {
    const char *name;      // null: a separator
    const char *caption;
    int tag;
    const char *shortcut;
};

// The fallback counts only when there is no settings store at all. An existing store gives its own
// answer and is not told the fallback.
bool boolSetting(const char *control, bool fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->BoolOf(QLatin1String(control)) : fallback;
}

} // namespace

// Fills the update drop-down, the grid's menu and the tab bar's menu through one helper. Items are
// created once here; later code finds them again by object name through Item, so renaming a row
// also means changing the lookups, the state table and the names other methods test.
void TMonitorFullAnalizURLForm::buildMenus()
{
    // Returns null for a separator row, so a caller that connects or dereferences the result must
    // pass a row with a name.
    const auto add = [this](QMenu *menu, const MenuRow &row) -> QAction * {
        if (!row.name) {
            menu->addSeparator();
            return nullptr;
        }
        QAction *a = menu->addAction(QString::fromUtf8(row.caption));
        a->setObjectName(QLatin1String(row.name));
        a->setProperty("Tag", row.tag);
        if (row.shortcut && *row.shortcut) {
            // The action is added to the window as well as to the menu, which lets its key work
            // while the menu is closed. The context limits the key to times when the focus is in
            // this window or one of its children.
            a->setShortcut(QKeySequence(QLatin1String(row.shortcut)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        // Items start disabled, which also silences their keys. The state passes
        // (UpdateButtonState and the two popup methods) switch them on; items that need to work
        // without one are enabled by hand below.
        a->setEnabled(false);
        return HoldCommand(a);
    };
    // The tag is read from the action when it is triggered, so the drop-down's items and the grid
    // menu's items share this one binding.
    const auto bindUpdate = [this](QAction *a) {
        connect(a, &QAction::triggered, this, [this, a] { UpdateURLList(a->property("Tag").toInt()); });
    };

    // The update drop-down of UpdateB.
    QMenu *updateMenu = m_updateMenu;
    // The negative tags select the sites in UpdateURLList: -1, -2 and -3 name a fixed set, -4
    // opens the options dialog. The table is walked a second time for the grid's menu, matched by
    // position with gridNames.
    const MenuRow updates[] = {
        {"N8", "&Обновить все сайты раздела", -1, "Ctrl+U"},
        {"N9", "&Обновить выделенные сайты раздела", -2, "Shift+U"},
        {nullptr, nullptr, 0, nullptr},
        {"N11", "&Особые параметры обновления", -4, "Ctrl+Shift+U"},
        {nullptr, nullptr, 0, nullptr},
        {"N13", "&Обновить все сайты всех разделов", -3, nullptr},
    };
    for (const MenuRow &row : updates)
        if (QAction *a = add(updateMenu, row))
            bindUpdate(a);
    // Counts are taken afresh each time the drop-down opens, since the selection may have changed
    // since the last pass.
    connect(updateMenu, &QMenu::aboutToShow, this, [this] { UpdateButtonState(); });

    // The grid's menu.
    QMenu *p = m_popup2;
    connect(add(p, {"URL1", "&Копировать URL сайта в буфер обмена", 0, "Ctrl+C"}), &QAction::triggered, this,
            [this] { URL1Click(); });
    add(p, {nullptr, nullptr, 0, nullptr});
    QAction *n27 = add(p, {"N27", "&Ручной просмотр результатов", 0, nullptr});
    auto *n27Menu = new QMenu(this);
    n27->setMenu(n27Menu);
    // Both items get an empty submenu here. PopupMenu2Popup clears and refills it for the focused
    // site, one entry per column that can give a link.
    for (const MenuRow &row : {MenuRow{"N28", "&Копировать ссылку", 1, nullptr}, MenuRow{"N29", "&Открыть в браузере", 2, nullptr}}) {
        QAction *a = add(n27Menu, row);
        a->setMenu(new QMenu(this));
    }
    add(p, {"N7", "&Переместить сайты", 0, "Ctrl+M"});
    connect(add(p, {"N14", "&Удалить сайт", 0, "Del"}), &QAction::triggered, this, [this] { N14Click(); });
    add(p, {nullptr, nullptr, 0, nullptr});
    connect(add(p, {"N31", "&Установить\\Изменить примечания выбранным сайтам", 0, nullptr}), &QAction::triggered, this,
            [this] { N31Click(0); });
    connect(add(p, {"N32", "&Удалить примечания", 1, nullptr}), &QAction::triggered, this, [this] { N31Click(1); });
    add(p, {nullptr, nullptr, 0, nullptr});
    QAction *n17 = add(p, {"N17", "&Обновление сайтов", 0, nullptr});
    // Enabled by hand because the helper leaves items disabled, and a disabled item would not open
    // its submenu. The entries inside still follow their own states.
    n17->setEnabled(true);
    auto *n17Menu = new QMenu(this);
    n17->setMenu(n17Menu);
    // The grid menu's update items are the drop-down's (N18 as N8 ...), sharing their shortcuts.
    const char *gridNames[] = {"N18", "N19", nullptr, "N21", nullptr, "N23"};
    // The row and its grid name share the index i, so a row added to one array needs its partner
    // at the same place in the other. With i = 3 the row N11 becomes N21 and keeps tag -4 and
    // Ctrl+Shift+U; with i = 2 the null name makes a separator again.
    for (int i = 0; i < int(std::size(updates)); ++i) {
        const MenuRow &row = updates[i];
        MenuRow noKey = row;
        noKey.name = gridNames[i];
        // The key is held back from the helper, which would otherwise add this action to the
        // window as a second holder of the same shortcut. It is set on the action afterwards, so
        // the menu can show it.
        noKey.shortcut = nullptr;
        if (QAction *a = add(n17Menu, noKey)) {
            if (row.shortcut)
                a->setShortcut(QKeySequence(QLatin1String(row.shortcut)));
            a->setShortcutVisibleInContextMenu(true);
            bindUpdate(a);
        }
    }
    add(p, {nullptr, nullptr, 0, nullptr});
    QAction *n34 = add(p, {"N34", "&Создание отчета выделенных сайтов", 0, nullptr});
    auto *n34Menu = new QMenu(this);
    n34->setMenu(n34Menu);
    QAction *excel = add(n34Menu, {"Excelxls1", "Microsoft Excel (.xlsx)", 0, "Ctrl+Shift+E"});
    connect(excel, &QAction::triggered, this, [this] { Excelxls1Click(); });
    // Its key works from the start, not only once the submenu has been opened (the command itself asks
    // whether sites are selected).
    excel->setEnabled(MSExcelInstalled());
    // Opening this submenu asks again whether Excel is there; N34Click does so once for each
    // opening of the grid's menu.
    connect(n34Menu, &QMenu::aboutToShow, this, [this] { N34Click(); });
    add(p, {nullptr, nullptr, 0, nullptr});
    QAction *n25 = add(p, {"N25", "&Параметры сервиса", 0, nullptr});
    n25->setEnabled(true);
    QAction *more = add(p, {"more1", "more", 0, nullptr});
    // The entry is hidden, yet N15 below it keeps Ctrl+P, because the helper adds that action to
    // the window itself. Dropping the submenu would drop the shortcut too.
    more->setVisible(false);
    auto *moreMenu = new QMenu(this);
    more->setMenu(moreMenu);
    connect(add(moreMenu, {"N15", "Управление списком прокси серверов", 0, "Ctrl+P"}), &QAction::triggered, this,
            [this] { N15Click(); });
    connect(n25, &QAction::triggered, this, [this] { N25Click(); });
    connect(Item(QStringLiteral("N7")), &QAction::triggered, this, [this] { N7Click(); });

    // The tab bar's menu.
    m_popup1 = new QMenu(this);
    m_popup1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(add(m_popup1, {"N1", "&Добавить раздел", 0, nullptr}), &QAction::triggered, this, [this] { N1Click(); });
    add(m_popup1, {"N3", "&Изменить параметры раздела", 0, nullptr})->setMenu(new QMenu(this));
    add(m_popup1, {"N4", "&Удалить раздел", 0, nullptr})->setMenu(new QMenu(this));
    connect(add(m_popup1, {"N6", "&Переместить раздел", 0, nullptr}), &QAction::triggered, this, [this] { N6Click(); });
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The states and the section submenus are prepared before the menu is shown. The signal gives
    // the position in the tab bar's coordinates, while popup needs screen coordinates.
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        m_popup1->popup(m_tabs->mapToGlobal(pos));
    });
}

QAction *TMonitorFullAnalizURLForm::Item(const QString &name) const
{
    return OwnAction(name);
}

// Gathers the load state and the row counts, lets MonitorCommandStates turn them into a
// name-to-enabled map, and applies the map. Conditions therefore belong in that function, not
// here.
void TMonitorFullAnalizURLForm::UpdateButtonState()
{
    // During teardown the states are left as they were, so that the list and the model are not
    // asked for counts while the window is being taken apart.
    if (m_tearingDown)
        return;
    qx::MonitorGridCounts counts;
    counts.loaded = LoadState() == Loaded;
    counts.selected = GetSelectedCount(true);
    counts.visible = GetSelectedCount(false);
    counts.rows = m_model->rowCount();
    const QHash<QString, bool> states = qx::MonitorCommandStates(counts);
    // An action takes precedence over a button of the same name; a name that has neither is passed
    // over.
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (QAction *a = OwnAction(it.key()))
            a->setEnabled(it.value());
        else if (QAbstractButton *b = OwnCommands().Button(it.key()))
            b->setEnabled(it.value());
    }
}

// Prepares the grid's menu for the current selection: the general state pass first, then the
// conditions that depend on the focused row, then the link submenus built from the columns.
void TMonitorFullAnalizURLForm::PopupMenu2Popup()
{
    // Lowers the mark N34Click raises, so the check for Excel runs again for this opening of the
    // menu.
    Item(QStringLiteral("N34"))->setProperty("Tag", 0);
    UpdateButtonState();
    const int selected = GetSelectedCount(true);
    TURLListElement *focused = siteAt(m_list->currentIndex());
    // Comes after UpdateButtonState so that this condition has the last word: a current row is
    // needed as well as a selection.
    Item(QStringLiteral("N7"))->setEnabled(m_list->currentIndex().isValid() && selected > 0);
    QAction *n27 = Item(QStringLiteral("N27"));
    // Links belong to one site, so exactly one must be selected and the current row must hold a
    // site. Otherwise the method stops here; the submenus may keep old entries, but they cannot be
    // reached through a disabled parent.
    n27->setEnabled(focused && selected == 1);
    if (!n27->isEnabled())
        return;
    QAction *n28 = Item(QStringLiteral("N28"));
    QAction *n29 = Item(QStringLiteral("N29"));
    n28->menu()->clear();
    n29->menu()->clear();
    // Columns of type 2 get no entry. Without a column list the loop does not run, both submenus
    // stay empty and N27 ends up disabled.
    for (int i = 0; FColumns && i < FColumns->GetCount(); ++i) {
        TColumnListElement *column = FColumns->GetColumn_2(i);
        if (!column || column->FType == 2)
            continue;
        const QString link = column->GetLinkForHandLook(focused->ID);
        // The same column goes into both submenus; the tag tells the shared handler whether to
        // copy (1) or to open in the browser (2).
        for (QAction *parent : {n28, n29}) {
            QAction *a = parent->menu()->addAction(column->Title());
            a->setProperty("Tag", parent == n28 ? 1 : 2);
            a->setToolTip(link);
            a->setStatusTip(link);
            // A column without a link keeps its entry, disabled, so the submenu still lists the
            // column.
            a->setEnabled(!link.isEmpty());
            // The handler captures only the action and reads the link back from its tooltip. It
            // needs neither the site nor the column, which may have changed since the menu was
            // filled. Changing the tooltip text would change the target.
            connect(a, &QAction::triggered, this, [a] {
                const QString target = a->toolTip().trimmed();
                if (target.isEmpty())
                    return;
                qx::BusyCursor busy;
                if (a->property("Tag").toInt() == 1)
                    qx::CopyTextToClipbrd(target);
                else if (qx::TShellServices *shell = qx::TShellServices::Instance())
                    shell->GoToWebPage(target);
            });
        }
    }
    n28->setEnabled(!n28->menu()->isEmpty());
    n29->setEnabled(!n29->menu()->isEmpty());
    // Both submenus were given the same entries, so N27 opens when at least one column passed the
    // loop, even if its links are empty.
    n27->setEnabled(n28->isEnabled() || n29->isEnabled());
}

// The gate the commands use before they act. It recomputes the states first, so the answer fits
// the current selection and not the last time a menu was open. An unknown name, neither action nor
// button, counts as disabled.
bool TMonitorFullAnalizURLForm::itemEnabled(const QString &name)
{
    UpdateButtonState();
    if (QAction *a = OwnAction(name))
        return a->isEnabled();
    const QAbstractButton *b = OwnCommands().Button(name);
    return b && b->isEnabled();
}

// Lets a caller outside ask for the state pass by name: the grid menu's pass also rebuilds the
// link submenus, anything else gets the general one.
void TMonitorFullAnalizURLForm::RefreshCommandStates(const QString &step)
{
    if (step == QLatin1String("PopupMenu2Popup"))
        PopupMenu2Popup();
    else
        UpdateButtonState();
}

// Maps a method name to a call; the tag is passed on only to commands that take one. True means
// the name was known, not that work was done, since a command may still refuse because of its
// state or the user's answer.
bool TMonitorFullAnalizURLForm::RunCommand(const QString &method, int tag)
{
    if (method == QLatin1String("UpdateB2Click"))
        UpdateURLList(tag);
    else if (method == QLatin1String("AddBClick") || method == QLatin1String("AddNewURL"))
        AddNewURL();
    else if (method == QLatin1String("N14Click"))
        N14Click();
    else if (method == QLatin1String("AddModifyColumnData"))
        AddModifyColumnData(tag);
    else if (method == QLatin1String("DeleteColumnData"))
        DeleteColumnData(tag);
    else if (method == QLatin1String("URL1Click"))
        URL1Click();
    else if (method == QLatin1String("N31Click"))
        N31Click(tag);
    else if (method == QLatin1String("N1Click"))
        N1Click();
    else if (method == QLatin1String("N15Click") || method == QLatin1String("ToolButton5Click"))
        N15Click();
    else if (method == QLatin1String("N25Click"))
        N25Click();
    else if (method == QLatin1String("ChangeIconURL"))
        ChangeIconURL();
    else if (method == QLatin1String("Excelxls1Click"))
        Excelxls1Click();
    else if (method == QLatin1String("N6Click"))
        N6Click();
    else if (method == QLatin1String("N7Click") || method == QLatin1String("MoveURLs"))
        N7Click();
    else if (method == QLatin1String("DoLoadHistoryURL"))
        DoLoadHistoryURL(tag);
    else if (method == QLatin1String("DoPackHistoryURL"))
        DoPackHistoryURL(tag);
    else if (method == QLatin1String("graphBClick"))
        graphBClick();
    else if (method == QLatin1String("HistoryBClick"))
        HistoryBClick();
    else
        return false;
    return true;
}

// --- updates ------------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::UpdateURLList(int tag)
{
    // Any tag other than -1, -2 and -3 falls through to N11, so the range test below is what
    // rejects foreign values. Tag -2 tests N9 and goes on; tag 0 picks N11 but is turned away
    // before its state is read.
    const char *item = tag == -1 ? "N8" : tag == -2 ? "N9" : tag == -3 ? "N13" : "N11";
    if (tag < -4 || tag > -1 || !itemEnabled(QLatin1String(item)))
        return;
    // Held through a pointer so the busy cursor can be taken down before a modal window or
    // question and put up again after it.
    auto busy = std::make_unique<qx::BusyCursor>();
    QList<TURLListElement *> sites;
    std::vector<TColumnListElement *> columns;
    if (tag == -4) {
        // The options dialog chooses the columns and which sites.
        QList<TUpdateMonitorParamsOptionsForm::TOfferedColumn> offered;
        // Hidden columns are offered too, with their visibility passed along. The column's address
        // travels with the entry and comes back from the dialog as the choice.
        for (int i = 0; FColumns && i < FColumns->GetCount(); ++i) {
            TColumnListElement *c = FColumns->GetColumn_2(i);
            offered.append({c->Title(), c, c->FType, c->FVisible});
        }
        TUpdateMonitorParamsOptionsForm options(this, ServiceType(), offered);
        busy.reset();
        options.exec();
        // The dialog's tag decides, not the result of exec: only 1 goes on to the update.
        if (options.Tag() != 1)
            return;
        busy = std::make_unique<qx::BusyCursor>();
        // The choices come back untyped. The cast holds because the offered entries carry nothing
        // but column elements in that place.
        for (void *c : options.ChosenColumns())
            columns.push_back(static_cast<TColumnListElement *>(c));
        GetURLs(options.CheckBox1->isChecked(), options.CheckBox2->isChecked(), sites);
    } else {
        // The fixed tags take their sites from the tag and use the whole column list, hidden
        // columns included.
        const qx::MonitorTagSites which = qx::UpdateSitesOfTag(tag);
        GetURLs(which.visibleOnly, which.selectedOnly, sites);
        for (int i = 0; FColumns && i < FColumns->GetCount(); ++i)
            columns.push_back(FColumns->GetColumn_2(i));
    }
    // Checked after both ways of choosing, since the dialog can leave either the sites or the
    // columns empty. The cursor is restored before the message.
    if (sites.isEmpty() || columns.empty()) {
        busy.reset();
        qx::AskMonitor(this, qx::str::fm_cmd_no_work);
        return;
    }
    // Asked before any worker exists, so an answer other than Yes ends the command with nothing to
    // undo.
    if (qx::ProxiesMissing(boolSetting("CheckBox29", false), FProxyList.get())) {
        busy.reset();
        if (qx::AskMonitor(this, qx::NoProxiesQuestion(), TDefaultMessageBox::mQuestion, TDefaultMessageBox::mYesNo) !=
            TDefaultMessageBox::mrYes)
            return;
        busy = std::make_unique<qx::BusyCursor>();
    }
    // Chooses between two ways of running the same update: with the setting on, a runner spreads
    // the sites over several threads; with it off, one worker receives the whole list of sites and
    // columns.
    if (boolSetting("CheckBox89", false)) {
        // One site per runner thread.
        const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
        const int threads = qx::MonitorThreadCount(store ? store->ValueOf(QStringLiteral("ComboBox6")) : QString());
        // The sites become the runner's queue and the columns its extra data. Both lists are
        // declared before the runner, which is given their addresses, so they outlive it.
        TObjList queue, extra;
        for (TURLListElement *site : sites)
            queue.Add(site);
        for (TColumnListElement *column : columns)
            extra.Add(column);
        TObject *proxies = boolSetting("CheckBox29", false) ? FProxyList.get() : nullptr;
        TThreadsListActionForm runner(&queue, threads, proxies, &extra, this);
        const qx::ScanSettings settings = qx::ScanSettings::FromStore();
        qx::ScanFailures failures;
        runner.Runner().OnCheckValidData = [](void *item) { return CheckValidURLData(item); };
        // Makes the scanner for a runner row. The scanners all report into the one failures
        // object, which lets the summary below speak for the whole run.
        runner.Runner().OnCreateThread = [&settings, &failures](TMultiThreadObject *&worker, TMultiThreadItem *row) {
            auto *scaner = new TFullParamsMonitorMultiScaner(row, settings);
            scaner->Failures = &failures;
            worker = scaner;
        };
        runner.Runner().OnRunSummary = [&failures] { return failures.Summary(); };
        busy.reset();
        runner.exec();
        m_list->viewport()->update();
        return;
    }
    // Declared before the window and the worker because both refer to it: the window reads a copy
    // through the callback, the worker gets its address. At the end of the block the worker goes
    // first, then the window, then the progress.
    qx::ScanProgress progress;
    TFullMonitorScanerForm form(this, [&progress] { return progress; });
    auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(
        &progress, std::vector<TURLListElement *>(sites.cbegin(), sites.cend()), columns,
        boolSetting("CheckBox36", false) ? FUpdatesList.get() : nullptr, FProxyList.get(), &form);
    // A plain pointer that owns nothing. It is cleared after exec, before the worker is destroyed
    // at the end of the method.
    FWorker = worker.get();
    form.SetWorker(worker.get());
    busy.reset();
    form.exec();
    FWorker = nullptr;
    m_list->viewport()->update();
}

// Accepts an item only if its class is exactly the site class; null is refused. The pointer must
// have started as a TObject, since the cast cannot check that.
bool TMonitorFullAnalizURLForm::CheckValidURLData(void *item)
{
    auto *object = static_cast<TObject *>(item);
    return object && object->ClassType() == TURLListElement::StaticClass();
}

// --- sites --------------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::removeSiteRows(const QSet<TURLListElement *> &gone)
{
    // Rebuilds the list from the survivors instead of removing rows one by one. Sites and image
    // indexes are collected side by side, so a site keeps its image: rows A, B, C with images 4,
    // 5, 6 and B gone give A, C with 4, 6.
    QVector<TURLListElement *> sites;
    QVector<int> images;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (!gone.contains(m_model->Site(row))) {
            sites << m_model->Site(row);
            images << m_model->ImageIndex(row);
        }
    // These pointers are dropped along with the rows, because the caller goes on to delete the
    // sites they may refer to. Losing either one resets both.
    if (gone.contains(FHotSite) || gone.contains(FHintShownSite))
        FHotSite = FHintShownSite = nullptr;
    m_model->SetSites(sites, images);
}

// The dialog works on the site list and the sections directly, starting from the current tab's
// filter, and hands back the new site. What remains here is to bring the grid, the tabs and the
// states into line with it.
void TMonitorFullAnalizURLForm::AddNewURL()
{
    if (!itemEnabled(QStringLiteral("AddB")))
        return;
    TAddNewURLinMonitopParamForm dialog(this, FSites.get(), FSections.get(), filterOfTab(m_tabs->currentIndex()));
    if (dialog.exec() != QDialog::Accepted || !dialog.NewSite())
        return;
    TURLListElement *site = dialog.NewSite();
    // The row enters the model before the filter runs, and the filter is marked stale before the
    // call, so the pass takes in the new row. The states are counted last, on the filtered list.
    m_model->AddSite(site, qx::DecodeSiteIcon(site->Icon()), qx::kSiteNoIconImage);
    m_tabs->Refresh();
    m_filterStale = true;
    DoPhilterList();
    UpdateButtonState();
}

void TMonitorFullAnalizURLForm::N14Click()
{
    if (!itemEnabled(QStringLiteral("N14")))
        return;
    // Every selected site the list shows, in one question.
    QList<TURLListElement *> sites;
    GetURLs(true, true, sites);
    if (sites.isEmpty())
        return;
    QStringList names;
    for (const TURLListElement *site : sites)
        names << site->ID;
    constexpr qsizetype kNamedSites = 20;
    // The names are put in after the count, as the last argument, so a percent sign followed by a
    // digit in a site's name is not taken for a place to fill.
    const QString question =
        sites.size() == 1 ? qx::str::fm_cmd_delete_site.Text().arg(names.front())
                          : qx::str::fm_cmd_delete_sites.Text().arg(sites.size()).arg(
                                qx::NameSome(names, kNamedSites, QStringLiteral(", ")));
    if (qx::AskMonitor(this, question, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) !=
        TDefaultMessageBox::mrOk)
        return;
    QString error;
    bool saved = false;
    {
        qx::BusyCursor busy;
        // The rows leave the model first, so that it holds none of the sites when the list deletes
        // them. The inner block ends the busy cursor before any message appears.
        removeSiteRows(QSet<TURLListElement *>(sites.cbegin(), sites.cend()));
        saved = FSites->DeleteURLs(sites, &error);
    }
    DoPhilterList();
    UpdateButtonState();
    // The rows are already out of the grid at this point; a failed save is reported but does not
    // bring them back.
    if (!saved)
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
}

// Serves both note commands. Tag 0 asks for a text, while tag 1 asks for a confirmation and then
// writes an empty note through the same loop.
void TMonitorFullAnalizURLForm::N31Click(int tag)
{
    if (!itemEnabled(QLatin1String(tag == 1 ? "N32" : "N31")))
        return;
    QString note;
    if (tag == 0) {
        // The editor starts with the focused site's note, even when several sites are selected;
        // the text it returns replaces the note of every selected site the list shows.
        TURLListElement *focused = siteAt(m_list->currentIndex());
        TSetHintWindowForm editor(this, focused ? focused->Hint() : QString(), GetSelectedCount(true));
        if (editor.exec() != QDialog::Accepted)
            return;
        note = editor.Text();
    } else if (qx::AskMonitor(this, qx::str::fm_note_delete_ask, TDefaultMessageBox::mQuestion,
                              TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk) {
        return;
    }
    qx::BusyCursor busy;
    QList<TURLListElement *> sites;
    GetURLs(true, true, sites);
    QStringList failures;
    for (TURLListElement *site : sites) {
        site->SetFHint(note);
        QString error;
        // A site that does not report itself modified is not written. A failed save is noted and
        // the loop goes on, so one bad site does not stop the others and the user gets a single
        // message.
        if (site->Modified() && !site->SaveData(&error))
            failures << site->ID + QStringLiteral(": ") + error;
    }
    m_list->viewport()->update();
    UpdateButtonState();
    if (!failures.isEmpty())
        qx::AskMonitor(this, failures.join(QLatin1Char('\n')), TDefaultMessageBox::mError);
}

void TMonitorFullAnalizURLForm::N15Click()
{
    if (itemEnabled(QStringLiteral("N15")) && FProxyList)
        FProxyList->ShowControllerWindow();
}

void TMonitorFullAnalizURLForm::N25Click()
{
    // The monitor's page of the settings window.
    constexpr int kMonitorSettingsPage = 9;
    if (TOptForm *options = TOptForm::Instance())
        options->ShowOptionsForm(kMonitorSettingsPage, false);
}

// Runs when the report submenu opens. The tag marks the check as done, so moving in and out of the
// submenu does not repeat it until PopupMenu2Popup lowers the mark.
void TMonitorFullAnalizURLForm::N34Click()
{
    QAction *n34 = Item(QStringLiteral("N34"));
    if (n34->property("Tag").toInt() == 1)
        return;
    n34->setProperty("Tag", 1);
    Item(QStringLiteral("Excelxls1"))->setEnabled(MSExcelInstalled());
}

void TMonitorFullAnalizURLForm::Excelxls1Click()
{
    // Tests N34, not the item's own state: the item is enabled by the presence of Excel alone,
    // while N34 stands for the condition on the sites.
    if (!itemEnabled(QStringLiteral("N34")))
        return;
    if (!MSExcelInstalled()) {
        qx::AskMonitor(this, qx::str::fm_report_no_excel);
        return;
    }
    auto busy = std::make_unique<qx::BusyCursor>();
    TExcelReportWindowForm dialog(this);
    for (int i = 0; FColumns && i < FColumns->GetCount(); ++i) {
        TColumnListElement *column = FColumns->GetColumn_2(i);
        // Only columns of type 0 are offered, each with its place in the column list as the key.
        // With types 0, 1, 0 the dialog shows two rows keyed 0 and 2, so a key is not a row
        // number.
        if (column->FType == 0)
            dialog.AddParam(column->Title(), i, qx::ReportedByDefault(column));
    }
    busy.reset();
    dialog.exec();
    if (dialog.Tag() != 1)
        return;
    busy = std::make_unique<qx::BusyCursor>();
    QList<TURLListElement *> selected;
    GetURLs(true, true, selected);
    std::vector<TURLListElement *> sites(selected.cbegin(), selected.cend());
    // The report needs the history in memory, so only sites that lack it are loaded. This must be
    // over before FWorker is set below, because runHistoryLoader sets it for itself and leaves it
    // null.
    std::vector<TURLListElement *> toLoad;
    for (TURLListElement *site : sites)
        if (!site->HistoryLoaded())
            toLoad.push_back(site);
    if (!toLoad.empty())
        runHistoryLoader(toLoad, true);

    // The order of declaration matters: the status refers to the window and the worker to both, so
    // the worker is destroyed first and the window last.
    TGraphWaitWindowCreateForm wait(this, window());
    qx::WaitWindowStatus<qx::ReportStatusView> status(&wait);
    auto worker = qx::MakeWorker<TExcelFullAnalizMonitorReporter>(&status, sites, &wait);
    // Turns the keys given to AddParam back into columns. The columns, colours, file and options
    // are all set before the worker is handed to the window.
    for (const QVariant &object : dialog.CheckedObjects())
        if (TColumnListElement *column = FColumns->GetColumn_2(object.toInt()))
            worker->FReportColumns.push_back(column);
    worker->FValueColor = dialog.ValueColor();
    worker->FUpColor = dialog.UpColor();
    worker->FDownColor = dialog.DownColor();
    worker->FReportFile = dialog.FFileName;
    dialog.ApplyTo(worker->Creater());
    FWorker = worker.get();
    wait.SetWorker(worker.get());
    busy.reset();
    wait.exec();
    FWorker = nullptr;
}

void TMonitorFullAnalizURLForm::ChangeIconURL()
{
    // Tests the state of N14, the delete command, in place of an item of its own.
    if (!itemEnabled(QStringLiteral("N14")))
        return;
    TURLListElement *site = GetSelectedNode();
    if (!site)
        return;
    TChangeIconURLForm dialog(site->Icon(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.NewIcon().isEmpty())
        return;
    site->SetIcon(dialog.NewIcon());
    site->SetModified(true);
    QString error;
    if (!site->SaveData(&error))
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
    // The site is known only by its pointer, so its row is searched for. A failed save does not
    // stop this: the site already holds the new icon in memory, and the grid shows what the site
    // holds.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->Site(row) == site)
            m_model->SetSiteIcon(row, qx::DecodeSiteIcon(site->Icon()));
    m_list->viewport()->update();
}

// --- sections -----------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::PopupMenu1Popup()
{
    // The submenus are refilled before their parents are enabled, because N3 and N4 open only when
    // the list is loaded and their submenu has at least one entry.
    const bool loaded = LoadState() == Loaded;
    Item(QStringLiteral("N1"))->setEnabled(loaded);
    CreateSectionsMenuList(Item(QStringLiteral("N3"))->menu(), 0);
    CreateSectionsMenuList(Item(QStringLiteral("N4"))->menu(), 1);
    Item(QStringLiteral("N3"))->setEnabled(loaded && !Item(QStringLiteral("N3"))->menu()->isEmpty());
    Item(QStringLiteral("N4"))->setEnabled(loaded && !Item(QStringLiteral("N4"))->menu()->isEmpty());
    Item(QStringLiteral("N6"))->setEnabled(loaded);
}

// Fills one submenu with the sections: mode 1 deletes the chosen one, any other mode edits it. The
// mode is captured by value, since the choice is made after this method has returned.
void TMonitorFullAnalizURLForm::CreateSectionsMenuList(QMenu *menu, int mode)
{
    qx::FillSectionsMenu(menu, m_tabs, LoadState() == Loaded, mode == 1, [this, mode](int tab) {
        if (mode == 1)
            DoDeleteSection(tab);
        else
            DoModifySection(tab);
    });
}

void TMonitorFullAnalizURLForm::N1Click()
{
    // Runs the tab menu's state pass first, so a call from outside does not find N1 still disabled
    // from buildMenus when the menu has never been opened.
    PopupMenu1Popup();
    if (Item(QStringLiteral("N1"))->isEnabled())
        ShowUsedWindowAsSection(-1, false);
}

bool TMonitorFullAnalizURLForm::confirm(const QString &text)
{
    return qx::AskMonitor(this, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
}

void TMonitorFullAnalizURLForm::showError(const QString &text)
{
    qx::AskMonitor(this, text, TDefaultMessageBox::mError);
}

QString TMonitorFullAnalizURLForm::deleteSectionQuestion(const QString &name) const
{
    return qx::str::fm_section_delete_ask.Text().arg(name);
}

void TMonitorFullAnalizURLForm::deleteSectionFromSites(const QString &name)
{
    FSites->DeleteSection(name);
}

void TMonitorFullAnalizURLForm::MoveURLs()
{
    // Repeats the condition PopupMenu2Popup sets for N7, a current row and a selection, because
    // this method does not rely on the menu having been opened.
    UpdateButtonState();
    if (!m_list->currentIndex().isValid() || GetSelectedCount(true) == 0)
        return;
    TMoveURLinSectionMonitForm dialog(this, this);
    dialog.exec();
}

// --- columns ------------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::CreateDeleteModifyColumnMenu(QMenu *menu, int mode)
{
    if (!menu)
        return;
    // Cleared before the load state is looked at, so an unloaded window leaves an empty menu and
    // no entries for old columns. The menu's action is switched too, as it is the entry seen in
    // the parent menu.
    menu->clear();
    const bool loaded = LoadState() == Loaded;
    menu->setEnabled(loaded);
    menu->menuAction()->setEnabled(loaded);
    if (!loaded)
        return;
    fillColumnsMenu(menu, false, nullptr, [this, mode](int column) {
        if (mode == 0)
            AddModifyColumnData(column);
        else
            DeleteColumnData(column);
    });
}

// A negative number means a new column. Any other is a grid column: past the end and a place
// without an element get separate messages.
void TMonitorFullAnalizURLForm::AddModifyColumnData(int column)
{
    if (column < 0) {
        DoAddModifyColumnData(nullptr);
        return;
    }
    if (column >= m_model->columnCount()) {
        qx::AskMonitor(this, qx::str::column_data_missing, TDefaultMessageBox::mError);
        return;
    }
    if (TColumnListElement *element = m_model->Column(column))
        DoAddModifyColumnData(element);
    else
        qx::AskMonitor(this, qx::str::column_data_empty, TDefaultMessageBox::mError);
}

// Null adds a column, an element edits it. The dialog works on the column and site lists directly;
// only an accepted dialog with a column leads to the grid being set up anew and the layout saved.
void TMonitorFullAnalizURLForm::DoAddModifyColumnData(TColumnListElement *element)
{
    if (LoadState() != Loaded)
        return;
    auto busy = std::make_unique<qx::BusyCursor>();
    TAddNewValueInMonitorParamsForm dialog(this, FColumns.get(), FSites.get(), element);
    busy.reset();
    try {
        if (dialog.exec() == QDialog::Accepted && dialog.Column()) {
            applyColumns();
            saveColumnLayout();
            m_list->viewport()->update();
        }
    } catch (...) {
        qx::AskMonitor(this, qx::CurrentExceptionText(), TDefaultMessageBox::mError);
    }
    // Reached after an accepted, a cancelled and a failed dialog alike, since the exception is
    // caught above.
    SetAutoIndexColumn();
}

// Deletes a column in a fixed order: the stored history, the grid's hold on the column, then the
// element itself. The argument is the grid's column number.
void TMonitorFullAnalizURLForm::DeleteColumnData(int column)
{
    if (column < 0 || LoadState() != Loaded)
        return;
    if (column >= m_model->columnCount()) {
        qx::AskMonitor(this, qx::str::column_data_missing, TDefaultMessageBox::mError);
        return;
    }
    TColumnListElement *element = m_model->Column(column);
    if (!element) {
        qx::AskMonitor(this, qx::str::column_data_empty, TDefaultMessageBox::mError);
        return;
    }
    if (qx::AskMonitor(this, qx::str::fm_col_delete_ask.Text().arg(element->Title()), TDefaultMessageBox::mQuestion,
                       TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    qx::BusyCursor busy;
    QStringList failures;
    try {
        // Numbers keep a history table each; text values sit in the sites' data files; addresses keep nothing.
        const int flags = element->FType == 0 ? 1 : element->FType == 1 ? 2 : 0;
        // Comes first so that an exception leaves the column and the grid as they were. Failures
        // returned as texts do not stop the deletion and are shown at the end. The flags follow
        // the type: 0 gives 1, 1 gives 2, anything else 0.
        failures = FSites->DeleteHistory(element->ColumnID(), flags);
    } catch (...) {
        qx::AskMonitor(this, qx::CurrentExceptionText(), TDefaultMessageBox::mError);
        return;
    }
    element->FModified = false;
    element->FScriptModified = false;
    // This is the place in the column list, which can differ from the grid's number in the
    // argument. It is read now because the element is not used again once DeleteColumn is called.
    const int index = element->Index;
    if (FHotSite || FHintShownSite)
        FHotSite = FHintShownSite = nullptr;
    // Empties the grid's columns before the element is deleted, so the model holds no pointer to
    // it. applyColumns sets the columns up again from what is left.
    m_model->SetColumns({});
    FColumns->DeleteColumn(index);
    applyColumns();
    uListHeaderDragged();
    m_list->viewport()->update();
    if (!failures.isEmpty())
        qx::AskMonitor(this, failures.join(QLatin1Char('\n')), TDefaultMessageBox::mError);
}

void TMonitorFullAnalizURLForm::URL1Click()
{
    if (!itemEnabled(QStringLiteral("URL1")))
        return;
    if (TURLListElement *site = GetSelectedNode())
        qx::CopyTextToClipbrd(site->ID);
}

// --- history ------------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::runHistoryLoader(std::vector<TURLListElement *> sites, bool loadOnly)
{
    // Same build-up as the single worker in UpdateURLList: progress, then window, then worker,
    // each outliving the next. The call returns when the modal window closes. It leaves FWorker
    // null, so callers set their own worker only afterwards.
    qx::ScanProgress progress;
    TLoadHistoryURLAndPackDbForm form(this, [&progress] { return progress; }, loadOnly);
    auto worker = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, std::move(sites), loadOnly, &form);
    FWorker = worker.get();
    form.SetWorker(worker.get());
    form.exec();
    FWorker = nullptr;
    m_list->viewport()->update();
}

// Shared by loading and packing. The tag decides three things: the update item whose state is
// borrowed, the sites, and whether the history is only loaded.
void TMonitorFullAnalizURLForm::LoadPackURLHistory(int tag)
{
    // The history items follow the update items of the same sites.
    const char *item = (tag == -1 || tag == -4) ? "N8" : (tag == -2 || tag == -5) ? "N9" : "N13";
    // Tags -1 and -4 borrow N8, -2 and -5 borrow N9, and the rest fall through to N13. The
    // fall-through takes in foreign tags as well, so the valid flag is tested before the state.
    const qx::MonitorTagSites which = qx::HistorySitesOfTag(tag);
    if (!which.valid || !itemEnabled(QLatin1String(item)))
        return;
    QList<TURLListElement *> sites;
    if (which.visibleOnly || which.selectedOnly)
        GetURLs(which.visibleOnly, which.selectedOnly, sites);
    else
        GetURLs(false, false, sites);
    if (sites.isEmpty()) {
        qx::AskMonitor(this, qx::str::fm_cmd_no_sites);
        return;
    }
    runHistoryLoader(std::vector<TURLListElement *>(sites.cbegin(), sites.cend()), qx::HistoryTagLoadsOnly(tag));
}

// Only the question is added here. The tag travels on unchanged, and LoadPackURLHistory may still
// refuse after the user has agreed.
void TMonitorFullAnalizURLForm::DoPackHistoryURL(int tag)
{
    if (qx::AskMonitor(this, qx::str::fm_cmd_pack_ask, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    LoadPackURLHistory(tag);
}

// Loads the history of one site if it is not in memory yet; null is accepted and does nothing.
// There is no result, so callers go on whether or not the load was completed.
void TMonitorFullAnalizURLForm::CheckForLoadHistory(TURLListElement *site)
{
    if (site && !site->HistoryLoaded())
        runHistoryLoader({site}, true);
}

void TMonitorFullAnalizURLForm::graphBClick()
{
    if (!itemEnabled(QStringLiteral("graphB")))
        return;
    TURLListElement *site = GetSelectedNode();
    if (!site)
        return;
    // The history is brought in before the graph window is built on the site, and the loader's own
    // window has closed by then.
    CheckForLoadHistory(site);
    auto busy = std::make_unique<qx::BusyCursor>();
    THistoryGraphWindoForm window(this, FColumns.get(), site);
    // The lambda refers to the local window. It runs on that window's signal while exec is in
    // progress, and opens the history list on top of the graph.
    connect(&window, &THistoryGraphWindoForm::HistoryListRequested, this, [this, &window] { ShowHistoryForm(&window); });
    busy.reset();
    window.exec();
}

// Opens the history list from the monitor window (null) or from an open graph, which then becomes
// the parent and is redrawn if records were deleted.
void TMonitorFullAnalizURLForm::ShowHistoryForm(QWidget *graphWindow)
{
    if (!itemEnabled(QStringLiteral("HistoryB")))
        return;
    TURLListElement *site = GetSelectedNode();
    if (!site)
        return;
    CheckForLoadHistory(site);
    TMonitorURLHistoryForm form(graphWindow ? graphWindow : this, FColumns.get(), site, graphWindow);
    // The worker gets the form's own progress and model, so the form is declared first and
    // outlives it.
    auto worker = qx::MakeWorker<TFullParamsMonitorHistoryCreater>(form.Progress(), form.Model(), site, FColumns.get());
    FWorker = worker.get();
    form.SetWorker(worker.get());
    form.exec();
    FWorker = nullptr;
    if (!form.RecordsDeleted())
        return;
    // The memory is cleared before the load because CheckForLoadHistory skips a site whose history
    // counts as loaded; without this the deleted records would stay in view.
    site->ClearElementMemory();
    CheckForLoadHistory(site);
    // The cast gives null when the list was not opened from a graph, and then there is nothing to
    // redraw.
    if (auto *graph = qobject_cast<THistoryGraphWindoForm *>(graphWindow))
        graph->Button2Click();
}
