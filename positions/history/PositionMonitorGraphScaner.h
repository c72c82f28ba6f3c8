#pragma once
// Picks the checks of one engine column that a site's position chart draws: oldest first, within the
// date range, and per query only checks at least `FInterval` days apart. Each kept check goes to the chart
// sink with the look of its query's line.
#include "foundation/threads/ThreadObject.h"
#include "positions/model/PositionSites.h"
#include "shell/charts/HistoryChartSink.h"
#include "shell/progress/ScanProgress.h"

#include <QDate>
#include <utility>
#include <vector>

namespace qx {

// A chart line: its query (a record without one ends the walk over the records) and the look that
// TPositionQueryElement::ReadGraphData reads for the column.
struct PositionGraphRecord {
    TPositionQueryElement *query = nullptr;
    PositionGraphLine line;
};

} // namespace qx

class TPositionMonitorGraphScaner : public TThreadObject {
    Q_OBJECT
public:
    TPositionMonitorGraphScaner(qx::ScanProgress *wait, const QString &columnId, qx::HistoryChartSink *chart,
                                std::vector<qx::PositionGraphRecord> records, TPositionURLListElement *site,
                                QObject *ownerForm = nullptr);

    int FInterval = 2;
    int FPointLimit = 15;
    QDate FStartDate; // invalid: no bound
    QDate FEndDate;

    // True when a check of `query` dated `date` is charted; it becomes the query's last kept date then.
    bool CheckForUseDate(const QString &date, const QString &query);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    qx::ScanProgress *m_wait;
    QString m_columnId;
    qx::HistoryChartSink *m_chart;
    std::vector<qx::PositionGraphRecord> m_records;
    TPositionURLListElement *m_site;
    std::vector<std::pair<QString, QDate>> m_lastKept;
};
