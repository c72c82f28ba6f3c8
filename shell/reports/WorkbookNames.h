#pragma once
// Names inside a workbook: cell addresses in A1 form and sheet names the spreadsheet accepts.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qx {

// "A".."Z" for columns 1..26, then "AA".."AZ", "BA".. (27 gives "AA", 52 "AZ"), followed by the row.
QString GetAddress(int64_t row, int column);

// Sheet names hold at most 31 characters.
inline constexpr int kMaxSheetName = 31;

// The sheet name for an object: a name longer than 28 characters becomes its first 25 and "...";
// each of : \ / * [ ] ? becomes "_", as does a "'" at either end; when a sheet of `taken` already has
// that name, compared without regard to case, the number of sheets plus 1 (or the next free number)
// is appended, shortening the name so that it stays within 31 characters.
QString FitSheetName(const QString &name, const QStringList &taken);

} // namespace qx
