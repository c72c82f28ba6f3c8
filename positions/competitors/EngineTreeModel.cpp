/*
 * Presents engines as top-level rows and their results as children, for a Qt tree view with check
 * boxes, icons and headers. Each Row sits behind its own pointer and owns its engine and results;
 * a result's index carries its Row's address, which stays valid while rows shift in the vector.
 * Structural changes are wrapped in Qt's begin and end calls, so attached views follow them.
 * m_ordered records that the engines' places never fall from top to bottom, which lets AddEngine
 * search by halving; moves clear it and an emptied list sets it again.
 */
#include "EngineTreeModel.h"

#include <QColor>
#include <algorithm>

namespace qx {

// Image slot 0 is filled from the start, so the first added image gets number 1 and 0 can mean "no
// icon".
EngineTreeModel::EngineTreeModel(QObject *parent) : QAbstractItemModel(parent), m_images(1) {}

EngineTreeModel::~EngineTreeModel() = default;

// An engine row's index carries no pointer; a result row's carries its engine's Row.
QModelIndex EngineTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid())
        return row < EngineCount() ? createIndex(row, column, nullptr) : QModelIndex();
    // Results have no children. For an engine parent the row number is used without a range check,
    // so the parent must be a current index of this model.
    if (parent.internalPointer())
        return {};
    Row *owner = m_rows[size_t(parent.row())].get();
    return row < int(owner->results.size()) ? createIndex(row, column, owner) : QModelIndex();
}

QModelIndex EngineTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    // Only the address is stored, so the engine's present row is found by a search through the
    // list; this keeps the answer right after rows were moved or removed. The parent is given in
    // column 0, as Qt views expect.
    auto *owner = static_cast<Row *>(child.internalPointer());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == owner)
            return createIndex(int(i), 0, nullptr);
    return {};
}

int EngineTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return EngineCount();
    // Following Qt's convention, only the first column of an engine row has children.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    return int(m_rows[size_t(parent.row())]->results.size());
}

int EngineTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// For a result index this gives the engine row that owns it, not the result; the caller tells the
// two apart by the internal pointer.
EngineTreeModel::Row *EngineTreeModel::rowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    if (index.internalPointer())
        return static_cast<Row *>(index.internalPointer());
    return index.row() < EngineCount() ? m_rows[size_t(index.row())].get() : nullptr;
}

QVariant EngineTreeModel::data(const QModelIndex &index, int role) const
{
    Row *row = rowOf(index);
    if (!row)
        return {};
    const bool result = index.internalPointer() != nullptr;
    // A result index kept from before a removal may point past the end of the list.
    if (result && index.row() >= int(row->results.size()))
        return {};
    const TEngineListItem &item = result ? *row->results[size_t(index.row())] : row->item;
    if (role == Qt::CheckStateRole && !result && index.column() == NameColumn)
        return row->checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DecorationRole && index.column() == NameColumn) {
        const int i = item.ImageIndex;
        // Number 0 and numbers without a loaded image give no icon. The upper check matters for
        // message rows, whose number comes from the script.
        return i > 0 && i < int(m_images.size()) ? QVariant(m_images[size_t(i)]) : QVariant();
    }
    if (role == Qt::ForegroundRole && result && item.IsMyItem)
        return QColor(Qt::red);
    if (role != Qt::DisplayRole)
        return {};
    if (!result)
        return index.column() == NameColumn && item.Engine ? QVariant(item.Engine->fName) : QVariant();
    // A result without an address is a message: its text takes the place of the position, and the
    // two value columns stay blank instead of showing 0.
    const bool message = item.URL.isEmpty();
    switch (index.column()) {
    case NameColumn: return message ? QVariant(item.Message) : QVariant(item.Position);
    case UrlColumn: return item.URL;
    case TitleColumn: return item.Title;
    case CyColumn: return message ? QVariant() : QVariant(item.CY);
    case PrColumn: return message ? QVariant() : QVariant(item.PR);
    default: return {};
    }
}

bool EngineTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.internalPointer() || index.column() != NameColumn)
        return false;
    // Any state other than fully checked counts as unchecked.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags EngineTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.internalPointer() && index.column() == NameColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant EngineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return {};
    return m_headers[section];
}

bool EngineTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= ColumnCount)
        return false;
    // The list is filled up to full width first, so the sections can be named in any order; those
    // not yet named read as empty.
    while (m_headers.size() < ColumnCount)
        m_headers << QString();
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// Makes the index without a range check; callers have to pass an existing row.
QModelIndex EngineTreeModel::engineIndex(int row, int column) const
{
    return createIndex(row, column, nullptr);
}

// The pointer stays good while other rows come, go or move, and ends with the removal of its own
// row.
TEngineListItem *EngineTreeModel::EngineRow(int row) const
{
    return row >= 0 && row < EngineCount() ? &m_rows[size_t(row)]->item : nullptr;
}

TEngineElementItem *EngineTreeModel::Engine(int row) const
{
    TEngineListItem *item = EngineRow(row);
    return item ? item->Engine.get() : nullptr;
}

// Compares addresses without following them, so it may be asked about an engine that has since
// been deleted; -1 means that no row holds it.
int EngineTreeModel::RowOfEngine(const TEngineElementItem *engine) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->item.Engine.get() == engine)
            return int(i);
    return -1;
}

// Takes over the engine, appends its row, then moves it to its place, so views see an insertion
// and possibly a move. Returns the row where it ended up.
int EngineTreeModel::AddEngine(std::unique_ptr<TEngineElementItem> engine, int32_t orderIndex, bool checked,
                               const QImage &icon)
{
    auto row = std::make_unique<Row>();
    row->item.Engine = std::move(engine);
    row->item.OrderIndex = orderIndex;
    row->item.ImageIndex = icon.isNull() ? 0 : AddImage(icon);
    row->checked = checked;
    const int at = EngineCount();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    // Place -1 means "stay at the end". Behind a row with a larger place this breaks the rising
    // order, as in 1, 2, -1, and later calls must take the plain walk.
    if (orderIndex == -1) {
        if (at > 0 && m_rows[size_t(at) - 1]->item.OrderIndex > orderIndex)
            m_ordered = false;
        return at;
    }
    // The walk: the other rows keep their order while the new row moves, so only where it ends up
    // matters. A smaller place puts it behind that row and the walk goes on, a larger one puts it in
    // front and ends the walk, an equal one leaves it where it is.
    int target = at;
    if (m_ordered) {
        // Over places that never fall the walk ends at the first larger place; without one, behind the
        // last smaller place (in front of the equal ones after it), or where it was when none is smaller.
        const auto begin = m_rows.begin(), end = m_rows.begin() + at;
        const auto place = [](const std::unique_ptr<Row> &r) { return r->item.OrderIndex; };
        // With places 1, 3, 3, 5 and a new 3, lower is 1 and upper is 3, so the row goes in front
        // of the 5. With 1, 3, 3 there is no larger place, and it lands at 1, right behind the 1.
        const auto lower = std::partition_point(begin, end, [&](const auto &r) { return place(r) < orderIndex; });
        const auto upper = std::partition_point(lower, end, [&](const auto &r) { return place(r) == orderIndex; });
        if (upper != end)
            target = int(upper - begin);
        else if (lower != begin)
            target = int(lower - begin);
    } else {
        // Without a known order each row has to be looked at in turn: with places 1, 5, 2 a new 3
        // passes the 1, stops at the 5 and ends at row 1.
        for (int i = 0; i < at; ++i) {
            const int32_t other = m_rows[size_t(i)]->item.OrderIndex;
            if (other == orderIndex)
                continue;
            if (orderIndex < other) {
                target = i;
                break;
            }
            target = i + 1;
        }
    }
    // Qt does not accept a move of a row onto itself, so this case has to leave before
    // beginMoveRows.
    if (target == at)
        return at;
    beginMoveRows(QModelIndex(), at, at, QModelIndex(), target);
    std::unique_ptr<Row> taken = std::move(m_rows[size_t(at)]);
    m_rows.erase(m_rows.begin() + at);
    m_rows.insert(m_rows.begin() + target, std::move(taken));
    endMoveRows();
    return target;
}

bool EngineTreeModel::IsChecked(int row) const
{
    return row >= 0 && row < EngineCount() && m_rows[size_t(row)]->checked;
}

void EngineTreeModel::SetChecked(int row, bool checked)
{
    // An unchanged box sends no signal, so views do not repaint for nothing.
    if (row < 0 || row >= EngineCount() || m_rows[size_t(row)]->checked == checked)
        return;
    m_rows[size_t(row)]->checked = checked;
    const QModelIndex i = engineIndex(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void EngineTreeModel::SetAllChecked(bool checked)
{
    for (auto &row : m_rows)
        row->checked = checked;
    // One signal covers the whole first column instead of one per row; an empty list has no valid
    // range to report.
    if (!m_rows.empty())
        emit dataChanged(engineIndex(0), engineIndex(EngineCount() - 1), {Qt::CheckStateRole});
}

void EngineTreeModel::RemoveEngine(int row)
{
    if (row < 0 || row >= EngineCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // The Row takes its engine and results with it, so pointers obtained from Engine or Result for
    // this row end here.
    m_rows.erase(m_rows.begin() + row);
    // Taking rows out cannot break a rising order but does not prove one either; only an empty
    // list is known to be ordered again.
    if (m_rows.empty())
        m_ordered = true;
    endRemoveRows();
}

void EngineTreeModel::RemoveEngines(std::vector<int> rows)
{
    // Sorting and dropping duplicates comes first, because both the count of runs and the removal
    // by ranges rely on strictly rising row numbers. Numbers outside the list are ignored.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return row < 0 || row >= EngineCount(); });
    if (rows.empty())
        return;
    // A few runs of rows leave the view its expanded rows and scroll place; scattered rows of a long list
    // are one reset, not a removal each (every removal moves the rows after it).
    size_t runs = 1;
    // A new run starts wherever a number does not follow its predecessor: rows 2, 3, 4, 8 make two
    // runs.
    for (size_t i = 1; i < rows.size(); ++i)
        runs += rows[i] != rows[i - 1] + 1;
    constexpr size_t kMostRuns = 64;
    if (runs > kMostRuns) {
        beginResetModel();
        std::vector<bool> gone(m_rows.size(), false);
        for (int row : rows)
            gone[size_t(row)] = true;
        size_t at = 0;
        // The test is applied once to each row from front to back, so the counter names the row's
        // old number; it is captured by reference so that copies of the test share it.
        std::erase_if(m_rows, [&](const std::unique_ptr<Row> &) { return gone[at++]; });
        if (m_rows.empty())
            m_ordered = true;
        endResetModel();
        return;
    }
    // Works from the last run to the first, so the numbers still to be handled stay correct: for
    // rows 2, 3, 4, 8 row 8 goes first, then 2 to 4.
    for (size_t end = rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin])
            --begin;
        beginRemoveRows(QModelIndex(), rows[begin], rows[end - 1]);
        m_rows.erase(m_rows.begin() + rows[begin], m_rows.begin() + rows[end - 1] + 1);
        if (m_rows.empty())
            m_ordered = true;
        endRemoveRows();
        end = begin;
    }
}

// The second argument is the row's final number. Qt wants the row in front of which it goes,
// counted before the move, so moving 1 to 3 announces 4, while the insertion after the erase uses
// 3.
bool EngineTreeModel::MoveEngine(int from, int to)
{
    if (from < 0 || from >= EngineCount() || to < 0 || to >= EngineCount() || from == to)
        return false;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    std::unique_ptr<Row> taken = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(taken));
    // Set without comparing places; if the order still holds, the only cost is a slower search in
    // AddEngine.
    m_ordered = false;
    endMoveRows();
    return true;
}

// For callers that have changed an engine in place: the model cannot notice that by itself and
// views would keep the old text.
void EngineTreeModel::EngineChanged(int row)
{
    if (row < 0 || row >= EngineCount())
        return;
    emit dataChanged(engineIndex(row, 0), engineIndex(row, ColumnCount - 1));
}

// Finds the first checked row after the given one; a negative number starts at the top, and rows
// without an engine are passed over.
int EngineTreeModel::NextCheckedEngine(int row) const
{
    for (int i = row < 0 ? 0 : row + 1; i < EngineCount(); ++i)
        if (m_rows[size_t(i)]->checked && m_rows[size_t(i)]->item.Engine)
            return i;
    return -1;
}

int EngineTreeModel::ResultCount(int engineRow) const
{
    // A wrong engine row counts as having no results, so the single range check in Result covers
    // both of its arguments.
    return engineRow >= 0 && engineRow < EngineCount() ? int(m_rows[size_t(engineRow)]->results.size()) : 0;
}

const TEngineListItem *EngineTreeModel::Result(int engineRow, int row) const
{
    if (row < 0 || row >= ResultCount(engineRow))
        return nullptr;
    return m_rows[size_t(engineRow)]->results[size_t(row)].get();
}

void EngineTreeModel::AddResult(int engineRow, const EngineResultValues &v)
{
    if (engineRow < 0 || engineRow >= EngineCount())
        return;
    Row *owner = m_rows[size_t(engineRow)].get();
    auto item = std::make_unique<TEngineListItem>();
    item->Position = v.Position;
    item->URL = v.URL;
    item->Title = v.Title;
    item->CY = v.CY;
    item->PR = v.PR;
    item->IsMyItem = v.IsMyItem;
    // For a message the title moves into the message text and the position is used as the image
    // number.
    if (v.URL.isEmpty()) {
        item->Message = v.Title;
        item->Title.clear();
        item->ImageIndex = v.Position;
    }
    // Comes after the message case, so a supplied icon wins over the number taken from the
    // position.
    if (!v.Icon.isNull())
        item->ImageIndex = AddImage(v.Icon);
    const int at = int(owner->results.size());
    beginInsertRows(engineIndex(engineRow), at, at);
    owner->results.push_back(std::move(item));
    endInsertRows();
}

void EngineTreeModel::ClearResults()
{
    for (int r = 0; r < EngineCount(); ++r) {
        Row *owner = m_rows[size_t(r)].get();
        // Qt needs a real range, and an engine without results would give 0 to -1.
        if (owner->results.empty())
            continue;
        beginRemoveRows(engineIndex(r), 0, int(owner->results.size()) - 1);
        while (!owner->results.empty())
            owner->results.pop_back();
        endRemoveRows();
    }
}

int EngineTreeModel::AddImage(const QImage &image)
{
    // Images are only ever appended here, so numbers already stored in rows keep pointing at the
    // same picture.
    m_images.push_back(image);
    return int(m_images.size()) - 1;
}

} // namespace qx
