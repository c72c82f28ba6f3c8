/*
 * Shows the monitor's sites as a grid: the model hands out site and column pointers, the proxy
 * decides which rows are seen and in what order, and the delegate draws the value cells from those
 * two pointers. The model keeps bare pointers and frees none of them, so the lists behind them
 * must outlive its use, or the model must be cleared first. The address column goes through the
 * ordinary Qt roles, while value cells give no text there and are painted by the delegate. Row
 * heights and painting use the same layout routine, so the two must be changed together.
 */
#include "MonitorGrid.h"

#include "foundation/ui/components/FilterBox.h"
#include "shell/sections/SiteSections.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "shell/ui/SectionHost.h"
#include "sitemonitor/model/URLListElements.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>
#include <algorithm>
#include <numeric>

namespace qx {

namespace {

constexpr int kTypeAddress = 2;

// What a column's texts are drawn on: its own colour, or the theme's list background (white is the
// stored "none").
QColor cellBackground(const TColumnListElement &column)
{
    return column.FBgColor == 0xFFFFFF ? QGuiApplication::palette().color(QPalette::Base) : MonitorQColor(column.FBgColor);
}

} // namespace

// --- model --------------------------------------------------------------------------------------

void MonitorSitesModel::SetColumns(const QVector<TColumnListElement *> &columns)
{
    // The columns are swapped inside a full reset, so attached views drop the indexes they hold
    // for the old ones.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// The two lists run in parallel: entry i of imageIndexes is the picture of site i. If it is too
// short, ImageIndex answers 4 for the remaining rows, and a later AddSite would append its index
// to the wrong row.
void MonitorSitesModel::SetSites(const QVector<TURLListElement *> &sites, const QVector<int> &imageIndexes)
{
    beginResetModel();
    m_sites = sites;
    m_imageIndexes = imageIndexes;
    endResetModel();
}

void MonitorSitesModel::AddSite(TURLListElement *site, const QIcon &icon, int noIcon)
{
    const int row = int(m_sites.size());
    // The new row's number is the old site count and has to be announced before the lists grow;
    // both lists then get one entry each, to stay parallel.
    beginInsertRows({}, row, row);
    m_sites << site;
    if (icon.isNull()) {
        m_imageIndexes << noIcon;
    } else {
        // Taken before the append, so it is the new picture's own place: with 5 pictures stored,
        // the icon becomes number 5.
        m_imageIndexes << int(m_images.size());
        m_images << icon;
    }
    endInsertRows();
}

void MonitorSitesModel::SetSiteIcon(int row, const QIcon &icon)
{
    if (row < 0 || row >= m_sites.size() || icon.isNull())
        return;
    // The old picture stays in the list, because removing it would shift the numbers other rows
    // hold.
    m_imageIndexes[row] = int(m_images.size());
    m_images << icon;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The pictures stay, so rows set later can refer to them by the same numbers.
void MonitorSitesModel::Clear()
{
    beginResetModel();
    m_sites.clear();
    m_imageIndexes.clear();
    m_columns.clear();
    endResetModel();
}

int MonitorSitesModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has to give 0, or a view could take cells for branches
    // with children.
    return parent.isValid() ? 0 : int(m_sites.size());
}

int MonitorSitesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MonitorSitesModel::data(const QModelIndex &index, int role) const
{
    TURLListElement *site = Site(index.row());
    TColumnListElement *column = Column(index.column());
    // Also covers bad indexes: Site and Column answer null for anything out of range, including
    // the -1 of an invalid index.
    if (!site || !column)
        return {};
    const bool address = column->FType == kTypeAddress;
    switch (role) {
    case Qt::DisplayRole:
        // Value cells give an empty text, so the delegate's base painting puts nothing under the
        // texts it draws itself.
        return address ? site->ID : QString();
    case Qt::DecorationRole: {
        if (!address)
            return {};
        const int image = ImageIndex(index.row());
        return image >= 0 && image < m_images.size() ? QVariant(m_images[image]) : QVariant();
    }
    case Qt::FontRole:
        return address ? QVariant(MonitorQFont(column->FStringFontsData)) : QVariant();
    case Qt::ForegroundRole:
        return address ? QVariant(ReadableOn(MonitorQColor(column->FStringFontsData.color), cellBackground(*column)))
                       : QVariant();
    case Qt::BackgroundRole:
        // The stored white gives no brush at all, which leaves the background to the view and its
        // theme.
        return column->FBgColor == 0xFFFFFF ? QVariant() : QVariant(MonitorQColor(column->FBgColor));
    case Qt::TextAlignmentRole:
        return int((address ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    case SiteRole:
        // Passed as void pointers, which QVariant holds without the types being registered; siteOf
        // and columnOf must cast back to exactly these types.
        return QVariant::fromValue(static_cast<void *>(site));
    case ColumnRole:
        return QVariant::fromValue(static_cast<void *>(column));
    case ImageIndexRole:
        return ImageIndex(index.row());
    default:
        return {};
    }
}

QVariant MonitorSitesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    TColumnListElement *column = orientation == Qt::Horizontal ? Column(section) : nullptr;
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return column->Title();
    if (role == Qt::TextAlignmentRole)
        return int((column->FType == kTypeAddress ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    return {};
}

// --- proxy --------------------------------------------------------------------------------------

void MonitorSitesProxy::SetSectionFilter(const QString &section)
{
    m_section = section;
    // Only the filter has to run again, since the order of the sites does not depend on the
    // section.
    invalidateFilter();
}

void MonitorSitesProxy::SetTextFilter(const QString &text)
{
    m_text = text;
    invalidateFilter();
}

bool MonitorSitesProxy::filterAcceptsRow(int row, const QModelIndex &) const
{
    if (m_section.isEmpty() && m_text.isEmpty())
        return true;
    // The cast is unchecked: this proxy works only over a MonitorSitesModel.
    const auto *model = static_cast<const MonitorSitesModel *>(sourceModel());
    const TURLListElement *site = model->Site(row);
    if (!site || (!m_section.isEmpty() && !site->CheckForSection(m_section)))
        return false;
    return FilterBox::Keeps(site->ID, m_text) || FilterBox::Keeps(site->Hint(), m_text);
}

bool MonitorSitesProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const MonitorSitesModel *>(sourceModel());
    const TURLListElement *a = model->Site(left.row());
    const TURLListElement *b = model->Site(right.row());
    const TColumnListElement *column = model->Column(left.column());
    if (!a || !b || !column)
        return false;
    // Equal sites are not less than each other, which lets a stable sort keep them in load order.
    // CompareSites ranks larger numbers first, so an ascending number column shows 25 above 10.
    return CompareSites(*a, *b, *column) < 0;
}

QVector<int> MonitorSitesProxy::SourceRowsInOrder() const
{
    const QAbstractItemModel *source = sourceModel();
    QVector<int> rows(source ? source->rowCount() : 0);
    std::iota(rows.begin(), rows.end(), 0);
    const int column = sortColumn();
    // Without a usable sort column the rows stay in load order, as iota numbered them; without a
    // source the list is empty.
    if (!source || column < 0 || column >= source->columnCount())
        return rows;
    // As the proxy sorts: a stable sort, the descending order with the comparison turned round.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // For a number column holding 5, 9, 5 in load order, ascending gives rows 1, 0, 2 and
    // descending 0, 2, 1. Turning the arguments round, and not reversing the result, is what keeps
    // the two fives in load order both ways.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QModelIndex left = source->index(a, column), right = source->index(b, column);
        return ascending ? lessThan(left, right) : lessThan(right, left);
    });
    return rows;
}

// --- delegate -----------------------------------------------------------------------------------

ColumnFontMeasurer::ColumnFontMeasurer(const TColumnListElement &column, const QFont &entry)
    : m_column(column), m_entry(entry)
{
}

QFont ColumnFontMeasurer::Font(CellFont font) const
{
    switch (font) {
    case CellFont::FirstNumb: return MonitorQFont(m_column.FFirstNumb);
    case CellFont::SecondNumbPlus: return MonitorQFont(m_column.FSecondNumbPlus);
    case CellFont::SecondNumbMinus: return MonitorQFont(m_column.FSecondNumbMinus);
    case CellFont::StringFontsData: return MonitorQFont(m_column.FStringFontsData);
    case CellFont::Entry: break;
    }
    return m_entry;
}

QColor ColumnFontMeasurer::Color(CellFont font) const
{
    switch (font) {
    case CellFont::FirstNumb: return MonitorQColor(m_column.FFirstNumb.color);
    case CellFont::SecondNumbPlus: return MonitorQColor(m_column.FSecondNumbPlus.color);
    case CellFont::SecondNumbMinus: return MonitorQColor(m_column.FSecondNumbMinus.color);
    case CellFont::StringFontsData: return MonitorQColor(m_column.FStringFontsData.color);
    case CellFont::Entry: break;
    }
    return Qt::black;
}

QSize ColumnFontMeasurer::Extent(CellFont font, const QString &text) const
{
    const QFontMetrics metrics(Font(font));
    // The advance is where the next text would start, which is what the layout adds up. The height
    // is the font's line height, whatever the text contains.
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// The callback is asked anew whenever a value cell is painted or sized, so changed options show at
// the next repaint. It is called untested and must not be empty.
MonitorCellDelegate::MonitorCellDelegate(QObject *parent, std::function<CellOptions()> options)
    : QStyledItemDelegate(parent), m_options(std::move(options))
{
}

namespace {

TColumnListElement *columnOf(const QModelIndex &index)
{
    return static_cast<TColumnListElement *>(index.data(MonitorSitesModel::ColumnRole).value<void *>());
}

TURLListElement *siteOf(const QModelIndex &index)
{
    return static_cast<TURLListElement *>(index.data(MonitorSitesModel::SiteRole).value<void *>());
}

} // namespace

void MonitorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TColumnListElement *column = columnOf(index);
    TURLListElement *site = siteOf(index);
    // Has to come first: it lays down the background, the selection and the address column's icon
    // and host, and the rest is drawn over it.
    QStyledItemDelegate::paint(painter, option, index);
    if (!column || !site)
        return;
    if (column->FType == kTypeAddress) {
        bool noted;
        {
            // The lock covers only the reading of the note and is released before any drawing.
            std::lock_guard guard(site->Lock());
            noted = !site->Hint().isEmpty();
        }
        const QRect r = option.rect;
        if (noted && r.width() > 7) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::red);
            // A red triangle in the top right corner marks a note. With the cell's right edge at
            // 99 and its top at 0, the points are (93, 0), (99, 0) and (99, 6).
            const QPoint corner[3] = {QPoint(r.right() - 6, r.top()), QPoint(r.right(), r.top()),
                                      QPoint(r.right(), r.top() + 6)};
            painter->drawPolygon(corner, 3);
            painter->restore();
        }
        return;
    }
    // Locks the site itself and returns copies of the texts, so the drawing below runs without the
    // lock.
    const CellTexts texts = SiteCellTexts(*site, *column, m_options());
    // Holds the column by reference, so it must not outlive this call.
    const ColumnFontMeasurer measure(*column, option.font);
    const CellLayout layout = LayoutCell(texts, measure, option.rect, kTextMargin, column->FIntFontsSecondNumbMarginTop);
    painter->save();
    auto draw = [&](CellFont font, const QPoint &at, const QString &text) {
        painter->setFont(measure.Font(font));
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                              : ReadableOn(measure.Color(font), cellBackground(*column)));
        // The rectangle is measured in the same font the layout used; another font here would clip
        // or misplace the text.
        painter->drawText(QRect(at, measure.Extent(font, text)), Qt::AlignLeft | Qt::AlignTop, text);
    };
    draw(texts.valueFont, layout.valueAt, layout.value);
    if (texts.hasDeviation)
        draw(texts.deviationFont, layout.deviationAt, layout.deviation);
    painter->restore();
}

QSize MonitorCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), kRowHeight));
    TColumnListElement *column = columnOf(index);
    TURLListElement *site = siteOf(index);
    if (!column || !site || column->FType == kTypeAddress)
        return size;
    const CellTexts texts = SiteCellTexts(*site, *column, m_options());
    const ColumnFontMeasurer measure(*column, option.font);
    const CellLayout layout = LayoutCell(texts, measure, QRect(0, 0, qMax(column->FWidth, 1), kRowHeight), kTextMargin,
                                         column->FIntFontsSecondNumbMarginTop);
    size.setHeight(qMax(size.height(), layout.cell.height()));
    return size;
}

} // namespace qx
