#pragma once
// The rows of a list in runs of neighbours, so that a change to many rows is made in one step per run
// (one removal from a model, one range of a selection) instead of one step per row.
#include <QList>

namespace qx {

struct RowRun {
    int first = 0;
    int last = 0; // inclusive
    int Count() const { return last - first + 1; }
};

// The runs of these rows (any order; repeats and negative rows ignored), first to last.
QList<RowRun> RowRuns(QList<int> rows);

} // namespace qx
