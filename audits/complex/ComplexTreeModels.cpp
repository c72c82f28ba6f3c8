/*
 * Presents three lists owned elsewhere to Qt views: the flat parameter tree, the results tree and
 * the log. The parameter and log models address two levels through the index's internal id, where
 * 0 means a top row and n + 1 means a child of top row n; the results model stores the node
 * pointer instead. The lists are held by pointer, not copied, so each structural change has to sit
 * between the begin and end notifications or be followed by Reset. Ticks are the one thing a view
 * edits here, and they go through setTick, which also saves them.
 */
#include "ComplexTreeModels.h"

#include "ComplexCheckItems.h"
#include "ComplexStrings.h"
#include "ComplexWindowLogic.h"

#include <QColor>
#include <QFont>
#include <QSize>

namespace qx {

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB reading. For
// example 0x005F1B18 gives red 0x18, green 0x1B and blue 0x5F, a dark blue.
QColor ComplexColor(uint32_t c)
{
    if (c & 0xFF000000u) // a system colour: the text colour
        return QColor(Qt::black);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

namespace {
// The style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out, so 5 means bold and
// underlined. A size outside 1 to 199 is ignored and the font keeps its default size, as
// setPointSize needs a positive number.
QFont itemFont(const MassCheckFont &f)
{
    QFont font(f.name);
    if (f.size > 0 && f.size < 200)
        font.setPointSize(f.size);
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}
QFont boldFont()
{
    QFont font;
    font.setBold(true);
    return font;
}
} // namespace

// ---- headers

ComplexHeaderModel::ComplexHeaderModel(const QStringList &headers, QObject *parent)
    : QAbstractItemModel(parent), m_headers(headers)
{
}

QVariant ComplexHeaderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return {};
}

// Display and edit roles are both accepted and write the same text, since a header keeps one
// string per column. A refused call changes nothing and sends no signal.
bool ComplexHeaderModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// ---- parameter tree

ComplexParamsModel::ComplexParamsModel(QList<ComplexTreeNode> *tree, QObject *parent)
    : ComplexHeaderModel({QString::fromUtf8("Параметры")}, parent), m_tree(tree)
{
    rebuildSections();
}

// Collects the list positions of the nodes without an item, which are the section headers. For a
// list S, a, b, T, c the result is 0 and 3. The positions come out ascending, which the binary
// search in IndexOf depends on, and they must be rebuilt whenever a header shifts in the list.
void ComplexParamsModel::rebuildSections()
{
    m_sections.clear();
    for (qsizetype k = 0; k < m_tree->size(); ++k)
        if (!(*m_tree)[k].item)
            m_sections << k;
}

// The sections are rebuilt inside the reset because rowCount and index read them as soon as the
// views ask again.
void ComplexParamsModel::Reset()
{
    beginResetModel();
    rebuildSections();
    endResetModel();
}

// Turns a list position into a row and an id. In S, a, b, T, c node 4 falls after the header at 3,
// so it belongs to section 1 and gets row 4 - 3 - 1 = 0 with id 2; node 3 is the header itself and
// gets row 1 with id 0.
QModelIndex ComplexParamsModel::IndexOf(qsizetype node) const
{
    if (node < 0 || node >= m_tree->size())
        return {};
    const auto it = std::upper_bound(m_sections.begin(), m_sections.end(), node);
    // An item ahead of the first header belongs to no section and so has no index.
    if (it == m_sections.begin())
        return {};
    const qsizetype section = (it - m_sections.begin()) - 1;
    if (m_sections[section] == node)
        return createIndex(int(section), 0, quintptr(0));
    return createIndex(int(node - m_sections[section] - 1), 0, quintptr(section + 1));
}

// The inverse of IndexOf: row 0 with id 2 in S, a, b, T, c gives 3 + 1 + 0 = 4. An index of
// another model is refused, since its id would mean something else.
qsizetype ComplexParamsModel::NodeAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    if (index.internalId() == 0)
        return index.row() < m_sections.size() ? m_sections[index.row()] : -1;
    const qsizetype section = qsizetype(index.internalId()) - 1;
    if (section >= m_sections.size())
        return -1;
    return m_sections[section] + 1 + index.row();
}

TComplexCheckItem *ComplexParamsModel::ItemAt(const QModelIndex &index) const
{
    const qsizetype node = NodeAt(index);
    return node >= 0 && node < m_tree->size() ? (*m_tree)[node].item : nullptr;
}

// Whether the move is possible is settled before beginMoveRows, because Qt expects a begun move to
// be carried out. The sections need no rebuild: only two neighbouring items swap places, so every
// header keeps its position.
QModelIndex ComplexParamsModel::Move(const QModelIndex &index, bool up, bool renumber,
                                     QList<TComplexCheckItem *> *renumbered)
{
    const qsizetype node = NodeAt(index);
    if (!CanMoveParamNode(*m_tree, node, up))
        return {};
    const QModelIndex parentIndex = index.parent();
    const int row = index.row();
    // Qt counts the destination before the move: down one row is "before row + 2".
    if (!beginMoveRows(parentIndex, row, row, parentIndex, up ? row - 1 : row + 2))
        return {};
    const qsizetype to = MoveParamNode(*m_tree, node, up, renumber, renumbered);
    endMoveRows();
    return IndexOf(to);
}

// The tick changes in memory before it is saved, and a failed save does not put it back. The error
// text is kept until the next failure overwrites it, so LastError says something about a call only
// when that call returned false.
bool ComplexParamsModel::setTick(TComplexCheckItem *item, bool tick)
{
    if (item->FChecked == tick)
        return true;
    item->FChecked = tick;
    QString error;
    if (!item->SaveCheckedPositionValues(true, false, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

bool ComplexParamsModel::SetAllTicks(TickMode mode)
{
    bool ok = true;
    for (qsizetype k = 0; k < m_tree->size(); ++k) {
        TComplexCheckItem *item = (*m_tree)[k].item;
        if (!item)
            continue;
        const bool tick = mode == Tick ? true : mode == Untick ? false : !item->FChecked;
        // setTick stands on the left of && so that it runs for every item even after an earlier
        // failure; swapped round, the first failed write would stop the rest from being ticked.
        ok = setTick(item, tick) && ok;
    }
    if (!m_sections.isEmpty())
        for (qsizetype s = 0; s < m_sections.size(); ++s) {
            // One signal covers one section, because the two corners of dataChanged must share a
            // parent.
            const QModelIndex parent = createIndex(int(s), 0, quintptr(0));
            const int rows = rowCount(parent);
            // An empty section has no last row, and rows - 1 would be -1.
            if (rows > 0)
                emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent));
        }
    return ok;
}

// For changes made directly to the item, outside this model. The search compares pointers, and an
// item that is not in the list causes no signal.
void ComplexParamsModel::ItemChanged(TComplexCheckItem *item)
{
    for (qsizetype k = 0; k < m_tree->size(); ++k)
        if ((*m_tree)[k].item == item) {
            const QModelIndex at = IndexOf(k);
            emit dataChanged(at, at);
        }
}

QModelIndex ComplexParamsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Items have no children, so a parent with a nonzero id gives nothing; rowCount applies the
    // same rule.
    if (parent.internalId() != 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex ComplexParamsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The id holds the section row plus one, so id 3 leads back to section row 2.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int ComplexParamsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= m_sections.size())
        return 0;
    // A section ends at the next header or at the end of the list, and its own header is not
    // counted. In S, a, b, T, c this gives 3 - 0 - 1 = 2 rows and 5 - 3 - 1 = 1 row.
    const qsizetype next = parent.row() + 1 < m_sections.size() ? m_sections[parent.row() + 1] : m_tree->size();
    return int(next - m_sections[parent.row()] - 1);
}

QVariant ComplexParamsModel::data(const QModelIndex &index, int role) const
{
    const qsizetype node = NodeAt(index);
    if (node < 0)
        return {};
    const ComplexTreeNode &n = (*m_tree)[node];
    if (!n.item) {
        if (role == Qt::DisplayRole)
            return n.section;
        if (role == Qt::FontRole)
            return boldFont();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return n.item->Name();
    case Qt::FontRole:
        return itemFont(n.item->FFont);
    case Qt::ForegroundRole:
        // An unticked item is grey whatever its own colour; the configured colour shows only while
        // it is ticked.
        return n.item->FChecked ? ComplexColor(uint32_t(n.item->FFont.color)) : QColor(Qt::gray);
    case Qt::CheckStateRole:
        return n.item->FChecked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

// Only the tick of an item can be edited, and not while the set loads. The change is announced
// even when saving failed, because the tick in memory may have changed already and the view has to
// match it.
bool ComplexParamsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TComplexCheckItem *item = ItemAt(index);
    if (!item || role != Qt::CheckStateRole || m_loading)
        return false;
    const bool ok = setTick(item, value.toInt() == Qt::Checked);
    emit dataChanged(index, index);
    return ok;
}

Qt::ItemFlags ComplexParamsModel::flags(const QModelIndex &index) const
{
    const qsizetype node = NodeAt(index);
    if (node < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if ((*m_tree)[node].item)
        f |= Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    return f;
}

// ---- results

ComplexResultsModel::ComplexResultsModel(ComplexResults *results, QObject *parent)
    : ComplexHeaderModel({QString::fromUtf8("Параметр"), QStringLiteral("-----"), QString::fromUtf8("Значение")},
                         parent),
      m_results(results)
{
}

// Opens the insertion and must come before the node enters the list, with EndAdd after it. A null
// parent yields an invalid index, which Qt takes as the root, so the row is announced as a new
// site.
void ComplexResultsModel::BeginAdd(ComplexResultNode *parent, qsizetype row)
{
    beginInsertRows(IndexOf(parent), int(row), int(row));
}

void ComplexResultsModel::EndAdd()
{
    endInsertRows();
}

void ComplexResultsModel::NodeChanged(ComplexResultNode *node)
{
    // The decoded picture is dropped so that the next paint decodes the node's present bytes.
    m_pictures.remove(node);
    emit dataChanged(IndexOf(node, 0), IndexOf(node, 2));
}

// Works on top-level nodes only; null and nested nodes are ignored. The rows are announced from
// site->row, so that field has to match the site's real position.
void ComplexResultsModel::RemoveSite(ComplexResultNode *site)
{
    if (!site || site->parent)
        return;
    beginRemoveRows({}, int(site->row), int(site->row));
    // The cache is keyed by node address, and an entry must not outlive its node: a later node at
    // the same address would show the old picture.
    m_pictures.clear();
    m_results->RemoveSite(site);
    endRemoveRows();
}

void ComplexResultsModel::Reset()
{
    beginResetModel();
    m_pictures.clear();
    endResetModel();
}

// Trusts node->row without checking it, so each node's row has to equal its place among its
// siblings. Otherwise this index would differ from the one index() builds for the same node.
QModelIndex ComplexResultsModel::IndexOf(const ComplexResultNode *node, int column) const
{
    if (!node)
        return {};
    return createIndex(int(node->row), column, const_cast<ComplexResultNode *>(node));
}

// Being static, it cannot tell which model an index came from; the pointer is meaningful only for
// indexes of the results model.
ComplexResultNode *ComplexResultsModel::NodeAt(const QModelIndex &index)
{
    return index.isValid() ? static_cast<ComplexResultNode *>(index.internalPointer()) : nullptr;
}

QModelIndex ComplexResultsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > 2)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_results->sites.size() ? createIndex(row, column, m_results->sites[row].get())
                                                     : QModelIndex();
    // Children hang under column 0 alone, as is usual in Qt trees; rowCount follows the same rule.
    const ComplexResultNode *p = NodeAt(parent);
    if (!p || parent.column() != 0 || size_t(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[row].get());
}

QModelIndex ComplexResultsModel::parent(const QModelIndex &child) const
{
    const ComplexResultNode *n = NodeAt(child);
    return n && n->parent ? IndexOf(n->parent) : QModelIndex();
}

int ComplexResultsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_results->sites.size());
    if (parent.column() != 0)
        return 0;
    return int(NodeAt(parent)->children.size());
}

// Decodes on first request and keeps the result. A failed decode is stored as a null image, so
// broken bytes are tried once and not at each paint. The reference points into the hash and is
// good only until the hash next changes.
const QImage &ComplexResultsModel::picture(const ComplexResultNode *node) const
{
    auto it = m_pictures.find(node);
    if (it == m_pictures.end())
        it = m_pictures.insert(node, node->picture.isEmpty() ? QImage() : QImage::fromData(node->picture));
    return *it;
}

QVariant ComplexResultsModel::data(const QModelIndex &index, int role) const
{
    const ComplexResultNode *n = NodeAt(index);
    if (!n)
        return {};
    const int column = index.column();
    // Handled before the columns are told apart, so that a site's grey band runs across all three.
    if (role == Qt::BackgroundRole)
        return n->level == 0 ? QVariant(ComplexColor(0x00E9E9E9)) : QVariant();
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return n->name;
        case Qt::ForegroundRole:
            return n->level == 1 ? QColor(0, 0x80, 0x80) : QColor(Qt::black);
        case Qt::FontRole:
            return n->level < 3 ? QVariant(boldFont()) : QVariant();
        case Qt::DecorationRole:
            if (m_images && n->image >= 0 && n->image < m_images->size() && !(*m_images)[n->image].isNull())
                return (*m_images)[n->image];
            return {};
        case StatusRole:
            return n->level == 0 ? n->status : QString();
        case StatusColorRole: {
            static const QColor colours[] = {Qt::black, Qt::blue, Qt::red, QColor(0, 0x80, 0)};
            // States 0 to 3 select black, blue, red and green; a higher one falls back to black
            // instead of reading past the array.
            return colours[n->state < 4 ? n->state : 0];
        }
        default:
            return {};
        }
    }
    if (column == 1) {
        if (n->level != 3 || n->picture.isEmpty())
            return {};
        const QImage &img = picture(n);
        if (img.isNull())
            return {};
        if (role == Qt::DecorationRole)
            return img;
        // Leaves room around the picture: a 100 by 20 image asks for 102 by 24.
        if (role == Qt::SizeHintRole)
            return QSize(img.width() + 2, img.height() + 4);
        return {};
    }
    if (n->level != 3)
        return {};
    // A value that could not be had is no number: it shows as a failure, with its cause as the tip.
    if (!n->failure.isEmpty()) {
        switch (role) {
        case Qt::DisplayRole:
            return str::fc_value_failed.Text();
        case Qt::ToolTipRole:
            return n->failure;
        case Qt::ForegroundRole:
            return ComplexColor(0x003C3CFF);
        case Qt::FontRole: {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        default:
            return {};
        }
    }
    // Marks an empty result for colouring. The match is on exact text: a numeric value counts only
    // as "0", so "0.0" does not, and a text value counts only as n\a.
    const bool zero = n->text ? n->value == QLatin1String("n\\a") : n->value == QLatin1String("0");
    switch (role) {
    case Qt::DisplayRole:
        return n->multiLine ? str::fc_win_multiline.Text() : n->value;
    case Qt::ToolTipRole:
        return n->multiLine ? n->value : QVariant();
    case Qt::ForegroundRole:
        // A multi-line value takes its own colour first, whatever it holds. Otherwise an empty
        // result gets the same light red as a failure, and the remaining values are dark blue.
        return n->multiLine ? ComplexColor(0x00408080) : zero ? ComplexColor(0x003C3CFF) : ComplexColor(0x005F1B18);
    default:
        return {};
    }
}

Qt::ItemFlags ComplexResultsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- log

ComplexLogModel::ComplexLogModel(ComplexLog *log, QObject *parent)
    : ComplexHeaderModel({QString::fromUtf8("Лог анализа")}, parent), m_log(log)
{
}

// A negative site announces a new top row; otherwise the new row is an entry under that site. As
// with the results, the log may grow only between this call and EndAdd.
void ComplexLogModel::BeginAdd(qsizetype site, qsizetype row)
{
    beginInsertRows(site < 0 ? QModelIndex() : createIndex(int(site), 0, quintptr(0)), int(row), int(row));
}

void ComplexLogModel::EndAdd()
{
    endInsertRows();
}

// The model caches nothing of the log, so an empty reset is enough to make the views read it
// again.
void ComplexLogModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// Splits an index into its two rows: id 3 with row 4 is entry 4 of site 2, while id 0 with row 2
// is site 2 itself, given as 2 and -1. Bounds are not checked here; NodeAt does that against the
// log.
std::pair<qsizetype, qsizetype> ComplexLogModel::RowsOf(const QModelIndex &index)
{
    if (!index.isValid())
        return {-1, -1};
    if (index.internalId() == 0)
        return {index.row(), -1};
    return {qsizetype(index.internalId()) - 1, index.row()};
}

const ComplexLogNode *ComplexLogModel::NodeAt(const QModelIndex &index) const
{
    const auto [site, entry] = RowsOf(index);
    if (site < 0 || size_t(site) >= m_log->sites.size())
        return nullptr;
    const ComplexLogNode &s = m_log->sites[site];
    if (entry < 0)
        return &s;
    return size_t(entry) < s.entries.size() ? &s.entries[entry] : nullptr;
}

QModelIndex ComplexLogModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_log->sites.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex ComplexLogModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int ComplexLogModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_log->sites.size());
    // Entries have no children, and a site row beyond the log counts as empty.
    if (parent.internalId() != 0 || size_t(parent.row()) >= m_log->sites.size())
        return 0;
    return int(m_log->sites[parent.row()].entries.size());
}

QVariant ComplexLogModel::data(const QModelIndex &index, int role) const
{
    const ComplexLogNode *n = NodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->text;
    case Qt::FontRole:
        return n->entry == 0 ? QVariant(boldFont()) : QVariant();
    case Qt::DecorationRole:
        // An image number out of range, or one whose image is null, leaves the row without an
        // icon.
        if (m_images && n->image >= 0 && n->image < m_images->size() && !(*m_images)[n->image].isNull())
            return (*m_images)[n->image];
        return {};
    default:
        return {};
    }
}

} // namespace qx
