// A check of a query in an engine column, recorded the way a scan records it (the query and its region
// made on first use); the history tests build their sites with it.
#pragma once

#include "positions/model/PositionSites.h"

inline void RecordCheck(TPositionURLListElement *site, const QString &column, const QString &query,
                        const QString &date, int64_t position)
{
    TPositionQueryElement *q = site->GetQuery(query);
    if (!q)
        q = site->AddNewQuery(query);
    TPositionQueryRegionElement *r = q->GetQueryData(column);
    if (!r)
        r = q->AddRegion(column, QStringLiteral("Any"), 10, QString());
    site->AddNewEngineData(column, q->Text, r, position, 1, 100, date);
}
