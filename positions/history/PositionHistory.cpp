/*
 * Turns a site's check history into a three-level tree of columns, queries and checks, and lets a
 * window filter, sort and delete from it. A worker copies the history list under the site's lock,
 * resolves each column's name and passes the checks one by one to a sink in the GUI thread; the
 * model is such a sink and files each check under its column and query rows. Views reach the rows
 * through the proxy, which leaves the filter and order decisions to static functions. Parents own
 * their children, while indexes and back links are plain pointers to the same heap rows, so
 * removing a row ends every pointer to it.
 */
#include "PositionHistory.h"

#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "foundation/helpers/TextFormats.h"
#include "shell/progress/ProgressStrings.h"

#include <QDate>

#include <cmath>

namespace qx {

PositionHistorySink::~PositionHistorySink() = default;

namespace {

// QString::compare promises only the sign of its result, so this brings it down to the -1, 0 or 1
// that CompareRows returns.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareText(const QString &a, const QString &b) { return sign(QString::compare(a, b, Qt::CaseInsensitive)); }

// The larger first.
int compareNumber(int64_t a, int64_t b) { return a == b ? 0 : (a < b ? 1 : -1); }

// The column numbers here, in CompareRows and in the constructor's captions have to stay in the
// same order.
QString checkText(const TPositionURLListHistoryElement &c, int column)
{
    switch (column) {
    case 0: return c.Date;
    case 1: return QString::number(c.Position);
    case 2: return QString::number(c.Page);
    case 3: return c.RegionName;
    case 4: return QString::number(c.CountAll);
    default: return QString();
    }
}

} // namespace

// Query and check rows carry their column's id, so one comparison covers all three levels. A
// null-free row is all it needs; the tree position plays no part.
bool PositionHistoryFilter::Passes(const PositionHistoryRow &row, const PositionHistoryFilter &filter)
{
    switch (filter.kind) {
    case All: return true;
    case Column: return row.columnId == filter.columnId;
    case Query:
        if (row.columnId != filter.columnId)
            return false;
        // The column row has no query of its own but must pass, because the proxy hides everything
        // below a rejected parent.
        return row.level == 0 || row.query == filter.query;
    }
    return true;
}

PositionHistoryModel::PositionHistoryModel(QObject *parent)
    : HistoryTreeCaptions({QStringLiteral("Дата проверки"), QStringLiteral("Позиция"), QStringLiteral("Страница"),
                           QStringLiteral("Регион"), QStringLiteral("Всего результатов")},
                          parent)
{
}

void PositionHistoryModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_checks = 0;
    endResetModel();
}

void PositionHistoryModel::AddCheck(const PositionHistoryCheck &check)
{
    const QString stored = TPositionURLListElement::StoredQuery(check.query);
    PositionHistoryRow *column = nullptr;
    // Both name and id must match for a check to join an existing column row. Rows are appended on
    // first sight: checks of A/q1, A/q2, A/q1 give one row A with q1 (two checks) and q2 (one).
    for (const auto &row : m_rows)
        if (row->level == 0 && !row->check && row->columnName == check.columnName && row->columnId == check.columnId) {
            column = row.get();
            break;
        }
    if (!column) {
        auto row = std::make_unique<PositionHistoryRow>();
        row->image = 3;
        row->level = 0;
        row->columnId = check.columnId;
        row->columnName = check.columnName;
        // Taken before the move below empties `row`. The pointer stays good when m_rows grows,
        // since only the unique_ptrs move and not the rows they own.
        column = row.get();
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
        m_rows.push_back(std::move(row));
        endInsertRows();
    }
    PositionHistoryRow *query = nullptr;
    for (const auto &row : column->children)
        if (row->level == 1 && row->columnId == check.columnId && row->query == stored) {
            query = row.get();
            break;
        }
    if (!query) {
        auto row = std::make_unique<PositionHistoryRow>();
        row->image = 1;
        row->level = 1;
        row->columnId = check.columnId;
        row->query = stored;
        row->columnName = check.columnName;
        row->parent = column;
        query = row.get();
        // The column row is already in m_rows here, which IndexOf needs to find its place; without
        // that the new row would be announced under the root.
        beginInsertRows(IndexOf(column), int(column->children.size()), int(column->children.size()));
        column->children.push_back(std::move(row));
        endInsertRows();
    }
    auto row = std::make_unique<PositionHistoryRow>();
    row->image = -1;
    row->level = 2;
    row->columnId = check.columnId;
    row->query = stored;
    row->recNo = check.recNo;
    row->check = check.check;
    row->columnName = check.columnName;
    row->parent = query;
    beginInsertRows(IndexOf(query), int(query->children.size()), int(query->children.size()));
    query->children.push_back(std::move(row));
    endInsertRows();
    ++m_checks;
}

std::vector<std::unique_ptr<PositionHistoryRow>> &PositionHistoryModel::siblings(const PositionHistoryRow *row)
{
    return row->parent ? row->parent->children : m_rows;
}

// Searches the sibling list, so the cost grows with its length, and gives -1 when the row is not
// in it. It reads row->parent, so the row must still exist.
int PositionHistoryModel::rowOf(const PositionHistoryRow *row) const
{
    const auto &list = row->parent ? row->parent->children : m_rows;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == row)
            return int(i);
    return -1;
}

QModelIndex PositionHistoryModel::IndexOf(const PositionHistoryRow *row, int column) const
{
    // A null row gives the invalid index, which is the root in Qt's models. Callers can therefore
    // pass the parent of a top-level row unchecked.
    if (!row)
        return {};
    const int r = rowOf(row);
    return r < 0 ? QModelIndex() : createIndex(r, column, const_cast<PositionHistoryRow *>(row));
}

PositionHistoryRow *PositionHistoryModel::Row(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<PositionHistoryRow *>(index.internalPointer()) : nullptr;
}

QModelIndex PositionHistoryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= Columns || row < 0)
        return {};
    const PositionHistoryRow *p = Row(parent);
    const auto &list = p ? p->children : m_rows;
    if (row >= int(list.size()))
        return {};
    return createIndex(row, column, list[size_t(row)].get());
}

QModelIndex PositionHistoryModel::parent(const QModelIndex &child) const
{
    const PositionHistoryRow *row = Row(child);
    return row && row->parent ? IndexOf(row->parent) : QModelIndex();
}

int PositionHistoryModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, matching parent(), which returns column 0 indexes.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const PositionHistoryRow *p = Row(parent);
    return int(p ? p->children.size() : m_rows.size());
}

QVariant PositionHistoryModel::data(const QModelIndex &index, int role) const
{
    const PositionHistoryRow *row = Row(index);
    if (!row)
        return {};
    if (role == ImageRole)
        return index.column() == 0 ? row->image : -1;
    if (role != Qt::DisplayRole)
        return {};
    switch (row->level) {
    case 0: return index.column() == 0 ? row->columnName : QString();
    case 1: return index.column() == 0 ? row->query : QString();
    default: return row->check ? checkText(*row->check, index.column()) : QString();
    }
}

int PositionHistoryModel::CompareRows(const PositionHistoryRow &a, const PositionHistoryRow &b, int column)
{
    if (a.level == 0 && b.level == 0)
        return compareText(a.columnName, b.columnName);
    if (a.level == 1 && b.level == 1)
        return compareText(a.query, b.query);
    // Rows of different levels count as equal; siblings share one level, so sorting does not meet
    // this case.
    if (a.level != b.level || !a.check || !b.check)
        return 0;
    const TPositionURLListHistoryElement &x = *a.check, &y = *b.check;
    switch (column) {
    case 0: {
        const QDate dx = StrToDate(x.Date.trimmed()), dy = StrToDate(y.Date.trimmed());
        // One unreadable date is enough to compare both as text, since there is no day order
        // between them.
        if (!dx.isValid() || !dy.isValid())
            return compareText(x.Date, y.Date);
        return dx > dy ? -1 : (dx < dy ? 1 : 0);
    }
    case 1: return compareNumber(x.Position, y.Position);
    case 2: return compareNumber(x.Page, y.Page);
    case 3: return compareText(x.RegionName, y.RegionName);
    case 4: return compareNumber(x.CountAll, y.CountAll);
    default: return 0;
    }
}

// With record 4 gone, rows numbered 5 and 6 become 4 and 5, while 3 stays.
void PositionHistoryModel::DecRecNumbers(int64_t recNo)
{
    for (const auto &column : m_rows)
        for (const auto &query : column->children)
            for (const auto &check : query->children)
                if (check->level == 2 && check->recNo > recNo)
                    --check->recNo;
}

void PositionHistoryModel::RemoveCheck(PositionHistoryRow *check)
{
    if (!check || check->level != 2)
        return;
    const int r = rowOf(check);
    if (r < 0)
        return;
    // The parent index and the sibling list are both taken from the row before erase destroys it;
    // `check` must not be used afterwards.
    beginRemoveRows(IndexOf(check->parent), r, r);
    auto &list = siblings(check);
    list.erase(list.begin() + r);
    endRemoveRows();
    --m_checks;
}

int PositionHistoryModel::UpdateTargetItems()
{
    // Rows are gathered first because erasing inside the loops would invalidate their iterators. A
    // gathered column has no children, so no gathered row is owned by another. A column with one
    // empty query loses the query in this call (result 1) and goes itself in the next.
    std::vector<PositionHistoryRow *> doomed;
    for (const auto &column : m_rows) {
        if (column->children.empty())
            doomed.push_back(column.get());
        for (const auto &query : column->children)
            if (query->level != 2 && query->children.empty())
                doomed.push_back(query.get());
    }
    for (PositionHistoryRow *row : doomed) {
        // Looked up afresh for each row, as earlier removals shift the positions of later
        // siblings.
        const int r = rowOf(row);
        if (r < 0)
            continue;
        beginRemoveRows(IndexOf(row->parent), r, r);
        auto &list = siblings(row);
        list.erase(list.begin() + r);
        endRemoveRows();
    }
    return int(doomed.size());
}

int PositionHistoryModel::DeleteChecks(TPositionURLListElement &site, const std::vector<PositionHistoryRow *> &checks,
                                       QString *error)
{
    int deleted = 0;
    for (PositionHistoryRow *row : checks) {
        if (!row || row->level != 2 || rowOf(row) < 0)
            continue;
        if (!row->check)
            continue;
        // The record number is read from the row each time round because DecRecNumbers may have
        // lowered it: deleting record 2 turns a later row's 5 into 4, and 4 is what is passed here
        // next. Zero means failure and ends the loop.
        const int64_t recNo = site.DeleteHistoryItemElement(row->recNo, *row->check, error);
        if (recNo == 0)
            break;
        ++deleted;
        RemoveCheck(row);
        DecRecNumbers(recNo);
    }
    return deleted;
}

PositionHistoryProxy::PositionHistoryProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Changes in the source do not re-sort the proxy by themselves; a new order takes an explicit
    // sort.
    setDynamicSortFilter(false);
}

void PositionHistoryProxy::SetFilter(const PositionHistoryFilter &filter)
{
    m_filter = filter;
    invalidateFilter();
}

bool PositionHistoryProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const PositionHistoryModel *>(sourceModel());
    if (!model)
        return true;
    const PositionHistoryRow *row = model->Row(model->index(sourceRow, 0, sourceParent));
    return !row || PositionHistoryFilter::Passes(*row, m_filter);
}

bool PositionHistoryProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const PositionHistoryModel *>(sourceModel());
    const PositionHistoryRow *a = model ? model->Row(left) : nullptr;
    const PositionHistoryRow *b = model ? model->Row(right) : nullptr;
    // CompareRows puts later dates and larger numbers first, so an ascending sort shows the newest
    // check on top. Column and query rows ignore the clicked column and go by their text.
    return a && b && PositionHistoryModel::CompareRows(*a, *b, left.column()) < 0;
}

} // namespace qx

TPositionMonitorHistoryCreater::TPositionMonitorHistoryCreater(qx::ScanProgress *progress,
                                                               qx::PositionHistorySink *sink,
                                                               TPositionColumnListElements *columns,
                                                               TPositionURLListElement *site, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_sink(sink), m_columns(columns), m_site(site)
{
}

void TPositionMonitorHistoryCreater::PrepereToAction()
{
    if (m_progress) {
        m_progress->canClose = false;
        m_progress->line1 = qx::str::fm_progress_history_tree;
    }
}

void TPositionMonitorHistoryCreater::FinishedAction()
{
    qx::FinishProgress(m_progress, ResultText());
}

void TPositionMonitorHistoryCreater::DoActionDataList()
{
    if (!m_site || !Running())
        return;
    std::vector<qx::PositionHistoryCheck> checks;
    {
        // The lock covers only the copying. It is released before the loop that waits on the GUI
        // thread, so the site is not held for the length of the tree building.
        std::lock_guard guard(m_site->Lock());
        checks.reserve(size_t(m_site->History.size()));
        for (TPositionURLListHistoryElement *e : m_site->History)
            if (e)
                checks.push_back({e->ColumnId, QString(), e->Query, e->RecNo, e});
    }
    const int total = int(checks.size());
    for (int i = 0; i < total; ++i) {
        if (!Running())
            return;
        // Three checks report 0, 33 and 67; the closing 100 is posted after the loop. An empty
        // history skips the loop, so `total` is never a zero divisor.
        const int percent = int(std::lround(double(i) * 100.0 / double(total)));
        if (m_progress)
            DoPost([p = m_progress, percent] { p->percent1 = percent; });
        qx::PositionHistoryCheck &c = checks[size_t(i)];
        const TPositionColumnListElement *column = m_columns ? m_columns->GetColumnById(c.columnId) : nullptr;
        // A column that is missing or is not an engine column is shown by its id.
        c.columnName = column && column->ColumnType == qx::pctEngine ? column->Text : c.columnId;
        if (m_sink)
            DoSynchronize([this, &c] {
                // Asked again in the GUI thread, as the work may have been stopped after the check
                // at the top of the loop.
                if (Running())
                    m_sink->AddCheck(c);
            });
    }
    if (m_progress)
        DoPost([p = m_progress] { p->percent1 = 100; });
}
