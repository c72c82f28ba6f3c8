/*
 * Sorts the rows, then merges them in one pass: 7, 3, 4, 4 gives the runs 3..4 and 7..7.
 */
#include "RowRuns.h"

#include <algorithm>

namespace qx {

QList<RowRun> RowRuns(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    QList<RowRun> runs;
    for (int row : rows) {
        if (row < 0)
            continue;
        if (!runs.isEmpty() && row <= runs.last().last + 1)
            runs.last().last = std::max(runs.last().last, row);
        else
            runs.append({row, row});
    }
    return runs;
}

} // namespace qx
