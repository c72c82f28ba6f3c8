#include "PositionMonitorGraphScaner.h"

#include "foundation/helpers/TextFormats.h"
#include "sitemonitor/scan/ScanStrings.h"

#include <cmath>

TPositionMonitorGraphScaner::TPositionMonitorGraphScaner(qx::ScanProgress *wait, const QString &columnId,
                                                         qx::HistoryChartSink *chart,
                                                         std::vector<qx::PositionGraphRecord> records,
                                                         TPositionURLListElement *site, QObject *ownerForm)
    : TThreadObject(ownerForm), m_wait(wait), m_columnId(columnId), m_chart(chart), m_records(std::move(records)),
      m_site(site)
{
}

void TPositionMonitorGraphScaner::PrepereToAction()
{
    if (m_wait)
        m_wait->canClose = false;
}

void TPositionMonitorGraphScaner::FinishedAction()
{
    qx::FinishProgress(m_wait, ResultText());
}

bool TPositionMonitorGraphScaner::CheckForUseDate(const QString &date, const QString &query)
{
    const QDate d = qx::StrToDate(date.trimmed());
    if (!d.isValid())
        return false;
    if (FStartDate.isValid() && d < FStartDate)
        return false;
    if (FEndDate.isValid() && d > FEndDate)
        return false;
    if (FInterval <= 0)
        return true;
    for (auto &[q, last] : m_lastKept) {
        if (q != query)
            continue;
        if (last.daysTo(d) < FInterval)
            return false;
        last = d;
        return true;
    }
    m_lastKept.emplace_back(query, d);
    return true;
}

void TPositionMonitorGraphScaner::DoActionDataList()
{
    if (!m_site || !Running())
        return;
    if (m_chart)
        m_chart->SetDateGroupLimit(FPointLimit);
    m_lastKept.clear();
    struct Point {
        QString date, query;
        int64_t position;
    };
    std::vector<Point> points;
    {
        std::lock_guard guard(m_site->Lock());
        // The list is newest first; the chart takes the oldest first.
        for (auto it = m_site->History.crbegin(); it != m_site->History.crend(); ++it)
            if (*it && (*it)->ColumnId == m_columnId)
                points.push_back({(*it)->Date, TPositionURLListElement::StoredQuery((*it)->Query), (*it)->Position});
    }
    std::vector<QString> recordQueries;
    for (const qx::PositionGraphRecord &r : m_records) {
        if (!r.query)
            break;
        recordQueries.push_back(TPositionURLListElement::StoredQuery(r.query->Text));
    }
    const int total = int(points.size());
    for (int step = 0; step < total; ++step) {
        if (!Running())
            return;
        const int percent = int(std::lround(double(step) * 100.0 / double(total)));
        if (m_wait && step % 64 == 0)
            DoPost([w = m_wait, percent] {
                w->line1 = qx::str::fm_progress_history_pick;
                w->percent1 = percent;
            });
        const Point &p = points[size_t(step)];
        if (!CheckForUseDate(p.date, p.query))
            continue;
        for (size_t r = 0; r < recordQueries.size(); ++r) {
            if (recordQueries[r] != p.query)
                continue;
            const qx::PositionGraphLine &line = m_records[r].line;
            if (m_chart)
                m_chart->AddData(p.date, m_records[r].query->Text, p.position, line.lineColor, line.textColor,
                                 line.width, line.showPointTexts);
            break;
        }
    }
    if (m_wait)
        DoPost([w = m_wait] {
            w->line1 = qx::str::fm_progress_history_pick;
            w->percent1 = 100;
        });
}
