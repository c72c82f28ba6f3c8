#include "MonitorFullAnalizURLForm.h"

#include "MonitorGrid.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/ui/SiteIcons.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/BalloonHint.h"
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

constexpr int kTypeAddress = 2;
constexpr int kMinColumnWidth = 60;
// The column that fills the remaining width is never narrower.
constexpr int kMinAutoColumnWidth = 100;
constexpr int kNoIconImage = 4;
constexpr int kWindowImage = 3;

bool setting(const char *control, bool fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->BoolOf(QLatin1String(control)) : fallback;
}

qx::TLoadStatusSink *loadStatus()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

// ImageList1: pictures 0 to 4 are the window's own (3 the window icon, 4 a site without an icon).
QVector<QIcon> builtInImages()
{
    QStyle *style = QApplication::style();
    return {style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon),
            style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_ComputerIcon),
            style->standardIcon(QStyle::SP_FileIcon)};
}

struct ToolButton {
    const char *name;
    const char *hint;
    const char *icon; // freedesktop name
};

} // namespace

TMonitorFullAnalizURLForm::TMonitorFullAnalizURLForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TMonitorFullAnalizURLForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Мониторинг показателей сайта"));
    buildControls();
    LoadFormLanguage(this);

    FParamsFile = qx::DataPath(QStringLiteral("projects/full_c_analiz/pow.ini"));
    FUpdatesList = std::make_unique<TEngineUpdatesList>();
    UpdateGeneralUpdatesStatus();
    SetLoadState(0);

    // Another window or process works on the folder: nothing is read or written.
    QString error;
    const QString folder = qx::MonitorFolder();
    m_folderLock = qx::MonitorFolderLock::Acquire(folder, &error);
    if (!m_folderLock) {
        SetLoadState(Loading);
        QTimer::singleShot(0, this, [this, error] { qx::AskMonitor(this, error, TDefaultMessageBox::mError); });
        return;
    }
    LoadParams();
    FProxyList = std::make_unique<TProxySwitcherList>(qx::DataPath(QStringLiteral("projects/list/fm_l_hismon_px.ini")));
    const TLacaleAppObject *language = ::LacaleAppObject();
    const QString suffix = language ? language->GetLanguagePriffex() : QString();
    const bool russian = !language || language->Language() == 0;
    FSections = std::make_unique<TSiteSectionElements>();
    m_sectionsAdapter = std::make_unique<qx::MonitorSiteSections>(*FSections);
    FSites = std::make_unique<TURLListElements>(folder, suffix, m_sectionsAdapter.get());
    FColumns = std::make_unique<TColumnListElements>(folder, suffix);
    FLoader = std::make_unique<TFullParamsMonitorLoader>(
        this, m_sectionsAdapter.get(), FSites.get(), FColumns.get(),
        setting("CheckBox35", true) ? FUpdatesList.get() : nullptr, FProxyList.get(), russian);
    FLoader->ProcessLoad();
}

TMonitorFullAnalizURLForm::~TMonitorFullAnalizURLForm()
{
    TearDown();
}

int TMonitorFullAnalizURLForm::ServiceType() const
{
    return qx::kServiceParamsMonitor;
}

void TMonitorFullAnalizURLForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto *updateMenu = new QMenu(this);
    updateMenu->setObjectName(QStringLiteral("UpdateMenu"));
    m_popup2 = new QMenu(this);
    m_popup2->setObjectName(QStringLiteral("PopupMenu2"));
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("ColumnVisibleMenu"));
    const ToolButton buttons[] = {
        {"AddB", "Добавить URL|", "list-add"},
        {"DelB", "Удалить сайт (Del)", "list-remove"},
        {nullptr, nullptr, nullptr},
        {"UpdateB", "Выполнить обновление параметров сайта\\сайтов", "system-run"},
        {"UpdateB2", "Обновить выделенные сайты (Shift+U)", "view-refresh"},
        {nullptr, nullptr, nullptr},
        {"graphB", "График изминения значений показателей", "utilities-system-monitor"},
        {"HistoryB", "История проверок сайта", "document-open-recent"},
        {nullptr, nullptr, nullptr},
        {"ToolButton5", "Управление списком прокси серверов (Ctrl+P)", "network-server"},
    };
    for (const ToolButton &b : buttons) {
        if (!b.name) {
            m_toolBar->addSeparator();
            continue;
        }
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QString::fromUtf8(b.hint).section(QLatin1Char('|'), 0, 0));
        button->setIcon(qx::ThemeIcon(QLatin1String(b.icon)));
        button->setEnabled(false);
        if (QLatin1String(b.name) == QLatin1String("UpdateB")) {
            button->setMenu(updateMenu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        if (QLatin1String(b.name) == QLatin1String("UpdateB2"))
            button->setProperty("Tag", -2);
        const QString name = QLatin1String(b.name);
        connect(button, &QToolButton::clicked, this, [this, name] {
            if (name == QLatin1String("AddB"))
                RunCommand(QStringLiteral("AddBClick"), 0);
            else if (name == QLatin1String("DelB"))
                N14Click();
            else if (name == QLatin1String("UpdateB2"))
                UpdateURLList(-2);
            else if (name == QLatin1String("graphB"))
                graphBClick();
            else if (name == QLatin1String("HistoryB"))
                HistoryBClick();
            else if (name == QLatin1String("ToolButton5"))
                RunCommand(QStringLiteral("N15Click"), 0);
        });
        m_toolBar->addWidget(button);
    }
    layout->addWidget(m_toolBar);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    m_status = new QLabel(panel);
    m_status->setObjectName(QStringLiteral("UpdatesStatua"));
    m_status->setTextFormat(Qt::RichText);
    connect(m_status, &QLabel::linkHovered, m_status, [this](const QString &link) {
        m_status->setToolTip(link.isEmpty() ? QString() : qx::str::fm_updates_hint.Text());
    });
    panelLayout->addWidget(m_status);
    layout->addWidget(panel);

    m_list = new TSubColumnTreeView(this);
    m_list->setObjectName(QStringLiteral("uList"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    m_model = new qx::MonitorSitesModel(this);
    m_model->SetImages(builtInImages());
    m_proxy = new qx::MonitorSitesProxy(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(false);
    m_list->setModel(m_proxy);
    m_list->setItemDelegate(new qx::MonitorCellDelegate(m_list, [this] { return cellOptions(); }));
    QHeaderView *header = m_list->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applyingLayout)
            uListHeaderDragged();
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_applyingLayout)
            return;
        // The header stretches its last column into whatever room is left, and the user may drag it
        // narrower: the column that fills the width keeps its own minimum. The room it fills is the
        // view's, not the column's: its own width stays for when another column comes after it.
        if (column == autoColumn()) {
            if (width > 0 && width < kMinAutoColumnWidth)
                m_list->header()->resizeSection(column, kMinAutoColumnWidth);
            return;
        }
        uListChangeColumnWidth(column, width);
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { uListHeaderClick(column); });
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint &) {
        CreateHeaderMenu(m_columnMenu);
        m_columnMenu->popup(QCursor::pos());
    });
    layout->addWidget(m_list, 1);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        m_popup2->popup(m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });

    m_tabs = new qx::SectionTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    layout->addWidget(m_tabs);

    m_hint = new qx::BalloonHint(this);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_widthSave = new QTimer(this);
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
    return !m_tearingDown && FLoader;
}

// --- loader steps -------------------------------------------------------------------------------

void TMonitorFullAnalizURLForm::PrepereToLoad()
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus()) {
        status->Begin(qx::str::fm_load_prepare, 100, [this] {
            if (FLoader) {
                qx::BusyCursor busy;
                FLoader->Stop(false);
            }
        });
        m_statusBegun = true;
    }
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->blockSignals(false);
    m_model->Clear();
    SetLoadState(Loading);
}

void TMonitorFullAnalizURLForm::DoStastus(const QString &text, int percent)
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus())
        status->Progress(text, percent);
}

void TMonitorFullAnalizURLForm::CreateSectionsList()
{
    if (m_tearingDown || !FSections)
        return;
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < FSections->GetCount(); ++i) {
        auto *section = static_cast<TSiteSectionElement *>(FSections->GetItem(i));
        const int at = section->fIndexInList;
        if (at >= 0 && at <= m_tabs->count()) {
            m_tabs->insertTab(at, section->Name());
            qx::SetSectionTab(m_tabs, at, section);
        } else {
            qx::AddSectionTab(m_tabs, section);
        }
    }
    if (m_tabs->count() == 1)
        m_tabs->setCurrentIndex(0);
    else if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(FActiveSection >= 0 && FActiveSection < m_tabs->count() ? FActiveSection : 0);
    m_tabs->blockSignals(false);
    // The selected tab's filter; the rows follow at the end of the loading.
    FSectionFilter = filterOfTab(m_tabs->currentIndex());
}

void TMonitorFullAnalizURLForm::setUpHeaderColumn(int index)
{
    TColumnListElement *element = m_model->Column(index);
    TVirtualTreeColumn *column = m_list->Column(index);
    if (!element || !column)
        return;
    column->ColumnObject = element;
    TVirtualSubColumnItems &sub = column->SubColumns();
    const bool split = element->FType != kTypeAddress;
    sub.SetActive(split);
    if (!split)
        return;
    sub.SetText(element->Title());
    sub.GeneralStyle().SetColor(qx::MonitorQColor(element->FHg.color));
    sub.GeneralStyle().SetStyle(TFontStyles(element->FHg.style));
    sub.SetAutoCorrectColumnHeight(true);
    sub.SetBreakLineColor(qx::MonitorQColor(element->FSplitLineColor));
    sub.SetColumnBorderLine(element->FBorderLine == 1 || element->FBorderLine == 2);
    sub.SetColumnBorderPos(element->FBorderLine == 2 ? _kRight : _kLeft);
    sub.SetColumnBorderLineFullHeight(false);
    TSubColumnTextElements &items = sub.Items();
    items.Clear();
    const bool number = element->FType == 0;
    TSubColumnTextElement *value = items.Add();
    const qx::MonitorFont &valueFont = number ? element->FFirstNumb : element->FStringFontsData;
    value->SetText(number ? element->FIntFontsFistrText : element->FStringFontsSubText);
    value->Style().SetColor(qx::MonitorQColor(valueFont.color));
    value->Style().SetStyle(TFontStyles(valueFont.style));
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

void TMonitorFullAnalizURLForm::applyColumnLayout()
{
    QHeaderView *header = m_list->header();
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    QVector<int> order(m_model->columnCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_model->Column(a)->FPosition < m_model->Column(b)->FPosition;
    });
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        TColumnListElement *element = m_model->Column(i);
        header->setSectionHidden(i, !element->FVisible);
        header->resizeSection(i, qMax(kMinColumnWidth, element->FWidth));
    }
    // Captions of this language stay whole (the stored widths are kept).
    m_list->SubHeader()->FitSectionsToTexts();
    m_applyingLayout = was;
}

void TMonitorFullAnalizURLForm::CreateHeaderWorkSpace()
{
    if (!stepsAllowed() || !FLoader->Running())
        return;
    applyColumns();
}

void TMonitorFullAnalizURLForm::applyColumns()
{
    QVector<TColumnListElement *> columns;
    for (int i = 0; i < FColumns->GetCount(); ++i)
        columns << FColumns->GetColumn_2(i);
    m_applyingLayout = true;
    m_model->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setUpHeaderColumn(i);
    applyColumnLayout();
    m_applyingLayout = false;
    SetAutoIndexColumn();
}

void TMonitorFullAnalizURLForm::CreateURLList()
{
    if (!stepsAllowed() || !FLoader->Running())
        return;
    QVector<TURLListElement *> sites;
    QVector<int> images;
    QVector<QIcon> pictures = builtInImages();
    const int count = FSites->GetCount();
    qx::TLoadStatusSink *status = loadStatus();
    for (int i = 0; i < count && FLoader->Running(); ++i) {
        if (status && (i % 256 == 0 || i + 1 == count))
            status->Progress(qx::str::fm_load_sites, TFullParamsMonitorLoader::GetPosX(count, i + 1));
        TURLListElement *site = FSites->GetURL(i);
        const QIcon icon = qx::DecodeSiteIcon(site->Icon());
        if (icon.isNull()) {
            images << kNoIconImage;
        } else {
            images << int(pictures.size());
            pictures << icon;
        }
        sites << site;
    }
    m_model->SetImages(pictures);
    m_model->SetSites(sites, images);
}

void TMonitorFullAnalizURLForm::TreeUpdateBegin()
{
    if (!m_tearingDown)
        m_list->setUpdatesEnabled(false);
}

void TMonitorFullAnalizURLForm::TreeUpdateEnd()
{
    if (m_tearingDown)
        return;
    if (FLoader && FLoader->Running())
        DoPhilterList();
    m_list->setUpdatesEnabled(true);
}

void TMonitorFullAnalizURLForm::FinishedLoad(const QString &resultText)
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus())
        status->End(QStringLiteral("..."));
    m_statusBegun = false;
    m_list->clearSelection();
    m_list->setCurrentIndex(QModelIndex());
    if (!resultText.isEmpty()) {
        SetLoadState(Loading);
        // The loader's end step calls this: the error comes once the step has returned.
        qx::AfterWorkerStep(this, [this, resultText] { qx::AskMonitor(this, resultText, TDefaultMessageBox::mError); });
    } else {
        SetLoadState(Loaded);
        if (setting("CheckBox30", true))
            DoShowInfoAboutHiddenColumns();
    }
    m_applyingLayout = true;
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_list->header()->resizeSection(i, qMax(kMinColumnWidth, m_model->Column(i)->FWidth));
    m_list->SubHeader()->FitSectionsToTexts();
    m_applyingLayout = false;
    SetAutoIndexColumn();
    m_tabs->Refresh(); // the sections counted their sites meanwhile
    UpdateButtonState();
    if (qx::TShellServices *shell = qx::TShellServices::Instance())
        shell->UpdateAllMenuWindow();
    UpdateGeneralUpdatesStatus();
}

// --- sections -----------------------------------------------------------------------------------

QTabBar *TMonitorFullAnalizURLForm::TabSet1()
{
    return m_tabs;
}

QString TMonitorFullAnalizURLForm::filterOfTab(int index) const
{
    const TSiteSectionElement *section = qx::SectionOfTab(m_tabs, index);
    return section && section->fSpecialId < 0 ? section->Name() : QString();
}

void TMonitorFullAnalizURLForm::TabSet1Click()
{
    const QString filter = filterOfTab(m_tabs->currentIndex());
    m_tabs->Refresh();
    if (filter == FSectionFilter && !m_filterStale)
        return;
    FSectionFilter = filter;
    DoPhilterList();
}

void TMonitorFullAnalizURLForm::DoPhilterList()
{
    m_filterStale = false;
    m_proxy->SetSectionFilter(FSectionFilter);
}

void TMonitorFullAnalizURLForm::UpdateSectionsListItems()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (TSiteSectionElement *section = qx::SectionOfTab(m_tabs, i))
            section->SetfIndexInList(i);
}

void TMonitorFullAnalizURLForm::RenameSection(const QString &oldName, const QString &newName)
{
    if (FSites)
        FSites->RenameSection(oldName, newName);
}

TURLListElement *TMonitorFullAnalizURLForm::siteAt(const QModelIndex &proxyIndex) const
{
    return proxyIndex.isValid() ? m_model->Site(m_proxy->mapToSource(proxyIndex).row()) : nullptr;
}

void TMonitorFullAnalizURLForm::SetNewSectionList(const QStringList &sections)
{
    QList<TURLListElement *> sites;
    GetURLs(true, true, sites);
    for (TURLListElement *site : sites)
        site->SetNewSectionList(sections);
    m_filterStale = true;
    DoPhilterList();
}

QStringList TMonitorFullAnalizURLForm::FocusedItemSections()
{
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
    if (!selectedOnly)
        return m_proxy->rowCount();
    return int(m_list->selectionModel()->selectedRows().size());
}

TURLListElement *TMonitorFullAnalizURLForm::GetSelectedNode() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return rows.isEmpty() ? nullptr : siteAt(rows.first());
}

void TMonitorFullAnalizURLForm::GetURLs(bool visibleOnly, bool selectedOnly, QList<TURLListElement *> &list) const
{
    const QItemSelectionModel *selection = m_list->selectionModel();
    if (!visibleOnly) {
        // The grid's order with the rows the section filter hides; those are never selected.
        for (int source : m_proxy->SourceRowsInOrder()) {
            const QModelIndex shown = m_proxy->mapFromSource(m_model->index(source, 0));
            if (selectedOnly && !(shown.isValid() && selection->isRowSelected(shown.row(), QModelIndex())))
                continue;
            if (TURLListElement *site = m_model->Site(source))
                list << site;
        }
        return;
    }
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (!selectedOnly || selection->isRowSelected(row, QModelIndex()))
            if (TURLListElement *site = siteAt(index))
                list << site;
    }
}

// --- columns ------------------------------------------------------------------------------------

int TMonitorFullAnalizURLForm::autoColumn() const
{
    const QHeaderView *header = m_list->header();
    QVector<qx::ColumnPlace> places;
    for (int i = 0; i < m_model->columnCount(); ++i)
        places.push_back({header->visualIndex(i), !header->isSectionHidden(i)});
    return qx::PickAutoSizeColumn(places);
}

void TMonitorFullAnalizURLForm::SetAutoIndexColumn()
{
    const int pick = autoColumn();
    if (pick < 0)
        return;
    m_autoIndex = pick;
    QHeaderView *header = m_list->header();
    if (header->sectionSize(pick) < kMinAutoColumnWidth)
        header->resizeSection(pick, kMinAutoColumnWidth);
}

void TMonitorFullAnalizURLForm::saveColumnLayout()
{
    m_widthSave->stop();
    if (!FColumns)
        return;
    QString error;
    if (FColumns->SaveIndex(&error)) {
        m_layoutError.clear();
        return;
    }
    const bool repeated = m_layoutError == error;
    m_layoutError = error;
    if (!repeated)
        qx::AskMonitor(this, error, TDefaultMessageBox::mError);
}

void TMonitorFullAnalizURLForm::uListHeaderDragged()
{
    QHeaderView *header = m_list->header();
    try {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            TColumnListElement *element = m_model->Column(i);
            if (!element)
                break;
            element->FPosition = header->visualIndex(i);
            element->SavePosWidth();
        }
    } catch (...) {
    }
    SetAutoIndexColumn();
    saveColumnLayout();
}

void TMonitorFullAnalizURLForm::uListChangeColumnWidth(int column, int width)
{
    TColumnListElement *element = m_model->Column(column);
    if (!element || element->FWidth == width)
        return;
    try {
        element->FWidth = width;
        element->SavePosWidth();
    } catch (...) {
    }
    m_widthSave->start();
}

void TMonitorFullAnalizURLForm::CreateHeaderMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    QHeaderView *header = m_list->header();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        QAction *item = menu->addAction(m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(i));
        item->setData(i);
        item->setObjectName(QStringLiteral("hed_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, item] { DoShowHideColumn(item); });
    }
}

void TMonitorFullAnalizURLForm::BuildSubMenu(const QString &builder, int mode, QMenu *menu)
{
    if (builder == QLatin1String("CreateHeaderMenu"))
        CreateHeaderMenu(menu);
    else if (builder == QLatin1String("CreateSectionsMenuList"))
        CreateSectionsMenuList(menu, mode);
    else if (builder == QLatin1String("CreateDeleteModifyColumnMenu"))
        CreateDeleteModifyColumnMenu(menu, mode);
    else
        TServiceWindow::BuildSubMenu(builder, mode, menu);
}

void TMonitorFullAnalizURLForm::DoShowHideColumn(QAction *item)
{
    const int column = item ? item->data().toInt() : -1;
    if (column < 0 || column >= m_model->columnCount())
        return;
    QHeaderView *header = m_list->header();
    const bool hidden = header->isSectionHidden(column);
    if (item->isChecked() == !hidden)
        return;
    header->setSectionHidden(column, !item->isChecked());
    if (TColumnListElement *element = m_model->Column(column)) {
        element->FVisible = item->isChecked();
        element->SavePosWidth();
    }
    SetAutoIndexColumn();
    saveColumnLayout();
    m_list->viewport()->update();
}

void TMonitorFullAnalizURLForm::uListHeaderClick(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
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
        std::lock_guard guard(site->Lock());
        if (site->Hint().isEmpty())
            return nullptr;
    }
    FHotCellRect = m_list->visualRect(index);
    return FHotCellRect.width() > 7 ? site : nullptr;
}

void TMonitorFullAnalizURLForm::hideNote()
{
    m_timer1->stop();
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
    const QPoint cursor = m_list->viewport()->mapFromGlobal(QCursor::pos());
    if (!FHotCellRect.adjusted(0, 0, 1, 1).contains(cursor))
        return;
    QString note;
    {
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
    const QPoint at = m_list->mapToGlobal(QPoint(m_list->width() - 10, 1)) - QPoint(0, m_list->header()->height());
    m_hint->ShowHint(qx::str::fm_hidden_title, html, at);
}

void TMonitorFullAnalizURLForm::UpdateGeneralUpdatesStatus()
{
    if (FUpdatesList)
        m_status->setText(qx::ReadableRichText(FUpdatesList->GetStringFullMonitorParams(), palette().color(QPalette::Window)));
}

// --- parameters and tear-down -------------------------------------------------------------------

void TMonitorFullAnalizURLForm::LoadParams()
{
    const TMemIniFile ini(FParamsFile);
    FActiveSection = ini.ReadInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), -1);
}

void TMonitorFullAnalizURLForm::SaveParams()
{
    int index = m_tabs->currentIndex();
    if (index < 0 && m_tabs->count() > 0)
        index = m_tabs->count() - 1;
    FActiveSection = index;
    // Read again: the graph window keeps its own section in the same file.
    TMemIniFile ini(FParamsFile);
    if (!ini.LoadError().isEmpty()) {
        qWarning() << "pow.ini:" << ini.LoadError();
        return;
    }
    ini.WriteInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), index);
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning() << "pow.ini:" << error;
}

void TMonitorFullAnalizURLForm::closeEvent(QCloseEvent *event)
{
    TearDown();
    event->accept();
}

void TMonitorFullAnalizURLForm::TearDown()
{
    if (m_tearingDown)
        return;
    m_tearingDown = true;
    qx::BusyCursor busy;
    m_timer1->stop();
    m_hint->HideHint();
    if (FUpdatesList)
        FUpdatesList->Stop();
    if (FProxyList)
        FProxyList->Stop();
    // The loader first: its destructor stops it and serves its last steps (which now do nothing),
    // so no list below is saved or freed under it.
    FLoader.reset();
    if (m_statusBegun)
        if (qx::TLoadStatusSink *status = loadStatus())
            status->End(QStringLiteral("..."));
    m_statusBegun = false;
    if (m_folderLock) {
        if (m_widthSave->isActive())
            saveColumnLayout();
        QString error;
        if (FSections && !FSections->SaveList(&error))
            qWarning() << "sections:" << error;
        if (FColumns && !FColumns->SaveList(&error))
            qWarning() << "columns:" << error;
        SaveParams();
    }
    FHotSite = FHintShownSite = nullptr;
    m_model->Clear();
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    FProxyList.reset();
    FUpdatesList.reset();
    FSites.reset();
    FColumns.reset();
    m_sectionsAdapter.reset();
    FSections.reset();
    SetLoadState(0);
    m_folderLock.reset();
}
