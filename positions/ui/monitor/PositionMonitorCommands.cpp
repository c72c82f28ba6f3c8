// The position monitor window's commands and menus: the tree, update and section popups, the enabled
// states they follow, sites, queries, sections and columns, updates, history load and pack, and the
// hooks through which the main window's menu groups reach them.
#include "PositionMonitorForm.h"

#include "PositionMonitorHooks.h"
#include "PositionMonitorTree.h"
#include "PositionMonitor_p.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/MultiThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/check/PositionScaners.h"
#include "positions/history/PositionMonitorHLoader.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/report/ExcelPositionMonitorReporter.h"
#include "shell/progress/ScanProgress.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ChangeIconURLForm.h"
#include "shell/ui/ExcelReportWindowForm.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/MonitorProgressForm.h"
#include "shell/ui/MoveURLinSectionMonitForm.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/SectionMonitorUsedForm.h"
#include "shell/ui/SiteIcons.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "shell/ui/monitor/WaitWindowStatus.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QRandomGenerator>
#include <QSet>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace qx::str {
// The placeholders in these texts are filled by plain text replacement: withText does it for "%s",
// N9Click does it itself for "%d".
QX_PROGRAM_STRING(pm_ask_delete_site, u"Вы действительно хотите удалить сайт [%s]?");
QX_PROGRAM_STRING(pm_ask_delete_queries, u"Вы действительно хотите удалить [%d] запросов?\r\nВся база проверок по удаляемым "
                                         u"запросам будет удалена!\r\nПродолжить?");
QX_PROGRAM_STRING(pm_no_work, u"Список запросов или список параметров сайта\\запроса равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(pm_no_sites, u"Список сайтов пуст! Нет данных для выполнения операции..");
QX_PROGRAM_STRING(pm_ask_pack,
                  u"Вы действительно хотите выполнить оптимизацию истории проверок выбранного\\выбранных сайтов?\r\n"
                  u"При выполнении будут удалены все повторные проверки, выполненные чаще 1 раза в сутки, останутся "
                  u"наибольшие данные, полученные в один и тот же день.\r\nПо окончании оптимизации будет выполнена "
                  u"полная перезагрузка истории сайта. В случае, если история сайта еще не была загружена - будет "
                  u"выполнена полная загрузка истории.\r\n\r\nПродолжить?");
QX_PROGRAM_STRING(pm_ask_delete_section, u"Вы действительно хотите удалить секцию [%s]? Сайты, находящиеся в данной "
                                         u"секции удалены не будут.\r\nПродолжить?");
QX_PROGRAM_STRING(pm_ask_delete_column, u"Вы действительно хотите удалить показатель [%s] всех сайтов?\r\nПродолжить?");
} // namespace qx::str

namespace {

// Holds one hook, and opener below keeps a single instance of it per hook type. Two hook types
// with the same function signature would be the same type to the template and would overwrite each
// other.
template <typename F>
struct Opener {
    F current;
};

template <typename F>
F &opener()
{
    // Created on first use, so a hook can be registered at any point of start-up.
    static Opener<F> o;
    return o.current;
}

// An empty runner means that dialogs run through their own exec.
std::function<int(QDialog *)> &dialogRunner()
{
    static std::function<int(QDialog *)> runner;
    return runner;
}

// Replaces every "%s" in the text, so the text should hold the placeholder only where the value
// belongs.
QString withText(const TProgramString &text, const QString &value)
{
    return QString(text.Text()).replace(QStringLiteral("%s"), value);
}

// One row of the update menus. The tag is what UpdateSelClick gets: -1 for the current section, -2
// for the selection, -3 for all sites, -4 for the dialog with special parameters.
struct MenuRow {
    const char *name;
    const char16_t *caption;
    const char *shortcut;
    int tag;
};

} // namespace

// --- hooks ----------------------------------------------------------------------------------------

void qx::SetPositionColumnDialog(PositionColumnDialog o) { opener<PositionColumnDialog>() = std::move(o); }
void qx::SetPositionSiteDialog(PositionSiteDialog o) { opener<PositionSiteDialog>() = std::move(o); }
void qx::SetPositionRegionDialog(PositionRegionDialog o) { opener<PositionRegionDialog>() = std::move(o); }
void qx::SetPositionHistoryWindow(PositionHistoryWindow o) { opener<PositionHistoryWindow>() = std::move(o); }
void qx::SetPositionGraphWindow(PositionGraphWindow o) { opener<PositionGraphWindow>() = std::move(o); }
// The getters return the slot itself, so a hook set later is seen through them. It may be empty:
// callers either test it or go through itemEnabled first, where UpdateButtonState has already
// switched off commands without a window.
const qx::PositionColumnDialog &qx::PositionColumnDialogOpener() { return opener<PositionColumnDialog>(); }
const qx::PositionSiteDialog &qx::PositionSiteDialogOpener() { return opener<PositionSiteDialog>(); }
const qx::PositionRegionDialog &qx::PositionRegionDialogOpener() { return opener<PositionRegionDialog>(); }
const qx::PositionHistoryWindow &qx::PositionHistoryWindowOpener() { return opener<PositionHistoryWindow>(); }
const qx::PositionGraphWindow &qx::PositionGraphWindowOpener() { return opener<PositionGraphWindow>(); }

// Passing an empty function brings back the normal exec.
void qx::SetPositionMonitorDialogRunner(std::function<int(QDialog *)> runner)
{
    dialogRunner() = std::move(runner);
}

// The one place where the monitor's dialogs are run, and also where the history window's hook runs
// its form, so a single runner replaces them all. The result is the dialog's own result code.
int qx::RunPositionMonitorDialog(QDialog *dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

int TPositionMonitorForm::execDialog(QDialog *dialog)
{
    return qx::RunPositionMonitorDialog(dialog);
}

void TPositionMonitorForm::tell(const QString &text)
{
    qx::posmon::Tell(this, text);
}

// --- menus ----------------------------------------------------------------------------------------

QAction *TPositionMonitorForm::menuItem(QMenu *menu, const char *name, const char16_t *caption,
                                        const QString &shortcut, void (TPositionMonitorForm::*handler)())
{
    // Creates an item that starts disabled and waits for UpdateButtonState or a popup handler to
    // enable it. A null handler leaves the connecting to the caller, as the update items do to
    // pass their tag.
    QAction *item = menu->addAction(QString::fromUtf16(caption));
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        item->setShortcut(QKeySequence(shortcut));
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut works only through a widget that holds the action. Adding it to the window
        // keeps the key alive while the menu is closed or hidden.
        addAction(item);
    }
    item->setEnabled(false);
    if (handler)
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return HoldCommand(item);
}

// Builds the tree's popup, the update drop-down and the section tabs' popup, then ties the tool
// buttons to the same handlers. The object names given here are the keys by which
// UpdateButtonState and the popup handlers find the items later, so a renamed item no longer
// follows its state.
void TPositionMonitorForm::buildMenus()
{
    using F = TPositionMonitorForm;
    QMenu *popup = m_popup2;
    // A sub-menu's item, held as the window's command.
    const auto holdMenu = [this](QMenu *menu, const char *name) {
        menu->menuAction()->setObjectName(QLatin1String(name));
        HoldCommand(menu->menuAction());
    };
    menuItem(popup, "URL1", u"&Копировать URL сайта в буфер обмена", QStringLiteral("Ctrl+C"), &F::URL1Click);
    QAction *n12 = menuItem(popup, "N12", u"&Копировать запрос в буфер обмера", QStringLiteral("Shift+C"), &F::N12Click);
    // This item is shown or hidden instead of being enabled or disabled: UpdateButtonState skips
    // its enabled flag and sets its visibility.
    n12->setEnabled(true);
    n12->setVisible(false);
    QMenu *n17 = popup->addMenu(QString::fromUtf16(u"&Ручной просмотр результатов"));
    // N17 and its two sub-menus start empty; PopupMenu2Popup fills them for the query in focus
    // each time the popup opens.
    holdMenu(n17, "N17");
    holdMenu(n17->addMenu(QString::fromUtf16(u"&Копировать ссылку")), "N18");
    holdMenu(n17->addMenu(QString::fromUtf16(u"&Открыть в браузере")), "N19");
    n17->menuAction()->setEnabled(false);
    popup->addSeparator();
    menuItem(popup, "N7", u"&Переместить сайты", QStringLiteral("Ctrl+M"), &F::N7Click);
    menuItem(popup, "N11", u"&Установить регион запроса(ов)", QStringLiteral("Ctrl+R"), &F::N11Click);
    popup->addSeparator();
    menuItem(popup, "N14", u"&Удалить сайт", QStringLiteral("Del"), &F::N14Click);
    menuItem(popup, "N9", u"&Удалить запрос(ы)", QStringLiteral("Shift+Del"), &F::N9Click);
    popup->addSeparator();
    QMenu *n29 = popup->addMenu(QString::fromUtf16(u"&Создание отчета сайта"));
    holdMenu(n29, "N29");
    n29->menuAction()->setEnabled(false);
    QAction *excel = menuItem(n29, "MicrosoftExcelxls1", u"Microsoft Excel (.xlsx)", QStringLiteral("Ctrl+Shift+E"),
                              &F::MicrosoftExcelxls1Click);
    // The workbook is written by the program itself: the item is there whenever its menu is.
    excel->setEnabled(true);
    popup->addSeparator();
    QAction *n25 = menuItem(popup, "N25", u"&Параметры сервиса", QString(), &F::N25Click);
    // Opening the options doesn't depend on the monitor's data, so the item is enabled from the
    // start.
    n25->setEnabled(true);
    // Items that serve for their shortcuts only.
    QMenu *tested = popup->addMenu(QStringLiteral("temp"));
    tested->menuAction()->setObjectName(QStringLiteral("tested1"));
    // Hiding the sub-menu does not silence its items, since menuItem has also added each one with
    // a shortcut to the window.
    tested->menuAction()->setVisible(false);
    menuItem(tested, "N8", u"&Добавить запрос\\запросы текущему сайту", QStringLiteral("Ctrl+Q"), &F::N8Click);
    menuItem(tested, "N13", u"&Прокси лист проверки", QStringLiteral("Ctrl+P"), &F::N13Click);
    menuItem(tested, "N20", u"&История проверок сайта", QStringLiteral("Ctrl+H"), &F::HistoryBClick);
    menuItem(tested, "N21", u"История проверок сайта\\запроса", QStringLiteral("Ctrl+Shift+H"), &F::HistoryBQClick);
    const MenuRow updates[] = {
        {"N22", u"&Особые параметры обновления", "Ctrl+Shift+U", -4},
        {"N23", u"&Обновить выделенные запросы\\сайты", "Shift+U", -2},
        {"N24", u"&Обновить все запросы всех сайтов текущего раздела", "Ctrl+U", -1},
    };
    for (const MenuRow &row : updates) {
        QAction *item = menuItem(tested, row.name, row.caption, QLatin1String(row.shortcut), nullptr);
        item->setProperty("Tag", row.tag);
        // The tag is copied into the lambda, so the loop variable may go. The property carries the
        // same value for anyone who only has the action.
        connect(item, &QAction::triggered, this, [this, tag = row.tag] { UpdateSelClick(tag); });
    }
    menuItem(tested, "N27", u"График изменения показателей запросов сайта", QStringLiteral("Ctrl+G"), &F::GraphURLClick);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
        // States and sub-menus are brought up to date before the popup is shown, because the
        // current row or the selection may have changed since the last time.
        PopupMenu2Popup();
        popup->popup(m_list->viewport()->mapToGlobal(at));
    });

    // The update drop-down; its shortcuts are the hidden items' above.
    QMenu *updateMenu = m_updateMenu;
    // The shortcut column is not applied to these items. Qt treats one key sequence held by two
    // active actions as ambiguous and triggers neither.
    const MenuRow u[] = {
        {"U1", u"&Обновить все запросы всех сайтов текущего раздела", "Ctrl+U", -1},
        {"U2", u"&Обновить выделенные запросы\\сайты", "Shift+U", -2},
        {"U3", u"&Особые параметры обновления", "Ctrl+Shift+U", -4},
        {"U4", u"&Обновить все запросы всех сайтов", "", -3},
    };
    for (const MenuRow &row : u) {
        QAction *item = updateMenu->addAction(QString::fromUtf16(row.caption));
        item->setObjectName(QLatin1String(row.name));
        HoldCommand(item);
        item->setProperty("Tag", row.tag);
        item->setEnabled(false);
        connect(item, &QAction::triggered, this, [this, tag = row.tag] { UpdateSelClick(tag); });
    }
    // Refreshes the items each time the drop-down is about to open.
    connect(updateMenu, &QMenu::aboutToShow, this, &F::UpdateButtonState);

    // The section tabs' popup.
    QMenu *sections = m_popup1;
    menuItem(sections, "N1", u"&Добавить раздел", QString(), &F::N1Click);
    // Both sub-menus get their entries from PopupMenu1Popup, one for each section that can be
    // changed or deleted.
    holdMenu(sections->addMenu(QString::fromUtf16(u"&Изменить параметры раздела")), "N3");
    holdMenu(sections->addMenu(QString::fromUtf16(u"&Удалить раздел")), "N4");
    menuItem(sections, "N6", u"&Переместить раздел", QString(), &F::N6Click);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this, sections](const QPoint &at) {
        PopupMenu1Popup();
        sections->popup(m_tabs->mapToGlobal(at));
    });

    // A name without a button is passed over, so the window works with a reduced tool bar too.
    const auto button = [this](const char *name, void (F::*handler)()) {
        if (QAbstractButton *b = OwnCommands().Button(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    button("AddB", &F::AddBClick);
    button("DelB", &F::N14Click);
    button("AddQuery", &F::N8Click);
    button("DelQuery", &F::N9Click);
    button("ProxyListB", &F::N13Click);
    button("HistoryB", &F::HistoryBClick);
    button("HistoryBQ", &F::HistoryBQClick);
    button("GraphURL", &F::GraphURLClick);
    // The button updates the selection, the same as the menu item with tag -2.
    if (QAbstractButton *b = OwnCommands().Button(QStringLiteral("UpdateSel")))
        connect(b, &QAbstractButton::clicked, this, [this] { UpdateSelClick(-2); });
}

// --- states ---------------------------------------------------------------------------------------

qx::PositionCommandInput TPositionMonitorForm::CommandInput() const
{
    // Flattens the tree into one list, each site followed by its queries, and notes where in that
    // list the current row stands. With site A holding two queries and site B one, the list is A,
    // 0, 1, B, 0, and the focus on B's query becomes 4. The state rules work on this list and
    // never touch the view.
    qx::PositionCommandInput in;
    in.loaded = LoadState() == Loaded;
    const qx::SelectedRowMask selection(m_list);
    const QModelIndex current = m_list->currentIndex();
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex site = m_model->index(s, 0);
        // A query counts as shown only if its site is shown too. Hidden means filtered out: a
        // folded site still has its queries counted as shown.
        const bool siteShown = !m_list->isRowHidden(s, {});
        // A current index without a parent is a site row; the query test below also compares the
        // parent's row, because query rows of different sites share the same numbers.
        if (current.isValid() && current.row() == s && !current.parent().isValid())
            in.focused = int(in.rows.size());
        in.rows.push_back({true, siteShown, selection.Has(s, {})});
        for (int q = 0; q < m_model->rowCount(site); ++q) {
            if (current.isValid() && current.parent().isValid() && current.parent().row() == s && current.row() == q)
                in.focused = int(in.rows.size());
            in.rows.push_back({false, siteShown && !m_list->isRowHidden(q, site), selection.Has(q, site)});
        }
    }
    return in;
}

// Both counts walk the whole tree again on each call, so they always match the present selection
// and filter, at the cost of a full pass.
int TPositionMonitorForm::GetSelectedCount(bool sites) const
{
    return qx::PositionSelectedCount(CommandInput(), sites);
}

int TPositionMonitorForm::GetCountInSection(bool sites) const
{
    return qx::PositionCountInSection(CommandInput(), sites);
}

// Works out all the states in one go and applies each to the button and to the menu item of that
// name, whichever exist. It is called after every change of data and again by itemEnabled, so it
// has to stay free of side effects on the data.
void TPositionMonitorForm::UpdateButtonState()
{
    // While the window is being torn down its tree and buttons may already be gone.
    if (m_tearingDown)
        return;
    QHash<QString, bool> states = qx::PositionCommandStates(CommandInput());
    // A command whose dialog or window is not there stays off.
    const bool siteDialog = bool(qx::PositionSiteDialogOpener());
    // Writing through the index operator also adds a name that the rules left out, with the value
    // false, so such a command is switched off and not left as it was.
    for (const char *name : {"AddB", "N8", "AddQuery"})
        states[QLatin1String(name)] = states.value(QLatin1String(name)) && siteDialog;
    states[QStringLiteral("N11")] = states.value(QStringLiteral("N11")) && bool(qx::PositionRegionDialogOpener());
    for (const char *name : {"HistoryB", "HistoryBQ", "N20", "N21"})
        states[QLatin1String(name)] = states.value(QLatin1String(name)) && bool(qx::PositionHistoryWindowOpener());
    for (const char *name : {"GraphURL", "N27"})
        states[QLatin1String(name)] = states.value(QLatin1String(name)) && bool(qx::PositionGraphWindowOpener());
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        // N12 is governed by its visibility, set below, and N3 by PopupMenu1Popup.
        if (it.key() == QLatin1String("N12") || it.key() == QLatin1String("N3"))
            continue;
        if (QAbstractButton *button = OwnCommands().Button(it.key()))
            button->setEnabled(it.value());
        if (QAction *action = OwnAction(it.key()))
            action->setEnabled(it.value());
    }
    // A name missing from the states reads as false, so the report menu is off unless the rules
    // say otherwise.
    if (QAction *n29 = OwnAction(QStringLiteral("N29")))
        n29->setEnabled(states.value(QStringLiteral("N29")));
    if (QAction *n12 = OwnAction(QStringLiteral("N12")))
        n12->setVisible(states.value(QStringLiteral("N12")));
}

// Refreshes the states before answering, so a handler can rely on it even when it was reached by a
// shortcut or by name and no menu was opened. The menu item is asked first, then the button; a
// name that has neither counts as disabled.
bool TPositionMonitorForm::itemEnabled(const QString &name)
{
    UpdateButtonState();
    if (const QAction *action = OwnAction(name))
        return action->isEnabled();
    const QAbstractButton *button = OwnCommands().Button(name);
    return button && button->isEnabled();
}

// The popup steps do more than set states: they also rebuild the sub-menus. Both must be named
// exactly; any other step is a plain refresh.
void TPositionMonitorForm::RefreshCommandStates(const QString &step)
{
    if (step == QLatin1String("PopupMenu2Popup"))
        PopupMenu2Popup();
    else if (step == QLatin1String("PopupMenu1Popup"))
        PopupMenu1Popup();
    else
        UpdateButtonState();
}

TServiceWindow::TCommandState TPositionMonitorForm::CommandState(const QString &source) const
{
    // These two names belong to no control of this window. They answer whether there is a selected
    // site, or a site in the current section, and are always visible.
    if (source == QLatin1String("SelectedSites") || source == QLatin1String("SitesInSection")) {
        TCommandState state;
        state.known = true;
        state.visible = true;
        state.enabled = LoadState() == Loaded &&
                        (source == QLatin1String("SelectedSites") ? GetSelectedCount(true) : GetCountInSection(true)) > 0;
        return state;
    }
    return TServiceWindow::CommandState(source);
}

// Fills a menu on request by the name of its builder, so a menu outside this window gets the same
// entries and handlers as the popups here.
void TPositionMonitorForm::BuildSubMenu(const QString &builder, int mode, QMenu *menu)
{
    if (builder == QLatin1String("CreateHeaderMenu"))
        CreateHeaderMenu(menu);
    else if (builder == QLatin1String("CreateSectionsMenuList") && mode == 1)
        CreateSectionsMenuList(menu, true, [this](int tab) { DoDeleteSection(tab); });
    else if (builder == QLatin1String("CreateSectionsMenuList"))
        CreateSectionsMenuList(menu, false, [this](int tab) { DoModifySection(tab); });
    else if (builder == QLatin1String("CreateDeleteModifyColumnMenu"))
        CreateDeleteModifyColumnMenu(menu, mode);
    else
        TServiceWindow::BuildSubMenu(builder, mode, menu);
}

// Runs a command by the name of its handler. The name is looked up among the handlers without an
// argument, then among those that take the tag, then among the three update names; the base class
// gets the rest. True means the name was known, not that the command did anything, as the handlers
// may still refuse.
bool TPositionMonitorForm::RunCommand(const QString &method, int tag)
{
    if (method == QLatin1String("N149Click")) {
        // The parameters are saved first, then the visible rows are painted again.
        SaveParams();
        m_list->viewport()->update();
        return true;
    }
    using Handler = void (TPositionMonitorForm::*)();
    // Built once, on the first call. Several names lead to one handler because a button and its
    // menu item share it.
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("UpdateButtonState"), &TPositionMonitorForm::UpdateButtonState},
        {QStringLiteral("N14Click"), &TPositionMonitorForm::N14Click},
        {QStringLiteral("DelBClick"), &TPositionMonitorForm::N14Click},
        {QStringLiteral("N9Click"), &TPositionMonitorForm::N9Click},
        {QStringLiteral("DelQueryClick"), &TPositionMonitorForm::N9Click},
        {QStringLiteral("URL1Click"), &TPositionMonitorForm::URL1Click},
        {QStringLiteral("N12Click"), &TPositionMonitorForm::N12Click},
        {QStringLiteral("PopupMenu2Popup"), &TPositionMonitorForm::PopupMenu2Popup},
        {QStringLiteral("PopupMenu1Popup"), &TPositionMonitorForm::PopupMenu1Popup},
        {QStringLiteral("AddBClick"), &TPositionMonitorForm::AddBClick},
        {QStringLiteral("AddNewURL"), &TPositionMonitorForm::AddNewURL},
        {QStringLiteral("N8Click"), &TPositionMonitorForm::N8Click},
        {QStringLiteral("AddQueryClick"), &TPositionMonitorForm::N8Click},
        {QStringLiteral("N11Click"), &TPositionMonitorForm::N11Click},
        {QStringLiteral("N13Click"), &TPositionMonitorForm::N13Click},
        {QStringLiteral("ProxyListBClick"), &TPositionMonitorForm::N13Click},
        {QStringLiteral("N7Click"), &TPositionMonitorForm::N7Click},
        {QStringLiteral("N25Click"), &TPositionMonitorForm::N25Click},
        {QStringLiteral("ChangeIconURL"), &TPositionMonitorForm::ChangeIconURL},
        {QStringLiteral("HistoryBClick"), &TPositionMonitorForm::HistoryBClick},
        {QStringLiteral("N20Click"), &TPositionMonitorForm::HistoryBClick},
        {QStringLiteral("HistoryBQClick"), &TPositionMonitorForm::HistoryBQClick},
        {QStringLiteral("N21Click"), &TPositionMonitorForm::HistoryBQClick},
        {QStringLiteral("GraphURLClick"), &TPositionMonitorForm::GraphURLClick},
        {QStringLiteral("N27Click"), &TPositionMonitorForm::GraphURLClick},
        {QStringLiteral("N1Click"), &TPositionMonitorForm::N1Click},
        {QStringLiteral("N6Click"), &TPositionMonitorForm::N6Click},
        {QStringLiteral("MicrosoftExcelxls1Click"), &TPositionMonitorForm::MicrosoftExcelxls1Click},
    };
    if (const auto it = handlers.constFind(method); it != handlers.constEnd()) {
        (this->*it.value())();
        return true;
    }
    using TagHandler = void (TPositionMonitorForm::*)(int);
    // These get the caller's tag, which is a tab index, a model column or an update or history
    // code depending on the handler.
    static const QHash<QString, TagHandler> tagged{
        {QStringLiteral("UpdateSelClick"), &TPositionMonitorForm::UpdateSelClick},
        {QStringLiteral("DoPackHistoryURL"), &TPositionMonitorForm::DoPackHistoryURL},
        {QStringLiteral("DoLoadHistoryURL"), &TPositionMonitorForm::DoLoadHistoryURL},
        {QStringLiteral("LoadPackURLHistory"), &TPositionMonitorForm::LoadPackURLHistory},
        {QStringLiteral("ModifyColumnData"), &TPositionMonitorForm::ModifyColumnData},
        {QStringLiteral("DeleteColumnData"), &TPositionMonitorForm::DeleteColumnData},
        {QStringLiteral("DoModifySection"), &TPositionMonitorForm::DoModifySection},
        {QStringLiteral("DoDeleteSection"), &TPositionMonitorForm::DoDeleteSection},
    };
    if (const auto it = tagged.constFind(method); it != tagged.constEnd()) {
        (this->*it.value())(tag);
        return true;
    }
    if (method == QLatin1String("N22Click") || method == QLatin1String("N23Click") || method == QLatin1String("N24Click")) {
        // The same tags that the hidden menu items carry: N22 gives -4, N23 gives -2 and N24 gives
        // -1.
        UpdateSelClick(method == QLatin1String("N22Click") ? -4 : method == QLatin1String("N23Click") ? -2 : -1);
        return true;
    }
    return TServiceWindow::RunCommand(method, tag);
}

// Level 0 returns site rows, level 1 query rows. The pointers belong to the model, so they must
// not be used after the tree has been refilled or the rows removed.
std::vector<const qx::PositionRow *> TPositionMonitorForm::selectedRows(int level) const
{
    // In tree order, visible rows only.
    std::vector<const qx::PositionRow *> out;
    const qx::SelectedRowMask selection(m_list);
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex site = m_model->index(s, 0);
        // Skipping a hidden site also leaves out its queries, whatever their own hidden flag says.
        if (m_list->isRowHidden(s, {}))
            continue;
        if (level == 0 && selection.Has(s, {}))
            out.push_back(m_model->Row(site));
        if (level != 1)
            continue;
        for (int q = 0; q < m_model->rowCount(site); ++q)
            if (!m_list->isRowHidden(q, site) && selection.Has(q, site))
                out.push_back(m_model->Row(m_model->index(q, 0, site)));
    }
    return out;
}

// Collects queries for an update. A site that is selected, or any site when the selection is not
// asked for, gives all of its queries, including those that the filter hides under it. Single
// query rows are looked at only under a site that is not selected. A site of 10 queries selected
// together with 2 of them therefore gives 10, not 12. The pointers stay owned by their sites.
std::vector<TPositionQueryElement *> TPositionMonitorForm::GetQueryList(bool visibleOnly, bool selectedOnly) const
{
    std::vector<TPositionQueryElement *> out;
    const qx::SelectedRowMask selection(m_list);
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex siteIndex = m_model->index(s, 0);
        const bool siteShown = !m_list->isRowHidden(s, {});
        if (visibleOnly && !siteShown)
            continue;
        const qx::PositionRow *site = m_model->Row(siteIndex);
        if (!selectedOnly || selection.Has(s, {})) {
            // The whole site; its own query rows are passed over.
            std::lock_guard guard(site->site->Lock());
            for (const auto &q : site->site->Queries)
                out.push_back(q.get());
            continue;
        }
        for (int q = 0; q < m_model->rowCount(siteIndex); ++q) {
            if (visibleOnly && m_list->isRowHidden(q, siteIndex))
                continue;
            if (selectedOnly && !selection.Has(q, siteIndex))
                continue;
            out.push_back(m_model->Row(m_model->index(q, 0, siteIndex))->query);
        }
    }
    return out;
}

// Looks at the site rows alone: selecting a query does not select its site here. Hidden sites are
// left out only when visibleOnly is set.
std::vector<TPositionURLListElement *> TPositionMonitorForm::GetURLs(bool visibleOnly, bool selectedOnly) const
{
    std::vector<TPositionURLListElement *> out;
    const qx::SelectedRowMask selection(m_list);
    for (int s = 0; s < m_model->rowCount(); ++s) {
        if (visibleOnly && m_list->isRowHidden(s, {}))
            continue;
        if (selectedOnly && !selection.Has(s, {}))
            continue;
        out.push_back(m_model->Row(m_model->index(s, 0))->site);
    }
    return out;
}

// --- sites and queries ----------------------------------------------------------------------------

void TPositionMonitorForm::N14Click()
{
    // The check is made here and not left to the menu, because the shortcut, the button and
    // RunCommand all end up in this handler.
    if (!itemEnabled(QStringLiteral("N14")))
        return;
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    if (!row || row->level != 0 || !row->site)
        return;
    // Copied out of the row, because the row itself disappears with RemoveSite.
    TPositionURLListElement *site = row->site;
    if (!qx::posmon::Confirm(this, withText(qx::str::pm_ask_delete_site, site->Text)))
        return;
    // The position in the site list is looked up by pointer, since DeleteURL needs that list's own
    // numbering.
    int index = -1;
    for (int i = 0; i < FSites->GetCount() && index < 0; ++i)
        if (FSites->GetURL(i) == site)
            index = i;
    // The row leaves the tree before its site is freed.
    m_model->RemoveSite(site);
    if (index >= 0)
        FSites->DeleteURL(index);
    // The filter is applied again to the remaining rows, then the commands follow the new current
    // row.
    DoPhilterList();
    UpdateButtonState();
}

void TPositionMonitorForm::N9Click()
{
    // The command acts on selected query rows that are visible; hidden ones stay untouched even if
    // they are selected.
    if (!itemEnabled(QStringLiteral("N9")))
        return;
    const std::vector<const qx::PositionRow *> rows = selectedRows(1);
    if (rows.empty())
        return;
    if (!qx::posmon::Confirm(this, QString(qx::str::pm_ask_delete_queries.Text())
                                       .replace(QStringLiteral("%d"), QString::number(rows.size()))))
        return;
    // The rows going are the selection: it goes first, so that the tree's removals have no ranges of it
    // to follow. Site by site, in one go each: the rows leave the tree before their queries are freed.
    m_list->selectionModel()->clearSelection();
    // Keeps the sites in tree order for the loops below, which the hash alone wouldn't do. After
    // this grouping the rows are not read again, since RemoveQueries takes them out of the model.
    std::vector<TPositionURLListElement *> touched;
    QHash<TPositionURLListElement *, QSet<const TPositionQueryElement *>> bySite;
    for (const qx::PositionRow *row : rows) {
        if (!bySite.contains(row->site))
            touched.push_back(row->site);
        bySite[row->site].insert(row->query);
    }
    for (TPositionURLListElement *site : touched) {
        const QSet<const TPositionQueryElement *> &queries = bySite[site];
        // DeleteQueries works by position, so the pointers are turned into indexes while the list
        // is still whole. Deleting b and d from a, b, c, d gives 1 and 3, in ascending order.
        QList<int32_t> indexes;
        for (size_t i = 0; i < site->Queries.size(); ++i)
            if (queries.contains(site->Queries[i].get()))
                indexes << int32_t(i);
        m_model->RemoveQueries(site, queries);
        site->DeleteQueries(indexes);
    }
    // Saving comes after all the removals, and a site that fails doesn't stop the others. The
    // errors are gathered and shown in one message.
    QStringList failed;
    for (TPositionURLListElement *site : touched) {
        site->SetModified();
        QString error;
        if (!site->SaveData(&error, true))
            failed << error;
    }
    if (!failed.isEmpty())
        qx::posmon::ShowError(this, failed.join(QLatin1Char('\n')));
    UpdateButtonState();
}

void TPositionMonitorForm::URL1Click()
{
    // A query row knows its site as well, so this copies the site's URL from either kind of row.
    if (const qx::PositionRow *row = m_model->Row(m_list->currentIndex()); row && row->site)
        qx::CopyTextToClipbrd(row->site->Text);
}

void TPositionMonitorForm::N12Click()
{
    // Does nothing on a site row, which has no query.
    if (const qx::PositionRow *row = m_model->Row(m_list->currentIndex()); row && row->query)
        qx::CopyTextToClipbrd(row->query->Text);
}

// Prepares the tree's popup: first the common states, then the items that need more than those
// states, namely N7 and the two link menus. Everything here must run before the popup is shown.
void TPositionMonitorForm::PopupMenu2Popup()
{
    UpdateButtonState();
    QAction *n17 = OwnAction(QStringLiteral("N17"));
    QAction *n18 = OwnAction(QStringLiteral("N18"));
    QAction *n19 = OwnAction(QStringLiteral("N19"));
    if (!n17 || !n18 || !n19)
        return;
    const qx::PositionCommandInput in = CommandInput();
    const int selected = int(std::count_if(in.rows.begin(), in.rows.end(), [](const auto &r) { return r.selected; }));
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    // Overrides the state that UpdateButtonState has just set: moving needs a current row and at
    // least one selected site.
    if (QAction *n7 = OwnAction(QStringLiteral("N7")))
        n7->setEnabled(row && qx::PositionSelectedCount(in, true) > 0);
    // Links are offered for a single query only. All the selected rows count, so a site and a
    // query selected together already make two.
    const bool oneQuery = selected == 1 && row && row->query;
    for (QAction *holder : {n18, n19}) {
        QMenu *menu = holder->menu();
        // The entries of the last opening belong to another query and are removed even if no new
        // ones follow.
        menu->clear();
        if (!oneQuery)
            continue;
        const bool copy = holder == n18;
        for (int32_t i = 0; i < FColumns->GetCount(); ++i) {
            TPositionColumnListElement *column = FColumns->GetColumn(i);
            if (column->ColumnType != qx::pctEngine)
                continue;
            QAction *item = menu->addAction(column->Text);
            item->setObjectName((copy ? QStringLiteral("copy_l_") : QStringLiteral("open_l_")) + QString::number(i));
            // 1 copies the link and 2 opens it; DoCopyOpenLink reads this back.
            item->setProperty("Tag", copy ? 1 : 2);
            QString last;
            {
                // The lock covers only copying the address out, because an update may be writing
                // the query's data at the same time.
                std::lock_guard guard(row->site->Lock());
                if (const TPositionQueryRegionElement *r = row->query->GetQueryData(column->ColumnId()))
                    last = r->LastUrl;
            }
            // The tool tip is not just a hint: DoCopyOpenLink takes the link from it, so changing
            // this text changes what is copied or opened.
            item->setToolTip(last);
            item->setEnabled(!last.isEmpty());
            connect(item, &QAction::triggered, this, [this, item] { DoCopyOpenLink(item); });
        }
    }
    // An engine without a stored link still gets a disabled entry. The sub-menu therefore stays
    // available while there are engine columns, and the user can see which of them have no link.
    n18->setEnabled(!n18->menu()->isEmpty());
    n19->setEnabled(!n19->menu()->isEmpty());
    n17->setEnabled(n18->isEnabled() || n19->isEnabled());
}

void TPositionMonitorForm::DoCopyOpenLink(QAction *item)
{
    // The address is read back from the tool tip that PopupMenu2Popup set. An empty one does
    // nothing.
    const QString link = item->toolTip().trimmed();
    if (link.isEmpty())
        return;
    if (item->property("Tag").toInt() == 1) {
        qx::CopyTextToClipbrd(link);
    } else if (qx::TShellServices *shell = qx::TShellServices::Instance()) {
        shell->GoToWebPage(link);
    }
}

void TPositionMonitorForm::AddBClick()
{
    // Checks the button's state, while AddNewURL below checks the load state and the dialog
    // itself, since RunCommand can also call it directly.
    if (itemEnabled(QStringLiteral("AddB")))
        AddNewURL();
}

void TPositionMonitorForm::AddNewURL()
{
    const qx::PositionSiteDialog &dialog = qx::PositionSiteDialogOpener();
    if (LoadState() != Loaded || !dialog)
        return;
    // A null site asks the dialog to work without an existing one; N8Click passes the current site
    // to the same dialog.
    if (dialog(this, FSites.get(), FColumns.get(), nullptr)) {
        // The tree is rebuilt before the filter is applied, because new rows arrive unfiltered.
        // The same order is kept wherever the tree is refilled.
        fillTree();
        DoPhilterList();
    }
    UpdateButtonState();
}

void TPositionMonitorForm::N8Click()
{
    if (!itemEnabled(QStringLiteral("N8")))
        return;
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    if (!row || !row->site)
        return;
    // The hook is called without a test: itemEnabled above is false when no site dialog is
    // registered.
    if (qx::PositionSiteDialogOpener()(this, FSites.get(), FColumns.get(), row->site)) {
        fillTree();
        DoPhilterList();
    }
    UpdateButtonState();
}

void TPositionMonitorForm::N11Click()
{
    if (!itemEnabled(QStringLiteral("N11")))
        return;
    std::vector<TPositionQueryElement *> queries;
    // Selected sites come first and bring in all their queries; the queries selected on their own
    // follow.
    for (int level : {0, 1})
        for (const qx::PositionRow *row : selectedRows(level)) {
            if (row->query) {
                queries.push_back(row->query);
                continue;
            }
            // Held while one site's list is read and released before the next site, and so never
            // held while the dialog is open.
            std::lock_guard guard(row->site->Lock());
            for (const auto &q : row->site->Queries)
                queries.push_back(q.get());
        }
    if (queries.empty())
        return;
    (void)qx::PositionRegionDialogOpener()(this, FColumns.get(), queries);
    // The rows stay the same, so repainting the visible part is enough.
    m_list->viewport()->update();
}

void TPositionMonitorForm::N13Click()
{
    if (itemEnabled(QStringLiteral("N13")) && FProxyList)
        FProxyList->ShowControllerWindow();
}

void TPositionMonitorForm::N7Click()
{
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    // Tests the same conditions that PopupMenu2Popup uses for N7, with the load state added,
    // because the shortcut works without the popup.
    if (LoadState() != Loaded || !row || GetSelectedCount(true) == 0)
        return;
    TMoveURLinSectionMonitForm dialog(this, this);
    execDialog(&dialog);
    // The dialog's result is not looked at: the tabs and the filter are refreshed in any case, so
    // that moved sites appear under their new section.
    m_tabs->Refresh();
    DoPhilterList();
    UpdateButtonState();
}

void TPositionMonitorForm::N25Click()
{
    if (TOptForm *options = TOptForm::Instance())
        options->ShowOptionsForm(10, true);
}

void TPositionMonitorForm::ChangeIconURL()
{
    // Follows the state of the delete command, which also needs a site in focus.
    if (!itemEnabled(QStringLiteral("N14")))
        return;
    const std::vector<const qx::PositionRow *> rows = selectedRows(0);
    if (rows.empty())
        return;
    // With several sites selected only the first one in tree order gets the new icon.
    TPositionURLListElement *site = rows.front()->site;
    QByteArray icon;
    {
        // The icon is copied out, so the site isn't locked for as long as the dialog is open.
        std::lock_guard guard(site->Lock());
        icon = site->Icon;
    }
    TChangeIconURLForm dialog(icon, this);
    // An accepted dialog without an icon counts as cancelled, so this command can't clear a site's
    // icon.
    if (execDialog(&dialog) != QDialog::Accepted || dialog.NewIcon().isEmpty())
        return;
    {
        std::lock_guard guard(site->Lock());
        site->Icon = dialog.NewIcon();
    }
    // The site is marked as changed before it is saved. A failed save is reported, but the new
    // icon stays in memory and is shown.
    site->SetModified();
    QString error;
    if (!site->SaveData(&error))
        qx::posmon::ShowError(this, error);
    fillTree();
    DoPhilterList();
    UpdateButtonState();
}

// --- updates --------------------------------------------------------------------------------------

void TPositionMonitorForm::UpdateSelClick(int tag)
{
    UpdateQueryList(tag);
}

// Runs an update. The tag decides which queries and columns take part, and a setting decides
// between one scanner for everything and a list of threads with a scanner for each query. In both
// cases FWorker points at the running work only while the dialog is open.
void TPositionMonitorForm::UpdateQueryList(int tag)
{
    // Each tag is checked through its item in the update menu; an unknown tag has no item and ends
    // here.
    const char *item = tag == -1 ? "U1" : tag == -2 ? "U2" : tag == -3 ? "U4" : tag == -4 ? "U3" : nullptr;
    if (!item || !itemEnabled(QLatin1String(item)))
        return;
    std::vector<TPositionColumnListElement *> columns;
    std::vector<TPositionQueryElement *> queries;
    if (tag == -4) {
        QList<TUpdateMonitorParamsOptionsForm::TOfferedColumn> offered;
        for (int32_t i = 0; i < FColumns->GetCount(); ++i) {
            TPositionColumnListElement *c = FColumns->GetColumn(i);
            // The column travels through the dialog as an untyped pointer and is cast back below
            // to the very type it was given as.
            offered.push_back({c->Text, c, int(c->ColumnType), c->Visible});
        }
        TUpdateMonitorParamsOptionsForm dialog(this, ServiceType(), offered);
        execDialog(&dialog);
        // A Tag of 1 is what lets the update go on; with any other value nothing is started.
        if (dialog.Tag() != 1)
            return;
        for (void *c : dialog.ChosenColumns())
            columns.push_back(static_cast<TPositionColumnListElement *>(c));
        queries = GetQueryList(dialog.CheckBox1->isChecked(), dialog.CheckBox2->isChecked());
    } else {
        for (int32_t i = 0; i < FColumns->GetCount(); ++i)
            columns.push_back(FColumns->GetColumn(i));
        // The tag becomes the two filters: -1 takes the visible sites (true, false), -2 only what
        // is selected among them (true, true), -3 everything in all sections (false, false).
        queries = GetQueryList(tag != -3, tag == -2);
    }
    if (queries.empty() || columns.empty()) {
        tell(qx::str::pm_no_work);
        return;
    }
    // With proxies required and none available the user is asked first, and a refusal ends the
    // update before anything has started.
    if (qx::ProxiesMissing(qx::posmon::Setting("CheckBox42", false), FProxyList.get()) &&
        !qx::posmon::Confirm(this, qx::NoProxiesQuestion()))
        return;
    if (qx::posmon::Setting("CheckBox90", false)) {
        int threads = qx::posmon::Number("ComboBox7", 5);
        // Zero or a negative number in the settings falls back to the default of 5.
        if (threads <= 0)
            threads = 5;
        TObjList queue, extra;
        for (TPositionQueryElement *q : queries)
            queue.Add(static_cast<TObject *>(q));
        for (TPositionColumnListElement *c : columns)
            extra.Add(static_cast<TObject *>(c));
        TThreadsListActionForm form(&queue, threads, FProxyList.get(), &extra, this);
        form.Runner().OnCheckValidData = [](void *item) {
            return item && static_cast<TObject *>(item)->InheritsFrom(TPositionQueryElement::StaticClass());
        };
        // Shared by all the scanners of this run, so that one summary covers them all. The
        // callbacks keep it by reference and may run only while this block does.
        qx::ScanFailures failures;
        // Called for each row that gets a thread, and hands back a new scanner tied to that row.
        form.Runner().OnCreateThread = [&failures](TMultiThreadObject *&worker, TMultiThreadItem *row) {
            auto *scaner = new TPositionMonitorMultiScaner(row);
            scaner->Failures = &failures;
            worker = scaner;
        };
        // The runner tells a stop, its failed queries and what its units could not check (in one message
        // each) through the window's asker, once the run is over.
        form.ShowRunMessage = [this](const QString &text) { tell(text); };
        form.Runner().OnRunSummary = [&failures] { return failures.Summary(); };
        // The window reaches the running work through this pointer, so it is cleared as soon as
        // the dialog returns, before the form is destroyed.
        FWorker = &form.Runner();
        execDialog(&form);
        FWorker = nullptr;
    } else {
        qx::ScanProgress progress;
        // The form needs the progress callback and the worker needs the form, so the form comes
        // first and the callback has to cope with a scanner that doesn't exist yet.
        TPositionMonitorScaner *scanner = nullptr;
        TFullMonitorScanerForm form(this, [&progress, &scanner] {
            // The scanner's status is read until the progress says that the window may close;
            // after that the last values are kept.
            if (scanner && !progress.canClose)
                qx::PositionScanProgress(scanner->CurrentStatus(), progress);
            return progress;
        });
        auto worker = qx::MakeWorker<TPositionMonitorScaner>(
            FProxyList.get(), qx::posmon::Setting("CheckBox47", false) ? FUpdatesList.get() : nullptr, columns,
            queries, &form);
        worker->SetProgress(&progress);
        scanner = worker.get();
        FWorker = worker.get();
        form.SetWorker(worker.get());
        execDialog(&form);
        FWorker = nullptr;
        // Only this branch refreshes the updates status, since only this scanner is given the
        // updates list.
        UpdateGeneralUpdatesStatus();
    }
    // The values came in behind the view: its rows take the heights of their new cells.
    m_list->doItemsLayout();
}

// --- history --------------------------------------------------------------------------------------

void TPositionMonitorForm::runHistoryLoader(std::vector<TPositionURLListElement *> sites, bool load)
{
    // The order of these locals matters: the worker holds pointers to the progress and to the
    // form, and being declared last it is destroyed first.
    qx::ScanProgress progress;
    TLoadHistoryURLAndPackDbForm form(this, [&progress] { return progress; }, load);
    auto worker = qx::MakeWorker<TPositionMonitorHLoader>(&progress, load, std::move(sites), &form);
    FWorker = worker.get();
    form.SetWorker(worker.get());
    execDialog(&form);
    FWorker = nullptr;
    // Cells may show values taken from the history, so the visible rows are painted again.
    m_list->viewport()->update();
}

// Makes sure that a site's history is in memory before something is built on it. A site already
// loaded costs only the lock and the test.
void TPositionMonitorForm::CheckForLoadHistory(TPositionURLListElement *site)
{
    if (!site)
        return;
    bool loaded;
    {
        // The flag is copied and the lock released before the loader runs. Keeping it would make
        // everyone else who needs the site wait until the whole dialog is over.
        std::lock_guard guard(site->Lock());
        loaded = site->HistoryLoaded;
    }
    if (!loaded)
        runHistoryLoader({site}, true);
}

void TPositionMonitorForm::HistoryBClick()
{
    // A query row works as well: its site's history opens, unfiltered.
    if (const qx::PositionRow *row = m_model->Row(m_list->currentIndex()); row && row->site)
        (void)ShowHistoryForm(row->site, nullptr, false);
}

void TPositionMonitorForm::HistoryBQClick()
{
    // Asks for the current query to be preselected. On a site row there is none, and the window
    // opens with all the data.
    if (const qx::PositionRow *row = m_model->Row(m_list->currentIndex()); row && row->site)
        (void)ShowHistoryForm(row->site, nullptr, true);
}

// Opens the history window and reloads the history if records were deleted in it. Returns true
// only in that case, so a graph that opened the window learns that its data has changed.
bool TPositionMonitorForm::ShowHistoryForm(TPositionURLListElement *site, QWidget *graphWindow, bool perQuery)
{
    if (!itemEnabled(QStringLiteral("HistoryB")))
        return false;
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    // A missing site means the one in the current row.
    if (!site)
        site = row ? row->site : nullptr;
    if (!site)
        return false;
    // The query is passed on only when the current row belongs to the site shown. A graph may ask
    // for a site other than the one now in focus, whose query would not be found there.
    TPositionQueryElement *query = perQuery && row && row->site == site ? row->query : nullptr;
    CheckForLoadHistory(site);
    qx::PositionHistoryRequest request;
    request.owner = graphWindow ? graphWindow : this;
    request.columns = FColumns.get();
    request.site = site;
    request.query = query;
    request.graphWindow = graphWindow;
    // The history window writes its worker through this pointer and clears it when done.
    request.worker = &FWorker;
    const bool deleted = qx::PositionHistoryWindowOpener()(request);
    FWorker = nullptr;
    if (!deleted)
        return false;
    {
        std::lock_guard guard(site->Lock());
        // Without resetting the flag the next call would find the history loaded and keep the
        // deleted records in memory.
        site->HistoryLoaded = false;
    }
    CheckForLoadHistory(site);
    return true;
}

void TPositionMonitorForm::GraphURLClick()
{
    if (!itemEnabled(QStringLiteral("GraphURL")))
        return;
    const qx::PositionRow *row = m_model->Row(m_list->currentIndex());
    if (!row || !row->site)
        return;
    // Copied out of the row, because the lambda below outlives this look at the model and the tree
    // may be refilled while the graph is open.
    TPositionURLListElement *site = row->site;
    CheckForLoadHistory(site);
    // The graph gets a function for opening the history with itself as the owner. The result tells
    // it whether records were deleted.
    qx::PositionGraphWindowOpener()(this, FColumns.get(), site,
                                    [this, site](QWidget *graph) { return ShowHistoryForm(site, graph, false); });
}

void TPositionMonitorForm::DoPackHistoryURL(int tag)
{
    // Only the question is asked here; whether the history is loaded or packed depends on the tag.
    if (!qx::posmon::Confirm(this, qx::str::pm_ask_pack))
        return;
    LoadPackURLHistory(tag);
}

void TPositionMonitorForm::DoLoadHistoryURL(int tag)
{
    LoadPackURLHistory(tag);
}

// The tag holds both the choice of sites and the action. From -1 to -3 the history is loaded, from
// -4 to -6 it is packed, each for visible, selected or all sites. For example -5 becomes -2, so
// GetURLs(true, true) takes the visible selected sites, and load is false, so they are packed.
void TPositionMonitorForm::LoadPackURLHistory(int tag)
{
    // Any other tag, or a monitor that hasn't finished loading, does nothing.
    if (tag > -1 || tag < -6 || LoadState() != Loaded)
        return;
    const int which = tag <= -4 ? tag + 3 : tag; // -1 visible, -2 selected, -3 all
    const std::vector<TPositionURLListElement *> sites = GetURLs(which != -3, which == -2);
    if (sites.empty()) {
        tell(qx::str::pm_no_sites);
        return;
    }
    runHistoryLoader(sites, tag >= -3);
}

// --- report -------------------------------------------------------------------------------------

void TPositionMonitorForm::MicrosoftExcelxls1Click()
{
    // The item itself is always enabled, so the state of its parent menu is what counts here.
    if (!itemEnabled(QStringLiteral("N29")))
        return;
    const qx::PositionRow *focused = m_model->Row(m_list->currentIndex());
    TExcelReportWindowForm dialog(this);
    // Only engine columns are offered, each ticked at first. The pointer goes in as void* and is
    // cast back from the same type when the worker is set up.
    for (int32_t i = 0; i < FColumns->GetCount(); ++i)
        if (TPositionColumnListElement *c = FColumns->GetColumn(i); c->ColumnType == qx::pctEngine)
            dialog.AddParam(c->Text, QVariant::fromValue(static_cast<void *>(c)), true);
    // The report's name starts as the current site's text and can be changed in the dialog.
    dialog.FFileName = focused && focused->site ? focused->site->Text : QString();
    execDialog(&dialog);
    if (dialog.Tag() != 1)
        return;
    // One entry per selected row, in tree order; histories not loaded yet are loaded first.
    std::vector<TPositionURLListElement *> sites;
    for (int level : {0, 1})
        for (const qx::PositionRow *row : selectedRows(level))
            sites.push_back(row->site);
    std::vector<TPositionURLListElement *> missing;
    for (TPositionURLListElement *site : sites) {
        std::lock_guard guard(site->Lock());
        // Several selected queries of one site repeat it in the list, and each site should be
        // loaded only once.
        if (!site->HistoryLoaded && std::find(missing.begin(), missing.end(), site) == missing.end())
            missing.push_back(site);
    }
    if (!missing.empty())
        runHistoryLoader(missing, true);
    // Null when the monitor is a window of its own, since there is no other main window around it.
    QWidget *main = window() != this ? window() : nullptr;
    TGraphWaitWindowCreateForm wait(this, main);
    qx::WaitWindowStatus<qx::ReportStatusView> status(&wait);
    auto worker = qx::MakeWorker<TExcelPositionMonitorReporter>(&status, sites, &wait);
    // Columns, colours, file name and options all have to be set before the dialog starts the
    // worker.
    for (const QVariant &c : dialog.CheckedObjects())
        worker->FPositionColumns.push_back(static_cast<TPositionColumnListElement *>(c.value<void *>()));
    worker->FValueColor = dialog.ValueColor();
    worker->FUpColor = dialog.UpColor();
    worker->FDownColor = dialog.DownColor();
    worker->FReportFile = dialog.FFileName;
    TExcelReportCreater &report = worker->Creater();
    dialog.ApplyTo(report);
    report.FInvertDeviationSign = qx::posmon::Setting("CheckBox87", false);
    FWorker = worker.get();
    wait.SetWorker(worker.get());
    execDialog(&wait);
    FWorker = nullptr;
}

// --- sections -------------------------------------------------------------------------------------

void TPositionMonitorForm::PopupMenu1Popup()
{
    QAction *n1 = OwnAction(QStringLiteral("N1"));
    QAction *n3 = OwnAction(QStringLiteral("N3"));
    QAction *n4 = OwnAction(QStringLiteral("N4"));
    QAction *n6 = OwnAction(QStringLiteral("N6"));
    // Everything in this popup hangs on the loaded state, starting from N1.
    n1->setEnabled(LoadState() == Loaded);
    n3->setEnabled(n1->isEnabled());
    n4->setEnabled(n1->isEnabled());
    if (n3->isEnabled())
        CreateSectionsMenuList(n3->menu(), false, [this](int tab) { DoModifySection(tab); });
    if (n4->isEnabled())
        CreateSectionsMenuList(n4->menu(), true, [this](int tab) { DoDeleteSection(tab); });
    // Read after the delete list has been built, because CreateSectionsMenuList turns N4 off when
    // there are no sections. Moving a section is then off as well.
    n6->setEnabled(n4->isEnabled());
}

// Lists one entry for each tab that has a section, and switches the menu off when there are none
// or the data isn't loaded. With disableReadOnly the read-only sections are still shown but can't
// be picked.
void TPositionMonitorForm::CreateSectionsMenuList(QMenu *menu, bool disableReadOnly,
                                                  const std::function<void(int)> &handler)
{
    menu->clear();
    if (LoadState() != Loaded) {
        menu->menuAction()->setEnabled(false);
        return;
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        TSiteSectionElement *section = qx::SectionOfTab(m_tabs, i);
        // A tab without a section gets no entry, yet the entries keep the tab's index and not
        // their place in the menu. If tab 0 has no section, the first entry calls the handler with
        // 1.
        if (!section)
            continue;
        QAction *item = menu->addAction(section->Name());
        // The number runs from 0 to 44 and may repeat, so an entry must be told apart by its Tag
        // and not by its name.
        item->setObjectName(QStringLiteral("_wq_sect_p_") + QString::number(QRandomGenerator::global()->bounded(45)));
        item->setToolTip(section->Name());
        item->setProperty("Tag", i);
        item->setEnabled(!(disableReadOnly && section->fReadOnly));
        // The handler is copied, since the menu's entries live on after this call has returned.
        connect(item, &QAction::triggered, this, [handler, i] { handler(i); });
    }
    menu->menuAction()->setEnabled(!menu->isEmpty());
}

void TPositionMonitorForm::N1Click()
{
    // Sets the state of N1 for the present moment before it is asked for, as the popup may not
    // have been opened.
    PopupMenu1Popup();
    if (itemEnabled(QStringLiteral("N1")))
        ShowUsedWindowAsSection(-1, false);
}

bool TPositionMonitorForm::confirm(const QString &text)
{
    return qx::posmon::Confirm(this, text);
}

void TPositionMonitorForm::showError(const QString &text)
{
    qx::posmon::ShowError(this, text);
}

QString TPositionMonitorForm::deleteSectionQuestion(const QString &name) const
{
    return withText(qx::str::pm_ask_delete_section, name);
}

void TPositionMonitorForm::deleteSectionFromSites(const QString &name)
{
    FSites->DeleteSection(name);
}

// --- columns --------------------------------------------------------------------------------------

void TPositionMonitorForm::CreateDeleteModifyColumnMenu(QMenu *menu, int mode)
{
    menu->clear();
    // Mode 1 deletes and needs no dialog of its own; any other mode changes a column and is off
    // while no column dialog is registered.
    const bool enabled = LoadState() == Loaded && (mode == 1 || qx::PositionColumnDialogOpener());
    menu->menuAction()->setEnabled(enabled);
    if (!enabled)
        return;
    fillColumnsMenu(
        menu, true, [] { return QStringLiteral("st_n") + QString::number(QRandomGenerator::global()->bounded(450)); },
        [this, mode](int column) {
            // The number passed on is the model's column, which both handlers check again before
            // they use it.
            if (mode == 1)
                DeleteColumnData(column);
            else
                ModifyColumnData(column);
        });
}

void TPositionMonitorForm::ModifyColumnData(int tag)
{
    const qx::PositionColumnDialog &dialog = qx::PositionColumnDialogOpener();
    if (LoadState() != Loaded || !dialog)
        return;
    TPositionColumnListElement *column = nullptr;
    // A negative tag skips the lookup and hands the dialog a null column. Zero and above must name
    // a column of the model, otherwise an error is shown and the dialog doesn't open.
    if (tag >= 0) {
        if (tag >= m_model->columnCount()) {
            qx::posmon::ShowError(this, qx::str::column_data_missing);
            return;
        }
        column = m_model->Column(tag);
        if (!column) {
            qx::posmon::ShowError(this, qx::str::column_data_empty);
            return;
        }
    }
    if (dialog(this, FColumns.get(), column)) {
        // The header is rebuilt before the tree, since the set of columns may have changed, and
        // the filter is applied last to the new rows.
        fillHeader();
        fillTree();
        DoPhilterList();
    }
}

void TPositionMonitorForm::DeleteColumnData(int tag)
{
    // Unlike ModifyColumnData, a negative tag is refused, as there must be a column to delete.
    if (LoadState() != Loaded || tag < 0)
        return;
    if (tag >= m_model->columnCount()) {
        qx::posmon::ShowError(this, qx::str::column_data_missing);
        return;
    }
    TPositionColumnListElement *column = m_model->Column(tag);
    // A model column need not have a position column behind it; such a one can't be deleted.
    if (!column) {
        qx::posmon::ShowError(this, qx::str::column_data_empty);
        return;
    }
    if (!qx::posmon::Confirm(this, withText(qx::str::pm_ask_delete_column, column->Text)))
        return;
    qx::BusyCursor busy;
    const QString id = column->ColumnId();
    // The stored checks go before the column itself, because they are found by its id. Sites that
    // fail are reported, but the column is deleted all the same.
    const QStringList failures = FSites->DeleteHistory(id);
    if (!failures.isEmpty())
        qx::posmon::ShowError(this, failures.join(QStringLiteral("\r\n")));
    // The column is about to go, so its marks of unsaved changes are dropped.
    column->Modified = column->ScriptModified = column->RegionsModified = false;
    // The tag counts the model's columns, which may differ from the order of the column list, so
    // the position for DeleteColumn is found by pointer.
    int index = -1;
    for (int32_t i = 0; i < FColumns->GetCount() && index < 0; ++i)
        if (FColumns->GetColumn(i) == column)
            index = i;
    // The tree lets go of the column before it is freed.
    QVector<TPositionColumnListElement *> rest;
    for (int32_t i = 0; i < FColumns->GetCount(); ++i)
        if (FColumns->GetColumn(i) != column)
            rest << FColumns->GetColumn(i);
    // The model gets a list without the column while the column still exists, so no repaint can
    // reach a freed one.
    m_model->SetColumns(rest);
    if (index >= 0)
        FColumns->DeleteColumn(index);
    // Header, rows and filter are rebuilt in that order, then the index column and the header
    // layout are adjusted to the remaining columns.
    fillHeader();
    fillTree();
    DoPhilterList();
    SetAutoIndexColumn();
    uListHeaderDragged();
    m_list->viewport()->update();
}
