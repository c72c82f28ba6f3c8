#include "HistoryTable.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace qx {

namespace {

int percentOf(int64_t done, int64_t all)
{
    return all <= 0 ? 100 : int(std::lround(double(done) * 100.0 / double(all)));
}

} // namespace

HistoryPack PackHistoryTable(TDBF &table, const HistoryRowRanker &rank, const std::function<bool()> &stopRequested,
                             const std::function<void(int percent)> &progress)
{
    if (table.IsEmpty())
        return HistoryPack::Unchanged;
    const int32_t rows = table.RecordCount();
    struct Kept {
        int32_t row;
        int64_t score;
    };
    QHash<QString, Kept> kept;
    std::vector<int32_t> doomed;
    // Pass 1: which rows go. Nothing is written yet.
    for (int32_t row = 1; row <= rows; ++row) {
        if (stopRequested())
            return HistoryPack::Stopped;
        table.GoToRecord(row);
        if (!table.GetDeleteStatus()) {
            if (const std::optional<HistoryRowRank> r = rank(table)) {
                auto it = kept.find(r->key);
                if (it == kept.end()) {
                    kept.insert(r->key, {row, r->score});
                } else if (r->score > it->score) {
                    doomed.push_back(it->row);
                    *it = {row, r->score};
                } else {
                    doomed.push_back(row);
                }
            }
        }
        if (progress)
            progress(percentOf(row, rows));
    }
    if (doomed.empty())
        return HistoryPack::Unchanged;
    // Pass 2: the marks. A stop takes back the ones made, so the table stays as it was.
    for (size_t i = 0; i < doomed.size(); ++i) {
        if (stopRequested()) {
            for (size_t j = 0; j < i; ++j) {
                table.GoToRecord(doomed[j]);
                table.SetDeleteStatus(false);
            }
            return HistoryPack::Stopped;
        }
        table.GoToRecord(doomed[i]);
        table.SetDeleteStatus(true);
        if (progress)
            progress(percentOf(int64_t(i + 1), int64_t(doomed.size())));
    }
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
    if (recNo >= 1 && recNo <= rows && holds(int32_t(recNo)))
        found = int32_t(recNo);
    for (int32_t row = 1; found == 0 && row <= rows; ++row)
        if (row != recNo && holds(row))
            found = row;
    if (found == 0)
        return 0;
    table.GoToRecord(found);
    table.SetDeleteStatus(true);
    table.PackTable();
    return found;
}

} // namespace qx
