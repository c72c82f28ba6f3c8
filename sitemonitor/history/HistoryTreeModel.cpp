/*
 * Keeps history rows as a two-level tree, groups on top and dated entries below, and deletes a
 * history record from both the site and the tree. An index's internal id is kTop for a group row
 * and otherwise the position of the entry's group, so sort has to rewrite the persistent indexes
 * when groups move. Rows come in through AddRow. DeleteHistoryRecord has the site delete its
 * element first; RemoveEntry then drops the row and renumbers the others to follow the site's
 * table.
 */
#include "sitemonitor/history/HistoryTreeModel.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/Dbf.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/ProgramString.h"
#include "sitemonitor/model/URLListElements.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace qx {

namespace str {
QX_PROGRAM_STRING(fm_history_record_gone, u"Запись истории [%s %s] уже удалена из таблицы сайта");
} // namespace str

HistoryTreeModel::HistoryTreeModel(QObject *parent)
    : HistoryTreeCaptions({QStringLiteral("Дата обновления"), QStringLiteral("Значение")}, parent)
{
}

void HistoryTreeModel::AddRow(const HistoryTreeRow &row)
{
    // Groups are told apart by title alone, so entries of two columns with the same title share
    // one group.
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group &g) { return g.row.title == row.title; });
    if (!row.entry) {
        if (group != m_groups.end())
            return;
        beginInsertRows({}, int(m_groups.size()), int(m_groups.size()));
        m_groups.push_back({row, {}});
        endInsertRows();
        return;
    }
    // An entry that comes before its group row makes the group itself. The nested AddRow may
    // reallocate m_groups, so the iterator is taken anew; the new group is the last one.
    if (group == m_groups.end()) {
        HistoryTreeRow head = row;
        head.kind = 1;
        head.entry = false;
        head.recNo = 0;
        head.stripe = false;
        AddRow(head);
        group = m_groups.end() - 1;
    }
    const int g = int(group - m_groups.begin());
    const int at = int(group->entries.size());
    // New entries go to the end of their group whatever the current sort order; Qt needs this call
    // before the vector changes.
    beginInsertRows(index(g, 0), at, at);
    group->entries.push_back(row);
    endInsertRows();
}

QModelIndex HistoryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column > 1 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_groups.size()) ? createIndex(row, column, kTop) : QModelIndex();
    // Only group rows have children, so an entry as parent gives an invalid index.
    if (parent.internalId() != kTop || parent.row() >= int(m_groups.size()))
        return {};
    if (row >= int(m_groups[size_t(parent.row())].entries.size()))
        return {};
    // The id holds the group's position: entry 4 of group 2 is row 4 with id 2, from which
    // parent() rebuilds the group's index.
    return createIndex(row, column, quintptr(parent.row()));
}

QModelIndex HistoryTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTop)
        return {};
    return createIndex(int(child.internalId()), 0, kTop);
}

int HistoryTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    // Children hang under column 0 only, as Qt's tree views expect; entries have none.
    if (parent.internalId() == kTop && parent.column() == 0 && parent.row() < int(m_groups.size()))
        return int(m_groups[size_t(parent.row())].entries.size());
    return 0;
}

// Returns null for an invalid index, one of another model or one out of range. The pointer goes
// into the model's vectors, so it holds only until rows are added, removed or sorted.
const HistoryTreeRow *HistoryTreeModel::Row(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    if (index.internalId() == kTop)
        return index.row() < int(m_groups.size()) ? &m_groups[size_t(index.row())].row : nullptr;
    const size_t g = size_t(index.internalId());
    if (g >= m_groups.size() || index.row() >= int(m_groups[g].entries.size()))
        return nullptr;
    return &m_groups[g].entries[size_t(index.row())];
}

bool HistoryTreeModel::IsEntry(const QModelIndex &index) const
{
    const HistoryTreeRow *row = Row(index);
    return row && row->entry;
}

int HistoryTreeModel::EntryCount() const
{
    int n = 0;
    for (const Group &g : m_groups)
        n += int(g.entries.size());
    return n;
}

QVariant HistoryTreeModel::data(const QModelIndex &index, int role) const
{
    const HistoryTreeRow *row = Row(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return row->entry ? row->date : row->title;
        return row->entry ? QVariant(QString::number(row->value)) : QVariant();
    case Qt::FontRole:
        if (!row->entry) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (row->entry && index.column() == 1)
            return QBrush(QColor(0, 0, 255));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 1)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

// A negative result puts a first in ascending order, and that order starts with the newest date
// and the largest value: 02.03.2024 against 01.03.2024 gives -1, value 5 against 9 gives 1. Two
// group rows compare by title whichever column is asked for.
int HistoryTreeModel::CompareRows(const HistoryTreeRow &a, const HistoryTreeRow &b, int column)
{
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    if (!a.entry && !b.entry)
        return sign(QString::localeAwareCompare(a.title.toLower(), b.title.toLower()));
    if (column == 0) {
        const QDate da = StrToDate(a.date.trimmed()), db = StrToDate(b.date.trimmed());
        // One unreadable date is enough to compare both as texts.
        if (!da.isValid() || !db.isValid())
            return sign(QString::compare(a.date, b.date, Qt::CaseInsensitive));
        return da > db ? -1 : (da < db ? 1 : 0);
    }
    return a.value == b.value ? 0 : (a.value < b.value ? 1 : -1);
}

void HistoryTreeModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 1)
        return;
    // Sent before the persistent indexes are listed, because views may create some of their own in
    // answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Where each persistent index's row goes: remember the rows by their group and entry identity.
    struct Where {
        // For a group row, entry is -1.
        int group, entry, column;
    };
    std::vector<Where> where;
    where.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        where.push_back(i.internalId() == kTop ? Where{i.row(), -1, i.column()}
                                               : Where{int(i.internalId()), i.row(), i.column()});
    // Tag rows with their old places, sort, then map.
    std::vector<int> groupOrder(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g)
        groupOrder[g] = int(g);
    // Descending order flips the test instead of reversing the result, so with the stable sorts
    // equal rows keep their order either way.
    auto less = [&](const HistoryTreeRow &a, const HistoryTreeRow &b) {
        const int c = CompareRows(a, b, column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::stable_sort(groupOrder.begin(), groupOrder.end(),
                     [&](int x, int y) { return less(m_groups[size_t(x)].row, m_groups[size_t(y)].row); });
    // entryOrder[g][n] is the old position of the entry that goes to place n; g is still the
    // group's old position.
    std::vector<std::vector<int>> entryOrder(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        std::vector<int> &eo = entryOrder[g];
        const auto &entries = m_groups[g].entries;
        eo.resize(entries.size());
        for (size_t e = 0; e < eo.size(); ++e)
            eo[e] = int(e);
        if (column != 0) {
            std::stable_sort(eo.begin(), eo.end(), [&](int x, int y) { return less(entries[size_t(x)], entries[size_t(y)]); });
            continue;
        }
        // Dates are read once per row; rows whose text is no date compare by text, as CompareRows does.
        std::vector<QDate> dates(entries.size());
        for (size_t e = 0; e < entries.size(); ++e)
            dates[e] = StrToDate(entries[e].date.trimmed());
        std::stable_sort(eo.begin(), eo.end(), [&](int x, int y) {
            const QDate &dx = dates[size_t(x)], &dy = dates[size_t(y)];
            int c = 0;
            if (dx.isValid() && dy.isValid())
                c = dx > dy ? -1 : (dx < dy ? 1 : 0);
            else
                c = CompareRows(entries[size_t(x)], entries[size_t(y)], 0);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    // The inverse of groupOrder, from old place to new: an order of {2, 0, 1} gives {1, 2, 0}. The
    // persistent indexes know only old places, so they need this direction.
    std::vector<int> newGroupOf(m_groups.size());
    std::vector<Group> sorted;
    sorted.reserve(m_groups.size());
    for (size_t n = 0; n < groupOrder.size(); ++n) {
        const int old = groupOrder[n];
        newGroupOf[size_t(old)] = int(n);
        Group g{m_groups[size_t(old)].row, {}};
        g.entries.reserve(m_groups[size_t(old)].entries.size());
        for (int e : entryOrder[size_t(old)])
            g.entries.push_back(m_groups[size_t(old)].entries[size_t(e)]);
        sorted.push_back(std::move(g));
    }
    // The same inverse for the entries, kept under the group's old position.
    std::vector<std::vector<int>> newEntryOf(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        newEntryOf[g].resize(entryOrder[g].size());
        for (size_t n = 0; n < entryOrder[g].size(); ++n)
            newEntryOf[g][size_t(entryOrder[g][n])] = int(n);
    }
    m_groups = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    // An index to entry 0 of old group 2, now entry 1 of the first group, becomes row 1 with id 0.
    // The list keeps the order of `before`, since Qt pairs the two by position.
    for (const Where &w : where) {
        const int g = newGroupOf[size_t(w.group)];
        after << (w.entry < 0 ? createIndex(g, w.column, kTop)
                              : createIndex(newEntryOf[size_t(w.group)][size_t(w.entry)], w.column, quintptr(g)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// `removed` is the record number the site reported as deleted; an index that is no entry changes
// nothing.
void HistoryTreeModel::RemoveEntry(const QModelIndex &entry, int64_t removed)
{
    const HistoryTreeRow *row = Row(entry);
    if (!row || !row->entry)
        return;
    const int g = int(entry.internalId());
    beginRemoveRows(index(g, 0), entry.row(), entry.row());
    m_groups[size_t(g)].entries.erase(m_groups[size_t(g)].entries.begin() + entry.row());
    endRemoveRows();
    // Record numbers count through the site's whole table, so the entries of every group move up:
    // after record 5 is removed, 6 becomes 5 and 4 stays.
    for (size_t gi = 0; gi < m_groups.size(); ++gi) {
        auto &entries = m_groups[gi].entries;
        for (HistoryTreeRow &e : entries)
            if (e.recNo > removed)
                --e.recNo;
    }
    RemoveEmptyGroups();
}

void HistoryTreeModel::RemoveEmptyGroups()
{
    // Goes backwards, so an erased group doesn't shift the ones still to be checked.
    for (int g = int(m_groups.size()) - 1; g >= 0; --g) {
        if (!m_groups[size_t(g)].entries.empty())
            continue;
        beginRemoveRows({}, g, g);
        m_groups.erase(m_groups.begin() + g);
        endRemoveRows();
    }
}

// Returns true only when both the site and the model have dropped the record; on any failure the
// model stays as it was. An index that is no entry, or a record number of 0 or less, gives false
// without an error text.
bool DeleteHistoryRecord(TURLListElement &site, HistoryTreeModel &model, const QModelIndex &entry, QString *error)
{
    const HistoryTreeRow *row = model.Row(entry);
    if (!row || !row->entry || row->recNo <= 0)
        return false;
    int64_t deleted = 0;
    try {
        // The date and value go along with the number to identify the record. This must come
        // before the model's change, as `row` points into the model.
        deleted = site.DeleteHistoryItemElement(row->recNo, row->columnId, row->date, row->value);
    } catch (const ED &e) {
        if (error)
            *error = e.Message();
        return false;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // 0 means that the site found no such record; the message names it by date and value.
    if (deleted == 0) {
        if (error)
            *error = Format(str::fm_history_record_gone,
                            {FormatArg::fromStr(row->date), FormatArg::fromStr(QString::number(row->value))});
        return false;
    }
    // Passes on the number the site returned, not the row's own, since the renumbering has to
    // follow what was really deleted.
    model.RemoveEntry(entry, deleted);
    return true;
}

} // namespace qx
