#pragma once
// The rows of a list in runs of neighbours, so that a change to many rows is made in one step per run
// (one removal from a model, one range of a selection) instead of one step per row.
#include <QList>
#include <algorithm>
#include <iterator>
#include <utility>

namespace qx {

struct RowRun {
    int first = 0;
    int last = 0; // inclusive
    int Count() const { return last - first + 1; }
};

// The runs of these rows (any order; repeats and negative rows ignored), first to last.
QList<RowRun> RowRuns(QList<int> rows);

// Past this many runs, a model removes its rows in one reset instead of one removal per run.
inline constexpr qsizetype kRunsRemovedOneByOne = 64;

// How a model removes many rows (any order, rows past `rowCount` ignored): `removeRun(run)` for each run
// from the last, so that the runs still to go keep their rows (each between its own beginRemoveRows and
// endRemoveRows), or, when the runs are many, `removeAll(runs)` once (between beginResetModel and
// endResetModel). False when there was nothing to remove.
template <class RemoveRun, class RemoveAll>
bool RemoveRowsInRuns(const QList<int> &rows, int rowCount, RemoveRun removeRun, RemoveAll removeAll)
{
    QList<RowRun> runs = RowRuns(rows);
    while (!runs.isEmpty() && runs.last().first >= rowCount)
        runs.removeLast();
    if (runs.isEmpty())
        return false;
    runs.last().last = std::min(runs.last().last, rowCount - 1);
    if (runs.size() > kRunsRemovedOneByOne) {
        removeAll(std::as_const(runs));
        return true;
    }
    for (auto run = runs.crbegin(); run != runs.crend(); ++run)
        removeRun(*run);
    return true;
}

// Erases the runs' rows from a container of rows (a std::vector, QList...) in one pass, keeping the
// order of the rest; `gone`, when given, sees each erased row first.
template <class Container, class Gone>
void EraseRowRuns(Container &rows, const QList<RowRun> &runs, Gone gone)
{
    if (runs.isEmpty())
        return;
    // Nothing moves before the first run.
    auto out = rows.begin() + runs.first().first;
    auto in = out;
    for (const RowRun &run : runs) {
        const auto first = rows.begin() + run.first;
        out = std::move(in, first, out);
        in = first;
        for (int at = run.first; at <= run.last; ++at, ++in)
            gone(*in);
    }
    out = std::move(in, rows.end(), out);
    rows.erase(out, rows.end());
}

template <class Container>
void EraseRowRuns(Container &rows, const QList<RowRun> &runs)
{
    EraseRowRuns(rows, runs, [](const auto &) {});
}

} // namespace qx
