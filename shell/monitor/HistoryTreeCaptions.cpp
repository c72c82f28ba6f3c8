/*
 * Serves a history tree's column count and horizontal header from one caption list. The
 * constructor fixes how many columns there are; setHeaderData changes a caption in place and
 * signals it, so that views ask headerData again.
 */
#include "HistoryTreeCaptions.h"

qx::HistoryTreeCaptions::HistoryTreeCaptions(const QStringList &captions, QObject *parent)
    : QAbstractItemModel(parent), m_captions(captions)
{
}

int qx::HistoryTreeCaptions::columnCount(const QModelIndex &) const
{
    return int(m_captions.size());
}

QVariant qx::HistoryTreeCaptions::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_captions.size())
        return {};
    return m_captions[section];
}

bool qx::HistoryTreeCaptions::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // A call through the base class that leaves out the role passes Qt::EditRole and is refused.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_captions.size())
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
