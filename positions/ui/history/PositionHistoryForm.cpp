/*
 * Shows one site's check history as a filterable tree and deletes checks from it. Rows live in a
 * history model that the window owns and a worker fills; a proxy over that model adds fonts,
 * colours and images and applies the filter picked in a tree-shaped drop-down. Choosing a filter
 * node only records it: the filter reaches the proxy when the drop-down closes on another node or
 * when the worker has finished. The registered hook builds the form, then the worker, runs the
 * dialog and reports back whether records were deleted, which is how the opener knows to reload.
 */
#include "positions/ui/history/PositionHistoryForm.h"

#include "foundation/core/DataFolder.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/ThemeIcons.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"
#include "shell/ui/MonitorAsker.h"

#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(pm_history_all, u"Все данные");
// replaceArgs fills both placeholders: the number first, then the site.
QX_PROGRAM_STRING(pm_history_delete_ask, u"Вы действительно хотите удалить [%d] записей истории сайта [%s]?");
} // namespace qx::str

namespace {

constexpr const char *kPlacement = "PositionHistoryList";

// What a filter node stands for.
enum FilterRole { KindRole = Qt::UserRole + 1, ColumnIdRole, QueryRole, QueryObjectRole };

// Shared by the history rows and the filter nodes, so both show the same image for the same kind.
// Any other number gives a null icon, which Qt draws as no image.
QIcon rowImage(int image)
{
    switch (image) {
    case 3: return qx::ThemeIcon(QStringLiteral("folder"), QStyle::SP_DirIcon);
    case 1: return qx::ThemeIcon(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView);
    default: return {};
    }
}

// The history rows as the tree shows them: column and query rows bold, column rows blue, their images.
class HistoryViewProxy : public qx::PositionHistoryProxy {
public:
    using PositionHistoryProxy::PositionHistoryProxy;
    // Answers the font, colour and image roles itself and leaves everything else to the base
    // proxy. An index here belongs to the proxy, so it has to go through mapToSource before the
    // model can find its row. The cast relies on the source model being a PositionHistoryModel.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *model = static_cast<const qx::PositionHistoryModel *>(sourceModel());
        const qx::PositionHistoryRow *row = model ? model->Row(mapToSource(index)) : nullptr;
        // Level 0 is a column, 1 a query, 2 a check, so only the checks keep the normal weight.
        if (row && role == Qt::FontRole && row->level < 2) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (row && role == Qt::ForegroundRole && row->level == 0)
            return QColor(Qt::blue);
        // Only the first cell carries the image, otherwise it would repeat in each cell of the
        // row. A negative image means none.
        if (row && role == Qt::DecorationRole && index.column() == 0 && row->image >= 0)
            return rowImage(row->image);
        return PositionHistoryProxy::data(index, role);
    }
};

// The number goes in before the site, so a "%d" inside a site's name can't be mistaken for the
// placeholder. With 3 and example.org the question reads "[3] ... [example.org]?". The text must
// contain "%d"; "%s" may be absent.
QString replaceArgs(QString text, int count, const QString &host)
{
    text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(count));
    const int at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, host);
    return text;
}

} // namespace

// --- the tree drop-down ----------------------------------------------------------------------------

qx::TreeComboBox::TreeComboBox(QWidget *parent) : QComboBox(parent)
{
    auto *tree = new QTreeView(this);
    tree->setHeaderHidden(true);
    tree->setItemsExpandable(true);
    tree->setRootIsDecorated(true);
    setView(tree);
    // The press is only remembered here; hidePopup turns it into the choice. QComboBox on its own
    // knows rows under a single root, so it can't tell a nested node.
    connect(tree, &QTreeView::pressed, this, [this](const QModelIndex &index) { m_pressed = index; });
}

void qx::TreeComboBox::SetTreeModel(QStandardItemModel *model)
{
    setModel(model);
    // The old choice pointed into the previous model.
    m_chosen = QPersistentModelIndex();
}

// QComboBox holds its current item as a row under the root index. The root is therefore moved to
// the node's parent for a moment, the row selected, and the root put back so that the list shows
// the whole tree again. For the third query of a column, the root becomes that column's node, the
// row is 2, then the root is reset. An invalid index leaves the choice as it was.
void qx::TreeComboBox::Choose(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_chosen = index;
    setRootModelIndex(index.parent());
    setCurrentIndex(index.row());
    setRootModelIndex(QModelIndex());
}

void qx::TreeComboBox::showPopup()
{
    // A press left over from an earlier opening would otherwise be taken as this one's choice.
    m_pressed = QPersistentModelIndex();
    setRootModelIndex(QModelIndex());
    static_cast<QTreeView *>(view())->expandAll();
    QComboBox::showPopup();
    // Set after the base class has opened the list, so that the highlight lands on the chosen node
    // even when it is nested.
    if (m_chosen.isValid())
        view()->setCurrentIndex(m_chosen);
}

// Runs on every close, with or without a choice. A pressed node wins; without one the former
// choice is put back. ClosedUp is sent either way, and its flag is true only when the node differs
// from the one held before.
void qx::TreeComboBox::hidePopup()
{
    const QModelIndex before = m_chosen;
    QComboBox::hidePopup();
    if (m_pressed.isValid())
        Choose(m_pressed);
    else if (m_chosen.isValid())
        Choose(m_chosen); // the list may have chosen a top-level row of its own
    m_pressed = QPersistentModelIndex();
    emit ClosedUp(QModelIndex(m_chosen) != before);
}

// --- the window --------------------------------------------------------------------------------------

TPositionHistoryForm::TPositionHistoryForm(QWidget *parent, TPositionColumnListElements *columns,
                                           TPositionURLListElement *site, TPositionQueryElement *query,
                                           QWidget *graphWindow, const QString &folder)
    : qx::HistoryListWindow(parent, QString::fromLatin1(kPlacement)), m_columns(columns), m_site(site),
      m_query(query), m_graphWindow(graphWindow)
{
    setObjectName(QStringLiteral("TPositionHistoryForm"));
    setWindowTitle(QStringLiteral("История проверки запросов"));
    resize(800, 520);
    m_proxy = new HistoryViewProxy(this);
    m_proxy->setSourceModel(&m_model);
    uList->setModel(m_proxy);
    QHeaderView *header = uList->header();
    // The first column holds the tree captions and so starts wider than the others; sections are
    // then fitted to their captions.
    header->resizeSection(0, 300);
    for (int c = 1; c < qx::PositionHistoryModel::Columns; ++c)
        header->resizeSection(c, 110);
    qx::FitSectionsToCaptions(header);
    N4->setText(QStringLiteral("&Удалить запись(и) истории"));

    ff = new qx::TreeComboBox(this);
    ff->setObjectName(QStringLiteral("ff"));
    ff->setMinimumWidth(260);
    ff->setMaxVisibleItems(20);
    m_filterTree = new QStandardItemModel(this);
    ff->SetTreeModel(m_filterTree);
    SetFilterControl(ff);
    connect(ff, &qx::TreeComboBox::ClosedUp, this, &TPositionHistoryForm::ffCloseUp);

    LoadFormLanguage(this);
    const TLacaleAppObject *language = ::LacaleAppObject();
    // The folder is taken from the argument first, then from the column list, then from the data
    // root. The column list may be null, as it is when the window catalogue creates the form.
    QString base = folder;
    if (base.isEmpty())
        base = m_columns ? m_columns->Folder() : qx::DataPath(QStringLiteral("projects/engines/"));
    if (!base.endsWith(u'/'))
        base += u'/';
    // Appended after the language is loaded, so the site's name follows whatever title stands by
    // then.
    if (m_site)
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->Text + QStringLiteral("]"));
    // The "%s" in the name is for GetLangNameEx to fill; without a language object the plain
    // hl_p_col.bin is read.
    LoadColumns(base + (language ? language->GetLangNameEx(QStringLiteral("hl_p_col%s.bin")) : QStringLiteral("hl_p_col.bin")));
    // Needs the drop-down and its model in place, and leaves a node chosen for the first DoFilter.
    CreatePhilterList();
}

TPositionHistoryForm::~TPositionHistoryForm()
{
    // The drop-down closes its list when the dialog's children go; this window is gone by then.
    disconnect(ff, nullptr, this, nullptr);
}

// --- the filter tree ---------------------------------------------------------------------------------

void TPositionHistoryForm::SetNodeState(QStandardItem *node, bool column)
{
    // Column nodes are bold with a folder, query nodes plain with the search image, using the same
    // image numbers as rowImage.
    QFont font = node->font();
    font.setBold(column);
    node->setFont(font);
    node->setIcon(rowImage(column ? 3 : 1));
    node->setEditable(false);
}

QStandardItem *TPositionHistoryForm::GetHostNode_2(const QString &columnId, const QString &name)
{
    for (int r = 0; r < m_filterTree->rowCount(); ++r) {
        QStandardItem *node = m_filterTree->item(r);
        // The kind is tested as well as the id, so the "all data" node is never taken for a
        // column.
        if (node->data(KindRole).toInt() == qx::PositionHistoryFilter::Column && node->data(ColumnIdRole).toString() == columnId)
            return node;
    }
    auto *node = new QStandardItem(name);
    node->setData(int(qx::PositionHistoryFilter::Column), KindRole);
    node->setData(columnId, ColumnIdRole);
    SetNodeState(node, true);
    m_filterTree->appendRow(node);
    return node;
}

void TPositionHistoryForm::CreatePhilterList()
{
    // Clearing the model also invalidates the drop-down's persistent choice, which is why the "all
    // data" node is chosen straight after. Without a site or columns that node is the whole tree.
    m_filterTree->clear();
    auto *all = new QStandardItem(qx::str::pm_history_all.Text());
    all->setData(int(qx::PositionHistoryFilter::All), KindRole);
    all->setEditable(false);
    m_filterTree->appendRow(all);
    ff->Choose(all->index());
    if (!m_site || !m_columns)
        return;
    QModelIndex start;
    std::lock_guard guard(m_site->Lock());
    // Column nodes are made when their first query is added, so a site without queries gets none.
    // Two queries and three engine columns give three column nodes with two children each.
    for (const auto &query : m_site->Queries)
        for (int32_t i = 0; i < m_columns->GetCount(); ++i) {
            const TPositionColumnListElement *column = m_columns->GetColumn(i);
            if (!column || column->ColumnType != qx::pctEngine)
                continue;
            QStandardItem *host = GetHostNode_2(column->ColumnId(), column->Text);
            auto *node = new QStandardItem(query->Text);
            node->setData(int(qx::PositionHistoryFilter::Query), KindRole);
            node->setData(column->ColumnId(), ColumnIdRole);
            // The stored form of the query is what DoFilter hands to the filter; the node's
            // caption keeps the text as the user wrote it.
            node->setData(TPositionURLListElement::StoredQuery(query->Text), QueryRole);
            node->setData(QVariant::fromValue(quintptr(query.get())), QueryObjectRole);
            SetNodeState(node, false);
            host->appendRow(node);
            // The same query appears under each engine column; the first one met becomes the
            // opening filter.
            if (!start.isValid() && query.get() == m_query)
                start = node->index();
        }
    if (start.isValid())
        ff->Choose(start);
}

// Turns the chosen node's roles into a filter. With nothing chosen the default filter is used, and
// for the "all data" node the column id and query stay empty.
void TPositionHistoryForm::DoFilter()
{
    qx::PositionHistoryFilter filter;
    const QModelIndex node = ff->Chosen();
    if (node.isValid()) {
        filter.kind = qx::PositionHistoryFilter::Kind(node.data(KindRole).toInt());
        filter.columnId = node.data(ColumnIdRole).toString();
        filter.query = node.data(QueryRole).toString();
    }
    m_proxy->SetFilter(filter);
    // Rows that the new filter brings back into view would otherwise appear folded.
    uList->expandAll();
}

void TPositionHistoryForm::ffCloseUp(bool changed)
{
    if (!changed)
        return;
    qx::BusyCursor busy;
    DoFilter();
}

// --- the worker's run ---------------------------------------------------------------------------------

void TPositionHistoryForm::FillStarted()
{
    // The filter is locked while the worker fills the model.
    ff->setEnabled(false);
}

void TPositionHistoryForm::FillFinished()
{
    ff->setEnabled(true);
    // The node chosen during construction takes effect here, once there are rows to filter.
    DoFilter();
}

void TPositionHistoryForm::ShowResultText(const QString &text)
{
    (void)qx::AskPositionMonitor(this, text, TDefaultMessageBox::mOK, qx::RunEndSound(text));
}

void TPositionHistoryForm::SortBy(int column, Qt::SortOrder order)
{
    m_proxy->sort(column, order);
}

// --- sorting, menu, deleting -------------------------------------------------------------------------

void TPositionHistoryForm::PopupMenu1Popup()
{
    const QModelIndex current = uList->currentIndex();
    const qx::PositionHistoryRow *row = m_model.Row(m_proxy->mapToSource(current));
    // Deleting needs a finished run and a current row that is a check and is itself selected. A
    // column or query row as the current one keeps the command off, even if checks are selected.
    N4->setEnabled(CanClose() && row && row->level == 2 &&
                   uList->selectionModel()->isRowSelected(current.row(), current.parent()));
    const bool rows = m_proxy->rowCount() > 0;
    N1->setEnabled(rows);
    N2->setEnabled(rows);
}

// The three loops follow the tree's levels of columns, queries and checks. They walk the proxy,
// not the model, so a check that the filter hides is never returned.
std::vector<qx::PositionHistoryRow *> TPositionHistoryForm::SelectedChecks() const
{
    std::vector<qx::PositionHistoryRow *> out;
    const QItemSelectionModel *selection = uList->selectionModel();
    for (int c = 0; c < m_proxy->rowCount(); ++c) {
        const QModelIndex column = m_proxy->index(c, 0);
        for (int q = 0; q < m_proxy->rowCount(column); ++q) {
            const QModelIndex query = m_proxy->index(q, 0, column);
            for (int k = 0; k < m_proxy->rowCount(query); ++k) {
                const QModelIndex check = m_proxy->index(k, 0, query);
                if (selection->isRowSelected(k, query))
                    if (qx::PositionHistoryRow *row = m_model.Row(m_proxy->mapToSource(check)); row && row->level == 2)
                        out.push_back(row);
            }
        }
    }
    return out;
}

void TPositionHistoryForm::N4Click()
{
    // The state is worked out afresh, so the command obeys the same test even if the menu was not
    // opened first.
    PopupMenu1Popup();
    if (!N4->isEnabled() || !m_site)
        return;
    const std::vector<qx::PositionHistoryRow *> checks = SelectedChecks();
    if (checks.empty())
        return;
    const QString ask = replaceArgs(qx::str::pm_history_delete_ask, int(uList->selectionModel()->selectedRows().size()),
                                    m_site->Text);
    if (qx::AskPositionMonitor(this, ask, TDefaultMessageBox::mOKCancel) != TDefaultMessageBox::mrOk)
        return;
    QString error;
    int deleted = 0;
    {
        qx::BusyCursor busy;
        // The selection is dropped before its rows are deleted. The checks were collected
        // beforehand and don't depend on it any more.
        uList->clearSelection();
        deleted = m_model.DeleteChecks(*m_site, checks, &error);
        // Never reset to false, so one successful deletion is enough for the opener to reload.
        if (deleted > 0)
            FChanged = true;
        UpdateTargetItems();
        UpdateTargetItems();
    }
    // Shown only when fewer checks went than were asked for and the model gave a reason.
    if (deleted < int(checks.size()) && !error.isEmpty())
        (void)qx::AskPositionMonitor(this, error, TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
}

void TPositionHistoryForm::UpdateTargetItems()
{
    uList->clearSelection();
    m_model.UpdateTargetItems();
}

void TPositionHistoryForm::SelectAllItems(bool checksOnly)
{
    // One range a run of neighbouring rows under each parent.
    QItemSelection all;
    // Collects row numbers parent by parent and descends into each row even when it was not
    // collected, since with checksOnly the checks lie two levels below.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        QList<int> rows;
        for (int r = 0; r < m_proxy->rowCount(parent); ++r) {
            const QModelIndex index = m_proxy->index(r, 0, parent);
            const qx::PositionHistoryRow *row = m_model.Row(m_proxy->mapToSource(index));
            if (!checksOnly || (row && row->level == 2))
                rows << r;
            walk(index);
        }
        all.append(qx::RowsSelection(m_proxy, rows, parent));
    };
    walk(QModelIndex());
    // One call replaces the old selection with the whole new one, instead of one change per range.
    uList->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

// --- the hook ------------------------------------------------------------------------------------------

void qx::RegisterPositionHistoryWindow()
{
    // The worker is created after the form whose model and progress it is given, so it is
    // destroyed before them. While the dialog runs, the opener's slot points at the worker; it is
    // set back to null before the worker goes.
    SetPositionHistoryWindow([](const PositionHistoryRequest &request) {
        TPositionHistoryForm form(request.owner, request.columns, request.site, request.query, request.graphWindow);
        auto worker = MakeWorker<TPositionMonitorHistoryCreater>(form.Progress(), form.Model(), request.columns,
                                                                 request.site);
        if (request.worker)
            *request.worker = worker.get();
        form.SetWorker(worker.get());
        (void)RunPositionMonitorDialog(&form);
        if (request.worker)
            *request.worker = nullptr;
        return form.RecordsDeleted();
    });
    // The catalogue opens the window without columns or a site, so the filter holds only the "all
    // data" node.
    RegisterCatalogWindow({QStringLiteral("TPositionHistoryForm"),
                           [](QWidget *parent) -> QWidget * { return new TPositionHistoryForm(parent, nullptr, nullptr); },
                           QString()});
}
