#pragma once
// Picks the checks of one engine column that a site's position chart draws: oldest first, within the
// date range, and per query only checks at least `FInterval` days apart (a check before its query's last
// kept one is not drawn). Each kept check goes to the chart sink with the look of its query's line.
#include "positions/model/PositionSites.h"
#include "shell/monitor/HistoryGraphScaner.h"

#include <vector>

namespace qx {

// A chart line: its query (a record without one ends the walk over the records) and the look that
// TPositionQueryElement::ReadGraphData reads for the column.
struct PositionGraphRecord {
    TPositionQueryElement *query = nullptr;
    PositionGraphLine line;
};

} // namespace qx

class TPositionMonitorGraphScaner : public qx::HistoryGraphScaner {
    Q_OBJECT
public:
    TPositionMonitorGraphScaner(qx::ScanProgress *wait, const QString &columnId, qx::HistoryChartSink *chart,
                                std::vector<qx::PositionGraphRecord> records, TPositionURLListElement *site,
                                QObject *ownerForm = nullptr);

protected:
    bool HasSite() const override { return m_site != nullptr; }
    // The checks of the column; a query is named by its stored form.
    std::vector<qx::HistoryChartPoint> ReadPoints() override;
    std::vector<qx::HistoryChartLine> ChartLines() const override;

private:
    QString m_columnId;
    std::vector<qx::PositionGraphRecord> m_records;
    TPositionURLListElement *m_site;
};
