/*
 * Builds the position monitor window, drives its tree of sites and queries through a load, and
 * takes it down again. The constructor creates the lists, then a loader that works on them and
 * calls back in steps: clear, section tabs, header, rows, finish. Rows and header columns point
 * into those lists instead of copying them, so the loader must stop before the lists are freed,
 * and the model must be emptied first. The messages and questions of the window go through two
 * replaceable hooks, with a message box as the default. Grid settings are shared with the shell's
 * menu options and the settings store.
 */
#include "PositionMonitorForm.h"

#include "PositionMonitorTree.h"
#include "PositionMonitor_p.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/ui/helpers/RowSelection.h"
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
#include <QStyleOptionViewItem>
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

// The fallback counts only while there is no settings store. Once a store exists its own answer is
// returned, and the fallback is not consulted.
bool qx::posmon::Setting(const char *control, bool fallback)
{
    const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->BoolOf(QLatin1String(control)) : fallback;
}

namespace {

// Points straight at the shell's own flag, so a change made through it is seen by the menus and
// the cells alike. Null without a shell: the readers here then take the cells as centred, and
// readParams stores nothing.
std::atomic<bool> *centredOption()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? &shell->MenuOptions().N150 : nullptr;
}

// The window's message box, titled by its kind: its result code.
int messageBox(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound,
               TDefaultMessageBox::TButtonsM buttons)
{
    TDefaultMessageBox mess1(owner);
    mess1.setObjectName(QStringLiteral("mess1"));
    mess1.SetCaption(TDefaultMessageBox::CaptionOf(sound));
    mess1.SetText(text);
    mess1.setsound(sound);
    mess1.setbutton(buttons);
    return mess1.Execute();
}

// The hook lives in a function-local static, built at its first use, and comes back by reference
// so that the setter at the end of the file can replace it in place. An empty function means the
// message box is used.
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

// One hook answers for Confirm, Tell and both forms of AskPositionMonitor, so a single replacement
// covers questions and plain notices. ShowError has a hook of its own and does not pass here.
std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> &askerHook()
{
    static std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> hook;
    return hook;
}

} // namespace

// Only the OK code counts as consent; any other result, from the hook or from the box, is a
// refusal.
bool qx::posmon::Confirm(QWidget *owner, const QString &text)
{
    if (askerHook())
        return askerHook()(owner, text, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
    return messageBox(owner, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mOKCancel) == TDefaultMessageBox::mrOk;
}

// Derives the kind of box from its buttons: a lone OK is information, any other set is a question.
// Use the longer form when a text with a lone OK has to be titled as something else, such as an
// error.
int qx::AskPositionMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons)
{
    const bool question = buttons != TDefaultMessageBox::mOK;
    return AskPositionMonitor(owner, text, buttons,
                              question ? TDefaultMessageBox::mQuestion : TDefaultMessageBox::mInformation);
}

// The sound picks the caption and kind of the real box only. A hook gets just the text and the
// buttons, so it cannot tell an error from a notice.
int qx::AskPositionMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons,
                           TDefaultMessageBox::TSound sound)
{
    if (askerHook())
        return askerHook()(owner, text, buttons);
    return messageBox(owner, text, sound, buttons);
}

void qx::posmon::Tell(QWidget *owner, const QString &text)
{
    if (askerHook()) {
        (void)askerHook()(owner, text, TDefaultMessageBox::mOK);
        return;
    }
    (void)messageBox(owner, text, TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK);
}

// Reads a control's stored text as a whole number. Outer spaces are dropped, so " 12 " gives 12,
// while an empty text, "12px" or a number too large for int gives the fallback, as a missing store
// does.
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

// The order matters: controls and menus must exist before LoadFormLanguage is handed the window,
// and the lists before the loader that receives plain pointers to them. Starting the loader comes
// last, when all that its steps touch is in place.
TPositionMonitorForm::TPositionMonitorForm(QWidget *parent)
    : qx::MonitorWindowBase(parent, "projects/engines/pow.ini")
{
    m_headerItemPrefix = QStringLiteral("hed_p_");
    m_renumberAfterDelete = true;
    setObjectName(QStringLiteral("TPositionMonitorForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qx::str::pm_window_caption.Text());
    buildControls();
    buildMenus();
    LoadFormLanguage(this);

    FUpdatesList = std::make_unique<TEngineUpdatesList>();
    UpdateGeneralUpdatesStatus();
    LoadParams();
    SetLoadState(0);

    const TLacaleAppObject *language = ::LacaleAppObject();
    // The language suffix goes into the list's file name: "_en" gives mr_sectlist_en.bin and also
    // sets the loader's english flag. Without a language object the suffix is empty and the name
    // is mr_sectlist.bin.
    const QString suffix = language ? language->GetLanguagePriffex() : QString();
    const bool english = suffix == QLatin1String("_en");
    const QString folder = qx::DataPath(QStringLiteral("projects/engines/"));
    FSections = std::make_unique<TPositionMonitorSections>(folder + QStringLiteral("mr_sectlist") + suffix +
                                                           QStringLiteral(".bin"));
    // The site list is handed a pointer to the section list, so the sections are created before
    // it, and freeLists releases them after it.
    FSites = std::make_unique<TPositionURLListElements>(folder, suffix, FSections.get());
    FColumns = std::make_unique<TPositionColumnListElements>(folder, suffix);
    FProxyList = std::make_unique<TProxySwitcherList>(folder + QStringLiteral("proxyList.ini"));
    // The loader borrows the lists and this window keeps ownership. The setting is read once,
    // here: when it is off the loader gets a null updates list, and changing it later does not
    // alter a loader that already exists.
    FLoader = qx::MakeWorker<TPositionMonitorLoader>(this, FProxyList.get(), FSites.get(), FColumns.get(),
                                                     qx::posmon::Setting("CheckBox37", true) ? FUpdatesList.get() : nullptr,
                                                     FSections.get(), english);
    FLoader->ProcessAction();
}

void TPositionMonitorForm::buildControls()
{
    m_popup1 = new QMenu(this);
    m_popup1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup2 = new QMenu(this);
    m_popup2->setObjectName(QStringLiteral("PopupMenu2"));
    m_updateMenu = new QMenu(this);
    m_updateMenu->setObjectName(QStringLiteral("UpdateMenu"));
    static const qx::MonitorToolButton buttons[] = {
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
        {"GraphURL", u"График изменения показателей запросов сайта (Ctrl+G)", "utilities-system-monitor"},
    };
    addToolBar(buttons, int(std::size(buttons)));
    setUpdateButtons("UpdateOpt", m_updateMenu, "UpdateSel");
    addUpdatesPanel("Panel2", qx::str::pm_updates_hint.Text(), true);
    createGrid();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new qx::PositionTreeModel(this);
    m_model->SetImages(qx::SiteListImages());
    // This adapter lets the base window handle columns without knowing their type: it names the
    // fields for position, width and visibility, and gives ways to fetch a column, count them,
    // read the caption and save the layout. Column and count are asked of the model at each call,
    // so the adapter stays valid when the columns are replaced.
    m_gridColumns = std::make_unique<qx::GridColumnFields<TPositionColumnListElement>>(
        [this](int i) { return m_model->Column(i); }, [this] { return m_model->columnCount(); },
        qx::GridColumnFields<TPositionColumnListElement>::Fields{&TPositionColumnListElement::Position,
                                                                 &TPositionColumnListElement::Width,
                                                                 &TPositionColumnListElement::Visible},
        [](const TPositionColumnListElement &c) { return c.Text; },
        [](TPositionColumnListElement &c) { return c.SavePosWidth(); });
    m_list->setModel(m_model);
    // The delegate gets a function, not a set of options, so it can pick up changed settings
    // without being created anew.
    m_list->setItemDelegate(new qx::PositionCellDelegate(m_list, [this] { return cellOptions(); }));
    // Rows of one level only: a selection that reaches the other level keeps the current row's level.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                // Without a current row there is no level to compare with, so the selection stays
                // as it is. Example: with a query row current, a select-all that also takes in
                // site rows loses the site ranges again.
                const qx::PositionRow *current = m_model->Row(m_list->currentIndex());
                if (!current)
                    return;
                // Every row of a range has the range's parent: one level a range.
                QItemSelection other;
                for (const QItemSelectionRange &range : selected)
                    if (const qx::PositionRow *row = m_model->Row(range.topLeft()); row && row->level != current->level)
                        other.append(range);
                // This call enters the same slot once more. The nested signal reports only
                // deselected rows, so its list of selected ranges is empty, nothing is left to
                // remove and the recursion stops there.
                if (!other.isEmpty())
                    m_list->selectionModel()->select(other, QItemSelectionModel::Deselect);
                UpdateButtonState();
            });
    // The current row can move while the selection stays the same, and then selectionChanged is
    // not emitted, so the command states need this signal too.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtonState(); });
    addGrid(false);
    // Rows come, go and get values: whether they are alike is asked again once the change is over.
    const auto queueRowHeights = [this] {
        // The flag folds a burst of model signals into one queued call: a hundred changes before
        // the event loop runs again still cost one measurement. updateRowHeights clears it.
        if (m_rowHeightsQueued)
            return;
        m_rowHeightsQueued = true;
        QMetaObject::invokeMethod(this, [this] { updateRowHeights(); }, Qt::QueuedConnection);
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, queueRowHeights);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, queueRowHeights);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(m_model, signal, this, queueRowHeights);
    connect(m_model, &QAbstractItemModel::dataChanged, this, queueRowHeights);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, queueRowHeights);
    addSectionTabs();
    setWindowIcon(qx::SiteListImages()[qx::kSiteWindowImage]);
}

// Takes the tallest size hint among the shown columns, since a tree row has to fit its highest
// cell. Hidden columns do not count, and with all columns hidden the result is 0.
int TPositionMonitorForm::rowHeight(const QModelIndex &row) const
{
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    option.font = m_list->font();
    int height = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_list->isColumnHidden(c))
            height = std::max(height, m_list->itemDelegate()->sizeHint(option, row.siblingAtColumn(c)).height());
    return height;
}

// Rows are uniform only if the model holds no values and a site row is as high as a query row. The
// first site that has queries decides: if sites 0 and 1 are empty and site 2 has queries, site 2
// and its first query are measured and the loop ends. If no site has queries there is a single
// kind of row, and the answer stays true.
void TPositionMonitorForm::updateRowHeights()
{
    // Cleared before measuring, so a model change signalled from here on queues a new run instead
    // of being lost.
    m_rowHeightsQueued = false;
    bool alike = m_model->NoValues();
    if (alike) {
        // A site row and a query row, where there are both, measure the same.
        for (int s = 0; s < m_model->rowCount(); ++s) {
            const QModelIndex site = m_model->index(s, 0);
            if (m_model->rowCount(site) == 0)
                continue;
            alike = rowHeight(site) == rowHeight(m_model->index(0, 0, site));
            break;
        }
    }
    if (m_list->uniformRowHeights() != alike)
        m_list->setUniformRowHeights(alike);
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

// Guards the steps that fill the header and the rows: they do nothing when the window is being
// torn down, when there is no loader or when its run has been stopped.
bool TPositionMonitorForm::stepsAllowed() const
{
    return !m_tearingDown && FLoader && FLoader->Running();
}

// --- loader steps ---------------------------------------------------------------------------------

void TPositionMonitorForm::PrepereToAction()
{
    if (m_tearingDown)
        return;
    // The stop function may be called after stopWork has let go of the loader, so it looks at
    // FLoader at the time of the call instead of keeping a pointer.
    beginLoadStatus(qx::str::pm_load_prepare, [this] {
        if (FLoader)
            FLoader->StopClicked(nullptr);
    });
    clearSectionTabs();
    m_model->Clear();
    SetLoadState(Loading);
}

void TPositionMonitorForm::DoURLStatus(const QString &text, int percent)
{
    loadStatusProgress(text, percent);
}

void TPositionMonitorForm::CreateSectionsList()
{
    fillSectionTabs();
}

int TPositionMonitorForm::activeTabAfterLoad(int count) const
{
    return qx::SectionActiveTab(count, FActiveSection);
}

// Fonts and sub-texts are paired by fixed indexes: font 0 styles the heading, font 1 goes with
// sub-text 0, and for engine columns fonts 4, 7 and 8 go with sub-texts 1, 2 and 3. Font 9 styles
// the separator, whose text is sub-text 4. Other columns show sub-text 0 alone and an empty
// separator. A missing column or element leaves the header untouched.
void qx::SetUpPositionHeaderColumn(TSubColumnTreeView *list, int index, TPositionColumnListElement *element)
{
    TVirtualTreeColumn *column = list->Column(index);
    if (!column || !element)
        return;
    // The tree column refers to the element and does not own it, so the element must live as long
    // as the column uses it.
    column->ColumnObject = element;
    TVirtualSubColumnItems &sub = column->SubColumns();
    sub.SetActive(true);
    sub.SetText(element->Text);
    sub.GeneralStyle().SetColor(color(element->Fonts[0].color));
    sub.GeneralStyle().SetStyle(TFontStyles(element->Fonts[0].style));
    sub.SetAutoCorrectColumnHeight(true);
    sub.SetFHotActive(true);
    sub.SetBreakLineColor(color(element->SplitLineColor));
    // BorderLine holds two choices in one number: 0 or less draws no line, 2 draws it on the
    // right, and any other positive value draws it on the left.
    sub.SetColumnBorderLine(element->BorderLine > 0);
    sub.SetColumnBorderPos(element->BorderLine == 2 ? _kRight : _kLeft);
    sub.SetColumnBorderLineFullHeight(false);
    TSubColumnTextElements &items = sub.Items();
    // Emptied first, so that setting the same column up again does not add its sub-texts a second
    // time.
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

void TPositionMonitorForm::CreateHeaderWorkSpace()
{
    if (stepsAllowed())
        fillHeader();
}

// Collects the column pointers in list order and hands the base window two functions: one puts the
// columns into the model and returns their number, the other sets up one header. Both refer to the
// same local vector, so header index i and model column i mean the same element.
void TPositionMonitorForm::fillHeader()
{
    QVector<TPositionColumnListElement *> columns;
    for (int i = 0; i < FColumns->GetCount(); ++i)
        columns << FColumns->GetColumn(i);
    applyGridColumns(
        [&] {
            m_model->SetColumns(columns);
            return int(columns.size());
        },
        [&](int i) { qx::SetUpPositionHeaderColumn(m_list, i, columns[i]); });
}

void TPositionMonitorForm::CreateURLsList()
{
    if (stepsAllowed())
        fillTree();
}

// Gathers all sites and their pictures first and gives them to the model in one go at the end.
// Each pass adds one picture and one site, which keeps the picture indexes in step with the sites.
void TPositionMonitorForm::fillTree()
{
    QVector<TPositionURLListElement *> sites;
    qx::SitePictures pictures{qx::SiteListImages(), {}};
    const int count = FSites->GetCount();
    qx::TShellServices *shell = qx::TShellServices::Instance();
    qx::TLoadStatusSink *status = shell ? shell->LoadStatus() : nullptr;
    // Remembered before the loop, because the loader may be stopped while it runs. During a load a
    // stop ends the loop and the sites gathered so far are shown; outside a load the loop goes
    // through the whole list.
    const bool loading = FLoader && FLoader->Running();
    for (int i = 0; i < count && (!loading || FLoader->Running()); ++i) {
        // Progress is reported at every 256th site and at the last one, to keep its cost low. With
        // 600 sites that is at i = 0, 256, 512 and 599.
        if (loading && status && (i % 256 == 0 || i + 1 == count))
            status->Progress(qx::str::pm_load_sites, int(FLoader->GetPosX(i + 1, count)));
        TPositionURLListElement *site = FSites->GetURL(i);
        QByteArray icon;
        {
            // The lock covers only the copy of the icon bytes; decoding the picture happens after
            // it is released, so other users of the site do not wait for it.
            std::lock_guard guard(site->Lock());
            icon = site->Icon;
        }
        pictures.Add(qx::DecodeSiteIcon(icon), qx::kSiteNoIconImage);
        sites << site;
    }
    // The pictures go in before the sites, because the indexes passed with the sites refer to this
    // new set.
    m_model->SetImages(pictures.pictures);
    m_model->SetSites(sites, pictures.indexes);
    m_list->expandAll();
}

void TPositionMonitorForm::TreeUpdateBegin()
{
    gridUpdatesBegin();
}

void TPositionMonitorForm::TreeUpdateEnd(bool running)
{
    gridUpdatesEnd(running);
}

// Ends a load in one of two ways. With an error the state stays at Loading and the error is shown;
// without one it becomes Loaded, and the hint about hidden columns follows if the setting asks for
// it. Skipped ids only go to the log.
void TPositionMonitorForm::FinishedAction(const QString &error)
{
    if (!loadEnded())
        return;
    if (FLoader)
        for (const QString &id : FLoader->SkippedIds())
            qWarning().noquote() << QString(qx::str::pm_bad_id.Text()).replace(QStringLiteral("%s"), id);
    // Damaged sites are told only when the load itself did not fail, in one box with a line for
    // each. The list is captured by value because the box appears later, after the loader's step
    // has returned.
    if (const QStringList damaged = FLoader ? FLoader->DamagedSites() : QStringList(); !damaged.isEmpty() && error.isEmpty())
        qx::AfterWorkerStep(this, [this, damaged] { qx::posmon::ShowError(this, damaged.join(QLatin1Char('\n'))); });
    if (!error.isEmpty()) {
        SetLoadState(Loading);
        // The loader's end step calls this: the error comes once the step has returned.
        qx::AfterWorkerStep(this, [this, error] { qx::posmon::ShowError(this, error); });
    } else {
        SetLoadState(Loaded);
        if (qx::posmon::Setting("CheckBox49", false))
            DoShowInfoAboutHiddenColumns();
    }
    loadFinished();
}

// --- sections -------------------------------------------------------------------------------------

TSiteSectionElements *TPositionMonitorForm::SectionsList()
{
    return FSections.get();
}

// An empty filter shows every site; otherwise a site stays visible if its section list holds the
// filter's name, whatever the letter case. Hiding a site row hides its queries with it.
void TPositionMonitorForm::DoPhilterList()
{
    m_filterStale = false;
    // The rows the filter hides leave the selection in one change.
    QList<int> hidden;
    QItemSelection hiddenQueries;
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
        // Hiding a row in a Qt tree does not deselect it, so hidden sites and their queries are
        // collected here to be deselected. A hidden site with 3 queries adds the range of rows 0
        // to 2 over all columns; one without queries adds only its own row.
        hidden << r;
        if (const int queries = m_model->rowCount(siteIndex))
            hiddenQueries.select(m_model->index(0, 0, siteIndex),
                                 m_model->index(queries - 1, m_model->columnCount() - 1, siteIndex));
    }
    // Deselecting in a single call makes the selection slot run once for the whole filter change,
    // not once for each hidden row.
    QItemSelection deselected = qx::RowsSelection(m_model, hidden);
    deselected.append(hiddenQueries);
    if (!deselected.isEmpty())
        m_list->selectionModel()->select(deselected, QItemSelectionModel::Deselect);
    if (qx::TShellServices *shell = qx::TShellServices::Instance())
        shell->UpdateAllMenuWindow();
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

// Counts site rows only, so it gives 0 while query rows are selected.
int TPositionMonitorForm::SelectedSitesCount()
{
    int count = 0;
    for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
        if (const qx::PositionRow *row = m_model->Row(i); row && row->level == 0)
            ++count;
    return count;
}

// Gives the new sections to the selected site rows that are not hidden, then filters again,
// because a changed site may no longer belong to the section on show. The level is checked before
// isRowHidden, since the row number is looked up under the root and would mean another row for a
// query.
void TPositionMonitorForm::SetNewSectionList(const QStringList &sections)
{
    for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
        if (const qx::PositionRow *row = m_model->Row(i); row && row->level == 0 && !m_list->isRowHidden(i.row(), {}))
            row->site->SetNewSectionList(sections);
    m_filterStale = true;
    DoPhilterList();
}

// Returns a copy made under the site's lock, so the caller can use it after the lock is released.
// No current site gives an empty list, which makes CheckForSection answer false.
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

qx::MonitorGridColumns &TPositionMonitorForm::gridColumns()
{
    return *m_gridColumns;
}

void TPositionMonitorForm::columnLayoutChanged(bool saved)
{
    if (!saved)
        layoutNotSaved();
}

// Widths of zero or less and widths already stored are ignored, so the column is written only on a
// real change. The tree is laid out again even when writing failed, because the new width is
// already in use.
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

// Lists the captions of the hidden columns in a hint near the top right corner of the tree; for a
// list 800 pixels wide the point is (790, 1), turned into screen coordinates. When there is no
// text to show, no hint appears.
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

// --- parameters and tear-down ---------------------------------------------------------------------

void TPositionMonitorForm::readParams(const TMemIniFile &ini)
{
    const bool left = ini.ReadBool(QStringLiteral("PosEnginesType"), QStringLiteral("Left"), false);
    const bool centre = ini.ReadBool(QStringLiteral("PosEnginesType"), QStringLiteral("Center"), true);
    if (std::atomic<bool> *centred = centredOption())
        centred->store(centre || !left);
}

// Writes the two keys as opposites, so readParams gets back the same alignment. Without a shell it
// writes the centred default.
void TPositionMonitorForm::writeParams(TMemIniFile &ini)
{
    const std::atomic<bool> *centred = centredOption();
    const bool centre = centred ? centred->load() : true;
    ini.WriteBool(QStringLiteral("PosEnginesType"), QStringLiteral("Left"), !centre);
    ini.WriteBool(QStringLiteral("PosEnginesType"), QStringLiteral("Center"), centre);
}

// TearDown has to be called in this destructor, not left to the base class: once this body and the
// members are gone, virtual calls no longer reach this class's overrides such as stopWork and
// freeLists.
TPositionMonitorForm::~TPositionMonitorForm()
{
    TearDown();
    // The model is a child: it clears itself when QWidget's destructor deletes it, after this window's
    // part is gone, and its signals must reach none of this window's slots then.
    m_model->disconnect(this);
}

void TPositionMonitorForm::stopWork()
{
    // The loader first: letting go of it stops it and serves its last steps (which now do nothing),
    // so no list below is saved or freed under it.
    FLoader.reset();
}

// Each save is tried on its own, and a failure is only logged, so one list that cannot be written
// stops neither the others nor the closing. The null checks cover lists that do not exist.
void TPositionMonitorForm::saveOnClose()
{
    QString error;
    if (FSections && !FSections->SaveList(&error))
        qWarning() << "sections:" << error;
    if (FColumns && !FColumns->SaveList())
        qWarning() << "columns: a column was not saved";
    SaveParams();
}

// The model goes first because its rows point at sites and its columns at column elements. The
// sites go before the sections they were given a pointer to. The loader borrowed all four lists,
// so stopWork must have run before this.
void TPositionMonitorForm::freeLists()
{
    m_model->Clear();
    FProxyList.reset();
    FSites.reset();
    FColumns.reset();
    FSections.reset();
}

// Keeps one copy of the function for this window and wraps another for the shared monitor asker,
// which passes the sound ahead of the buttons; the wrapper drops the sound. An empty function
// clears both, so the two never answer differently.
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

// The factory creates the window without a parent. Closing it frees it, since the constructor sets
// WA_DeleteOnClose.
void qx::RegisterPositionMonitorWindow()
{
    RegisterServiceFactory(kServicePositionMonitor, [] { return new TPositionMonitorForm; });
}
