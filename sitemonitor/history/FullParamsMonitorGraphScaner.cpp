/*
 * Gives the history chart scan its data for one site: the points of its history and the line
 * settings of its columns. ReadPoints copies the points under the site's lock, so the copies can
 * be used after the lock is released. ChartLines needs no lock, as it reads the records handed
 * over at construction.
 */
#include "FullParamsMonitorGraphScaner.h"

#include "sitemonitor/model/URLListElements.h"

TFullParamsMonitorGraphScaner::TFullParamsMonitorGraphScaner(qx::ScanProgress *wait, TURLListElement *site,
                                                             std::vector<qx::GraphColumnRecord> records,
                                                             qx::HistoryChartSink *chart, QObject *ownerForm)
    : qx::HistoryGraphScaner(wait, chart, Spacing::EitherWay, ownerForm), m_site(site), m_records(std::move(records))
{
}

std::vector<qx::HistoryChartPoint> TFullParamsMonitorGraphScaner::ReadPoints()
{
    std::vector<qx::HistoryChartPoint> points;
    std::lock_guard guard(m_site->Lock());
    const TElementsListx &history = m_site->HistoryList();
    // The history keeps its newest element first, so walking it from the end gives the oldest
    // first.
    for (int32_t i = history.GetCount() - 1; i >= 0; --i)
        if (auto *e = dynamic_cast<TURLListHistoryElement *>(history.GetItem(i)))
            points.push_back({e->FDate, e->FColumnID, e->FValue});
    return points;
}

std::vector<qx::HistoryChartLine> TFullParamsMonitorGraphScaner::ChartLines() const
{
    std::vector<qx::HistoryChartLine> lines;
    for (const qx::GraphColumnRecord &r : m_records) {
        // Ends the list instead of skipping: records A, none, B give a line for A only.
        if (!r.column)
            break;
        lines.push_back({r.column->ColumnID(), r.column->Title(), r.record.lineColor, r.record.textColor,
                         r.record.lineWidth, r.record.showValues});
    }
    return lines;
}
