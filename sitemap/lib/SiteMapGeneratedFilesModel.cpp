/*
 * Presents generated files as a two-level Qt tree, with extension groups on top and the files of
 * each group below. A file's index carries a pointer to its group while a group's index carries
 * zero, and nearly every lookup starts by telling the two apart that way. Groups are held through
 * unique_ptr, so these pointers survive growth and sorting of the group list, but not the
 * destruction of a group in Load or RemoveFiles. Load fills the tree in one reset and reapplies
 * the last sort, whereas later additions and removals announce each row to the views. Sorting
 * reorders both levels and moves the persistent indexes along with their rows.
 */
#include "SiteMapGeneratedFilesModel.h"

#include "SiteMapBlocks.h"

#include "foundation/locale/CommonStrings.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <algorithm>
#include <map>

namespace qx::str {
QX_PROGRAM_STRING(smg_ask_delete_one, u"Вы действительно хотите удалить файл [%s]?");
QX_PROGRAM_STRING(smg_ask_delete_many, u"Вы действительно хотите удалить [%d] выбранных файлов?");
QX_PROGRAM_STRING(smg_choose_program, u"&Выбрать программу");
} // namespace qx::str

namespace {
// Internal id of a group row's index. File rows store their Group pointer in the same place, and
// as that is never null the two cannot be confused.
constexpr quintptr kTop = 0;

// Local time on a 24-hour clock. The text is for display only: sorting uses FileTime, since
// day-first text would not sort by date.
QString dateText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// -1, 0, 1 for the column's ascending order.
int compareNodes(const TListNodeDataFile &a, const TListNodeDataFile &b, int column)
{
    // Group rows keep Size and FileTime at 0, so by those columns they all compare equal and a
    // stable sort leaves the groups in their present order.
    switch (column) {
    case 0: {
        const QString &x = a.Kind ? a.ShownName : a.Group;
        const QString &y = b.Kind ? b.ShownName : b.Group;
        return x.compare(y, Qt::CaseInsensitive);
    }
    case 1:
        // Larger first counts as ascending: sizes 10 and 5 give -1, which puts the 10 ahead.
        return a.Size == b.Size ? 0 : (a.Size > b.Size ? -1 : 1);
    case 2:
        return a.FileTime == b.FileTime ? 0 : (a.FileTime > b.FileTime ? -1 : 1);
    default:
        return 0;
    }
}
} // namespace

TSiteMapGeneratedFilesModel::TSiteMapGeneratedFilesModel(QObject *parent)
    : QAbstractItemModel(parent),
      m_titles({QStringLiteral("Имя файла"), QStringLiteral("Размер"), QStringLiteral("Дата изменения")})
{
}

TSiteMapGeneratedFilesModel::~TSiteMapGeneratedFilesModel() = default;

void TSiteMapGeneratedFilesModel::Load(const TSiteMapGenerateFileObj &generator)
{
    beginResetModel();
    m_groups.clear();
    std::map<QString, Group *> byExt;
    // The map only finds a group by its extension; the rows follow m_groups, so groups appear in
    // the order their first file came. Extensions are matched with case, so "xml" and "XML" make
    // two groups.
    generator.CollectGeneratedFiles([&](const TSiteMapGenerateFileObj::GeneratedFile &f) {
        Group *&g = byExt[f.Ext];
        if (!g) {
            m_groups.push_back(std::make_unique<Group>());
            g = m_groups.back().get();
            g->data.Group = f.Ext;
        }
        TListNodeDataFile n;
        n.Path = f.Path;
        n.ShownName = f.UploadName;
        n.Group = f.Ext;
        n.FileTime = f.Time;
        n.DateText = dateText(f.Time);
        n.Size = f.Size;
        n.Kind = 1;
        g->files.push_back(std::move(n));
    });
    endResetModel();
    // The rows have just come in the generator's order. The column is -1 until the first sort, and
    // then that order stays.
    if (m_sortColumn >= 0)
        sort(m_sortColumn, m_sortOrder);
}

// Appends the file at the end of its group without sorting, even when a sort column is set; the
// order holds again after the next sort or Load.
int TSiteMapGeneratedFilesModel::DoCollectFiles(const QString &path, const QString &shownName, int64_t fileTime,
                                                int64_t size, const QString &ext)
{
    int row = 0;
    while (row < int(m_groups.size()) && m_groups[row]->data.Group != ext)
        ++row;
    if (row == int(m_groups.size())) {
        beginInsertRows(QModelIndex(), row, row);
        m_groups.push_back(std::make_unique<Group>());
        m_groups.back()->data.Group = ext;
        endInsertRows();
    }
    Group &g = *m_groups[row];
    TListNodeDataFile n;
    n.Path = path;
    n.ShownName = shownName;
    n.Group = ext;
    n.FileTime = fileTime;
    n.DateText = dateText(fileTime);
    n.Size = size;
    n.Kind = 1;
    const int at = int(g.files.size());
    // Qt needs the parent and the new row number before the data changes. The number is the file
    // count so far: a group of 3 files gets its new one at row 3.
    beginInsertRows(index(row, 0), at, at);
    g.files.push_back(std::move(n));
    endInsertRows();
    return row;
}

// Null means either an invalid index or a group row, so callers that must tell these apart check
// isValid() themselves. The pointer is not checked against the list, so an index must not be kept
// across a removal of its group.
TSiteMapGeneratedFilesModel::Group *TSiteMapGeneratedFilesModel::groupOf(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() != kTop ? static_cast<Group *>(index.internalPointer()) : nullptr;
}

// Compares addresses only and never reads the group, so it also answers for a group no longer in
// the list, with -1.
int TSiteMapGeneratedFilesModel::groupRow(const Group *group) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == group)
            return int(i);
    return -1;
}

// The pointer leads into the model's own storage: use it at once, as adding, removing or sorting
// rows can invalidate it.
const TListNodeDataFile *TSiteMapGeneratedFilesModel::Node(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    if (Group *g = groupOf(index))
        return index.row() < int(g->files.size()) ? &g->files[index.row()] : nullptr;
    return index.row() < int(m_groups.size()) ? &m_groups[index.row()]->data : nullptr;
}

bool TSiteMapGeneratedFilesModel::IsFile(const QModelIndex &index) const
{
    const TListNodeDataFile *n = Node(index);
    return n && n->Kind == 1;
}

int TSiteMapGeneratedFilesModel::FileCount() const
{
    int n = 0;
    for (const auto &g : m_groups)
        n += int(g->files.size());
    return n;
}

QModelIndexList TSiteMapGeneratedFilesModel::InListOrder(QModelIndexList indexes) const
{
    QModelIndexList out;
    // A selected row usually arrives as one index per column. Keeping column 0 alone makes it
    // count once; indexes of the other columns are dropped, and so are groups.
    for (const QModelIndex &i : indexes)
        if (i.column() == 0 && IsFile(i))
            out << i;
    std::sort(out.begin(), out.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        const int ga = groupRow(groupOf(a)), gb = groupRow(groupOf(b));
        return ga != gb ? ga < gb : a.row() < b.row();
    });
    return out;
}

QStringList TSiteMapGeneratedFilesModel::UploadLines(const QModelIndexList &files) const
{
    QStringList out;
    for (const QModelIndex &i : InListOrder(files)) {
        const TListNodeDataFile *n = Node(i);
        // Checked on disk at the time of the call; a file deleted since Load is left out silently,
        // so there may be fewer lines than rows passed in.
        if (QFileInfo::exists(n->Path))
            out << n->Path + QStringLiteral("<<||>>") + n->ShownName;
    }
    return out;
}

// Takes rows out of the model only; the files on disk are not touched here.
void TSiteMapGeneratedFilesModel::RemoveFiles(const QModelIndexList &files)
{
    // Rows bottom up within each group, so that the rows still to go keep their numbers.
    QModelIndexList order = InListOrder(files);
    std::reverse(order.begin(), order.end());
    for (const QModelIndex &i : order) {
        Group *g = groupOf(i);
        const int grow = groupRow(g);
        if (grow < 0 || i.row() >= int(g->files.size()))
            continue;
        beginRemoveRows(index(grow, 0), i.row(), i.row());
        g->files.erase(g->files.begin() + i.row());
        endRemoveRows();
    }
    // Emptied groups go in a second pass because the indexes handled above still point to their
    // groups. Going from the last row down keeps the remaining row numbers right.
    for (int row = int(m_groups.size()) - 1; row >= 0; --row) {
        if (!m_groups[row]->files.empty())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_groups.erase(m_groups.begin() + row);
        endRemoveRows();
    }
}

QModelIndex TSiteMapGeneratedFilesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= 3)
        return QModelIndex();
    if (!parent.isValid())
        return row < int(m_groups.size()) ? createIndex(row, column, kTop) : QModelIndex();
    // A file row has no children, so it gives no index as a parent.
    if (groupOf(parent) || parent.row() >= int(m_groups.size()))
        return QModelIndex();
    Group *g = m_groups[parent.row()].get();
    return row < int(g->files.size()) ? createIndex(row, column, g) : QModelIndex();
}

// The group's row is searched for on each call rather than stored in the index, so it stays right
// after groups are moved or removed. Column 0 is used because only that column has children.
QModelIndex TSiteMapGeneratedFilesModel::parent(const QModelIndex &child) const
{
    Group *g = groupOf(child);
    if (!g)
        return QModelIndex();
    const int row = groupRow(g);
    return row < 0 ? QModelIndex() : createIndex(row, 0, kTop);
}

int TSiteMapGeneratedFilesModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.column() != 0 || groupOf(parent) || parent.row() >= int(m_groups.size()))
        return 0;
    return int(m_groups[parent.row()]->files.size());
}

int TSiteMapGeneratedFilesModel::columnCount(const QModelIndex &) const { return 3; }

QVariant TSiteMapGeneratedFilesModel::data(const QModelIndex &index, int role) const
{
    const TListNodeDataFile *n = Node(index);
    if (!n)
        return QVariant();
    const bool file = n->Kind == 1;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return file ? n->ShownName : n->Group;
        // Groups hold no size or date of their own; without this they would show a zero size.
        if (!file)
            return QVariant();
        return index.column() == 1 ? qx::BytesToText(n->Size) : n->DateText;
    case Qt::ToolTipRole:
        return file && index.column() == 0 ? n->Path : QVariant();
    case Qt::DecorationRole:
        // IconFor may be unset, and calling an empty std::function throws.
        return file && index.column() == 0 && IconFor ? IconFor(*n) : QVariant();
    case Qt::FontRole:
        if (!file && index.column() == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (!file && index.column() == 0)
            return QBrush(QColor(0, 0, 128));
        if (file && index.column() == 1)
            return QBrush(QColor(Qt::gray));
        return QVariant();
    case Qt::BackgroundRole:
        return file ? QVariant() : QVariant(QBrush(QColor(240, 240, 240)));
    default:
        return QVariant();
    }
}

QVariant TSiteMapGeneratedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section >= 0 && section < 3 ? m_titles[section] : QVariant();
}

// Only the display role is accepted, while Qt's default for this call is the edit role, so callers
// must name Qt::DisplayRole or get false.
bool TSiteMapGeneratedFilesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TSiteMapGeneratedFilesModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= 3)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    const int sign = order == Qt::AscendingOrder ? 1 : -1;
    auto less = [column, sign](const TListNodeDataFile &a, const TListNodeDataFile &b) {
        // Descending order flips the sign instead of reversing the result, so equal rows keep
        // their relative order both ways.
        return sign * compareNodes(a, b, column) < 0;
    };
    // Sent before the persistent indexes are read, because views may create some in answer to it,
    // and those must be moved too.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Where each persistent row stood: group and file.
    std::vector<std::pair<Group *, const TListNodeDataFile *>> where;
    where.reserve(before.size());
    for (const QModelIndex &i : before) {
        Group *g = groupOf(i);
        where.emplace_back(g ? g : m_groups[i.row()].get(), g ? &g->files[i.row()] : nullptr);
    }
    // Files are sorted through a permutation, so that the persistent rows can follow.
    std::vector<std::vector<int>> moved(m_groups.size());
    for (size_t gi = 0; gi < m_groups.size(); ++gi) {
        std::vector<TListNodeDataFile> &files = m_groups[gi]->files;
        // perm[k] is the old row that ends up at row k, and newRow is its inverse. Files c, a, b
        // give perm {1, 2, 0} and newRow {2, 0, 1}: c goes from row 0 to row 2. Elements are moved
        // only after the sort, as the comparison still reads them.
        std::vector<int> perm(files.size());
        for (size_t k = 0; k < perm.size(); ++k)
            perm[k] = int(k);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(files[a], files[b]); });
        std::vector<TListNodeDataFile> sorted;
        sorted.reserve(files.size());
        std::vector<int> newRow(files.size());
        for (size_t k = 0; k < perm.size(); ++k) {
            newRow[perm[k]] = int(k);
            sorted.push_back(std::move(files[perm[k]]));
        }
        files.swap(sorted);
        moved[gi] = std::move(newRow);
    }
    std::vector<int> groupOrder(m_groups.size());
    for (size_t k = 0; k < groupOrder.size(); ++k)
        groupOrder[k] = int(k);
    // The table of moved rows is numbered by the old group order, which the next sort destroys, so
    // that order is kept here.
    std::vector<Group *> oldGroups;
    for (const auto &g : m_groups)
        oldGroups.push_back(g.get());
    // Only the owning pointers change places; the groups stay where they are in memory, so the
    // pointers held by file indexes remain good.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [&](const std::unique_ptr<Group> &a, const std::unique_ptr<Group> &b) { return less(a->data, b->data); });
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const QModelIndex &i = before[k];
        Group *g = where[k].first;
        const int grow = groupRow(g);
        // The file pointer now serves only as a sign of a file row: the storage it pointed into
        // was replaced above, so it must not be read.
        if (!where[k].second) {
            after << createIndex(grow, i.column(), kTop);
        } else {
            const int oldGroup = int(std::find(oldGroups.begin(), oldGroups.end(), g) - oldGroups.begin());
            // i still holds the old row, which the table turns into the new one. Each entry must
            // stand at the same position as its counterpart in the old list, as Qt pairs the two
            // lists by position.
            after << createIndex(moved[oldGroup][i.row()], i.column(), g);
        }
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
