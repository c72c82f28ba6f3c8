/*
 * Shows the monitored sites as a grid, one row per site and one column per indicator, with section
 * tabs, a text filter, sorting and note balloons. The constructor builds the controls, takes the
 * folder lock, creates the lists and starts the loader, which then drives the window through its
 * step methods from PrepereToLoad to FinishedLoad. Rows pass from FSites through m_model and
 * m_proxy to m_list, so a grid row must be mapped back before it can name a site. The model keeps
 * plain pointers into the lists; tear-down therefore stops the loader, saves, and empties the
 * model before the lists are freed.
 */
#include "MonitorFullAnalizURLForm.h"

#include "MonitorGrid.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/ui/SiteIcons.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/FilterBox.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellServices.h"
#include "sitemonitor/loader/MonitorSiteSections.h"
#include "sitemonitor/loader/MonitorStrings.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/view/MonitorCommandStates.h"
#include "sitemonitor/view/ViewStrings.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Compared with a column's FType: such a column has an undivided header and is the one whose cells
// offer note balloons.
constexpr int kTypeAddress = 2;
// Index into builtInImages(), used as the fallback picture in CreateURLList, so the order of that
// vector must not change without this number.
constexpr int kNoIconImage = 4;
constexpr int kWindowImage = 3;

// The fallback serves twice: as the answer when there is no settings store, and as the default
// handed to the store for the control's value.
bool setting(const char *control, bool fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->BoolOf(QLatin1String(control)) : fallback;
}

// ImageList1: pictures 0 to 4 are the window's own (3 the window icon, 4 a site without an icon).
QVector<QIcon> builtInImages()
{
    QStyle *style = QApplication::style();
    return {style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon),
            style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_ComputerIcon),
            style->standardIcon(QStyle::SP_FileIcon)};
}

} // namespace

TMonitorFullAnalizURLForm::TMonitorFullAnalizURLForm(QWidget *parent)
    : qx::MonitorWindowBase(parent, "projects/full_c_analiz/pow.ini")
{
    setObjectName(QStringLiteral("TMonitorFullAnalizURLForm"));
    // Closing the window deletes it, so the destructor and its tear-down run on close; pointers to
    // the window must not be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Мониторинг показателей сайта"));
    buildControls();
    LoadFormLanguage(this);

    FUpdatesList = std::make_unique<TEngineUpdatesList>();
    UpdateGeneralUpdatesStatus();
    SetLoadState(0);

    // Another window or process works on the folder: nothing is read or written.
    QString error;
    const QString folder = qx::MonitorFolder();
    // The lock is taken before LoadParams and kept in a member until the end of freeLists, so it
    // covers the reading, the whole working time and the final save.
    m_folderLock = qx::MonitorFolderLock::Acquire(folder, &error);
    if (!m_folderLock) {
        // Without the lock the window stays in the loading state, and FSites, FColumns and FLoader
        // remain null; methods that can run in this state have to test for that. The message waits
        // for the event loop, so the constructor returns first, and it is dropped if the window is
        // destroyed before then.
        SetLoadState(Loading);
        QTimer::singleShot(0, this, [this, error] { qx::AskMonitor(this, error, TDefaultMessageBox::mError); });
        return;
    }
    LoadParams();
    FProxyList = std::make_unique<TProxySwitcherList>(qx::DataPath(QStringLiteral("projects/list/fm_l_hismon_px.ini")));
    const TLacaleAppObject *language = ::LacaleAppObject();
    const QString suffix = language ? language->GetLanguagePriffex() : QString();
    // With no language object the window counts as Russian, the same as language number 0, and the
    // file suffix is empty.
    const bool russian = !language || language->Language() == 0;
    FSections = std::make_unique<TSiteSectionElements>();
    // The adapter refers to the object inside FSections, so it has to be created after it and
    // released before it; FSites in turn receives a plain pointer to the adapter.
    m_sectionsAdapter = std::make_unique<qx::MonitorSiteSections>(*FSections);
    FSites = std::make_unique<TURLListElements>(folder, suffix, m_sectionsAdapter.get());
    FColumns = std::make_unique<TColumnListElements>(folder, suffix);
    // The loader gets plain pointers to the lists, which stay owned by this window and must
    // outlive it. With CheckBox35 off it receives null in place of the updates list.
    FLoader = std::make_unique<TFullParamsMonitorLoader>(
        this, m_sectionsAdapter.get(), FSites.get(), FColumns.get(),
        setting("CheckBox35", true) ? FUpdatesList.get() : nullptr, FProxyList.get(), russian);
    // Started last, once FLoader is assigned: steps guarded by stepsAllowed() would be ignored
    // while that pointer is still null.
    FLoader->ProcessLoad();
}

void TMonitorFullAnalizURLForm::buildControls()
{
    m_updateMenu = new QMenu(this);
    m_updateMenu->setObjectName(QStringLiteral("UpdateMenu"));
    m_popup2 = new QMenu(this);
    m_popup2->setObjectName(QStringLiteral("PopupMenu2"));
    // The names are keys: the click table and setUpdateButtons below find the buttons by these
    // strings, so a renamed button has to be changed in both places.
    static const qx::MonitorToolButton buttons[] = {
        {"AddB", u"Добавить URL|", "list-add"},
        {"DelB", u"Удалить сайт (Del)", "list-remove"},
        {nullptr, nullptr, nullptr},
        {"UpdateB", u"Выполнить обновление параметров сайта\\сайтов", "system-run"},
        {"UpdateB2", u"Обновить выделенные сайты (Shift+U)", "view-refresh"},
        {nullptr, nullptr, nullptr},
        {"graphB", u"График изменения значений показателей", "utilities-system-monitor"},
        {"HistoryB", u"История проверок сайта", "document-open-recent"},
        {nullptr, nullptr, nullptr},
        {"ToolButton5", u"Управление списком прокси серверов (Ctrl+P)", "network-server"},
    };
    QToolBar *bar = addToolBar(buttons, int(std::size(buttons)));
    // Typing narrows the grid to the sites whose host or note holds the text (within the section's tab).
    bar->addSeparator();
    m_filterBox = new qx::FilterBox(bar);
    m_filterBox->setMaximumWidth(260);
    bar->addWidget(m_filterBox);
    const std::pair<const char *, std::function<void()>> clicks[] = {
        {"AddB", [this] { RunCommand(QStringLiteral("AddBClick"), 0); }},
        {"DelB", [this] { N14Click(); }},
        {"UpdateB2", [this] { UpdateURLList(-2); }},
        {"graphB", [this] { graphBClick(); }},
        {"HistoryB", [this] { HistoryBClick(); }},
        {"ToolButton5", [this] { RunCommand(QStringLiteral("N15Click"), 0); }},
    };
    // The connection stores its own copy of the function, so the local table may go out of scope.
    // UpdateB is not in it because setUpdateButtons handles that button together with its menu.
    for (const auto &[name, click] : clicks)
        connect(OwnCommands().Button(QLatin1String(name)), &QAbstractButton::clicked, this, click);
    setUpdateButtons("UpdateB", m_updateMenu, "UpdateB2");
    addUpdatesPanel("Panel1", qx::str::fm_updates_hint.Text(), false);
    createGrid();
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Without tracking, Qt reports mouse moves only while a button is held, and the note balloons
    // would not react to hovering. The events arrive at the viewport, which is why the filter is
    // installed there and not on the view.
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    m_model = new qx::MonitorSitesModel(this);
    m_model->SetImages(builtInImages());
    // The layout goes to the column index, written once the change is over.
    m_gridColumns = std::make_unique<qx::GridColumnFields<TColumnListElement>>(
        [this](int i) { return m_model->Column(i); }, [this] { return m_model->columnCount(); },
        qx::GridColumnFields<TColumnListElement>::Fields{&TColumnListElement::FPosition, &TColumnListElement::FWidth,
                                                         &TColumnListElement::FVisible},
        [](const TColumnListElement &c) { return c.Title(); },
        [](TColumnListElement &c) {
            c.SavePosWidth();
            return true;
        });
    m_proxy = new qx::MonitorSitesProxy(this);
    m_proxy->setSourceModel(m_model);
    // Changed data does not sort or filter the rows again by itself, so rows do not jump while
    // values are updated. Sorting is asked for in uListHeaderClick and the section filter is
    // applied in DoPhilterList.
    m_proxy->setDynamicSortFilter(false);
    m_list->setModel(m_proxy);
    // The delegate gets a function and not a finished value, so it can ask for the current
    // settings whenever it needs them.
    m_list->setItemDelegate(new qx::MonitorCellDelegate(m_list, [this] { return cellOptions(); }));
    addGrid(true);
    QHeaderView *header = m_list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means that no column carries the sort arrow until the first header click.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { uListHeaderClick(column); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        m_popup2->popup(m_list->viewport()->mapToGlobal(pos));
    });
    // setModel gives the view a new selection model, so these connections must come after it. The
    // current row is followed as well, because it can move without the selection changing.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    connect(m_filterBox, &qx::FilterBox::FilterChanged, this, [this](const QString &text) {
        m_proxy->SetTextFilter(text);
        UpdateButtonState();
    });
    addSectionTabs();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // A note appears after the mouse has rested for half a second: each move over the grid stops
    // this timer, and it starts again only over a cell that has a note.
    m_timer1->setInterval(500);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_widthSave = new QTimer(this);
    // Dragging a column edge produces many width changes; each restarts these 300 ms, so a whole
    // drag ends in one write of the column index.
    m_widthSave->setInterval(300);
    m_widthSave->setSingleShot(true);
    connect(m_widthSave, &QTimer::timeout, this, [this] { saveColumnLayout(); });
    setWindowIcon(builtInImages()[kWindowImage]);
    buildMenus();
}

qx::CellOptions TMonitorFullAnalizURLForm::cellOptions() const
{
    qx::CellOptions o;
    o.showDirCount = setting("CheckBox32", false);
    o.showDirDeviation = setting("CheckBox33", false);
    o.dirDeviationFont = setting("CheckBox34", true);
    return o;
}

bool TMonitorFullAnalizURLForm::stepsAllowed() const
{
    // False before the loader exists and during tear-down. unique_ptr::reset clears the pointer
    // before it deletes the object, so steps served by the loader's destructor already find
    // FLoader null and return.
    return !m_tearingDown && FLoader;
}

// --- loader steps -------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::PrepereToLoad()
{
    if (m_tearingDown)
        return;
    // The stop function looks at FLoader when it is called and not when it is handed over, since
    // the loader may be gone by then.
    beginLoadStatus(qx::str::fm_load_prepare, [this] {
        if (FLoader) {
            qx::BusyCursor busy;
            FLoader->Stop(false);
        }
    });
    clearSectionTabs();
    // The model is emptied before loading starts, so the grid does not draw from pointers to
    // entries the load may replace.
    m_model->Clear();
    SetLoadState(Loading);
}

void TMonitorFullAnalizURLForm::DoStastus(const QString &text, int percent)
{
    loadStatusProgress(text, percent);
}

void TMonitorFullAnalizURLForm::CreateSectionsList()
{
    fillSectionTabs();
}

void TMonitorFullAnalizURLForm::setUpHeaderColumn(int index)
{
    // The model and the header share the same index, so column i of one has to be column i of the
    // other; an index unknown to either is ignored.
    TColumnListElement *element = m_model->Column(index);
    TVirtualTreeColumn *column = m_list->Column(index);
    if (!element || !column)
        return;
    column->ColumnObject = element;
    TVirtualSubColumnItems &sub = column->SubColumns();
    const bool split = element->FType != kTypeAddress;
    // An address column keeps a plain header and needs none of the set-up below. Other types get a
    // title with one or two named parts under it.
    sub.SetActive(split);
    if (!split)
        return;
    sub.SetText(element->Title());
    sub.GeneralStyle().SetColor(qx::MonitorQColor(element->FHg.color));
    sub.GeneralStyle().SetStyle(TFontStyles(element->FHg.style));
    sub.SetAutoCorrectColumnHeight(true);
    sub.SetBreakLineColor(qx::MonitorQColor(element->FSplitLineColor));
    // FBorderLine 1 draws the line on the left and 2 on the right; any other value draws none, and
    // the left position set for it has no effect.
    sub.SetColumnBorderLine(element->FBorderLine == 1 || element->FBorderLine == 2);
    sub.SetColumnBorderPos(element->FBorderLine == 2 ? _kRight : _kLeft);
    sub.SetColumnBorderLineFullHeight(false);
    TSubColumnTextElements &items = sub.Items();
    // The same header column is set up again on a later load; without clearing, its parts would be
    // added a second time.
    items.Clear();
    const bool number = element->FType == 0;
    TSubColumnTextElement *value = items.Add();
    const qx::MonitorFont &valueFont = number ? element->FFirstNumb : element->FStringFontsData;
    value->SetText(number ? element->FIntFontsFistrText : element->FStringFontsSubText);
    value->Style().SetColor(qx::MonitorQColor(valueFont.color));
    value->Style().SetStyle(TFontStyles(valueFont.style));
    // A second part exists for FType 0 and for text columns with FStringAction 3. For example,
    // FType 1 with FStringAction 0 gets one part, and the separator below is then set to an empty
    // text.
    const bool deviation = number || element->FStringAction == 3;
    if (deviation) {
        TSubColumnTextElement *second = items.Add();
        second->SetText(element->FIntFontsSecondText);
        second->Style().SetColor(qx::MonitorQColor(element->FSecondNumb.color));
        second->Style().SetStyle(TFontStyles(element->FSecondNumb.style));
    }
    sub.SplitSubElements().SetText(deviation ? element->FIntFontsSeparationStr : QString());
    sub.SplitSubElements().Style().SetColor(qx::MonitorQColor(element->FSeparation.color));
    sub.SplitSubElements().Style().SetStyle(TFontStyles(element->FSeparation.style));
}

void TMonitorFullAnalizURLForm::CreateHeaderWorkSpace()
{
    // A step may still arrive after the user has stopped the load; it is ignored, so the grid is
    // not filled from a broken-off run.
    if (!stepsAllowed() || !FLoader->Running())
        return;
    applyColumns();
}

void TMonitorFullAnalizURLForm::applyColumns()
{
    // The first function puts the columns into the model in FColumns order and returns their
    // number; the second then works by that index, so the model must be filled before it is
    // called.
    applyGridColumns(
        [this] {
            QVector<TColumnListElement *> columns;
            for (int i = 0; i < FColumns->GetCount(); ++i)
                columns << FColumns->GetColumn_2(i);
            m_model->SetColumns(columns);
            return int(columns.size());
        },
        [this](int i) { setUpHeaderColumn(i); });
}

void TMonitorFullAnalizURLForm::CreateURLList()
{
    if (!stepsAllowed() || !FLoader->Running())
        return;
    QVector<TURLListElement *> sites;
    // The list starts with the built-in pictures, which keeps kNoIconImage valid; site icons are
    // added behind them.
    qx::SitePictures pictures{builtInImages(), {}};
    const int count = FSites->GetCount();
    qx::TShellServices *shell = qx::TShellServices::Instance();
    qx::TLoadStatusSink *status = shell ? shell->LoadStatus() : nullptr;
    // Running() is asked again for each site, so a stop ends the loop early. The sites gathered so
    // far still go to the model, with picture indexes from one Add call per site.
    for (int i = 0; i < count && FLoader->Running(); ++i) {
        // Progress is shown for every 256th site and for the last one: with 600 sites this happens
        // at i = 0, 256, 512 and 599, that is, for sites 1, 257, 513 and 600.
        if (status && (i % 256 == 0 || i + 1 == count))
            status->Progress(qx::str::fm_load_sites, TFullParamsMonitorLoader::GetPosX(count, i + 1));
        TURLListElement *site = FSites->GetURL(i);
        pictures.Add(qx::DecodeSiteIcon(site->Icon()), kNoIconImage);
        sites << site;
    }
    m_model->SetImages(pictures.pictures);
    m_model->SetSites(sites, pictures.indexes);
}

void TMonitorFullAnalizURLForm::TreeUpdateBegin()
{
    gridUpdatesBegin();
}

void TMonitorFullAnalizURLForm::TreeUpdateEnd()
{
    // The argument is false when the load was stopped or the loader is already gone, which tells
    // the base class that the update did not end a running load.
    gridUpdatesEnd(FLoader && FLoader->Running());
}

void TMonitorFullAnalizURLForm::FinishedLoad(const QString &resultText)
{
    if (!loadEnded())
        return;
    if (!resultText.isEmpty()) {
        // After an error the window stays in the loading state and does not become Loaded.
        SetLoadState(Loading);
        // The loader's end step calls this: the error comes once the step has returned.
        qx::AfterWorkerStep(this, [this, resultText] { qx::AskMonitor(this, resultText, TDefaultMessageBox::mError); });
    } else {
        SetLoadState(Loaded);
        // Listed sites whose own file was missing or empty are in the grid without values: said once, so
        // the user can delete them or scan them again.
        if (const QStringList damaged = FLoader ? FLoader->DamagedSites() : QStringList(); !damaged.isEmpty())
            qx::AfterWorkerStep(this, [this, damaged] {
                qx::AskMonitor(this, damaged.join(QLatin1Char('\n')), TDefaultMessageBox::mError);
            });
        if (setting("CheckBox30", true))
            DoShowInfoAboutHiddenColumns();
    }
    // Setting widths makes the header report resizes just as a user's drag does; the flag is up
    // meanwhile so that these can be told from real changes.
    m_applyingLayout = true;
    // A stored width below kMinColumnWidth is raised for display, so a column saved with width 0
    // can still be seen and grabbed.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_list->header()->resizeSection(i, qMax(kMinColumnWidth, m_model->Column(i)->FWidth));
    m_list->SubHeader()->FitSectionsToTexts();
    m_applyingLayout = false;
    SetAutoIndexColumn();
    loadFinished();
}

// --- sections -----------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::DoPhilterList()
{
    m_filterStale = false;
    m_proxy->SetSectionFilter(FSectionFilter);
}

void TMonitorFullAnalizURLForm::RenameSection(const QString &oldName, const QString &newName)
{
    // FSites is null when the folder lock was not obtained.
    if (FSites)
        FSites->RenameSection(oldName, newName);
}

TURLListElement *TMonitorFullAnalizURLForm::siteAt(const QModelIndex &proxyIndex) const
{
    // The row is mapped to the source model first, because sorting and filtering make grid rows
    // differ from model rows.
    return proxyIndex.isValid() ? m_model->Site(m_proxy->mapToSource(proxyIndex).row()) : nullptr;
}

void TMonitorFullAnalizURLForm::SetNewSectionList(const QStringList &sections)
{
    QList<TURLListElement *> sites;
    // The selected sites are collected before anything is changed. Filtering again at the end can
    // hide rows, since a site may no longer belong to the section shown.
    GetURLs(true, true, sites);
    for (TURLListElement *site : sites)
        site->SetNewSectionList(sections);
    m_filterStale = true;
    DoPhilterList();
}

QStringList TMonitorFullAnalizURLForm::FocusedItemSections()
{
    // Works on the current row, which need not be selected; with no current row the list is empty.
    const TURLListElement *site = siteAt(m_list->currentIndex());
    return site ? site->Sections() : QStringList();
}

bool TMonitorFullAnalizURLForm::CheckForSection(const QString &section)
{
    const TURLListElement *site = siteAt(m_list->currentIndex());
    return site && site->CheckForSection(section);
}

int TMonitorFullAnalizURLForm::GetSelectedCount(bool selectedOnly) const
{
    // Counts the rows that pass both the section and the text filter, not all sites.
    if (!selectedOnly)
        return m_proxy->rowCount();
    return qx::SelectedRowCountOf(m_list);
}

TURLListElement *TMonitorFullAnalizURLForm::GetSelectedNode() const
{
    const QList<int> rows = qx::SelectedRowsOf(m_list);
    return rows.isEmpty() ? nullptr : siteAt(m_proxy->index(rows.first(), 0));
}

void TMonitorFullAnalizURLForm::GetURLs(bool visibleOnly, bool selectedOnly, QList<TURLListElement *> &list) const
{
    const qx::SelectedRowMask selection(m_list);
    if (!visibleOnly) {
        // The grid's order with the rows the section filter hides; those are never selected.
        for (int source : m_proxy->SourceRowsInOrder()) {
            // A row hidden by a filter maps to an invalid index. If source row 7 is hidden, it is
            // skipped when selectedOnly is set and added when it is not.
            const QModelIndex shown = m_proxy->mapFromSource(m_model->index(source, 0));
            if (selectedOnly && !(shown.isValid() && selection.Has(shown.row())))
                continue;
            if (TURLListElement *site = m_model->Site(source))
                list << site;
        }
        return;
    }
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (!selectedOnly || selection.Has(row))
            if (TURLListElement *site = siteAt(index))
                list << site;
    }
}

// --- columns ------------------------------------------------------------------------------------

qx::MonitorGridColumns &TMonitorFullAnalizURLForm::gridColumns()
{
    return *m_gridColumns;
}

void TMonitorFullAnalizURLForm::columnLayoutChanged(bool)
{
    saveColumnLayout();
}

void TMonitorFullAnalizURLForm::saveColumnLayout()
{
    // A direct save also covers the changes the timer was waiting to write, so the pending one is
    // cancelled.
    m_widthSave->stop();
    if (!FColumns)
        return;
    QString error;
    if (FColumns->SaveIndex(&error)) {
        m_layoutError.clear();
        return;
    }
    // The same error in a row is reported once, so a folder that cannot be written does not raise
    // a message after each width change. A successful save clears the memory, and the error would
    // then be shown again. The text is stored before the message opens, so a save failing
    // meanwhile compares with it.
    const bool repeated = m_layoutError == error;
    m_layoutError = error;
    if (!repeated)
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
}

void TMonitorFullAnalizURLForm::uListChangeColumnWidth(int column, int width)
{
    TColumnListElement *element = m_model->Column(column);
    // An unchanged width writes nothing and does not restart the timer.
    if (!element || element->FWidth == width)
        return;
    try {
        element->FWidth = width;
        element->SavePosWidth();
    } catch (...) {
    }
    // The column itself is saved at once; only the index that covers the columns waits for the
    // timer.
    m_widthSave->start();
}

void TMonitorFullAnalizURLForm::BuildSubMenu(const QString &builder, int mode, QMenu *menu)
{
    // Menus are chosen by builder name, and a name not known here goes to the base class, so the
    // strings must match those used where the menus are declared.
    if (builder == QLatin1String("CreateHeaderMenu"))
        CreateHeaderMenu(menu);
    else if (builder == QLatin1String("CreateSectionsMenuList"))
        CreateSectionsMenuList(menu, mode);
    else if (builder == QLatin1String("CreateDeleteModifyColumnMenu"))
        CreateDeleteModifyColumnMenu(menu, mode);
    else
        TServiceWindow::BuildSubMenu(builder, mode, menu);
}

void TMonitorFullAnalizURLForm::uListHeaderClick(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // A second click on the same column turns the order round, while a new column keeps the order
    // in use: after column 2 descending, a click on column 3 also sorts descending.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    qx::BusyCursor busy;
    m_list->header()->setSortIndicator(column, m_sortOrder);
    m_proxy->sort(column, m_sortOrder);
}

// --- balloons and status ------------------------------------------------------------------------

bool TMonitorFullAnalizURLForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove)
        uListMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (watched == m_list->viewport() && event->type() == QEvent::Leave)
        hideNote();
    // The event is only observed here; the base class decides whether it goes on to the view, so
    // selection and scrolling keep working.
    return TServiceWindow::eventFilter(watched, event);
}

TURLListElement *TMonitorFullAnalizURLForm::FindHotItemData(const QPoint &pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    const TColumnListElement *column = index.isValid() ? m_model->Column(index.column()) : nullptr;
    TURLListElement *site = siteAt(index);
    if (!column || column->FType != kTypeAddress || !site)
        return nullptr;
    {
        // Hint() is read under the site's own lock, here and in Timer1Timer, because the site can
        // be changed from another thread.
        std::lock_guard guard(site->Lock());
        if (site->Hint().isEmpty())
            return nullptr;
    }
    // The rectangle is stored as a side result: uListMouseMove takes the balloon's anchor from it
    // and Timer1Timer checks the cursor against it. A cell 7 pixels wide or less gives no note.
    FHotCellRect = m_list->visualRect(index);
    return FHotCellRect.width() > 7 ? site : nullptr;
}

void TMonitorFullAnalizURLForm::hideNote()
{
    m_timer1->stop();
    // m_hint also shows the hidden-columns balloon. It is closed here only when FHintShownSite
    // says that a site's note was opened.
    if (FHintShownSite && m_hint->IsShowing())
        m_hint->HideHint();
    FHintShownSite = nullptr;
}

void TMonitorFullAnalizURLForm::uListMouseMove(const QPoint &pos)
{
    m_timer1->stop();
    FHotSite = FindHotItemData(pos);
    FHintMousePos = pos;
    // A note stays while the mouse is on its cell.
    if (FHintShownSite && FHotSite != FHintShownSite)
        hideNote();
    if (FHotSite) {
        FHintAnchor = m_list->viewport()->mapToGlobal(FHotCellRect.topRight());
        m_timer1->start();
    }
}

void TMonitorFullAnalizURLForm::Timer1Timer()
{
    m_timer1->stop();
    if (!FHotSite || (m_hint->IsShowing() && FHotSite == FHintShownSite))
        return;
    // The real cursor position is asked for again, because the mouse may have left the cell
    // without a move event reaching the grid. The rectangle is one pixel larger at the right and
    // bottom to tolerate the edge.
    const QPoint cursor = m_list->viewport()->mapFromGlobal(QCursor::pos());
    if (!FHotCellRect.adjusted(0, 0, 1, 1).contains(cursor))
        return;
    QString note;
    {
        // The text is copied under the lock and the balloon is shown after its release, so a
        // worker needing this site does not wait for the drawing.
        std::lock_guard guard(FHotSite->Lock());
        note = FHotSite->Hint();
    }
    m_hint->ShowHint(qx::NoteHintTitle(FHotSite->ID), note, FHintAnchor);
    FHintShownPos = FHintMousePos;
    FHintShownSite = FHotSite;
}

void TMonitorFullAnalizURLForm::DoShowInfoAboutHiddenColumns()
{
    QStringList hidden;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (const TColumnListElement *element = m_model->Column(i); element && !element->FVisible)
            hidden << element->Title();
    const QString html = qx::HiddenColumnsHtml(hidden);
    if (html.isEmpty())
        return;
    // The balloon points 10 pixels in from the right edge, at header height. For a list at screen
    // position (100, 200), 800 wide with a header 24 high, this gives (890, 177).
    const QPoint at = m_list->mapToGlobal(QPoint(m_list->width() - 10, 1)) - QPoint(0, m_list->header()->height());
    m_hint->ShowHint(qx::str::fm_hidden_title, html, at);
}

// --- tear-down ----------------------------------------------------------------------------------

TMonitorFullAnalizURLForm::~TMonitorFullAnalizURLForm()
{
    // Must be called here and not left to the base destructor: by then this class's members are
    // destroyed and virtual calls no longer reach its overrides.
    TearDown();
}

void TMonitorFullAnalizURLForm::stopWork()
{
    m_timer1->stop();
    // The proxy list is stopped but not freed yet, because the loader holds a pointer to it until
    // it is reset.
    if (FProxyList)
        FProxyList->Stop();
    // The loader first: its destructor stops it and serves its last steps (which now do nothing),
    // so no list below is saved or freed under it.
    FLoader.reset();
}

void TMonitorFullAnalizURLForm::saveOnClose()
{
    // Without the folder's lock nothing was read, and nothing is written.
    if (!m_folderLock)
        return;
    // A width change still waiting for the timer is written now, as the timer will not fire once
    // the window is gone.
    if (m_widthSave->isActive())
        saveColumnLayout();
    QString error;
    // Failures while closing go to the log without a message, and one failed list does not keep
    // the others from being saved.
    if (FSections && !FSections->SaveList(&error))
        qWarning() << "sections:" << error;
    if (FColumns && !FColumns->SaveList(&error))
        qWarning() << "columns:" << error;
    SaveParams();
}

void TMonitorFullAnalizURLForm::freeLists()
{
    // Pointers to sites are dropped and the model is emptied first, so nothing in the grid refers
    // to a freed entry. The lists then go in reverse order of dependence: sites before the adapter
    // they use, and the adapter before the sections it refers to.
    FHotSite = FHintShownSite = nullptr;
    m_model->Clear();
    FProxyList.reset();
    FSites.reset();
    FColumns.reset();
    m_sectionsAdapter.reset();
    FSections.reset();
    // Released last, so another window can take the folder only when this one has finished with
    // its lists.
    m_folderLock.reset();
}
