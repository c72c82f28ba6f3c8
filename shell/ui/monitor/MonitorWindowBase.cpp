/*
 * Builds and runs the common frame of a monitor window: a tool bar, an updates line, a column grid
 * and section tabs stacked in one vertical layout. A window derived from it calls the part-making
 * methods first, since the later ones use the grid, the tabs and the status label without checking
 * them. Loading refills the tabs, and the selected tab's section name becomes the filter that
 * DoPhilterList applies to the rows. Column moves, hiding and widths go from the grid header into
 * the stored column set, with m_applyingLayout marking changes made by code. Closing runs through
 * TearDown, whose flag turns late loading calls away.
 */
#include "MonitorWindowBase.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/SectionMonitorUsedForm.h"
#include "web/updates/EngineUpdatesList.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace qx {

namespace {

// Looked up on each use and null when there is no shell, so callers test the result and loading
// goes on without a status display.
TLoadStatusSink *loadStatus()
{
    TShellServices *shell = TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

// The first part added creates the layout and later ones reuse it, so the order of the add calls
// is the order of the parts from top to bottom.
QVBoxLayout *windowLayout(QWidget *window)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(window->layout()))
        return layout;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

MonitorWindowBase::MonitorWindowBase(QWidget *parent, const char *paramsFile)
    : TServiceWindow(parent), FParamsFile(DataPath(QLatin1String(paramsFile)))
{
    m_hint = new BalloonHint(this);
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("ColumnVisibleMenu"));
}

MonitorWindowBase::~MonitorWindowBase() = default;

void MonitorWindowBase::closeEvent(QCloseEvent *event)
{
    TearDown();
    event->accept();
}

// Runs once; a second call returns at the flag. The order matters: work is stopped first, settings
// are saved while tabs and lists still exist, and only then are those emptied.
void MonitorWindowBase::TearDown()
{
    if (m_tearingDown)
        return;
    // Set before anything is stopped, so that calls arriving during the stop find it and leave the
    // grid, the tabs and the load status alone.
    m_tearingDown = true;
    BusyCursor busy;
    m_hint->HideHint();
    if (FUpdatesList)
        FUpdatesList->Stop();
    stopWork();
    // Only a status that was begun and not yet ended is closed here; endLoadStatus clears the
    // flag, so a finished load is not ended twice.
    if (m_statusBegun)
        endLoadStatus();
    // Must come before the tabs are cleared: SaveParams takes the active section from the current
    // tab, which would be gone.
    saveOnClose();
    // Stays blocked for good, so removing the tabs cannot reach TabSet1Click and filter lists that
    // are about to be freed.
    m_tabs->blockSignals(true);
    clearSectionTabs();
    FUpdatesList.reset();
    freeLists();
    SetLoadState(0);
}

// setColumns makes the columns and returns how many there are; setUp then runs once for each
// index. The stored layout is applied last, because it needs the columns to exist. The flag keeps
// the header signals raised meanwhile from being stored as the user's changes.
void MonitorWindowBase::applyGridColumns(const std::function<int()> &setColumns, const std::function<void(int)> &setUp)
{
    m_applyingLayout = true;
    const int count = setColumns();
    for (int i = 0; i < count; ++i)
        setUp(i);
    applyColumnLayout();
    m_applyingLayout = false;
    SetAutoIndexColumn();
}

void MonitorWindowBase::gridUpdatesBegin()
{
    if (!m_tearingDown)
        m_list->setUpdatesEnabled(false);
}

// Pairs with gridUpdatesBegin. The filter runs while painting is still off, so the grid repaints
// once with the final rows.
void MonitorWindowBase::gridUpdatesEnd(bool running)
{
    if (m_tearingDown)
        return;
    if (running)
        DoPhilterList();
    m_list->setUpdatesEnabled(true);
}

// Returns false when the window is closing, which tells the caller to leave out its own finishing
// steps.
bool MonitorWindowBase::loadEnded()
{
    if (m_tearingDown)
        return false;
    endLoadStatus();
    m_list->clearSelection();
    m_list->setCurrentIndex(QModelIndex());
    return true;
}

// The stored tab is used only if it still exists: with 3 tabs a stored 2 stays 2, while 3 or -1
// gives 0. With no tabs the result is also 0, so callers check the count first.
int MonitorWindowBase::activeTabAfterLoad(int count) const
{
    return FActiveSection >= 0 && FActiveSection < count ? FActiveSection : 0;
}

int MonitorWindowBase::runDialog(QDialog *dialog)
{
    return dialog->exec();
}

// --- parts ----------------------------------------------------------------------------------------

QToolBar *MonitorWindowBase::addToolBar(const MonitorToolButton *buttons, int count)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    for (int i = 0; i < count; ++i) {
        const MonitorToolButton &b = buttons[i];
        // An entry without a name stands for a separator, and its other fields are not read.
        if (!b.name) {
            m_toolBar->addSeparator();
            continue;
        }
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(QLatin1String(b.name));
        // Only the part of the hint before the first bar is shown: "Add|Add a site" gives "Add".
        button->setToolTip(QString::fromUtf16(b.hint).section(QLatin1Char('|'), 0, 0));
        button->setIcon(ThemeIcon(QLatin1String(b.icon)));
        button->setEnabled(false); // until the states are known
        m_toolBar->addWidget(button);
        HoldCommand(button);
    }
    windowLayout(this)->addWidget(m_toolBar);
    return m_toolBar;
}

// Both names must belong to buttons already held, and the first must be a QToolButton, because the
// results are used at once.
void MonitorWindowBase::setUpdateButtons(const char *optionsButton, QMenu *menu, const char *selectedButton)
{
    auto *options = OwnCommands().Get<QToolButton>(QLatin1String(optionsButton));
    options->setMenu(menu);
    // With InstantPopup a press opens the menu straight away and the button's own action is not
    // triggered.
    options->setPopupMode(QToolButton::InstantPopup);
    OwnCommands().Button(QLatin1String(selectedButton))->setProperty("Tag", -2);
}

// Only creates the grid; addGrid places it in the window later, so other parts can be laid out
// above it in between.
void MonitorWindowBase::createGrid()
{
    m_list = new TSubColumnTreeView(this);
    m_list->setObjectName(QStringLiteral("uList"));
}

void MonitorWindowBase::addUpdatesPanel(const char *panelName, const QString &linkHint, bool linksOpen)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QLatin1String(panelName));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    m_status = new QLabel(panel);
    m_status->setObjectName(QStringLiteral("UpdatesStatua"));
    m_status->setTextFormat(Qt::RichText);
    // Qt sends an empty link when the mouse leaves one, so the tooltip exists only while a link is
    // under the pointer.
    connect(m_status, &QLabel::linkHovered, m_status, [this, linkHint](const QString &link) {
        m_status->setToolTip(link.isEmpty() ? QString() : linkHint);
    });
    if (linksOpen) {
        m_status->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(m_status, &QLabel::linkActivated, this, [](const QString &link) {
            if (TShellServices *shell = TShellServices::Instance())
                shell->GoToWebPage(link);
        });
    }
    panelLayout->addWidget(m_status);
    windowLayout(this)->addWidget(panel);
}

// Needs createGrid to have run. With clampAutoColumn set, the filling column cannot be dragged
// below kMinAutoColumnWidth.
void MonitorWindowBase::addGrid(bool clampAutoColumn)
{
    m_clampAutoColumn = clampAutoColumn;
    m_list->setUniformRowHeights(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = m_list->header();
    header->setSectionsMovable(true);
    // The last column fills the width; the room it fills is the view's, not the column's, so its own
    // width stays for when another column comes after it.
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Moves made by applyColumnLayout raise this signal too; without the test, a half-applied
    // order would be written over the stored one.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applyingLayout)
            uListHeaderDragged();
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_applyingLayout)
            return;
        // The filling column is as wide as the room left; the user may drag it narrower, down to its
        // own minimum where the window keeps one.
        if (column == pickAutoColumn()) {
            // The resize raises this signal again, now with exactly the minimum width, so it ends
            // there. A width of 0 is let through because Qt reports it for a section being hidden.
            if (m_clampAutoColumn && width > 0 && width < kMinAutoColumnWidth)
                m_list->header()->resizeSection(column, kMinAutoColumnWidth);
            // The filling column's width follows the window, so it is not passed on as a width the
            // user chose.
            return;
        }
        uListChangeColumnWidth(column, width);
    });
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint &) {
        // Rebuilt at each opening, so the check marks match the columns shown at that moment.
        CreateHeaderMenu(m_columnMenu);
        m_columnMenu->popup(QCursor::pos());
    });
    // The stretch of 1 gives the grid all the spare height; the other parts keep their own.
    windowLayout(this)->addWidget(m_list, 1);
}

void MonitorWindowBase::addSectionTabs()
{
    m_tabs = new SectionTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    windowLayout(this)->addWidget(m_tabs);
}

// --- load status ----------------------------------------------------------------------------------

void MonitorWindowBase::beginLoadStatus(const QString &text, std::function<void()> stop)
{
    // The flag is set only when a sink took the status. The range is 100, so the progress values
    // are percentages; `stop` is handed to the sink.
    if (TLoadStatusSink *status = loadStatus()) {
        status->Begin(text, 100, std::move(stop));
        m_statusBegun = true;
    }
}

void MonitorWindowBase::loadStatusProgress(const QString &text, int percent)
{
    if (m_tearingDown)
        return;
    if (TLoadStatusSink *status = loadStatus())
        status->Progress(text, percent);
}

void MonitorWindowBase::endLoadStatus()
{
    if (TLoadStatusSink *status = loadStatus())
        status->End(QStringLiteral("..."));
    m_statusBegun = false;
}

// Called after the sites are loaded: the tab counts, the buttons, the shell's menus and the
// updates line all depend on the new data.
void MonitorWindowBase::loadFinished()
{
    m_tabs->Refresh(); // the sections counted their sites meanwhile
    UpdateButtonState();
    if (TShellServices *shell = TShellServices::Instance())
        shell->UpdateAllMenuWindow();
    UpdateGeneralUpdatesStatus();
}

void MonitorWindowBase::UpdateGeneralUpdatesStatus()
{
    // The updates list is absent before it is made and again after TearDown; the label then keeps
    // its text. The window colour is passed along as the background the text must be readable on.
    if (FUpdatesList)
        m_status->setText(ReadableRichText(FUpdatesList->GetStringFullMonitorParams(), palette().color(QPalette::Window)));
}

// --- sections -------------------------------------------------------------------------------------

QTabBar *MonitorWindowBase::TabSet1()
{
    return m_tabs;
}

void MonitorWindowBase::clearSectionTabs()
{
    // Each removal can change the current tab; unblocked, that would run TabSet1Click and filter
    // the rows again and again.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
}

// Replaces all tabs from the section list with signals blocked, then sets the filter without
// applying it.
void MonitorWindowBase::fillSectionTabs()
{
    TSiteSectionElements *list = sections();
    if (m_tearingDown || !list)
        return;
    {
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (int i = 0; i < list->GetCount(); ++i) {
            auto *section = static_cast<TSiteSectionElement *>(list->GetItem(i));
            // A section goes to its stored place when the tabs reach that far, else after the others.
            const int at = section->fIndexInList;
            // For sections A, B, C with stored places 2, 0, 1: A finds no tabs and is appended, B
            // goes in at 0, C at 1, giving B, C, A. A place that is negative or beyond the current
            // count appends.
            if (at >= 0 && at <= m_tabs->count()) {
                m_tabs->insertTab(at, section->Name());
                SetSectionTab(m_tabs, at, section);
            } else {
                AddSectionTab(m_tabs, section);
            }
        }
        if (m_tabs->count() > 0)
            m_tabs->setCurrentIndex(activeTabAfterLoad(m_tabs->count()));
    }
    // The selected tab's filter; the rows follow at the end of the loading.
    FSectionFilter = filterOfTab(m_tabs->currentIndex());
}

// A section name filters only when fSpecialId is negative; other sections, and a tab without a
// section, give an empty filter.
QString MonitorWindowBase::filterOfTab(int index) const
{
    const TSiteSectionElement *section = SectionOfTab(m_tabs, index);
    return section && section->fSpecialId < 0 ? section->Name() : QString();
}

void MonitorWindowBase::TabSet1Click()
{
    const QString filter = filterOfTab(m_tabs->currentIndex());
    m_tabs->Refresh();
    // The same filter means the same rows, so nothing is redone unless m_filterStale says the rows
    // no longer match it.
    if (filter == FSectionFilter && !m_filterStale)
        return;
    FSectionFilter = filter;
    DoPhilterList();
}

// Writes the tab order back into the sections, where fillSectionTabs reads it at the next filling.
// It does not save the list.
void MonitorWindowBase::UpdateSectionsListItems()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (TSiteSectionElement *section = SectionOfTab(m_tabs, i))
            section->SetfIndexInList(i);
}

void MonitorWindowBase::N6Click()
{
    // Tab -1 means the dialog starts with no section; the second argument puts it in move mode.
    if (LoadState() == Loaded)
        ShowUsedWindowAsSection(-1, true);
}

void MonitorWindowBase::DoModifySection(int tab)
{
    if (LoadState() == Loaded && tab >= 0 && tab < m_tabs->count())
        ShowUsedWindowAsSection(tab, false);
}

void MonitorWindowBase::ShowUsedWindowAsSection(int tab, bool moveMode)
{
    TSiteSectionElement *section = tab >= 0 ? SectionOfTab(m_tabs, tab) : nullptr;
    // The wait cursor covers only the making of the dialog and is dropped before it runs, so the
    // user does not work under it.
    auto busy = std::make_unique<BusyCursor>();
    TSectionMonitorUsedForm dialog(this, moveMode, section, this);
    busy.reset();
    runDialog(&dialog);
    // A section renamed in the dialog gets its new name on the tab. The count is tested again
    // because it may have changed while the dialog was open.
    if (!moveMode && section && tab < m_tabs->count() && m_tabs->tabText(tab) != section->Name())
        m_tabs->setTabText(tab, section->Name());
    m_tabs->Refresh();
    UpdateButtonState();
}

void MonitorWindowBase::DoDeleteSection(int tab)
{
    TSiteSectionElements *list = sections();
    if (LoadState() != Loaded || tab < 0 || tab >= m_tabs->count() || !list)
        return;
    TSiteSectionElement *section = SectionOfTab(m_tabs, tab);
    if (!section || section->fReadOnly)
        return;
    // Copied because the section is freed before deleteSectionFromSites needs its name.
    const QString name = section->Name();
    if (!confirm(deleteSectionQuestion(name)))
        return;
    BusyCursor busy;
    FSectionFilter.clear();
    // Read before the removal, since removeTab moves the selection itself. If tab 2 of 3 was
    // selected and is deleted, two remain and tab 1 is chosen.
    const bool wasSelected = m_tabs->currentIndex() == tab;
    {
        const QSignalBlocker block(m_tabs);
        // The tab lets go of its section before the section is freed.
        m_tabs->removeTab(tab);
        // The section's own Index is used, not `tab`, as tab order and list order can differ.
        list->DeleteItem(section->Index, true);
        list->fModified = true;
        // The tab that takes the deleted one's place, or the one before it when it was the last.
        if (wasSelected && m_tabs->count() > 0)
            m_tabs->setCurrentIndex(tab < m_tabs->count() ? tab : tab - 1);
    }
    deleteSectionFromSites(name);
    // Done before SaveList, so the saved list carries the closed-up tab positions.
    if (m_renumberAfterDelete)
        UpdateSectionsListItems();
    m_tabs->Refresh();
    QString error;
    // A failed save is reported, but the filter and buttons are still refreshed, as the section is
    // already gone from memory.
    if (!list->SaveList(&error))
        showError(error);
    // The tab change above was made with signals blocked, so the filter is worked out and applied
    // here by hand.
    FSectionFilter = filterOfTab(m_tabs->currentIndex());
    DoPhilterList();
    UpdateButtonState();
}

// --- columns --------------------------------------------------------------------------------------

int MonitorWindowBase::pickAutoColumn() const
{
    // Finds the visible column furthest right on screen, whatever its logical index; -1 when all
    // are hidden. With the screen order 0, 2, 1 and column 1 hidden, it gives 2.
    const QHeaderView *header = m_list->header();
    int pick = -1;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i) && (pick < 0 || header->visualIndex(i) > header->visualIndex(pick)))
            pick = i;
    return pick;
}

void MonitorWindowBase::SetAutoIndexColumn()
{
    const int pick = pickAutoColumn();
    m_autoIndex = pick;
    QHeaderView *header = m_list->header();
    if (pick >= 0 && header->sectionSize(pick) < kMinAutoColumnWidth) {
        // The former value is put back rather than false, so a call made while a layout is being
        // applied does not end that state early.
        const bool was = m_applyingLayout;
        m_applyingLayout = true;
        header->resizeSection(pick, kMinAutoColumnWidth);
        m_applyingLayout = was;
    }
}

void MonitorWindowBase::applyColumnLayout()
{
    MonitorGridColumns &columns = gridColumns();
    QHeaderView *header = m_list->header();
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    // Only columns known to both the stored set and the header are touched, should the two counts
    // differ.
    const int count = std::min(columns.Count(), header->count());
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Turns stored positions into a left-to-right order: positions 2, 0, 1 for columns 0, 1, 2
    // give 1, 2, 0. Being stable, equal positions keep the columns' index order.
    std::stable_sort(order.begin(), order.end(),
                     [&columns](int a, int b) { return columns.Position(a) < columns.Position(b); });
    // Filling the places from the left means each move comes from the same place or further right,
    // so columns already placed stay put.
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    for (int i = 0; i < count; ++i) {
        header->setSectionHidden(i, !columns.Visible(i));
        header->resizeSection(i, std::max(int(kMinColumnWidth), columns.Width(i)));
    }
    // Captions of this language stay whole (the stored widths are kept).
    m_list->SubHeader()->FitSectionsToTexts();
    m_applyingLayout = was;
}

void MonitorWindowBase::uListHeaderDragged()
{
    MonitorGridColumns &columns = gridColumns();
    QHeaderView *header = m_list->header();
    bool saved = true;
    try {
        // Dragging one column shifts those it passes, so every position is stored, not just the
        // moved one's.
        for (int i = 0; i < std::min(columns.Count(), header->count()); ++i) {
            columns.SetPosition(i, header->visualIndex(i));
            if (!columns.SavePosWidth(i))
                saved = false;
        }
    } catch (...) {
    }
    // The move may have put another column at the right edge, and that one now fills the width.
    SetAutoIndexColumn();
    columnLayoutChanged(saved);
}

// Lists shown columns first, then hidden ones, with a separator only when both groups have
// entries. visualOrder takes them in screen order instead of index order.
void MonitorWindowBase::fillColumnsMenu(QMenu *menu, bool visualOrder, const std::function<QString()> &itemName,
                                        const std::function<void(int column)> &handler)
{
    MonitorGridColumns &columns = gridColumns();
    QHeaderView *header = m_list->header();
    std::vector<int> shown, hidden;
    for (int i = 0; i < std::min(columns.Count(), header->count()); ++i) {
        const int column = visualOrder ? header->logicalIndex(i) : i;
        (header->isSectionHidden(column) ? hidden : shown).push_back(column);
    }
    const auto add = [&](int column) {
        const QString title = columns.Title(column);
        QAction *item = menu->addAction(title);
        if (itemName)
            item->setObjectName(itemName());
        item->setToolTip(title);
        item->setProperty("Tag", column);
        // The handler is copied into the connection, because the menu item outlives this call.
        connect(item, &QAction::triggered, this, [handler, column] { handler(column); });
    };
    for (int column : shown)
        add(column);
    if (!shown.empty() && !hidden.empty())
        menu->addSeparator();
    for (int column : hidden)
        add(column);
}

void MonitorWindowBase::CreateHeaderMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    MonitorGridColumns &columns = gridColumns();
    QHeaderView *header = m_list->header();
    for (int i = 0; i < std::min(columns.Count(), header->count()); ++i) {
        QAction *item = menu->addAction(columns.Title(i));
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(i));
        item->setData(i);
        item->setObjectName(m_headerItemPrefix + QString::number(i));
        // Qt flips a checkable action before it sends triggered, so DoShowHideColumn reads the
        // state the user wants, not the old one.
        connect(item, &QAction::triggered, this, [this, item] { DoShowHideColumn(item); });
    }
}

void MonitorWindowBase::DoShowHideColumn(QAction *item)
{
    MonitorGridColumns &columns = gridColumns();
    // No item gives -1, which the range test below turns away.
    const int column = item ? item->data().toInt() : -1;
    QHeaderView *header = m_list->header();
    if (column < 0 || column >= std::min(columns.Count(), header->count()))
        return;
    // When the header already matches the check mark, nothing is stored or redrawn.
    if (item->isChecked() == !header->isSectionHidden(column))
        return;
    header->setSectionHidden(column, !item->isChecked());
    columns.SetVisible(column, item->isChecked());
    const bool saved = columns.SavePosWidth(column);
    // Hiding the last column, or showing one beyond it, changes which column fills the width.
    SetAutoIndexColumn();
    columnLayoutChanged(saved);
    m_list->viewport()->update();
}

// --- parameters -----------------------------------------------------------------------------------

void MonitorWindowBase::LoadParams()
{
    const TMemIniFile ini(FParamsFile);
    // Without a stored value this is -1, which activeTabAfterLoad turns into the first tab.
    FActiveSection = ini.ReadInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), -1);
    readParams(ini);
}

void MonitorWindowBase::SaveParams()
{
    // With tabs but none selected, the last one is stored; without tabs, -1 is.
    int index = m_tabs->currentIndex();
    if (index < 0 && m_tabs->count() > 0)
        index = m_tabs->count() - 1;
    FActiveSection = index;
    // Read again: the graph window keeps its own section in the same file.
    TMemIniFile ini(FParamsFile);
    // If the file could not be read, nothing is written, so its other sections are not replaced by
    // an almost empty copy.
    if (!ini.LoadError().isEmpty()) {
        qWarning() << "pow.ini:" << ini.LoadError();
        return;
    }
    ini.WriteInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), index);
    writeParams(ini);
    (void)ini.UpdateFileOrNote();
}

} // namespace qx
