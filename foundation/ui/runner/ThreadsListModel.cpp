/*
 * Reads the runner's rows afresh in each data() call and stores only the row count last announced
 * to the view. Refresh() compares that count with the runner's: equal counts give a plain
 * dataChanged, different ones a full Reset(). The titles sit in FTitles, where setHeaderData can
 * replace them.
 */
#include "ThreadsListModel.h"

#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/threads/ThreadsStrings.h"

#include <QBrush>
#include <QColor>

namespace {
// The order must match FTitles; ColumnCount stays last so that it equals the number of columns, 4.
enum Column { ColThread, ColPage, ColProgress, ColAction, ColumnCount };
}

TThreadsListModel::TThreadsListModel(TThreadsListAction *runner, QObject *parent)
    : QAbstractTableModel(parent)
    , FRunner(runner)
    , FTitles{QStringLiteral("Поток"), QStringLiteral("Страница"), QStringLiteral("Прогресс"), QStringLiteral("Действие")}
{
    FShownRows = int(FRunner->Rows().size());
}

int TThreadsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : FShownRows;
}

int TThreadsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TThreadsListModel::data(const QModelIndex &index, int role) const
{
    const auto &rows = FRunner->Rows();
    // The runner can have fewer rows than were last announced. With 5 announced and 3 left, rows 3
    // and 4 give an empty value instead of reading past the end.
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const TMultiThreadItem *row = rows[index.row()];
    const double percent = row->Percent.load();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColThread:
            return row->Number;
        case ColPage:
            return row->PageText;
        case ColProgress:
            // A row without progress shows a dash, and the blue colour below uses the same test.
            return percent > 0 ? row->GetStringPersent() : QStringLiteral("-");
        case ColAction:
            return row->ActionText.isEmpty() ? qx::str::dowaitingfor.Text() : row->ActionText;
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == ColThread)
            return QBrush(QColor(0, 64, 128));
        if (index.column() == ColProgress && percent > 0)
            return QBrush(Qt::blue);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColThread || index.column() == ColProgress)
            return int(Qt::AlignCenter);
        break;
    }
    return {};
}

QVariant TThreadsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range test also guards the FTitles access: section 4 is refused.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FTitles.size())
        return {};
    return FTitles[section];
}

bool TThreadsListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FTitles.size())
        return false;
    FTitles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TThreadsListModel::Reset()
{
    beginResetModel();
    // The count changes between begin and end, so the view drops its old indexes before it asks
    // for the new size.
    FShownRows = int(FRunner->Rows().size());
    endResetModel();
}

void TThreadsListModel::Refresh()
{
    if (FShownRows != int(FRunner->Rows().size())) {
        Reset();
        return;
    }
    // An empty table has no last row to name: index(-1, 3) would be invalid.
    if (FShownRows > 0)
        emit dataChanged(index(0, 0), index(FShownRows - 1, ColumnCount - 1));
}
