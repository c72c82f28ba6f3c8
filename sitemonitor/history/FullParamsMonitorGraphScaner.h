#pragma once
// Picks the history points of one site for its chart: oldest first, within the date range, and per
// column only points at least `interval` days apart. Each kept point goes to the chart sink with the
// column's graph record.
#include "shell/monitor/HistoryGraphScaner.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <vector>

class TURLListElement;

namespace qx {

struct GraphColumnRecord {
    TColumnListElement *column = nullptr; // the walk over the records stops at one without a column
    TGraphRecord record;
};

} // namespace qx

class TFullParamsMonitorGraphScaner : public qx::HistoryGraphScaner {
    Q_OBJECT
public:
    TFullParamsMonitorGraphScaner(qx::ScanProgress *wait, TURLListElement *site,
                                  std::vector<qx::GraphColumnRecord> records, qx::HistoryChartSink *chart,
                                  QObject *ownerForm = nullptr);

protected:
    bool HasSite() const override { return m_site != nullptr; }
    std::vector<qx::HistoryChartPoint> ReadPoints() override;
    std::vector<qx::HistoryChartLine> ChartLines() const override;

private:
    TURLListElement *m_site;
    std::vector<qx::GraphColumnRecord> m_records;
};
