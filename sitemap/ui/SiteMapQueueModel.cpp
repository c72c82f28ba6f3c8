/*
 * Keeps an ordered list of sites and their check marks, which views show as a one-column list and
 * the job code reads as site ids. InsertSites is the one way in: it refuses null and already
 * queued sites, and the methods that dereference an entry's site or look up its row by pointer
 * rely on that. Text, font and colour are not stored but worked out from the site's running job on
 * each request, so Refresh has to be called for views to repaint them. Entries do not own their
 * sites, so a site must be taken out through RemoveSites before it is destroyed.
 */
#include "SiteMapQueueModel.h"

#include "foundation/core/RowRuns.h"
#include "sitemap/lib/SiteMapItemNew.h"

#include <QCollator>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMimeData>
#include <QSet>

#include <algorithm>

const QString TSiteMapQueueModel::kSiteRowsMime = QStringLiteral("application/x-quorvex-sitemap-rows");
const QString TSiteMapQueueModel::kQueueMime = QStringLiteral("application/x-quorvex-sitemap-queue");

TSiteMapQueueModel::TSiteMapQueueModel(const QList<QPixmap> *images, QObject *parent)
    : QAbstractListModel(parent), m_images(images)
{
}

QVector<TSiteMapScanQueue::Entry> TSiteMapQueueModel::QueueEntries() const
{
    QVector<Entry> out;
    out.reserve(m_entries.size());
    // Hands out ids instead of pointers, in queue order and with unchecked entries included, so
    // the reader has to look at the flag itself.
    for (const TEntry &e : m_entries)
        out.push_back({e.Site->Id(), e.Checked});
    return out;
}

int TSiteMapQueueModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TSiteMapQueueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const TEntry &e = m_entries[index.row()];
    const bool runs = e.Site->FInProcess();
    switch (role) {
    case Qt::DisplayRole:
        return runs ? e.Site->URL + QStringLiteral(" (") + e.Site->Stats.PersentPositionString() + QLatin1Char(')')
                    : e.Site->URL;
    case Qt::CheckStateRole:
        return e.Checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        // The image list may be null and the icon index out of its range; both give an empty
        // variant, so the entry shows without a picture.
        return m_images && e.Icon >= 0 && e.Icon < m_images->size() ? QVariant(m_images->at(e.Icon)) : QVariant();
    case Qt::FontRole:
        if (runs) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        return runs ? QVariant(QColor(Qt::blue)) : QVariant();
    default:
        return {};
    }
}

bool TSiteMapQueueModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_entries.size())
        return false;
    // Only the full check counts; a partially checked value is stored as unchecked.
    m_entries[index.row()].Checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant TSiteMapQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header;
    return {};
}

bool TSiteMapQueueModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return false;
    m_header = value.toString();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    return true;
}

Qt::ItemFlags TSiteMapQueueModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty area of the view, so a drop is accepted there too, as
    // well as on an entry.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

QStringList TSiteMapQueueModel::mimeTypes() const { return {kQueueMime, kSiteRowsMime}; }

QMimeData *TSiteMapQueueModel::mimeData(const QModelIndexList &) const
{
    // The drop takes the queue's selection; the data only names where the drag came from.
    auto *data = new QMimeData;
    data->setData(kQueueMime, QByteArray("1"));
    return data;
}

void TSiteMapQueueModel::sort(int column, Qt::SortOrder order)
{
    if (column != 0)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Views keep selection and current row as persistent indexes, which hold row numbers. The
    // sites behind them are noted before the sort and looked up again afterwards, so each index
    // follows its site to the new row.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<TSiteMapItemNew *> sites;
    for (const QModelIndex &i : before)
        sites << m_entries[i.row()].Site;
    std::stable_sort(m_entries.begin(), m_entries.end(), [&](const TEntry &a, const TEntry &b) {
        const int c = collator.compare(a.Site->URL, b.Site->URL);
        // Descending order swaps the comparison instead of reversing the result, so entries that
        // compare equal keep their relative order both ways.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (TSiteMapItemNew *site : sites)
        after << index(RowOf(site));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int TSiteMapQueueModel::RowOf(const TSiteMapItemNew *site) const
{
    // Compares pointers only and never reads the site; a linear search, giving -1 when the site is
    // not queued.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].Site == site)
            return i;
    return -1;
}

TSiteMapItemNew *TSiteMapQueueModel::Site(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries[row].Site : nullptr;
}

int TSiteMapQueueModel::InsertSites(const QVector<TEntry> &sites, int before)
{
    QHash<const TSiteMapItemNew *, int> queued;
    for (int i = 0; i < m_entries.size(); ++i)
        queued.insert(m_entries[i].Site, i);
    int existing = -1;
    QList<TEntry> fresh;
    QSet<const TSiteMapItemNew *> taken;
    for (const TEntry &e : sites) {
        // Skips nulls and a site given twice in the same call, which the map of queued entries
        // would not catch because it is built beforehand.
        if (!e.Site || taken.contains(e.Site))
            continue;
        if (const auto at = queued.constFind(e.Site); at != queued.cend()) {
            existing = *at;
            continue;
        }
        taken.insert(e.Site);
        // The caller's check mark is ignored: a new entry starts out checked.
        fresh.append({e.Icon, e.Site, true});
    }
    if (fresh.isEmpty())
        return existing;
    // The new entries go in together, in their order, before the entry asked for (or at the end).
    const int at = before >= 0 && before < m_entries.size() ? before : int(m_entries.size());
    beginInsertRows(QModelIndex(), at, at + int(fresh.size()) - 1);
    m_entries.insert(at, fresh.size(), TEntry());
    std::move(fresh.begin(), fresh.end(), m_entries.begin() + at);
    endInsertRows();
    // An entry that was queued already is found where it moved to.
    return existing >= at ? existing + int(fresh.size()) : existing;
}

QList<int> TSiteMapQueueModel::MoveRows(QList<int> rows, int before)
{
    // Work on sites: rows shift while entries move.
    TSiteMapItemNew *target = Site(before);
    QList<TSiteMapItemNew *> moving;
    for (int row : rows)
        if (TSiteMapItemNew *site = Site(row))
            moving << site;
    for (TSiteMapItemNew *site : moving) {
        if (site == target)
            continue;
        const int from = RowOf(site);
        int to = target ? RowOf(target) : int(m_entries.size());
        // The entry already stands right before the target or at the end. Qt's beginMoveRows
        // refuses such a move, so it must not be started.
        if (from == to || from + 1 == to)
            continue;
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
        const TEntry e = m_entries.takeAt(from);
        // The move signal counts the destination with the entry still in place, while the
        // insertion happens after it was taken out. Moving row 0 before row 3 announces 3 but
        // inserts at 2.
        if (to > from)
            --to;
        m_entries.insert(to, e);
        endMoveRows();
    }
    QList<int> out;
    for (TSiteMapItemNew *site : moving)
        out << RowOf(site);
    return out;
}

void TSiteMapQueueModel::RemoveRows(const QList<int> &rows)
{
    // The first callback removes one run of neighbouring rows with its own row signals; the second
    // erases all runs at once inside a model reset, after which views lose their selection.
    qx::RemoveRowsInRuns(
        rows, int(m_entries.size()),
        [&](const qx::RowRun &run) {
            beginRemoveRows(QModelIndex(), run.first, run.last);
            m_entries.remove(run.first, run.Count());
            endRemoveRows();
        },
        [&](const QList<qx::RowRun> &runs) {
            beginResetModel();
            qx::EraseRowRuns(m_entries, runs);
            endResetModel();
        });
}

void TSiteMapQueueModel::RemoveSites(const QList<TSiteMapItemNew *> &sites)
{
    QList<int> rows;
    // Sites that are not queued are passed over, so the caller can hand in its whole list of
    // sites.
    for (TSiteMapItemNew *site : sites)
        if (const int row = RowOf(site); row >= 0)
            rows << row;
    RemoveRows(rows);
}

void TSiteMapQueueModel::Clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void TSiteMapQueueModel::Refresh()
{
    // The guard avoids a range ending at row -1 when the queue is empty. The roles named are those
    // that depend on the running job; check marks and icons announce nothing here.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1),
                         {Qt::DisplayRole, Qt::FontRole, Qt::ForegroundRole});
}
