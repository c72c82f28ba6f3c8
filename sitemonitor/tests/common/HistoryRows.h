#pragma once
// The rows of a site's history table as the tests read them back: (pDate, pValue, pColumn).
#include "foundation/formats/Dbf.h"
#include "sitemonitor/model/URLListElements.h"

#include <array>
#include <vector>

namespace qx::test {

inline std::vector<std::array<QString, 3>> HistoryRows(const TURLListElement *site)
{
    std::vector<std::array<QString, 3>> out;
    TDBF t;
    t.SetTableName(site->GetDbFileName());
    t.Open();
    for (int r = 1; r <= t.RecordCount(); ++r) {
        t.GoToRecord(r);
        out.push_back({t.GetFieldData(1), t.GetFieldData(2), t.GetFieldData(3)});
    }
    t.Close();
    return out;
}

} // namespace qx::test
