/*
 * Holds the rows of a site list as pairs of site pointer and icon number, and exposes them through
 * two roles of its own instead of display text. Rows are appended, removed or cleared here, each
 * change wrapped in the model signals that views need. Dragged rows carry only a marker of their
 * origin, and SiteOfIndex turns an index back into its site.
 */
#include "SiteMapRowModel.h"

#include "SiteMapQueueModel.h"
#include "foundation/core/RowRuns.h"

#include <QMimeData>
#include <algorithm>

int TSiteMapRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TSiteMapRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TRow &row = m_rows[index.row()];
    switch (role) {
    case SiteRole:
        // The pointer travels as void *, so a reader must ask for exactly that type, as
        // SiteOfIndex does.
        return QVariant::fromValue(static_cast<void *>(row.Site));
    case IconRole:
        return row.Icon;
    default:
        return {};
    }
}

Qt::ItemFlags TSiteMapRowModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TSiteMapRowModel::mimeTypes() const { return {TSiteMapQueueModel::kSiteRowsMime}; }

QMimeData *TSiteMapRowModel::mimeData(const QModelIndexList &) const
{
    auto *data = new QMimeData;
    // The content is a mere placeholder; a drop target has to get the dragged sites from
    // elsewhere, such as the list's selection.
    data->setData(TSiteMapQueueModel::kSiteRowsMime, QByteArray("1"));
    return data;
}

void TSiteMapRowModel::Append(const QVector<TRow> &rows)
{
    // With nothing to add, the last row announced would lie before the first, which
    // beginInsertRows does not allow. Adding 3 rows to 5 announces 5 to 7.
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

void TSiteMapRowModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TSiteMapRowModel::RemoveRows(const QList<int> &rows)
{
    // As in the queue model, runs go either one by one with row signals or all together under a
    // reset.
    qx::RemoveRowsInRuns(
        rows, int(m_rows.size()),
        [&](const qx::RowRun &run) {
            beginRemoveRows(QModelIndex(), run.first, run.last);
            m_rows.remove(run.first, run.Count());
            endRemoveRows();
        },
        [&](const QList<qx::RowRun> &runs) {
            beginResetModel();
            qx::EraseRowRuns(m_rows, runs);
            endResetModel();
        });
}

TSiteMapItemNew *TSiteMapRowModel::Site(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].Site : nullptr;
}

int TSiteMapRowModel::Icon(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].Icon : -1;
}

void TSiteMapRowModel::SetIcon(int row, int icon)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].Icon = icon;
    // No roles are named, which tells views that everything about the row may have changed.
    emit dataChanged(index(row), index(row));
}

int TSiteMapRowModel::RowOf(const TSiteMapItemNew *site) const
{
    // Append does not check for duplicates, so for a site listed twice this finds the first row.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Site == site)
            return i;
    return -1;
}

TSiteMapItemNew *SiteOfIndex(const QModelIndex &index)
{
    // An invalid index yields an empty variant and therefore a null site, so callers must check
    // the result.
    return static_cast<TSiteMapItemNew *>(index.data(TSiteMapRowModel::SiteRole).value<void *>());
}
