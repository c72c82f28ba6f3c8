/*
 * Shows the proxy list as a table, one row per item, and builds texts, colours and pictures from
 * the item whenever a view asks. It keeps its own row order as pointers to items that the list
 * holds, so both must change together. New items go into the list first and are then announced
 * through Append, while removal and clearing start here and are passed on to the list. Changes
 * made directly to an item show up after Refresh.
 */
#include "ProxyCheckerModel.h"

#include "ProxyCheckStrings.h"
#include "ProxyCheckerList.h"
#include "foundation/core/RowRuns.h"
#include "foundation/locale/CommonStrings.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace qx {


ProxyCheckerModel::ProxyCheckerModel(TProxyCheckerList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
    // Taken once at construction; items added to the list later get a row only through Append.
    for (int32_t i = 0; i < list.GetCount(); ++i)
        m_rows.append(list.Item(i));
}

int ProxyCheckerModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ProxyCheckerModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

TProxyCheckerItem *ProxyCheckerModel::Item(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

int ProxyCheckerModel::RowOf(const TProxyCheckerItem *item) const
{
    // Gives -1 for an item without a row. The cast only suits the element type of m_rows; the item
    // is not changed.
    return int(m_rows.indexOf(const_cast<TProxyCheckerItem *>(item)));
}

QString ProxyCheckerModel::ColumnCaption(int column)
{
    static const char16_t *const captions[kColumns] = {u"Хост", u"Порт", u"Имя пользователя", u"Пароль", u"Тип прокси",
                                                       u"...", u"Место расположения", u"Время отклика", u"Статус проверки"};
    return column >= 0 && column < kColumns ? QString::fromUtf16(captions[column]) : QString();
}

QString ProxyCheckerModel::TypeText(int type)
{
    // Any number other than 1 or 2 reads as HTTP, so an unexpected type still gets a text.
    return type == 1 ? str::chproxy_type_socks4.Text() : type == 2 ? str::chproxy_type_socks5.Text() : str::chproxy_type_http.Text();
}

QString ProxyCheckerModel::ResponseText(const TProxyCheckerItem &item)
{
    // An untested item may hold the -1 that ClearResult sets, which must not be shown as a time.
    if (!item.FTested)
        return {};
    return QString::number(item.FResponseTime, 'f', 3) + u' ' + str::time_unit_sec.Text();
}

QString ProxyCheckerModel::StatusText(const TProxyCheckerItem &item)
{
    if (!item.FTested)
        return {};
    if (item.FWorks)
        return str::chproxy_success_status.Text() + item.FLocalIP + QLatin1Char('\\') + item.FLocalPort;
    return ProgramText(str::chproxy_error_status,
                       {item.FErrorText.isEmpty() ? str::chproxy_unknown_error.Text() : item.FErrorText});
}

QString ProxyCheckerModel::HostText(const TProxyCheckerItem &item) const
{
    // Until a check has found an address or name, the row falls back to the host as entered, so
    // the cell does not turn blank when the view is switched.
    if (m_view == HostView::IP && !item.FIP.isEmpty())
        return item.FIP;
    if (m_view == HostView::HostName && !item.FHostName.isEmpty())
        return item.FHostName;
    return item.FHost;
}

QVariant ProxyCheckerModel::data(const QModelIndex &index, int role) const
{
    const TProxyCheckerItem *item = Item(index.row());
    if (!item)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return HostText(*item);
        case 1: return item->FPort;
        case 2: return item->FUser;
        // One star per character: the display text gives away the length of the password but not
        // its content.
        case 3: return QString(item->FPass.size(), QLatin1Char('*'));
        case 4: return TypeText(item->FProxyType);
        case 6: return item->FGeoPlace;
        case 7: return ResponseText(*item);
        case 8: return StatusText(*item);
        default: return {};
        }
    case Qt::ToolTipRole:
        // A failure's step and cause run longer than the column: the whole text on hovering.
        return column == 8 ? QVariant(StatusText(*item)) : QVariant();
    case Qt::TextAlignmentRole:
        return (column >= 1 && column <= 5) || column == 7 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The result colours the whole row; the separate host colour applies only while the item
        // is untested.
        if (item->FTested)
            return item->FWorks ? QColor(Qt::darkGreen) : QColor(Qt::red);
        return column == 0 ? QVariant(QColor(0, 0, 128)) : QVariant();
    case Qt::FontRole: {
        // A failed row is bold in every column, whatever SetBoldHost says; that switch affects
        // column 0 alone.
        const bool bold = (item->FTested && !item->FWorks) || (column == 0 && m_bold);
        if (!bold)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    case FlagRole:
        return column == 5 && item->FFlagPicture ? QVariant(*item->FFlagPicture) : QVariant();
    case ImageIndexRole:
        if (column != 0)
            return {};
        // A result takes precedence. Before a check, the picture tells proxies with neither user
        // nor password from those with at least one of them.
        if (item->FTested)
            return item->FWorks ? 4 : 5;
        return item->FUser.isEmpty() && item->FPass.isEmpty() ? 8 : 9;
    default:
        return {};
    }
}

QVariant ProxyCheckerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section, ColumnCaption(section));
    return {};
}

bool ProxyCheckerModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

void ProxyCheckerModel::Append(const QVector<TProxyCheckerItem *> &items)
{
    if (items.isEmpty())
        return;
    // The last row is inclusive: 3 items after 10 rows announce 10 to 12. An empty batch would
    // announce a last row before the first, hence the early return.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + items.size()) - 1);
    m_rows += items;
    endInsertRows();
}

void ProxyCheckerModel::RemoveRows(const QVector<int> &rows)
{
    // Translates rows into the items' own Index values, which is what DeleteItems is given; it
    // reads m_rows, so it has to run before the rows are taken out.
    const auto itemsOf = [this](const QList<RowRun> &runs) {
        QList<int32_t> items;
        for (const RowRun &run : runs)
            for (int r = run.first; r <= run.last; ++r)
                items.append(m_rows[r]->Index);
        return items;
    };
    // RemoveRowsInRuns gets two ways to remove: run by run, which lets views keep their state for
    // the other rows, or all runs within one model reset.
    RemoveRowsInRuns(
        rows, int(m_rows.size()),
        [&](const RowRun &run) {
            beginRemoveRows({}, run.first, run.last);
            const QList<int32_t> items = itemsOf({run});
            // The pointers leave m_rows before the list deletes the items, so no row refers to a
            // deleted item.
            m_rows.remove(run.first, run.Count());
            m_list.DeleteItems(items);
            endRemoveRows();
        },
        [&](const QList<RowRun> &runs) {
            beginResetModel();
            // Here the indexes are collected and the items deleted while m_rows still has the old
            // pointers; the surrounding reset tells views not to read until it ends.
            m_list.DeleteItems(itemsOf(runs));
            EraseRowRuns(m_rows, runs);
            endResetModel();
        });
}

void ProxyCheckerModel::Clear()
{
    beginResetModel();
    // Rows go first, so none is left pointing at an item the list has dropped.
    m_rows.clear();
    m_list.Clear();
    endResetModel();
}

void ProxyCheckerModel::Refresh()
{
    // With no rows there is no valid last index to report.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumns - 1));
}

void ProxyCheckerModel::SetHostView(HostView view)
{
    m_view = view;
    Refresh();
}

void ProxyCheckerModel::SetBoldHost(bool bold)
{
    m_bold = bold;
    Refresh();
}

} // namespace qx
