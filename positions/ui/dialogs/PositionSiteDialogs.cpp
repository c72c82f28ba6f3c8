/*
 * Lets the user add a site with its queries to the position monitor, or change the regions of
 * existing queries. Both dialogs share a base that shows one checkable row per search column, with
 * a region and a depth edited from a context menu, and keeps the answers in m_rows. On OK the
 * derived dialog passes m_rows to the model functions and closes only if they succeed.
 * RegisterPositionDialogs must run before the monitor can open these dialogs through its hooks.
 */
#include "PositionSiteDialogs.h"

#include "PositionColumnDialog.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"
#include "positions/ui/regionpick/RegionPickers.h"
#include "shell/sections/SiteSections.h"
#include "web/http/HttpClass.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <mutex>
#include <stop_token>

namespace qx::str {
QX_PROGRAM_STRING(psd_host_only, u"Укажите только хост сайта.");
QX_PROGRAM_STRING(psd_site_exists, u"Сайт [%s] уже находится в списке сайтов!");
QX_PROGRAM_STRING(psd_site_failed, u"Ошибка обращения к сайту %s\r\n%s");
QX_PROGRAM_STRING(psd_depth_positive, u"Значение должно быть больше 0!");
QX_PROGRAM_STRING(psd_depth_caption, u"Укажите значение");
QX_PROGRAM_STRING(psd_depth_prompt, u"Укажите глубину просмотра");
// "30 рез.": the short form reads right after any number.
QX_PROGRAM_STRING(psd_results, u" рез.");
QX_PROGRAM_STRING(psd_add_queries_caption, u"Добавить запросы текущему сайту");
QX_PROGRAM_STRING(psd_no_region, u"Нет");
// Ends in a space because the number of queries is appended directly: 12 queries read "Выбрано
// запросов: 12".
QX_PROGRAM_STRING(psd_query_count, u"Параметры запросов. Выбрано запросов: ");
QX_PROGRAM_STRING(psd_save_failed, u"Не удалось сохранить сайт [%s]: %s");
} // namespace qx::str

namespace {

// Function-local static, so the list is built on first use and does not depend on initialisation
// order between source files.
QStringList &connectTo()
{
    static QStringList entries;
    return entries;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Arguments fill the placeholders in order, so psd_site_failed needs the host first and the error
// text second.
QString formatted(const TProgramString &text, std::vector<qx::FormatArg> args)
{
    return qx::Format(text.Text(), args);
}

} // namespace

// Replaces the whole list rather than adding to it; an empty list clears it. The next site check
// started by OK picks up the new entries.
void qx::SetPositionSiteConnectTo(const QStringList &entries)
{
    connectTo() = entries;
}

// --- the rows ----------------------------------------------------------------------------------------

TPositionRegionRowsDialog::TPositionRegionRowsDialog(QWidget *parent, std::vector<qx::QueryRegionRow> rows)
    : QDialog(parent), m_rows(std::move(rows))
{
    // Model row i shows m_rows[i] for the whole life of the dialog. Nothing here inserts, removes
    // or sorts rows after construction; code that did so would have to change both together, or
    // edits would land on the wrong column.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Поисковик"), QStringLiteral("Регион"), QStringLiteral("Глубина просмотра")});
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("uList"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this policy the view would not emit customContextMenuRequested, and the menu below
    // would not open.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->resizeSection(0, 160);
    m_list->header()->resizeSection(1, 180);
    // The items must be in the model before showRow runs, since it fetches them by row and column.
    // From appendRow on, the model owns them.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto *name = new QStandardItem;
        name->setCheckable(true);
        m_model->appendRow({name, new QStandardItem, new QStandardItem});
        showRow(int(i));
    }
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *region = m_menu->addAction(QStringLiteral("&Выбрать регион"));
    region->setObjectName(QStringLiteral("N1"));
    QAction *depth = m_menu->addAction(QStringLiteral("&Глубина просмотра"));
    depth->setObjectName(QStringLiteral("N2"));
    connect(region, &QAction::triggered, this, &TPositionRegionRowsDialog::N1Click);
    connect(depth, &QAction::triggered, this, &TPositionRegionRowsDialog::N2Click);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped through
    // the viewport and not the view, which would be off by the header's height.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1Popup();
        m_menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // Connected after the rows are filled and before the user can act. UpdateButtonState in the
    // derived dialogs uses m_ok and controls that do not exist yet at this point, so a change
    // signalled during the fill would reach them too early.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        const int row = item->row();
        if (item->column() != 0 || row < 0 || row >= int(m_rows.size()))
            return;
        const bool checked = item->checkState() == Qt::Checked;
        // itemChanged reports any change of an item, not just its check mark. Comparing with the
        // stored flag lets through real toggles alone.
        if (m_rows[size_t(row)].checked == checked)
            return;
        m_rows[size_t(row)].checked = checked;
        showRow(row);
        UpdateButtonState();
    });
    // Created here but not connected: each derived constructor connects it to its own
    // Button2Click.
    m_ok = button("Button2", QStringLiteral("OK"), this);
    m_ok->setDefault(true);
}

// Call once per dialog, from the derived constructor, as each call makes another cancel button.
// The returned layout has no parent, so the caller must add it to its own layout, which then owns
// it.
QLayout *TPositionRegionRowsDialog::buttons()
{
    auto *cancel = button("Button1", QStringLiteral("Отмена"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QHBoxLayout;
    layout->addStretch();
    layout->addWidget(qx::DialogButtons(this, m_ok, cancel));
    return layout;
}

// Unchecked rows are grey; checked rows show their name in bold.
void TPositionRegionRowsDialog::showRow(int row)
{
    const qx::QueryRegionRow &r = m_rows[size_t(row)];
    // Changing text, check state, font or colour would emit itemChanged and re-enter the handler
    // that called this. The blocker silences the view's change notices as well, which is why the
    // viewport is repainted by hand at the end.
    const QSignalBlocker block(m_model);
    QStandardItem *items[3] = {m_model->item(row, 0), m_model->item(row, 1), m_model->item(row, 2)};
    // A row without a column is shown with an empty name instead of being followed as a null
    // pointer.
    items[0]->setText(r.column ? r.column->Text : QString());
    items[0]->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
    items[1]->setText(r.name.isEmpty() ? qx::str::psd_no_region.Text() : r.name);
    items[2]->setText(QString::number(r.depth) + qx::str::psd_results.Text());
    for (int c = 0; c < 3; ++c) {
        // Starts from the item's own font so that just the weight changes; bold is set to false
        // explicitly to undo it when a row is unchecked.
        QFont font = items[c]->font();
        font.setBold(c == 0 && r.checked);
        items[c]->setFont(font);
        items[c]->setForeground(r.checked ? QBrush() : QBrush(Qt::gray));
    }
    m_list->viewport()->update();
}

// Gives -1 when nothing is selected, which single selection mode still permits, for instance
// before the first click. The menu and both its commands rely on that value.
int TPositionRegionRowsDialog::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// Run before each popup, because the selection may have changed since the last one. With no
// selected row the commands stay visible but disabled.
void TPositionRegionRowsDialog::PopupMenu1Popup()
{
    const bool one = selectedRow() >= 0;
    for (QAction *a : m_menu->actions())
        a->setEnabled(one);
}

// An out-of-range row is ignored. The OK button needs no refresh, because neither derived dialog
// takes the region or depth into account when enabling it.
void TPositionRegionRowsDialog::SetRowRegion(int row, const QString &name, const QString &code)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)].name = name;
    m_rows[size_t(row)].code = code;
    showRow(row);
}

// Ignores a depth below 1 without a message; N2Click tells the user about it before calling here.
// There is no upper limit.
void TPositionRegionRowsDialog::SetRowDepth(int row, int32_t depth)
{
    if (row < 0 || row >= int(m_rows.size()) || depth < 1)
        return;
    m_rows[size_t(row)].depth = depth;
    showRow(row);
}

void TPositionRegionRowsDialog::N1Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The reference stays valid while the picker runs, since m_rows is not resized after
    // construction.
    const qx::QueryRegionRow &r = m_rows[size_t(row)];
    std::unique_ptr<TSelectRegionForm> form = qx::MakeColumnRegionPicker(this, r.column, r.code, r.name);
    qx::RunPositionMonitorDialog(form.get());
    // The picker reports a choice through Tag, not through the dialog result. If Tag is 1 but no
    // row is focused, the old region is kept.
    if (form->Tag == 1)
        if (const qx::TIElementReg *chosen = form->FocusedRow())
            SetRowRegion(row, chosen->Name, chosen->Code);
}

void TPositionRegionRowsDialog::N2Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputQuery"));
    input.setWindowTitle(qx::str::psd_depth_caption);
    input.setLabelText(qx::str::psd_depth_prompt);
    input.setTextValue(QString::number(m_rows[size_t(row)].depth));
    if (qx::RunPositionMonitorDialog(&input) != QDialog::Accepted)
        return;
    // " 50 " gives 50 after trimming. Text such as "abc", or a number too large for int, fails the
    // conversion and ends the command with the old depth kept; "0" or "-5" converts and gets the
    // message below.
    bool number = false;
    const int depth = input.textValue().trimmed().toInt(&number);
    if (!number)
        return;
    if (depth < 1) {
        qx::AskPositionMonitor(this, qx::str::psd_depth_positive, TDefaultMessageBox::mOK);
        return;
    }
    SetRowDepth(row, depth);
}

// --- "Добавить URL" ----------------------------------------------------------------------------------

TAddNewURLInPositionFrorm::TAddNewURLInPositionFrorm(TPositionMonitorForm *window, TPositionURLListElement *site)
    : TPositionRegionRowsDialog(window, window && window->Columns() ? qx::SiteDialogRows(*window->Columns())
                                                                     : std::vector<qx::QueryRegionRow>{}),
      m_window(window), m_site(site)
{
    // The window catalog builds this dialog with neither window nor site. The region list is then
    // empty, the section box holds just its first entry, and Button2Click returns early.
    setObjectName(QStringLiteral("TAddNewURLInPositionFrorm"));
    setWindowTitle(QStringLiteral("Добавить URL"));
    auto *layout = new QVBoxLayout(this);
    auto *hostLabel = new QLabel(QStringLiteral("URL сайта"), this);
    hostLabel->setObjectName(QStringLiteral("Label1"));
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("Edit1"));
    auto *sectionLabel = new QLabel(QStringLiteral("Раздел"), this);
    sectionLabel->setObjectName(QStringLiteral("Label3"));
    m_sections = new QComboBox(this);
    m_sections->setObjectName(QStringLiteral("ComboBox1"));
    m_withQueries =
        new QCheckBox(QStringLiteral("Также добавить список запросов к сайту (по одному на строку)"), this);
    m_withQueries->setObjectName(QStringLiteral("CheckBox1"));
    m_queriesLabel = new QLabel(QStringLiteral("Запросы"), this);
    m_queriesLabel->setObjectName(QStringLiteral("Label2"));
    m_queries = new qx::ListTextEdit(this);
    m_queries->setObjectName(QStringLiteral("Memo1"));
    auto *top = new QGridLayout;
    top->addWidget(hostLabel, 0, 0);
    top->addWidget(m_host, 0, 1);
    top->addWidget(sectionLabel, 1, 0);
    top->addWidget(m_sections, 1, 1);
    layout->addLayout(top);
    layout->addWidget(m_withQueries);
    layout->addWidget(m_queriesLabel);
    layout->addWidget(m_queries, 2);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons());

    m_sections->addItem(QStringLiteral("Только в раздел всех сайтов"));
    // Runs once the named controls exist, and before the section names and the other window title
    // are set, so those later texts stand whatever it loads.
    LoadFormLanguage(this);
    m_sections->setCurrentIndex(0);
    TSiteSectionElements *sections = window ? window->SectionsList() : nullptr;
    const QString active = window ? window->SectionFilter() : QString();
    for (int i = 0; sections && i < sections->GetCount(); ++i) {
        TSiteSectionElement *section = sections->Item(i);
        // Sections with a special id of 0 or more are left out, as are null entries; only those
        // with a negative id are offered.
        if (!section || section->fSpecialId >= 0)
            continue;
        // The visible text has a prefix, so the bare name is stored as item data: "Shop" is shown
        // as " + Shop", and GetSectionU returns "Shop".
        m_sections->addItem(QStringLiteral(" + ") + section->Name(), section->Name());
        // The section the monitor is filtered by is preselected, so a new site goes there unless
        // the user picks another.
        if (!active.isEmpty() && section->Name() == active)
            m_sections->setCurrentIndex(m_sections->count() - 1);
    }
    if (site) {
        // Queries for a site the list has: titled as the command that opened it.
        setWindowTitle(qx::str::psd_add_queries_caption);
        m_host->setText(site->Text);
        m_host->setEnabled(false);
        m_sections->setEnabled(false);
        m_withQueries->setChecked(true);
        m_withQueries->setEnabled(false);
    }
    // Connected after the initial values are set, so the setup above triggers no updates; the
    // single UpdateButtonState call at the end brings the controls into line.
    connect(m_host, &QLineEdit::textChanged, this, &TAddNewURLInPositionFrorm::CheckBox1Click);
    connect(m_withQueries, &QCheckBox::toggled, this, &TAddNewURLInPositionFrorm::CheckBox1Click);
    connect(m_queries, &QPlainTextEdit::textChanged, this, &TAddNewURLInPositionFrorm::CheckBox1Click);
    connect(m_ok, &QPushButton::clicked, this, &TAddNewURLInPositionFrorm::Button2Click);
    resize(560, 520);
    UpdateButtonState();
}

void TAddNewURLInPositionFrorm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Must come before the focus is set: it enables the query box when queries are wanted, and a
    // disabled widget cannot take focus.
    UpdateButtonState();
    if (m_host->isEnabled())
        m_host->setFocus();
    else
        m_queries->setFocus();
}

void TAddNewURLInPositionFrorm::CheckBox1Click()
{
    UpdateButtonState();
}

// Queries, when asked for, need at least three characters in total after trimming, not per line:
// "ab" keeps OK disabled, while "abc" or two one-letter lines (three with the line break) enable
// it.
void TAddNewURLInPositionFrorm::UpdateButtonState()
{
    const bool queries = m_withQueries->isChecked();
    m_queries->setEnabled(queries);
    m_queriesLabel->setEnabled(queries);
    m_list->setEnabled(queries);
    bool ok = !m_host->text().trimmed().isEmpty();
    if (queries)
        ok = ok && m_queries->toPlainText().trimmed().size() > 2;
    m_ok->setEnabled(ok);
}

// Index 0 is the "all sites only" entry and yields an empty string, which Button2Click takes as no
// section to assign.
QString TAddNewURLInPositionFrorm::GetSectionU() const
{
    return m_sections->currentIndex() > 0 ? m_sections->currentData().toString() : QString();
}

// Works in two stages: a site is first checked and added if m_site is null, then the queries are
// added and the site is saved. Each early return leaves the dialog open with the user's input
// intact.
void TAddNewURLInPositionFrorm::Button2Click()
{
    UpdateButtonState();
    if (!m_ok->isEnabled() || !m_window || !m_window->Sites())
        return;
    TPositionURLListElements *sites = m_window->Sites();
    TPositionURLListElement *site = m_site;
    // Skipped when the dialog was opened for a listed site, or when an earlier OK added one that
    // stayed in the list after a failed save. Adding again would then hit the duplicate check.
    if (!site) {
        const qx::SiteAddress address = qx::ParseSiteAddress(m_host->text());
        if (!qx::SiteHostAccepted(address.host)) {
            qx::AskPositionMonitor(this, qx::str::psd_host_only, TDefaultMessageBox::mOK);
            return;
        }
        // The duplicate check comes before the network request, so the user does not wait for a
        // host that would be refused anyway.
        if (sites->GetURL(address.host, -1)) {
            qx::AskPositionMonitor(this, formatted(qx::str::psd_site_exists, {qx::FormatArg::fromStr(address.host)}),
                                   TDefaultMessageBox::mOK);
            return;
        }
        // The site must answer; its favicon becomes the site's icon.
        bool answered = false;
        QString error;
        QByteArray icon;
        // Shared by the two callbacks below: the cancel callback requests the stop, and the
        // request watches it through its token.
        std::stop_source stop;
        const QStringList entries = connectTo();
        // Both callbacks write to or read locals by reference, so this relies on the call
        // returning only once the work has ended. The results are read right after it.
        qx::RunUnderWaitWindow(
            this,
            [&] {
                THttpClass http;
                http.SetfGetFavIcon(true);
                http.HttpSend.ConnectTo = entries;
                http.SetStopToken(stop.get_token());
                // An answer that arrives after a cancel is discarded. Cancelling thus takes the
                // same path as a failed request, and no site is added.
                answered = http.HttpQuery(address.url, QStringLiteral("GET"), true) && !stop.stop_requested();
                if (answered)
                    icon = http.GetFavoritIconData();
                else
                    error = http.Error;
            },
            [&stop] { stop.request_stop(); });
        if (!answered) {
            qx::AskPositionMonitor(this,
                                   formatted(qx::str::psd_site_failed,
                                             {qx::FormatArg::fromStr(address.host), qx::FormatArg::fromStr(error)}),
                                   TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
            return;
        }
        qx::BusyCursor busy;
        QString notMade;
        site = sites->AddURL(address.host, QString(), true, &notMade);
        // AddURL may fail with or without a reason. The message appears if it gave one; either way
        // the dialog stays open and nothing is saved.
        if (!site) {
            if (!notMade.isEmpty())
                qx::AskPositionMonitor(this,
                                       formatted(qx::str::psd_save_failed, {qx::FormatArg::fromStr(address.host),
                                                                            qx::FormatArg::fromStr(notMade)}),
                                       TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
            return;
        }
        {
            // The icon is set under the site's lock. The inner block releases it before the
            // section and modified calls that follow.
            std::lock_guard guard(site->Lock());
            site->Icon = icon;
        }
        const QString section = GetSectionU();
        if (!section.isEmpty())
            site->SetNewSectionList({section});
        site->SetModified();
        // Remembered so that the rest of the dialog, and the hook that compares Site() with the
        // site it passed in, see the new site.
        m_site = site;
    }
    qx::BusyCursor busy;
    // m_rows carries the checked columns with their regions and depths, so the new queries get the
    // settings shown in the list.
    if (m_withQueries->isChecked())
        (void)qx::AddSiteQueries(*site, qx::SiteQueryLines(m_queries->toPlainText()), m_rows);
    QString error;
    // Must be read before SaveData, which can create the section and so hide that the site was
    // new. The lambda holds the ini lock for this check alone and frees it before the save.
    const bool fresh = [&] {
        std::lock_guard iniLock(sites->IniLock());
        return !sites->Ini().SectionExists(site->ID);
    }();
    const bool saved = site->SaveData(&error, true);
    if (!saved && fresh) {
        // A new site that could not be saved leaves the list with what of it was written; the next OK
        // adds it anew.
        sites->DeleteURL(site->Index);
        sites->UpdateIndex();
        // The site is no longer in the list, so neither pointer may be used again. The failure
        // message then takes its name from the host box, and the host stays editable for another
        // try.
        site = nullptr;
        m_site = nullptr;
    }
    // Done before the result is examined, because the tabs may have changed whether the save
    // succeeded or the new site was taken out again.
    if (QTabBar *tabs = m_window->TabSet1())
        tabs->update();
    if (!saved) {
        qx::AskPositionMonitor(this,
                               formatted(qx::str::psd_save_failed,
                                         {qx::FormatArg::fromStr(site ? site->Text : m_host->text()), qx::FormatArg::fromStr(error)}),
                               TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
        if (site) {
            // A listed site stays; the next OK tries the save again.
            m_site = site;
            // Host and section are applied only when a site is being added, so for one already
            // listed they are locked, as the constructor does for a given site.
            m_host->setEnabled(false);
            m_sections->setEnabled(false);
        }
        return;
    }
    accept();
}

// --- the region change -------------------------------------------------------------------------------

TChangeRegionInQueryForm::TChangeRegionInQueryForm(QWidget *parent, TPositionColumnListElements *columns,
                                                   std::vector<TPositionQueryElement *> queries)
    : TPositionRegionRowsDialog(parent, columns ? qx::RegionDialogRows(*columns, queries.empty() ? nullptr : queries[0])
                                                : std::vector<qx::QueryRegionRow>{}),
      m_queries(std::move(queries))
{
    // The starting regions and depths come from the first query alone, or from the columns with a
    // null query if there are none. The base class is initialised before m_queries, so queries[0]
    // is read before the vector is moved away.
    setObjectName(QStringLiteral("TChangeRegionInQueryForm"));
    setWindowTitle(QStringLiteral("Изменение региона запросов"));
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("Label1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(count);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons());
    LoadFormLanguage(this);
    // Set after LoadFormLanguage so that the count is not replaced by a loaded text.
    count->setText(qx::str::psd_query_count.Text() + QString::number(m_queries.size()));
    connect(m_ok, &QPushButton::clicked, this, &TChangeRegionInQueryForm::Button2Click);
    resize(520, 300);
    UpdateButtonState();
}

// At least one row must be checked. With no rows, as in the catalog window, OK stays disabled.
void TChangeRegionInQueryForm::UpdateButtonState()
{
    bool any = false;
    for (const qx::QueryRegionRow &r : m_rows)
        any = any || r.checked;
    m_ok->setEnabled(any);
}

// If the change fails, the reason is shown and the dialog stays open with its rows as they were
// set, so the user can adjust them or cancel.
void TChangeRegionInQueryForm::Button2Click()
{
    UpdateButtonState();
    if (!m_ok->isEnabled())
        return;
    qx::BusyCursor busy;
    QString error;
    if (!qx::ChangeQueryRegions(m_queries, m_rows, &error)) {
        qx::AskPositionMonitor(this, error, TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
        return;
    }
    accept();
}

// --- the hooks ---------------------------------------------------------------------------------------

void qx::RegisterPositionDialogs()
{
    SetPositionColumnDialog([](QWidget *owner, TPositionColumnListElements *columns, TPositionColumnListElement *column) {
        // The cast yields null for an owner that is not a monitor window. The column dialog still
        // opens then, just without a site list.
        auto *window = qobject_cast<TPositionMonitorForm *>(owner);
        TAddNewParamInPositionMonitorForm dialog(owner, columns, column, window ? window->Sites() : nullptr);
        return RunPositionMonitorDialog(&dialog) == QDialog::Accepted;
    });
    // The two lists are left unnamed because the dialog takes both from the monitor window, which
    // is why an owner of another kind ends with false.
    SetPositionSiteDialog([](QWidget *owner, TPositionURLListElements *, TPositionColumnListElements *,
                             TPositionURLListElement *site) {
        auto *window = qobject_cast<TPositionMonitorForm *>(owner);
        if (!window)
            return false;
        TAddNewURLInPositionFrorm dialog(window, site);
        // Cancel can still mean a change: if OK added a site whose save failed but which stayed in
        // the list, Site() differs from the null passed in, and true tells the caller so.
        return RunPositionMonitorDialog(&dialog) == QDialog::Accepted || dialog.Site() != site;
    });
    SetPositionRegionDialog([](QWidget *owner, TPositionColumnListElements *columns,
                               const std::vector<TPositionQueryElement *> &queries) {
        TChangeRegionInQueryForm dialog(owner, columns, queries);
        return RunPositionMonitorDialog(&dialog) == QDialog::Accepted;
    });
    // The catalog factories pass null or empty data, so the constructors of these four dialogs
    // must keep working without a model behind them.
    RegisterCatalogWindow({QStringLiteral("TAddNewParamInPositionMonitorForm"),
                           [](QWidget *parent) -> QWidget * {
                               return new TAddNewParamInPositionMonitorForm(parent, nullptr, nullptr, nullptr);
                           },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TAddModifyRegionItemForm"),
                           [](QWidget *parent) -> QWidget * { return new TAddModifyRegionItemForm(parent, {}, {}); },
                           QStringLiteral("Button2")});
    // The parent is ignored because this constructor accepts just a monitor window. The widget is
    // therefore created without a parent, and whoever receives it has to delete it.
    RegisterCatalogWindow({QStringLiteral("TAddNewURLInPositionFrorm"),
                           [](QWidget *) -> QWidget * { return new TAddNewURLInPositionFrorm(nullptr, nullptr); },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TChangeRegionInQueryForm"),
                           [](QWidget *parent) -> QWidget * { return new TChangeRegionInQueryForm(parent, nullptr, {}); },
                           QStringLiteral("Button2")});
}
