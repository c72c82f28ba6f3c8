/*
 * Walks a dBase table by record number to read its live rows, drop duplicates or delete one row.
 * Each job moves the table to a record before testing or marking it, and the callbacks work on the
 * record just reached. Packing gathers row numbers first and marks them afterwards; PackTable
 * comes last because it renumbers the records and makes the gathered numbers useless.
 */
#include "HistoryTable.h"

#include "foundation/core/AtomicFile.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {

namespace {

// Rounds to the nearest: 3 of 8 is 37.5 and gives 38. Nothing to do counts as 100, which also
// avoids dividing by zero.
int percentOf(int64_t done, int64_t all)
{
    return all <= 0 ? 100 : int(std::lround(double(done) * 100.0 / double(all)));
}

// Passes a percent on only when it differs from the one passed before.
class PercentSteps {
public:
    explicit PercentSteps(const std::function<void(int percent)> &progress) : m_progress(progress) {}
    void operator()(int percent)
    {
        if (m_progress && percent != m_last) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    // A reference, so the function passed in must outlive this object.
    const std::function<void(int percent)> &m_progress;
    // No percent equals -1, so a first 0 is passed on too.
    int m_last = -1;
};

} // namespace

bool ReadHistoryTable(TDBF &table, const std::function<bool()> &stopRequested,
                      const std::function<bool(int32_t row)> &readRow, const std::function<void(int percent)> &progress)
{
    RemoveAbandonedSaves(table.TableName());
    if (table.IsEmpty())
        return true;
    const int32_t rows = std::max<int32_t>(table.RecordCount(), 1);
    PercentSteps step(progress);
    for (int32_t row = table.RecordCount(); row >= 1; --row) {
        if (stopRequested())
            return false;
        table.GoToRecord(row);
        // Rows marked deleted or not taken report nothing. Four rows, all taken, give 0, 25, 50
        // and 75, so a caller cannot count on a closing 100.
        if (!table.GetDeleteStatus() && readRow(row))
            step(percentOf(rows - row, rows));
    }
    return true;
}

HistoryPack PackHistoryTable(TDBF &table, const HistoryRowRanker &rank, const std::function<bool()> &stopRequested,
                             const std::function<void(int percent)> &progress)
{
    RemoveAbandonedSaves(table.TableName());
    if (table.IsEmpty())
        return HistoryPack::Unchanged;
    const int32_t rows = table.RecordCount();
    struct Kept {
        int32_t row;
        int64_t score;
    };
    QHash<QString, Kept> kept;
    std::vector<int32_t> doomed;
    bool marked = false; // rows a killed pack or delete marked and left
    PercentSteps readStep(progress);
    // Pass 1: which rows go. Nothing is written yet.
    for (int32_t row = 1; row <= rows; ++row) {
        if (stopRequested())
            return HistoryPack::Stopped;
        table.GoToRecord(row);
        if (table.GetDeleteStatus()) {
            marked = true;
        } else {
            if (const std::optional<HistoryRowRank> r = rank(table)) {
                auto it = kept.find(r->key);
                if (it == kept.end()) {
                    kept.insert(r->key, {row, r->score});
                } else if (r->score > it->score) {
                    // The better row takes the place of the one kept so far. With scores 5, 7, 7
                    // in rows 1 to 3, row 1 goes here and row 3 goes below, as an equal score does
                    // not win; row 2 stays.
                    doomed.push_back(it->row);
                    *it = {row, r->score};
                } else {
                    doomed.push_back(row);
                }
            }
        }
        readStep(percentOf(row, rows));
    }
    if (doomed.empty()) {
        if (!marked)
            return HistoryPack::Unchanged;
        table.PackTable();
        return HistoryPack::Packed;
    }
    // Pass 2: the marks. A stop takes back the ones made, so the table stays as it was.
    PercentSteps markStep(progress);
    for (size_t i = 0; i < doomed.size(); ++i) {
        if (stopRequested()) {
            // Only the marks of this pass are taken back; rows found already marked keep theirs.
            for (size_t j = 0; j < i; ++j) {
                table.GoToRecord(doomed[j]);
                table.SetDeleteStatus(false);
            }
            return HistoryPack::Stopped;
        }
        table.GoToRecord(doomed[i]);
        table.SetDeleteStatus(true);
        markStep(percentOf(int64_t(i + 1), int64_t(doomed.size())));
    }
    // No stop is asked for from here on: the marks are complete and the packing runs through.
    table.PackTable();
    return HistoryPack::Packed;
}

int32_t DeleteHistoryRow(TDBF &table, int64_t recNo, const std::function<bool(const TDBF &table)> &isIt)
{
    const int32_t rows = table.RecordCount();
    const auto holds = [&](int32_t row) {
        table.GoToRecord(row);
        return !table.GetDeleteStatus() && isIt(table);
    };
    int32_t found = 0;
    // The range is checked on the 64-bit number, before the cast could turn a large one into a
    // valid row.
    if (recNo >= 1 && recNo <= rows && holds(int32_t(recNo)))
        found = int32_t(recNo);
    // Stops at the first match and skips the row already tried above.
    for (int32_t row = 1; found == 0 && row <= rows; ++row)
        if (row != recNo && holds(row))
            found = row;
    if (found == 0)
        return 0;
    table.GoToRecord(found);
    table.SetDeleteStatus(true);
    // Also removes rows marked earlier, so later records move up; the number returned is the one
    // from before the pack.
    table.PackTable();
    return found;
}

} // namespace qx
