/*
 * Supplies the base scanner with the two inputs of a position chart: the dated points of one
 * engine column and the lines to draw them with. Both name a query through StoredQuery, so a point
 * and its line carry the same key.
 */
#include "PositionMonitorGraphScaner.h"

TPositionMonitorGraphScaner::TPositionMonitorGraphScaner(qx::ScanProgress *wait, const QString &columnId,
                                                         qx::HistoryChartSink *chart,
                                                         std::vector<qx::PositionGraphRecord> records,
                                                         TPositionURLListElement *site, QObject *ownerForm)
    : qx::HistoryGraphScaner(wait, chart, Spacing::AfterOnly, ownerForm), m_columnId(columnId),
      m_records(std::move(records)), m_site(site)
{
}

std::vector<qx::HistoryChartPoint> TPositionMonitorGraphScaner::ReadPoints()
{
    std::vector<qx::HistoryChartPoint> points;
    // Held for the whole walk, so that code taking the same lock cannot change the history under
    // the iterators.
    std::lock_guard guard(m_site->Lock());
    // The list is newest first; the chart takes the oldest first.
    for (auto it = m_site->History.crbegin(); it != m_site->History.crend(); ++it)
        if (*it && (*it)->ColumnId == m_columnId)
            points.push_back({(*it)->Date, TPositionURLListElement::StoredQuery((*it)->Query), (*it)->Position});
    return points;
}

std::vector<qx::HistoryChartLine> TPositionMonitorGraphScaner::ChartLines() const
{
    std::vector<qx::HistoryChartLine> lines;
    for (const qx::PositionGraphRecord &r : m_records) {
        // Ends the walk instead of skipping: with records A, none, B only A gets a line.
        if (!r.query)
            break;
        lines.push_back({TPositionURLListElement::StoredQuery(r.query->Text), r.query->Text, r.line.lineColor,
                         r.line.textColor, r.line.width, r.line.showPointTexts});
    }
    return lines;
}
