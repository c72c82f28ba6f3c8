#pragma once
// What both monitors do the same way to a site's history table (a dBase table, one row per
// measurement): packing it down to the best row of each day and series, and deleting one row.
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
    Unchanged, // nothing to pack: no duplicates, or an empty table
    Stopped,   // a stop came first: the table is as it was
    Packed,    // the duplicates are gone; record numbers changed
};

// Packs the open `table`. `stopRequested` is asked before every row of both passes; `progress` (may be
// empty) gets the percent of the pass: first while the rows are read, then while the duplicates are
// marked. Rows already marked deleted take no part. Table errors raise ED.
HistoryPack PackHistoryTable(TDBF &table, const HistoryRowRanker &rank, const std::function<bool()> &stopRequested,
                             const std::function<void(int percent)> &progress);

// Deletes from the open `table` the row that `isIt` accepts, first trying `recNo`, then every row
// from the first; packs the table. The record number deleted, or 0 when no row is it.
int32_t DeleteHistoryRow(TDBF &table, int64_t recNo, const std::function<bool(const TDBF &table)> &isIt);

} // namespace qx
