/*
 * Shows a runner's rows as a flat table of three columns. Nothing is cached: each count and cell
 * text is read from the runner when a view asks, and the runner's row-change signal ends in a full
 * model reset. The runner is held as a plain pointer and used without a null check, so it must
 * outlive every call to the model.
 */
#include "BackLinkThreadsModel.h"

#include "BackLinkStrings.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"

#include <QColor>

TBackLinkThreadsModel::TBackLinkThreadsModel(TThreadsListAction *runner, QObject *parent)
    : QAbstractTableModel(parent)
    , m_runner(runner)
{
    connect(runner, &TThreadsListAction::RowsChanged, this, &TBackLinkThreadsModel::Refresh);
}

int TBackLinkThreadsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runner->Rows().size());
}

int TBackLinkThreadsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TBackLinkThreadsModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index obtained before the runner's row list became shorter.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::ForegroundRole)
        return index.column() == 0 ? QVariant(QColor(0, 64, 128)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const TMultiThreadItem *row = m_runner->Rows().at(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(row->Number);
    case 1:
        return row->PageText.isEmpty() ? QStringLiteral("-") : row->PageText;
    default:
        return row->ActionText.isEmpty() ? QString(qx::str::dowaitingfor) : row->ActionText;
    }
}

QVariant TBackLinkThreadsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case 0: return QString(qx::str::blColumnThread);
    case 1: return QString(qx::str::blColumnPage);
    case 2: return QString(qx::str::blColumnAction);
    default: return {};
    }
}

void TBackLinkThreadsModel::Refresh()
{
    // The empty pair is enough because no row data is copied here; views drop their indexes and
    // read again.
    beginResetModel();
    endResetModel();
}
