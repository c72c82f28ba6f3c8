#include "FullParamsMonitorGraphScaner.h"
#include "sitemonitor/scan/ScanStrings.h"

#include "foundation/helpers/TextFormats.h"
#include "sitemonitor/model/URLListElements.h"

#include <cmath>
#include <cstdlib>

TFullParamsMonitorGraphScaner::TFullParamsMonitorGraphScaner(qx::ScanProgress *wait, TURLListElement *site,
                                                             std::vector<qx::GraphColumnRecord> records,
                                                             qx::HistoryChartSink *chart, QObject *ownerForm)
    : TThreadObject(ownerForm), m_wait(wait), m_site(site), m_records(std::move(records)), m_chart(chart)
{
}

void TFullParamsMonitorGraphScaner::PrepereToAction()
{
    if (m_wait)
        m_wait->canClose = false;
}

void TFullParamsMonitorGraphScaner::FinishedAction()
{
    qx::FinishProgress(m_wait, ResultText());
}

bool TFullParamsMonitorGraphScaner::CheckForUseDate(const QString &date, const QString &columnId)
{
    const QString text = date.trimmed();
    if (text.isEmpty())
        return false;
    const QDate d = qx::StrToDate(text);
    if (!d.isValid())
        return false;
    if (FStartDate.isValid() && d < FStartDate)
        return false;
    if (FEndDate.isValid() && d > FEndDate)
        return false;
    if (FInterval <= 0)
        return true;
    for (auto &[id, last] : m_lastKept) {
        if (id != columnId)
            continue;
        const qint64 days = last.daysTo(d);
        if (days >= FInterval)
            last = d;
        return std::llabs(days) >= FInterval;
    }
    m_lastKept.emplace_back(columnId, d);
    return true;
}

void TFullParamsMonitorGraphScaner::DoActionDataList()
{
    if (!m_site || !Running())
        return;
    if (m_chart)
        m_chart->SetDateGroupLimit(FPointLimit);
    m_lastKept.clear();
    struct Point {
        QString FDate, FColumnID;
        int64_t FValue;
    };
    std::vector<Point> points;
    {
        std::lock_guard guard(m_site->Lock());
        const TElementsListx &history = m_site->HistoryList();
        for (int32_t i = history.GetCount() - 1; i >= 0; --i)
            if (auto *e = dynamic_cast<TURLListHistoryElement *>(history.GetItem(i)))
                points.push_back({e->FDate, e->FColumnID, e->FValue});
    }
    const int total = int(points.size());
    for (int step = 0; step < total; ++step) {
        if (!Running())
            return;
        const int percent = int(std::lround(double(step) * 100.0 / double(total)));
        if (m_wait)
            DoPost([w = m_wait, percent] {
                w->line1 = qx::str::fm_progress_history_pick;
                w->percent1 = percent;
            });
        const Point &p = points[size_t(step)];
        if (!CheckForUseDate(p.FDate, p.FColumnID))
            continue;
        for (const qx::GraphColumnRecord &r : m_records) {
            if (!r.column)
                break;
            if (r.column->ColumnID() != p.FColumnID)
                continue;
            if (m_chart)
                m_chart->AddData(p.FDate, r.column->Title(), p.FValue, r.record.lineColor, r.record.textColor,
                                 r.record.lineWidth, r.record.showValues);
            break;
        }
    }
    if (m_wait)
        DoPost([w = m_wait] { w->percent1 = 100; });
}
