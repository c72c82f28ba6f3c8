#pragma once
// Picks the history points of one site for its chart: oldest first, within the date range, and per
// column only points at least `interval` days apart. Each kept point goes to the chart sink with the
// column's graph record.
#include "foundation/threads/ThreadObject.h"
#include "shell/charts/HistoryChartSink.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <QDate>
#include <vector>

class TURLListElement;

namespace qx {

struct GraphColumnRecord {
    TColumnListElement *column = nullptr; // the walk over the records stops at one without a column
    TGraphRecord record;
};

} // namespace qx

class TFullParamsMonitorGraphScaner : public TThreadObject {
    Q_OBJECT
public:
    TFullParamsMonitorGraphScaner(qx::ScanProgress *wait, TURLListElement *site,
                                  std::vector<qx::GraphColumnRecord> records, qx::HistoryChartSink *chart,
                                  QObject *ownerForm = nullptr);

    int FInterval = 2;
    int FPointLimit = 15;
    QDate FStartDate; // invalid: no limit
    QDate FEndDate;

    // True when the point is charted; updates the column's last kept date.
    bool CheckForUseDate(const QString &date, const QString &columnId);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    qx::ScanProgress *m_wait;
    TURLListElement *m_site;
    std::vector<qx::GraphColumnRecord> m_records;
    qx::HistoryChartSink *m_chart;
    std::vector<std::pair<QString, QDate>> m_lastKept;
};
