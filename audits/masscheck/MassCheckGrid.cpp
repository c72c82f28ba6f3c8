/*
 * Holds the mass check's table of page addresses and answers the grid's questions about text,
 * icons, colours, sorting and enabled commands. Added lines are brought to one address form,
 * checked against the set m_urls and turned into rows, which the model owns; columns are plain
 * pointers it does not delete. m_urls mirrors the addresses of m_rows, so code that adds or
 * removes rows must change both. Each change of rows or columns is wrapped in the Qt model's begin
 * and end calls, or the layout signals, so that attached views stay in step.
 */
#include "MassCheckGrid.h"

#include "MassCheckColumns.h"
#include "MassCheckStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/RowRuns.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/links/ParseUrl.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace qx {

// An empty result means the line is no web address. The whole line is lowered, path included, so
// two lines that differ only in case count as one entry.
QString MassCheckUrlOfLine(const QString &line)
{
    const QString url = line.toLower().trimmed();
    if (!IsWebAddress(url))
        return {};
    TDomain_converter_obj &idn = DomainConverter();
    // The conversion tables are set up on first need and have to be ready before DecodeURL.
    if (!idn.Ready())
        idn.InitializeTableEncoding();
    return idn.DecodeURL(url);
}

// `number` is filled only for a number column that has a value; otherwise the key sorts by its
// text, with "-" standing in for an empty one.
MassCheckSortKey MassCheckKeyOf(const TMassCheckParamsRow &row, const TMassCheckParamsColumn &column)
{
    MassCheckSortKey key;
    const std::optional<TMassCheckValue> value = row.GetData(column.Identifier(), column.FType, key.text);
    if (value && column.FType == TMassCheckParamsColumn::TypeNumber)
        key.number = value->value;
    if (key.text.isEmpty())
        key.text = QStringLiteral("-");
    return key;
}

// Numbers compare in reverse: for 5 and 9 the result is 1, so Qt::AscendingOrder puts 9 above 5.
// Unless both keys have a number, the texts are compared in their normal order.
int uListCompareNodes(const MassCheckSortKey &a, const MassCheckSortKey &b, const QCollator &collator)
{
    if (a.number && b.number) {
        if (*b.number > *a.number)
            return 1;
        return *b.number < *a.number ? -1 : 0;
    }
    return collator.compare(a.text, b.text);
}

QCollator MassCheckCollator()
{
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Picks the column that takes the grid's spare attention: with `urlFirst` the visible page URL
// column of lowest position, else the visible column of highest position. On equal positions the
// first search keeps the earlier column and the second takes the later one. Returns -1 when no
// column is visible.
int SetAutoIndexColumn(const QList<MassCheckColumnPlace> &columns, bool urlFirst)
{
    int best = -1;
    if (urlFirst) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].visible && columns[i].pageUrl && (best < 0 || columns[i].position < columns[best].position))
                best = i;
        if (best >= 0)
            return best;
    }
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible && (best < 0 || columns[i].position >= columns[best].position))
            best = i;
    return best;
}

QString MassCheckHiddenColumnsHtml(const QStringList &hiddenNames)
{
    if (hiddenNames.isEmpty())
        return QString();
    QString out = str::mc_hidden_head.Text();
    for (const QString &name : hiddenNames) {
        try {
            out += Format(str::mc_hidden_line.Text(), {FormatArg::fromStr(name)});
        } catch (const FormatError &) {
            // A line text that Format rejects is added as it stands, without the name, so the rest
            // of the list still appears.
            out += str::mc_hidden_line.Text();
        }
    }
    // Drops the four characters of the last line break, which would leave an empty line at the
    // end.
    if (out.endsWith(QLatin1String("<br>")))
        out.chop(4);
    return out;
}

// Nothing is enabled before loadState is 2. With 10 rows and 10 selected selectAll is off, since
// nothing is left to select, while the commands on rows and on the selection stay on.
MassCheckCommandStates MassCheckCommands(const MassCheckCommandInput &in)
{
    MassCheckCommandStates s;
    const bool loaded = in.loadState == 2;
    const bool rows = loaded && in.rows > 0;
    const bool selected = loaded && in.selected > 0;
    s.addUrls = loaded;
    s.columns = loaded;
    s.saveSelected = s.deleteSelected = s.runSelected = s.resetStatus = selected;
    s.clearList = s.runAll = s.runChosen = s.invert = rows;
    s.oneRow = loaded && in.selected == 1 && in.focused;
    s.selectAll = rows && in.selected < in.rows;
    return s;
}

// ---- model

MassCheckGridModel::MassCheckGridModel(QObject *parent) : QAbstractTableModel(parent) {}

MassCheckGridModel::~MassCheckGridModel() = default;

void MassCheckGridModel::SetColumns(const QList<TMassCheckParamsColumn *> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void MassCheckGridModel::AppendColumn(TMassCheckParamsColumn *column)
{
    // The new column's index equals the old count, and it must be announced before the list grows.
    beginInsertColumns({}, int(m_columns.size()), int(m_columns.size()));
    m_columns.append(column);
    endInsertColumns();
}

void MassCheckGridModel::RemoveColumn(int index)
{
    if (index < 0 || index >= m_columns.size())
        return;
    beginRemoveColumns({}, index, index);
    m_columns.removeAt(index);
    endRemoveColumns();
}

int MassCheckGridModel::AddNewUrlToList(const QStringList &lines)
{
    std::vector<QString> fresh;
    fresh.reserve(size_t(lines.size()));
    m_urls.reserve(m_urls.size() + lines.size());
    // The rows come in one insertion after the lines are read; the windows go on answering meanwhile.
    KeepAnswering answering;
    for (const QString &line : lines) {
        answering.Step();
        const QString url = MassCheckUrlOfLine(line);
        if (url.isEmpty() || m_urls.contains(url))
            continue;
        // Entered at once and not with the rows below, so a repeat later in the same batch is
        // caught as well. Lines a, b, a give two rows and a return value of 2.
        m_urls.insert(url);
        fresh.push_back(url);
    }
    // Needed before beginInsertRows: with no new row the last index would be one below the first.
    if (fresh.empty())
        return 0;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_rows.reserve(m_rows.size() + fresh.size());
    for (const QString &url : fresh)
        m_rows.push_back(std::make_unique<TMassCheckParamsRow>(url));
    endInsertRows();
    return int(fresh.size());
}

TMassCheckParamsRow *MassCheckGridModel::Row(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
}

QList<TMassCheckParamsRow *> MassCheckGridModel::Rows() const
{
    QList<TMassCheckParamsRow *> out;
    out.reserve(qsizetype(m_rows.size()));
    for (const auto &r : m_rows)
        out << r.get();
    return out;
}

// Compares addresses only and does not look into `row`; the search is linear in the number of
// rows.
int MassCheckGridModel::RowOf(const TMassCheckParamsRow *row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return int(i);
    return -1;
}

void MassCheckGridModel::DeleteRows(const QList<int> &rows)
{
    // Takes the address of an erased row out of m_urls; otherwise the same page could not be added
    // again.
    const auto forget = [this](const std::unique_ptr<TMassCheckParamsRow> &row) { m_urls.remove(row->Url()); };
    qx::RemoveRowsInRuns(
        rows, int(m_rows.size()),
        [&](const qx::RowRun &run) {
            beginRemoveRows({}, run.first, run.last);
            qx::EraseRowRuns(m_rows, {run}, forget);
            endRemoveRows();
        },
        [&](const QList<qx::RowRun> &runs) {
            beginResetModel();
            qx::EraseRowRuns(m_rows, runs, forget);
            endResetModel();
        });
}

void MassCheckGridModel::ClearRows()
{
    beginResetModel();
    m_rows.clear();
    m_urls.clear();
    endResetModel();
}

void MassCheckGridModel::SortBy(int column, Qt::SortOrder order)
{
    TMassCheckParamsColumn *c = Column(column);
    if (!c || m_rows.size() < 2)
        return;
    // Must come before the rows move, so that views can store their positions as persistent
    // indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Keys are taken once for each row, sparing the value lookups in every comparison.
    std::vector<MassCheckSortKey> keys;
    keys.reserve(m_rows.size());
    for (const auto &r : m_rows)
        keys.push_back(MassCheckKeyOf(*r, *c));
    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    const QCollator collator = MassCheckCollator();
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int cmp = uListCompareNodes(keys[size_t(a)], keys[size_t(b)], collator);
        // Descending tests for cmp > 0 and does not reverse the result, so the stable sort keeps
        // equal rows in their present order both ways.
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    // order_ maps new row to old, newRow the other way round. With order_ {2, 0, 1}, old row 2
    // becomes row 0, so newRow is {1, 2, 0}.
    std::vector<int> newRow(m_rows.size());
    std::vector<std::unique_ptr<TMassCheckParamsRow>> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        newRow[size_t(order_[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order_[i])]));
    }
    m_rows = std::move(sorted);
    // Selections and the current cell hang on persistent indexes. `after` must list the new places
    // in the same sequence as `before`, or they would end up on other rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newRow[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Only moves the background tint to another column; the rows are put in order by SortBy.
void MassCheckGridModel::SetSortColumn(int column)
{
    m_sortColumn = column;
    Refresh();
}

QColor MassCheckGridModel::SortColumnColor()
{
    return QColor(0xF3, 0xF3, 0xF3);
}

void MassCheckGridModel::Refresh()
{
    // An empty table has no valid corner cells to report.
    if (!m_rows.empty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Accepts a QIcon, a QImage or the bytes of an image file. Returns the position in m_images that a
// row's icon index refers to, or -1 when no picture came out. New icons go to the end, which
// leaves earlier indexes valid.
int MassCheckGridModel::AddIcon(const QVariant &icon)
{
    QIcon made;
    if (icon.canConvert<QIcon>() && icon.typeId() == QMetaType::QIcon) {
        made = icon.value<QIcon>();
    } else if (icon.typeId() == QMetaType::QImage) {
        made = QIcon(QPixmap::fromImage(icon.value<QImage>()));
    } else {
        QImage image;
        if (image.loadFromData(icon.toByteArray()))
            made = QIcon(QPixmap::fromImage(image));
    }
    if (made.isNull())
        return -1;
    m_images << made;
    return int(m_images.size()) - 1;
}

int MassCheckGridModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MassCheckGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MassCheckGridModel::data(const QModelIndex &index, int role) const
{
    TMassCheckParamsRow *row = Row(index.row());
    TMassCheckParamsColumn *column = Column(index.column());
    if (!row || !column)
        return {};
    const bool pageUrl = column->FType == TMassCheckParamsColumn::TypePageUrl;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // Only the page URL column hands out its text here; the others return an empty string and
        // no tooltip.
        if (!pageUrl)
            return role == Qt::ToolTipRole ? QVariant() : QVariant(QString());
        QString text = row->Url();
        const QString error = row->ErrorText();
        if (!error.isEmpty())
            text += QStringLiteral(" (Error: ") + error + QLatin1Char(')');
        return text;
    }
    case Qt::DecorationRole: {
        if (!pageUrl)
            return {};
        // Goes through ImageRole so that the choice of picture is made in one place; an index
        // without a stored icon gives no decoration.
        const int image = data(index, ImageRole).toInt();
        return image >= 0 && image < m_images.size() ? QVariant(m_images[image]) : QVariant();
    }
    case ImageRole:
        // A running check comes before the row's own icon, and the general page image is used when
        // the row has none.
        if (row->InProgress())
            return kBusyImage;
        return row->IconIndex() >= 0 ? row->IconIndex() : kPageImage;
    case ErrorRole:
        return !row->ErrorText().isEmpty();
    case Qt::ForegroundRole:
        return pageUrl && !row->ErrorText().isEmpty() ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::BackgroundRole:
        return QColor(index.column() == m_sortColumn ? SortColumnColor() : QColor(Qt::white));
    case Qt::TextAlignmentRole:
        return int((pageUrl ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant MassCheckGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    TMassCheckParamsColumn *column = Column(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return column->Name();
    // Aligned by the same rule as the cells, so a heading stands over its values.
    if (role == Qt::TextAlignmentRole)
        return int((column->FType == TMassCheckParamsColumn::TypePageUrl ? Qt::AlignLeft : Qt::AlignHCenter)
                   | Qt::AlignVCenter);
    return {};
}

} // namespace qx
