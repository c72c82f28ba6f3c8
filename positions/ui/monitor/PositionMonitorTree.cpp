/*
 * Keeps sites and their queries as a two-level tree and paints its cells. SetSites builds a node
 * per site with its query rows; an index carries a null pointer on a site row and the site's node
 * on a query row. data() gives values for the query column alone, while the delegate lays out and
 * draws engine and value cells, with one layout function behind paint, sizeHint and CellLayout.
 * The model owns its nodes and rows but not the sites, queries and columns they point to, so a row
 * must be taken out before its object is freed.
 */
#include "PositionMonitorTree.h"

#include "foundation/core/RowRuns.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "positions/cells/PositionCells.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "shell/ui/SectionHost.h"

#include <QApplication>
#include <QFontMetrics>
#include <deque>
#include <QGuiApplication>
#include <QStyle>
#include <QPainter>

namespace qx {

namespace {

constexpr int kRowHeight = 30;
constexpr int kTextMargin = 4;
// A column's header colour as new columns store it.
constexpr TColor kDefaultHeaderColor = 0xFFFFFF;

// Starts from `base` and overrides it: an empty name or a size of 0 or less keeps the base's
// family or size, while the four style bits are applied in any case, so a bold base loses its bold
// when bit 1 is clear. Style 5 (1 + 4) gives bold and underlined.
QFont columnFont(const PositionFont &f, const QFont &base)
{
    QFont font(base);
    if (!f.name.isEmpty())
        font.setFamily(f.name);
    if (f.size > 0)
        font.setPointSize(f.size);
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}

// The column's fonts measured by Qt; kCanvasFont is the tree's font.
class FontMeasurer : public cells::TextMeasurer {
public:
    // Keeps a reference to the column, so a measurer must not outlive it; the delegate makes one
    // on the stack per call.
    FontMeasurer(const TPositionColumnListElement &column, const QFont &canvas) : m_column(column), m_canvas(canvas) {}
    // A negative index, or one the column has no font for, falls back to the tree's font; Color()
    // does the same with the canvas colour.
    QFont Font(int font) const
    {
        const PositionFont *f = font >= 0 ? m_column.GetFont(font) : nullptr;
        return f ? columnFont(*f, m_canvas) : m_canvas;
    }
    QColor Color(int font, const QColor &canvas) const
    {
        const PositionFont *f = font >= 0 ? m_column.GetFont(font) : nullptr;
        return f ? TColorToQColor(f->color) : canvas;
    }
    int Width(int font, const QString &text) const override { return metrics(font).horizontalAdvance(text); }
    int Height(int font) const override { return metrics(font).height(); }

private:
    // A cell's layout measures a few fonts many times: each font's metrics are made once.
    const QFontMetrics &metrics(int font) const
    {
        for (const auto &[index, made] : m_metrics)
            if (index == font)
                return made;
        m_metrics.emplace_back(font, QFontMetrics(Font(font)));
        return m_metrics.back().second;
    }

    const TPositionColumnListElement &m_column;
    QFont m_canvas;
    // A deque, because metrics() hands out references into it: adding at its end leaves the
    // earlier elements in place, while a growing vector would move them. Mutable, since measuring
    // is const for its callers.
    mutable std::deque<std::pair<int, QFontMetrics>> m_metrics;
};

} // namespace

// --- model -----------------------------------------------------------------------------------------

PositionTreeModel::~PositionTreeModel()
{
    Clear();
}

void PositionTreeModel::Clear()
{
    // The rows are freed inside the reset, so attached views drop their indexes, which may carry
    // node pointers. The pictures stay, and the sites, queries and columns themselves are not
    // freed here.
    beginResetModel();
    for (SiteNode *node : m_sites) {
        qDeleteAll(node->queries);
        delete node;
    }
    m_sites.clear();
    m_columns.clear();
    endResetModel();
}

void PositionTreeModel::SetColumns(const QVector<TPositionColumnListElement *> &columns)
{
    // A reset, since the new list may differ in count and order at both levels; the site and query
    // nodes are kept.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void PositionTreeModel::SetSites(const QVector<TPositionURLListElement *> &sites, const QVector<int> &images)
{
    beginResetModel();
    for (SiteNode *node : m_sites) {
        qDeleteAll(node->queries);
        delete node;
    }
    m_sites.clear();
    m_sites.reserve(sites.size());
    for (int i = 0; i < sites.size(); ++i) {
        auto *node = new SiteNode;
        // A site past the end of `images` gets picture 4: with three sites and two images, the
        // third one does. The query rows below carry -1, which data() turns into no picture.
        node->row = {sites[i], nullptr, i < images.size() ? images[i] : 4, 0};
        node->queries.reserve(qsizetype(sites[i]->Queries.size()));
        for (const auto &q : sites[i]->Queries)
            node->queries << new PositionRow{sites[i], q.get(), -1, 1};
        m_sites << node;
    }
    endResetModel();
}

void PositionTreeModel::RemoveSite(const TPositionURLListElement *site)
{
    // Sites are matched by address and `site` is not dereferenced; one that has no row changes
    // nothing. The node leaves the list between the begin and end calls, which Qt needs to keep a
    // view's persistent indexes right.
    for (int i = 0; i < m_sites.size(); ++i) {
        if (m_sites[i]->row.site != site)
            continue;
        beginRemoveRows({}, i, i);
        SiteNode *node = m_sites.takeAt(i);
        qDeleteAll(node->queries);
        delete node;
        endRemoveRows();
        return;
    }
}

void PositionTreeModel::RemoveQuery(const TPositionQueryElement *query)
{
    for (int i = 0; i < m_sites.size(); ++i) {
        SiteNode *node = m_sites[i];
        for (int q = 0; q < node->queries.size(); ++q) {
            if (node->queries[q]->query != query)
                continue;
            // Column 0 with a null pointer is the index that index() gives for site i, the parent
            // that Qt must be told about.
            beginRemoveRows(createIndex(i, 0, nullptr), q, q);
            delete node->queries.takeAt(q);
            endRemoveRows();
            return;
        }
    }
}

void PositionTreeModel::RemoveQueries(const TPositionURLListElement *site,
                                      const QSet<const TPositionQueryElement *> &queries)
{
    for (int i = 0; i < m_sites.size(); ++i) {
        SiteNode *node = m_sites[i];
        if (node->row.site != site)
            continue;
        QList<int> rows;
        for (int q = 0; q < node->queries.size(); ++q)
            if (queries.contains(node->queries[q]->query))
                rows << q;
        // Never a reset, whatever the runs: the view keeps its expanded sites and the rows the section
        // filter hides.
        const QList<RowRun> runs = RowRuns(rows);
        // From the last run to the first, so that a removal does not shift the rows of the runs
        // still to come. With rows 1, 2 and 5, the run 5..5 goes first, then 1..2, whose numbers
        // still hold.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            beginRemoveRows(createIndex(i, 0, nullptr), run->first, run->last);
            EraseRowRuns(node->queries, {*run}, [](PositionRow *row) { delete row; });
            endRemoveRows();
        }
        return;
    }
}

TPositionColumnListElement *PositionTreeModel::Column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr;
}

const PositionRow *PositionTreeModel::Row(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // For a site row() counts in m_sites, otherwise in the queries of the node in the pointer. The
    // returned row belongs to the model and is gone after its removal or the next SetSites() or
    // Clear().
    if (!index.internalPointer())
        return index.row() < m_sites.size() ? &m_sites[index.row()]->row : nullptr;
    auto *node = static_cast<SiteNode *>(index.internalPointer());
    return index.row() < node->queries.size() ? node->queries[index.row()] : nullptr;
}

QModelIndex PositionTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Without columns no index is valid, so the rows cannot be reached until SetColumns() has run,
    // although rowCount() already reports them.
    if (column < 0 || column >= m_columns.size() || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sites.size() ? createIndex(row, column, nullptr) : QModelIndex();
    if (parent.internalPointer() || parent.row() >= m_sites.size())
        return {};
    // The child carries its site's node, not its own row; parent() and Row() both read the pointer
    // that way.
    SiteNode *node = m_sites[parent.row()];
    return row < node->queries.size() ? createIndex(row, column, node) : QModelIndex();
}

QModelIndex PositionTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    auto *node = static_cast<SiteNode *>(child.internalPointer());
    // Found by address without dereferencing, so a node no longer in the list yields an invalid
    // parent. The search is linear in the number of sites.
    const int row = int(m_sites.indexOf(node));
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

bool PositionTreeModel::NoValues() const
{
    for (const SiteNode *node : m_sites) {
        TPositionURLListElement *site = node->row.site;
        if (!site)
            continue;
        // Released before the next site is looked at, so this loop holds one site's lock at a
        // time. The first site with data ends the search; with no sites the answer is true.
        std::lock_guard guard(site->Lock());
        if (!site->Datas.empty())
            return false;
    }
    return true;
}

int PositionTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sites.size());
    // By Qt's convention children hang under column 0; a query row has none.
    if (parent.internalPointer() || parent.column() != 0 || parent.row() >= m_sites.size())
        return 0;
    return int(m_sites[parent.row()]->queries.size());
}

int PositionTreeModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant PositionTreeModel::data(const QModelIndex &index, int role) const
{
    const PositionRow *row = Row(index);
    const TPositionColumnListElement *column = Column(index.column());
    // Engine and value columns get nothing here: the delegate draws them from Row() and Column(),
    // and sizeHint() sees an empty text for them.
    if (!row || !column || column->ColumnType != pctQuery)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row->query ? row->query->Text : row->site->Text;
    case Qt::DecorationRole:
        return row->level == 0 && row->image >= 0 && row->image < m_images.size() ? QVariant(m_images[row->image])
                                                                                   : QVariant();
    case Qt::FontRole: {
        // Based on the application's default font, whereas engine and value cells start from the
        // view's font; site rows are bold whatever the stored style.
        QFont font = columnFont(*column->GetFont(1), QFont());
        if (row->level == 0)
            font.setBold(true);
        return font;
    }
    case Qt::ForegroundRole:
        // A stored colour stays readable on the theme's list background (a dark theme's too).
        return ReadableOn(TColorToQColor(column->GetFont(1)->color), QGuiApplication::palette().color(QPalette::Base));
    default:
        return {};
    }
}

QVariant PositionTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TPositionColumnListElement *column = Column(section);
    if (orientation != Qt::Horizontal || !column)
        return {};
    if (role == Qt::DisplayRole)
        return column->Text;
    if (role == Qt::TextAlignmentRole)
        return int(column->ColumnType == pctQuery ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    // White, the stored default, is the theme's own header colour (a dark theme's too).
    if (role == Qt::BackgroundRole && column->BgColor != kDefaultHeaderColor)
        return TColorToQColor(column->BgColor);
    return {};
}

// --- cells -----------------------------------------------------------------------------------------

PositionCellDelegate::PositionCellDelegate(QObject *parent, std::function<PositionCellOptions()> options)
    : QStyledItemDelegate(parent), m_options(std::move(options))
{
}

namespace {

// `drawn` lets a caller tell a cell that is left empty from one that has a layout; a column type
// that neither branch of layoutCell() handles stays undrawn.
struct CellWork {
    bool drawn = false;
    cells::Layout layout;
};

// The layout of a cell, the site's data copied under its lock; nothing drawn for the query column.
CellWork layoutCell(const PositionRow &row, const TPositionColumnListElement &column, const FontMeasurer &measure,
                    int room, const PositionCellOptions &options)
{
    CellWork work;
    if (column.ColumnType == pctEngine) {
        // An engine value belongs to a query and is looked up by the column's ID and the query's
        // text, so site rows stay empty in these columns.
        if (row.level != 1 || !row.query)
            return work;
        const cells::EngineValue value = cells::ReadEngineValue(*row.site, column.ID, row.query->Text);
        work.layout = cells::LayoutEngineCell(cells::EngineCellTexts(value, options.invertPosition, options.invertPage),
                                              measure, room, column.DeffirenceMargin);
        work.drawn = true;
    } else if (column.ColumnType == pctNumber || column.ColumnType == pctText) {
        // The column's ValView and the row's level decide whether the cell shows. The two
        // inversion options do not reach this branch.
        if (!cells::ValueCellShown(column.ValView, row.level))
            return work;
        work.layout = cells::LayoutValueCell(cells::ReadValueTexts(*row.site, column, QDate::currentDate()), measure,
                                             room, column.DeffirenceMargin);
        work.drawn = true;
    }
    return work;
}

} // namespace

void PositionCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An index from another model, such as a proxy, casts to null and is painted the standard way.
    const auto *model = qobject_cast<const PositionTreeModel *>(index.model());
    const PositionRow *row = model ? model->Row(index) : nullptr;
    const TPositionColumnListElement *column = model ? model->Column(index.column()) : nullptr;
    if (!row || !column) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Filled first, so that text and lines land on top of it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight().color().lighter(170));
    const QRect r = option.rect;
    if (column->ColumnType == pctQuery) {
        // The selection is already filled in a lighter tone; without this flag the style does not
        // paint its own highlight over it.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        // The line under a site spans two thirds of the cell, 200 pixels of 300; under a query it
        // starts 30 pixels in and runs to the right edge.
        if (row->level == 0) {
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawLine(r.left(), r.bottom(), r.left() + r.width() * 2 / 3, r.bottom());
        } else {
            painter->setPen(option.palette.color(QPalette::Midlight));
            painter->drawLine(r.left() + 30, r.bottom(), r.right(), r.bottom());
        }
        painter->restore();
        return;
    }
    // Asked at each paint, so a changed option shows at the next repaint; without a callback the
    // defaults apply.
    const PositionCellOptions options = m_options ? m_options() : PositionCellOptions{};
    const FontMeasurer measure(*column, option.font);
    // At least one pixel: a column 5 pixels wide would otherwise leave 5 - 8 = -3.
    const int room = std::max(1, r.width() - 2 * kTextMargin);
    const CellWork work = layoutCell(*row, *column, measure, room, options);
    painter->save();
    if (work.drawn) {
        // The option applies to engine cells; value cells are centred regardless. In a cell 100
        // wide the room is 92, so a layout 40 wide starts at 4 + 26 = 30; one wider than the room
        // starts at the left margin, as max() keeps the offset from going negative.
        const bool centred = column->ColumnType != pctEngine || options.centred;
        const int left = r.left() + kTextMargin + (centred ? std::max(0, (room - work.layout.width) / 2) : 0);
        const int top = r.top() + std::max(0, (r.height() - work.layout.height) / 2);
        const QColor canvas = option.palette.color(QPalette::Text);
        for (const auto &line : work.layout.lines)
            for (const cells::Part &p : line) {
                const QFont font = measure.Font(p.font);
                painter->setFont(font);
                painter->setPen(ReadableOn(measure.Color(p.font, canvas), option.palette.color(QPalette::Base)));
                // A part's y is the top of its text, while drawText() with a point expects the
                // baseline, hence the ascent.
                painter->drawText(QPoint(left + p.x, top + p.y + QFontMetrics(font).ascent()), p.text);
            }
    }
    // Outside the check of `drawn`, so an empty cell of a query row still gets its line and the
    // separator runs on across the columns.
    if (row->level == 1) {
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    painter->restore();
}

bool PositionCellDelegate::CellLayout(const QModelIndex &index, const QFont &canvas, int width,
                                      cells::Layout &layout) const
{
    const auto *model = qobject_cast<const PositionTreeModel *>(index.model());
    const PositionRow *row = model ? model->Row(index) : nullptr;
    const TPositionColumnListElement *column = model ? model->Column(index.column()) : nullptr;
    // Here `layout` is left untouched; for a cell that draws nothing it is replaced by an empty
    // one.
    if (!row || !column)
        return false;
    // Same margins, measurer and options as in paint(), so the lines match the painted ones when
    // `canvas` and `width` are those of the cell.
    const FontMeasurer measure(*column, canvas);
    CellWork work = layoutCell(*row, *column, measure, std::max(1, width - 2 * kTextMargin),
                               m_options ? m_options() : PositionCellOptions{});
    layout = std::move(work.layout);
    return work.drawn;
}

QSize PositionCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view asks every row's height at each layout of the tree (tens of thousands of queries): the
    // style's size of one line is measured once per font and decoration, never on the text itself,
    // whose length does not change a one-line row's height (and the columns keep their own widths).
    QStyleOptionViewItem item(option);
    // Fills in the text, font and decoration flag from the model; the cache key below is built
    // from them.
    initStyleOption(&item, index);
    QSize size;
    if (item.text.contains(u'\n')) {
        size = QStyledItemDelegate::sizeHint(option, index);
    } else {
        // The decoration is part of the key because an icon can make the line taller. Rows with
        // the same font and no icon share one entry, however different their texts.
        const QString key = item.font.key() + QLatin1Char(item.features & QStyleOptionViewItem::HasDecoration ? '+' : '-');
        auto line = m_lineSizes.find(key);
        if (line == m_lineSizes.end()) {
            item.text = QStringLiteral("W");
            const QWidget *widget = item.widget;
            const QStyle *style = widget ? widget->style() : QApplication::style();
            line = m_lineSizes.insert(key, style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget));
        }
        size = *line;
    }
    size.setHeight(std::max(size.height(), kRowHeight));
    const auto *model = qobject_cast<const PositionTreeModel *>(index.model());
    const PositionRow *row = model ? model->Row(index) : nullptr;
    const TPositionColumnListElement *column = model ? model->Column(index.column()) : nullptr;
    if (!row || !column || column->ColumnType == pctQuery)
        return size;
    const FontMeasurer measure(*column, option.font);
    // Measured for the column's stored Width, not option.rect, so the height fits the painted cell
    // as long as its section has that width.
    const int room = std::max(1, column->Width - 2 * kTextMargin);
    const CellWork work = layoutCell(*row, *column, measure, room, m_options ? m_options() : PositionCellOptions{});
    // Raises the height and never lowers it: a layout 40 high asks for 48, while one 20 high asks
    // for 28 and leaves the minimum of 30 standing.
    if (work.drawn)
        size.setHeight(std::max(size.height(), work.layout.height + 2 * kTextMargin));
    return size;
}

} // namespace qx
