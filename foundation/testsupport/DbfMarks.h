#pragma once
// Rows of a dBase table marked deleted and left in it, as a pack killed before its end leaves them.
// Header only: a test that uses it links the table's library (foundation_formats) already.
#include "foundation/formats/Dbf.h"

#include <QString>
#include <set>

namespace qx::test {

inline void MarkRowsDeleted(const QString &table, const std::set<int> &rows)
{
    TDBF t;
    t.SetTableName(table);
    t.Open();
    for (const int row : rows) {
        t.GoToRecord(row);
        t.SetDeleteStatus(true);
    }
    t.Close();
}

} // namespace qx::test
