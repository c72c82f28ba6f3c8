/*
 * Thins a site's history points and sends the remaining ones to the chart sink. DoActionDataList
 * reads the points and lines once, then asks CheckForUseDate about each point in turn. That check
 * keeps one last kept date per series in m_lastKept, so its answer depends on the points asked
 * about before. Progress reaches the window through DoPost.
 */
#include "HistoryGraphScaner.h"

#include "foundation/helpers/TextFormats.h"
#include "shell/progress/ProgressStrings.h"

#include <cmath>
#include <cstdlib>

qx::HistoryGraphScaner::HistoryGraphScaner(ScanProgress *wait, HistoryChartSink *chart, Spacing spacing,
                                           QObject *ownerForm)
    : TThreadObject(ownerForm), m_wait(wait), m_chart(chart), m_spacing(spacing)
{
}

void qx::HistoryGraphScaner::PrepereToAction()
{
    if (m_wait)
        m_wait->canClose = false;
}

void qx::HistoryGraphScaner::FinishedAction()
{
    FinishProgress(m_wait, ResultText());
}

bool qx::HistoryGraphScaner::CheckForUseDate(const QString &date, const QString &series)
{
    const QString text = date.trimmed();
    if (text.isEmpty())
        return false;
    const QDate d = StrToDate(text);
    if (!d.isValid())
        return false;
    if (FStartDate.isValid() && d < FStartDate)
        return false;
    if (FEndDate.isValid() && d > FEndDate)
        return false;
    // Without an interval each date in range passes, duplicates too, and m_lastKept is not
    // touched.
    if (FInterval <= 0)
        return true;
    for (auto &[id, last] : m_lastKept) {
        if (id != series)
            continue;
        const qint64 days = last.daysTo(d);
        // With an interval of 2 and the 10th as last date, the 11th gives 1 and is not taken here;
        // the 12th gives 2 and becomes the last.
        if (days >= FInterval) {
            last = d;
            return true;
        }
        // With the same numbers, EitherWay takes the 8th (days is -2) but leaves the 10th as last.
        return m_spacing == Spacing::EitherWay && -days >= FInterval;
    }
    m_lastKept.emplace_back(series, d);
    return true;
}

void qx::HistoryGraphScaner::DoActionDataList()
{
    if (!HasSite() || !Running())
        return;
    if (m_chart)
        m_chart->SetDateGroupLimit(FPointLimit);
    // A repeated run must not measure its spacing from the dates of the run before.
    m_lastKept.clear();
    const std::vector<HistoryChartPoint> points = ReadPoints();
    const std::vector<HistoryChartLine> lines = ChartLines();
    const int total = int(points.size());
    for (int step = 0; step < total; ++step) {
        if (!Running())
            return;
        // Every 64th step: a long history would flood the GUI thread with status lines.
        if (m_wait && step % 64 == 0)
            DoPost([w = m_wait, percent = int(std::lround(double(step) * 100.0 / double(total)))] {
                w->line1 = str::fm_progress_history_pick;
                w->percent1 = percent;
            });
        const HistoryChartPoint &p = points[size_t(step)];
        if (!CheckForUseDate(p.date, p.series))
            continue;
        for (const HistoryChartLine &line : lines) {
            if (line.series != p.series)
                continue;
            if (m_chart)
                m_chart->AddData(p.date, line.title, p.value, line.lineColor, line.textColor, line.width,
                                 line.showValues);
            break;
        }
    }
    // The loop posts only at multiples of 64, so 200 points would leave the bar at 96 without
    // this.
    if (m_wait)
        DoPost([w = m_wait] {
            w->line1 = str::fm_progress_history_pick;
            w->percent1 = 100;
        });
}
