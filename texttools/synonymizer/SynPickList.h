#pragma once
// The pick list's filter: which rows a typed prefix leaves visible and which row it chooses.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qx::synonymizer {

struct PickFilter {
    QVector<bool> visible;
    int chosen = -1; // the row to focus and select; -1: none visible
};

// The filter is lower-cased and trimmed; empty, every row stays visible; else a row stays when its
// name's first characters (as many as the filter has), lower-cased and trimmed, equal the filter. The
// first visible row is chosen, but the first visible row whose whole name is as long as the filter wins.
PickFilter FilterPickList(const QStringList &names, const QString &filter);

} // namespace qx::synonymizer
