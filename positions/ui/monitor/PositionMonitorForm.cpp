#include "PositionMonitorForm.h"

#include "PositionMonitorTree.h"
#include "PositionMonitor_p.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "foundation/ui/treeheader/VirtualTreeColumn.h"
#include "positions/cells/PositionCells.h"
#include "positions/loader/PositionLoaderStrings.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/SiteIcons.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <numeric>

namespace qx::str {
QX_PROGRAM_STRING(pm_window_caption, u"Мониторинг позиций сайта в поисковиках");
QX_PROGRAM_STRING(pm_updates_hint, u"История апдейтов поисковиков Online");
} // namespace qx::str

namespace {

constexpr int kMinColumnWidth = 60;
constexpr int kMinAutoWidth = 100;

} // namespace

bool qx::posmon::Setting(const char *control, bool fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->BoolOf(QLatin1String(control)) : fallback;
}

namespace {

qx::TLoadStatusSink *loadStatus()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

std::atomic<bool> *centredOption()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? &shell->MenuOptions().N150 : nullptr;
}

// The window's message box ("info"): its result code.
int messageBox(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound,
               TDefaultMessageBox::TButtonsM buttons)
{
    TDefaultMessageBox mess1(owner);
    mess1.setObjectName(QStringLiteral("mess1"));
    mess1.SetCaption(QStringLiteral("info"));
    mess1.SetText(text);
    mess1.setsound(sound);
    mess1.setbutton(buttons);
    return mess1.Execute();
}

std::function<void(QWidget *, const QString &)> &errorHook()
{
    static std::function<void(QWidget *, const QString &)> hook;
    return hook;
}

} // namespace

void qx::posmon::ShowError(QWidget *owner, const QString &text)
{
    if (errorHook()) {
        errorHook()(owner, text);
        return;
    }
    (void)messageBox(owner, text, TDefaultMessageBox::mError, TDefaultMessageBox::mOK);
}

namespace {

std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> &askerHook()
{
    static std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> hook;
    return hook;
}

} // namespace

bool qx::posmon::Confirm(QWidget *owner, const QString &text)
{
    if (askerHook())
        return askerHook()(owner, text, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
    return messageBox(owner, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
}

int qx::AskPositionMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons)
{
    if (askerHook())
        return askerHook()(owner, text, buttons);
    const bool question = buttons != TDefaultMessageBox::mOK;
    return messageBox(owner, text, question ? TDefaultMessageBox::mQuestion : TDefaultMessageBox::mInformation,
                      buttons);
}

void qx::posmon::Tell(QWidget *owner, const QString &text)
{
    if (askerHook()) {
        (void)askerHook()(owner, text, TDefaultMessageBox::mOK);
        return;
    }
    (void)messageBox(owner, text, TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK);
}

int qx::posmon::Number(const char *control, int fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    if (!store)
        return fallback;
    bool ok = false;
    const int n = store->ValueOf(QLatin1String(control)).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

namespace {

// The column list could not be written: the layout stays in memory and goes with the next save.
void layoutNotSaved()
{
    qWarning("position monitor: the column layout could not be written");
}

QColor color(TColor c)
{
    return qx::TColorToQColor(int32_t(c));
}

} // namespace

TPositionMonitorForm::TPositionMonitorForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TPositionMonitorForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qx::str::pm_window_caption.Text());
    buildControls();
    buildMenus();
    LoadFormLanguage(this);

    FParamsFile = qx::DataPath(QStringLiteral("projects/engines/pow.ini"));
    FActiveSection = -1;
    FUpdatesList = std::make_unique<TEngineUpdatesList>();
    UpdateGeneralUpdatesStatus();
    LoadParams();
    SetLoadState(0);

    const TLacaleAppObject *language = ::LacaleAppObject();
    const QString suffix = language ? language->GetLanguagePriffex() : QString();
    const bool english = suffix == QLatin1String("_en");
    const QString folder = qx::DataPath(QStringLiteral("projects/engines/"));
    FSections = std::make_unique<TPositionMonitorSections>(folder + QStringLiteral("mr_sectlist") + suffix +
                                                           QStringLiteral(".bin"));
    FSites = std::make_unique<TPositionURLListElements>(folder, suffix, FSections.get());
    FColumns = std::make_unique<TPositionColumnListElements>(folder, suffix);
    FProxyList = std::make_unique<TProxySwitcherList>(folder + QStringLiteral("proxyList.ini"));
    FLoader = qx::MakeWorker<TPositionMonitorLoader>(this, FProxyList.get(), FSites.get(), FColumns.get(),
                                                     qx::posmon::Setting("CheckBox37", true) ? FUpdatesList.get() : nullptr,
                                                     FSections.get(), english);
    FLoader->ProcessAction();
}

TPositionMonitorForm::~TPositionMonitorForm()
{
    TearDown();
}

int TPositionMonitorForm::ServiceType() const
{
    return qx::kServicePositionMonitor;
}

void TPositionMonitorForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    for (const char *name : {"PopupMenu1", "PopupMenu2"})
        new QMenu(this), findChildren<QMenu *>().last()->setObjectName(QLatin1String(name));
    auto *updateMenu = new QMenu(this);
    updateMenu->setObjectName(QStringLiteral("UpdateMenu"));
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("ColumnVisibleMenu"));
    struct Button {
        const char *name;
        const char16_t *hint;
        const char *icon; // freedesktop name
    };
    const Button buttons[] = {
        {"AddB", u"Добавить URL|", "list-add"},
        {"DelB", u"Удалить сайт (Del)", "list-remove"},
        {nullptr, nullptr, nullptr},
        {"AddQuery", u"Добавить запрос\\запросы (Ctrl+Q)", "document-new"},
        {"DelQuery", u"Удалить запрос\\запросы (Shift+Del)", "edit-delete"},
        {nullptr, nullptr, nullptr},
        {"ProxyListB", u"Установка списка прокси серверов для обновления запросов (Ctrl+P)", "network-server"},
        {nullptr, nullptr, nullptr},
        {"UpdateOpt", u"Параметры обновления запросов\\сайтов", "system-run"},
        {"UpdateSel", u"Обновить выделенные запросы\\сайты", "view-refresh"},
        {nullptr, nullptr, nullptr},
        {"HistoryB", u"История проверок сайта (Ctrl+H)", "document-open-recent"},
        {"HistoryBQ", u"История проверок сайта\\запроса (Shift+Ctrl+H)", "view-list-details"},
        {nullptr, nullptr, nullptr},
        {"GraphURL", u"График изминения показателей запросов сайта (Ctrl+G)", "utilities-system-monitor"},
    };
    for (const Button &b : buttons) {
        if (!b.name) {
            m_toolBar->addSeparator();
            continue;
        }
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QString::fromUtf16(b.hint).section(QLatin1Char('|'), 0, 0));
        button->setIcon(qx::ThemeIcon(QLatin1String(b.icon)));
        button->setEnabled(false); // until the states are known
        if (QLatin1String(b.name) == QLatin1String("UpdateOpt")) {
            button->setMenu(updateMenu);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        if (QLatin1String(b.name) == QLatin1String("UpdateSel"))
            button->setProperty("Tag", -2);
        m_toolBar->addWidget(button);
    }
    layout->addWidget(m_toolBar);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    m_status = new QLabel(panel);
    m_status->setObjectName(QStringLiteral("UpdatesStatua"));
    m_status->setTextFormat(Qt::RichText);
    m_status->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_status, &QLabel::linkHovered, m_status, [this](const QString &link) {
        m_status->setToolTip(link.isEmpty() ? QString() : qx::str::pm_updates_hint.Text());
    });
    connect(m_status, &QLabel::linkActivated, this, [](const QString &link) {
        if (qx::TShellServices *shell = qx::TShellServices::Instance())
            shell->GoToWebPage(link);
    });
    panelLayout->addWidget(m_status);
    layout->addWidget(panel);

    m_list = new TSubColumnTreeView(this);
    m_list->setObjectName(QStringLiteral("uList"));
    m_list->setUniformRowHeights(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new qx::PositionTreeModel(this);
    m_model->SetImages(qx::SiteListImages());
    m_list->setModel(m_model);
    m_list->setItemDelegate(new qx::PositionCellDelegate(m_list, [this] { return cellOptions(); }));
    // Rows of one level only: a selection that reaches the other level keeps the current row's level.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                const qx::PositionRow *current = m_model->Row(m_list->currentIndex());
                if (!current)
                    return;
                QItemSelection other;
                for (const QModelIndex &i : selected.indexes())
                    if (const qx::PositionRow *row = m_model->Row(i); row && row->level != current->level)
                        other.select(i, i);
                if (!other.isEmpty())
                    m_list->selectionModel()->select(other, QItemSelectionModel::Deselect);
                UpdateButtonState();
            });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    QHeaderView *header = m_list->header();
    header->setSectionsMovable(true);
    // The last column fills the width; the room it fills is the view's, not the column's, so its own
    // width stays for when another column comes after it.
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applyingLayout)
            uListHeaderDragged();
    });
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int width) {
        if (m_applyingLayout)
            return;
        for (int v = header->count() - 1; v >= 0; --v)
            if (!header->isSectionHidden(header->logicalIndex(v))) {
                if (header->logicalIndex(v) == column)
                    return;
                break;
            }
        uListChangeColumnWidth(column, width);
    });
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint &) {
        CreateHeaderMenu(m_columnMenu);
        m_columnMenu->popup(QCursor::pos());
    });
    layout->addWidget(m_list, 1);

    m_tabs = new qx::SectionTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    layout->addWidget(m_tabs);

    m_hint = new qx::BalloonHint(this);
    setWindowIcon(qx::SiteListImages()[qx::kSiteWindowImage]);
}

qx::PositionCellOptions TPositionMonitorForm::cellOptions() const
{
    qx::PositionCellOptions o;
    o.invertPosition = qx::posmon::Setting("CheckBox87", false);
    o.invertPage = qx::posmon::Setting("CheckBox88", false);
    const std::atomic<bool> *centred = centredOption();
    o.centred = centred ? centred->load() : true;
    return o;
}

bool TPositionMonitorForm::stepsAllowed() const
{
    return !m_tearingDown && FLoader && FLoader->Running();
}

// --- loader steps ---------------------------------------------------------------------------------

void TPositionMonitorForm::PrepereToAction()
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus()) {
        status->Begin(qx::str::pm_load_prepare, 100, [this] {
            if (FLoader)
                FLoader->StopClicked(nullptr);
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

void TPositionMonitorForm::DoURLStatus(const QString &text, int percent)
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus())
        status->Progress(text, percent);
}

void TPositionMonitorForm::CreateSectionsList()
{
    if (m_tearingDown || !FSections)
        return;
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < FSections->GetCount(); ++i) {
        TSiteSectionElement *section = FSections->Item(i);
        const int at = qx::SectionTabInsertIndex(section->fIndexInList, m_tabs->count());
        m_tabs->insertTab(at, section->Name());
        qx::SetSectionTab(m_tabs, at, section);
    }
    m_tabs->setCurrentIndex(qx::SectionActiveTab(m_tabs->count(), FActiveSection));
    m_tabs->blockSignals(false);
    FSectionFilter = filterOfTab(m_tabs->currentIndex());
}

void qx::SetUpPositionHeaderColumn(TSubColumnTreeView *list, int index, TPositionColumnListElement *element)
{
    TVirtualTreeColumn *column = list->Column(index);
    if (!column || !element)
        return;
    column->ColumnObject = element;
    TVirtualSubColumnItems &sub = column->SubColumns();
    sub.SetActive(true);
    sub.SetText(element->Text);
    sub.GeneralStyle().SetColor(color(element->Fonts[0].color));
    sub.GeneralStyle().SetStyle(TFontStyles(element->Fonts[0].style));
    sub.SetAutoCorrectColumnHeight(true);
    sub.SetFHotActive(true);
    sub.SetBreakLineColor(color(element->SplitLineColor));
    sub.SetColumnBorderLine(element->BorderLine > 0);
    sub.SetColumnBorderPos(element->BorderLine == 2 ? _kRight : _kLeft);
    sub.SetColumnBorderLineFullHeight(false);
    TSubColumnTextElements &items = sub.Items();
    items.Clear();
    const auto add = [&items, element](int subText, int font) {
        TSubColumnTextElement *item = items.Add();
        item->SetText(element->SubTexts[size_t(subText)]);
        item->Style().SetColor(color(element->Fonts[size_t(font)].color));
        item->Style().SetStyle(TFontStyles(element->Fonts[size_t(font)].style));
    };
    add(0, 1);
    const bool engine = element->ColumnType == qx::pctEngine;
    if (engine) {
        add(1, 4);
        add(2, 7);
        add(3, 8);
    }
    sub.SplitSubElements().SetText(engine ? element->SubTexts[4] : QString());
    sub.SplitSubElements().Style().SetColor(color(element->Fonts[9].color));
    sub.SplitSubElements().Style().SetStyle(TFontStyles(element->Fonts[9].style));
}

void TPositionMonitorForm::applyColumnLayout()
{
    QHeaderView *header = m_list->header();
    const bool was = m_applyingLayout;
    m_applyingLayout = true;
    QVector<int> order(m_model->columnCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_model->Column(a)->Position < m_model->Column(b)->Position; });
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const TPositionColumnListElement *element = m_model->Column(i);
        header->setSectionHidden(i, !element->Visible);
        header->resizeSection(i, std::max(kMinColumnWidth, int(element->Width)));
    }
    // Captions of this language stay whole (the stored widths are kept).
    m_list->SubHeader()->FitSectionsToTexts();
    m_applyingLayout = was;
}

void TPositionMonitorForm::CreateHeaderWorkSpace()
{
    if (stepsAllowed())
        fillHeader();
}

void TPositionMonitorForm::fillHeader()
{
    QVector<TPositionColumnListElement *> columns;
    for (int i = 0; i < FColumns->GetCount(); ++i)
        columns << FColumns->GetColumn(i);
    m_applyingLayout = true;
    m_model->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        qx::SetUpPositionHeaderColumn(m_list, i, columns[i]);
    applyColumnLayout();
    m_applyingLayout = false;
    SetAutoIndexColumn();
}

void TPositionMonitorForm::CreateURLsList()
{
    if (stepsAllowed())
        fillTree();
}

void TPositionMonitorForm::fillTree()
{
    QVector<TPositionURLListElement *> sites;
    QVector<int> images;
    QVector<QIcon> pictures = qx::SiteListImages();
    const int count = FSites->GetCount();
    qx::TLoadStatusSink *status = loadStatus();
    const bool loading = FLoader && FLoader->Running();
    for (int i = 0; i < count && (!loading || FLoader->Running()); ++i) {
        if (loading && status && (i % 256 == 0 || i + 1 == count))
            status->Progress(qx::str::pm_load_sites, int(FLoader->GetPosX(i + 1, count)));
        TPositionURLListElement *site = FSites->GetURL(i);
        QByteArray icon;
        {
            std::lock_guard guard(site->Lock());
            icon = site->Icon;
        }
        const QIcon picture = qx::DecodeSiteIcon(icon);
        if (picture.isNull()) {
            images << qx::kSiteNoIconImage;
        } else {
            images << int(pictures.size());
            pictures << picture;
        }
        sites << site;
    }
    m_model->SetImages(pictures);
    m_model->SetSites(sites, images);
    m_list->expandAll();
}

void TPositionMonitorForm::TreeUpdateBegin()
{
    if (!m_tearingDown)
        m_list->setUpdatesEnabled(false);
}

void TPositionMonitorForm::TreeUpdateEnd(bool running)
{
    if (m_tearingDown)
        return;
    if (running)
        DoPhilterList();
    m_list->setUpdatesEnabled(true);
}

void TPositionMonitorForm::FinishedAction(const QString &error)
{
    if (m_tearingDown)
        return;
    if (qx::TLoadStatusSink *status = loadStatus())
        status->End(QStringLiteral("..."));
    m_statusBegun = false;
    m_list->clearSelection();
    m_list->setCurrentIndex(QModelIndex());
    if (FLoader)
        for (const QString &id : FLoader->SkippedIds())
            qWarning().noquote() << QString(qx::str::pm_bad_id.Text()).replace(QStringLiteral("%s"), id);
    if (!error.isEmpty()) {
        SetLoadState(Loading);
        // The loader's end step calls this: the error comes once the step has returned.
        qx::AfterWorkerStep(this, [this, error] { qx::posmon::ShowError(this, error); });
    } else {
        SetLoadState(Loaded);
        if (qx::posmon::Setting("CheckBox49", false))
            DoShowInfoAboutHiddenColumns();
    }
    m_tabs->Refresh(); // the sections counted their sites meanwhile
    UpdateButtonState();
    if (qx::TShellServices *shell = qx::TShellServices::Instance())
        shell->UpdateAllMenuWindow();
    UpdateGeneralUpdatesStatus();
}

// --- sections -------------------------------------------------------------------------------------

QTabBar *TPositionMonitorForm::TabSet1()
{
    return m_tabs;
}

TSiteSectionElements *TPositionMonitorForm::SectionsList()
{
    return FSections.get();
}

QString TPositionMonitorForm::filterOfTab(int index) const
{
    const TSiteSectionElement *section = qx::SectionOfTab(m_tabs, index);
    return section && section->fSpecialId < 0 ? section->Name() : QString();
}

void TPositionMonitorForm::TabSet1Click()
{
    const QString filter = filterOfTab(m_tabs->currentIndex());
    m_tabs->Refresh();
    if (filter == FSectionFilter && !m_filterStale)
        return;
    FSectionFilter = filter;
    DoPhilterList();
}

void TPositionMonitorForm::DoPhilterList()
{
    m_filterStale = false;
    QItemSelectionModel *selection = m_list->selectionModel();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex siteIndex = m_model->index(r, 0);
        const qx::PositionRow *row = m_model->Row(siteIndex);
        bool visible = FSectionFilter.isEmpty();
        if (!visible && row && row->site) {
            std::lock_guard guard(row->site->Lock());
            visible = row->site->Sections.contains(FSectionFilter, Qt::CaseInsensitive);
        }
        m_list->setRowHidden(r, QModelIndex(), !visible);
        if (visible)
            continue;
        selection->select(siteIndex, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        for (int q = 0; q < m_model->rowCount(siteIndex); ++q)
            selection->select(m_model->index(q, 0, siteIndex), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (qx::TShellServices *shell = qx::TShellServices::Instance())
        shell->UpdateAllMenuWindow();
}

void TPositionMonitorForm::UpdateSectionsListItems()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (TSiteSectionElement *section = qx::SectionOfTab(m_tabs, i))
            section->SetfIndexInList(i);
}

void TPositionMonitorForm::RenameSection(const QString &oldName, const QString &newName)
{
    if (FSites)
        FSites->RenameSection(oldName, newName);
}

TPositionURLListElement *TPositionMonitorForm::siteAt(const QModelIndex &index) const
{
    const qx::PositionRow *row = m_model->Row(index);
    return row ? row->site : nullptr;
}

int TPositionMonitorForm::SelectedSitesCount()
{
    int count = 0;
    for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
        if (const qx::PositionRow *row = m_model->Row(i); row && row->level == 0)
            ++count;
    return count;
}

void TPositionMonitorForm::SetNewSectionList(const QStringList &sections)
{
    for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
        if (const qx::PositionRow *row = m_model->Row(i); row && row->level == 0 && !m_list->isRowHidden(i.row(), {}))
            row->site->SetNewSectionList(sections);
    m_filterStale = true;
    DoPhilterList();
}

QStringList TPositionMonitorForm::FocusedItemSections()
{
    TPositionURLListElement *site = siteAt(m_list->currentIndex());
    if (!site)
        return {};
    std::lock_guard guard(site->Lock());
    return site->Sections;
}

bool TPositionMonitorForm::CheckForSection(const QString &section)
{
    return FocusedItemSections().contains(section, Qt::CaseInsensitive);
}

// --- columns --------------------------------------------------------------------------------------

void TPositionMonitorForm::SetAutoIndexColumn()
{
    QHeaderView *header = m_list->header();
    int pick = -1;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!header->isSectionHidden(i) && (pick < 0 || header->visualIndex(i) > header->visualIndex(pick)))
            pick = i;
    m_autoIndex = pick;
    if (pick >= 0 && header->sectionSize(pick) < kMinAutoWidth) {
        const bool was = m_applyingLayout;
        m_applyingLayout = true;
        header->resizeSection(pick, kMinAutoWidth);
        m_applyingLayout = was;
    }
}

void TPositionMonitorForm::uListHeaderDragged()
{
    QHeaderView *header = m_list->header();
    bool saved = true;
    try {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            TPositionColumnListElement *element = m_model->Column(i);
            element->Position = header->visualIndex(i);
            if (!element->SavePosWidth())
                saved = false;
        }
    } catch (...) {
    }
    if (!saved)
        layoutNotSaved();
    SetAutoIndexColumn();
}

void TPositionMonitorForm::uListChangeColumnWidth(int column, int width)
{
    TPositionColumnListElement *element = m_model->Column(column);
    if (!element || element->Width == width || width <= 0)
        return;
    try {
        element->Width = width;
        if (!element->SavePosWidth())
            layoutNotSaved();
    } catch (...) {
    }
    m_list->doItemsLayout();
}

void TPositionMonitorForm::CreateHeaderMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    QHeaderView *header = m_list->header();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        QAction *item = menu->addAction(m_model->Column(i)->Text);
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(i));
        item->setData(i);
        item->setObjectName(QStringLiteral("hed_p_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, item] { DoShowHideColumn(item); });
    }
}

void TPositionMonitorForm::DoShowHideColumn(QAction *item)
{
    const int column = item ? item->data().toInt() : -1;
    if (column < 0 || column >= m_model->columnCount())
        return;
    QHeaderView *header = m_list->header();
    if (item->isChecked() == !header->isSectionHidden(column))
        return;
    header->setSectionHidden(column, !item->isChecked());
    if (TPositionColumnListElement *element = m_model->Column(column)) {
        element->Visible = item->isChecked();
        if (!element->SavePosWidth())
            layoutNotSaved();
    }
    SetAutoIndexColumn();
    m_list->viewport()->update();
}

void TPositionMonitorForm::DoShowInfoAboutHiddenColumns()
{
    QStringList hidden;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (m_list->header()->isSectionHidden(i))
            hidden << m_model->Column(i)->Text;
    const QString html = qx::cells::HiddenColumnsHtml(hidden);
    if (html.isEmpty())
        return;
    const QPoint at = m_list->mapToGlobal(QPoint(m_list->width() - 10, 1));
    m_hint->ShowHint(qx::cells::HiddenColumnsTitle(), html, at);
}

void TPositionMonitorForm::UpdateGeneralUpdatesStatus()
{
    if (FUpdatesList)
        m_status->setText(qx::ReadableRichText(FUpdatesList->GetStringFullMonitorParams(), palette().color(QPalette::Window)));
}

// --- parameters and tear-down ---------------------------------------------------------------------

void TPositionMonitorForm::LoadParams()
{
    const TMemIniFile ini(FParamsFile);
    FActiveSection = ini.ReadInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), -1);
    const bool left = ini.ReadBool(QStringLiteral("PosEnginesType"), QStringLiteral("Left"), false);
    const bool centre = ini.ReadBool(QStringLiteral("PosEnginesType"), QStringLiteral("Center"), true);
    if (std::atomic<bool> *centred = centredOption())
        centred->store(centre || !left);
}

void TPositionMonitorForm::SaveParams()
{
    int index = m_tabs->currentIndex();
    if (index < 0 && m_tabs->count() > 0)
        index = m_tabs->count() - 1;
    FActiveSection = index;
    TMemIniFile ini(FParamsFile);
    if (!ini.LoadError().isEmpty()) {
        qWarning() << "pow.ini:" << ini.LoadError();
        return;
    }
    const std::atomic<bool> *centred = centredOption();
    const bool centre = centred ? centred->load() : true;
    ini.WriteInteger(QStringLiteral("hts"), QStringLiteral("ActiveSection"), index);
    ini.WriteBool(QStringLiteral("PosEnginesType"), QStringLiteral("Left"), !centre);
    ini.WriteBool(QStringLiteral("PosEnginesType"), QStringLiteral("Center"), centre);
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning() << "pow.ini:" << error;
}

void TPositionMonitorForm::closeEvent(QCloseEvent *event)
{
    TearDown();
    event->accept();
}

void TPositionMonitorForm::TearDown()
{
    if (m_tearingDown)
        return;
    m_tearingDown = true;
    qx::BusyCursor busy;
    m_hint->HideHint();
    if (FUpdatesList)
        FUpdatesList->Stop();
    // The loader first: letting go of it stops it and serves its last steps (which now do nothing),
    // so no list below is saved or freed under it.
    FLoader.reset();
    if (m_statusBegun)
        if (qx::TLoadStatusSink *status = loadStatus())
            status->End(QStringLiteral("..."));
    m_statusBegun = false;
    QString error;
    if (FSections && !FSections->SaveList(&error))
        qWarning() << "sections:" << error;
    if (FColumns && !FColumns->SaveList())
        qWarning() << "columns: a column was not saved";
    SaveParams();
    m_model->Clear();
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    FProxyList.reset();
    FUpdatesList.reset();
    FSites.reset();
    FColumns.reset();
    FSections.reset();
    SetLoadState(0);
}

void qx::SetPositionMonitorAsker(std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> asker)
{
    askerHook() = asker;
    // The progress windows tell their run's end through the monitors' asker: the same answers.
    if (asker)
        qx::SetMonitorAsker([asker](QWidget *owner, const QString &text, TDefaultMessageBox::TSound,
                                    TDefaultMessageBox::TButtonsM buttons) { return asker(owner, text, buttons); });
    else
        qx::SetMonitorAsker({});
}

void qx::SetPositionMonitorErrorHook(std::function<void(QWidget *, const QString &)> hook)
{
    errorHook() = std::move(hook);
}

void qx::RegisterPositionMonitorWindow()
{
    RegisterServiceFactory(kServicePositionMonitor, [] { return new TPositionMonitorForm; });
}
