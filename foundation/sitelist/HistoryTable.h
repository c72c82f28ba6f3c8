#pragma once
// What both monitors do the same way to a site's history table (a dBase table, one row per
// measurement): reading it, packing it down to the best row of each day and series, and deleting one row.
//
// Rows marked deleted are gone for every one of these: a pack killed while it marked the duplicates
// leaves such rows behind, and the next pack or delete removes them from the file (a pack then packs
// even when it finds no duplicates). What a pack killed while it wrote the packed table left beside it
// goes at the next read or pack of that table.
//
// A pack never leaves the site's rows pointing at the wrong record numbers: a stop while it reads or
// marks the table leaves the table exactly as it was (the marks made are taken back), and only a pack
// that ran through changes it; the caller then reads the packed table back.
//
// A delete names the row by what it holds, not only by its number: the number tells where to look first,
// and when that row holds something else (the table changed since it was read) the row that holds it is
// looked for. No such row: nothing is deleted.
#include "foundation/formats/Dbf.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace qx {

// How a row takes part in a pack: the rows of one key compete and the highest score stays (the earliest
// of equal scores). No rank: the row is left as it is.
struct HistoryRowRank {
    QString key;
    int64_t score = 0;
};
using HistoryRowRanker = std::function<std::optional<HistoryRowRank>(const TDBF &table)>;

enum class HistoryPack {
    Unchanged, // nothing to pack: no duplicates and no rows marked deleted, or an empty table
    Stopped,   // a stop came first: the table is as it was
    Packed,    // the duplicates and the rows marked deleted are gone; record numbers changed
};

// Reads the live rows of the open `table` from the last to the first, the table on each in turn:
// `readRow(row)` says whether it took the row. `stopRequested` is asked before every row; a stop ends
// the walk at once (false). `progress` (may be empty) gets the share of the rows walked,
// round((rows - row) * 100 / rows), after a row taken, and only when it differs from the one it got
// before: at most 101 calls, however long the table.
bool ReadHistoryTable(TDBF &table, const std::function<bool()> &stopRequested,
                      const std::function<bool(int32_t row)> &readRow, const std::function<void(int percent)> &progress);

// Packs the open `table`. `stopRequested` is asked before every row of both passes; `progress` (may be
// empty) gets the percent of the pass when it changes: first while the rows are read, then while the
// duplicates are marked. Table errors raise ED.
HistoryPack PackHistoryTable(TDBF &table, const HistoryRowRanker &rank, const std::function<bool()> &stopRequested,
                             const std::function<void(int percent)> &progress);

// Deletes from the open `table` the row that `isIt` accepts, first trying `recNo`, then every row
// from the first; packs the table. The record number deleted, or 0 when no row is it.
int32_t DeleteHistoryRow(TDBF &table, int64_t recNo, const std::function<bool(const TDBF &table)> &isIt);

} // namespace qx
