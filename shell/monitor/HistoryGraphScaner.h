#pragma once
// The chart worker both monitors run for one site: it walks the site's history points oldest first,
// keeps those within the date range and, per series, at least `FInterval` days apart, and hands each
// kept point to the chart sink with the look of its series' line. A monitor's scaner says which points
// the site holds and which lines the chart draws.
#include "foundation/threads/ThreadObject.h"
#include "shell/charts/HistoryChartSink.h"
#include "shell/progress/ScanProgress.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace qx {

// One history row as the chart sees it: its date text, its series (what a line is chosen by) and value.
struct HistoryChartPoint {
    QString date;
    QString series;
    int64_t value = 0;
};

// A line of the chart: the series it draws, its caption and its look.
struct HistoryChartLine {
    QString series;
    QString title;
    TColor lineColor = 255;
    TColor textColor = 0;
    int32_t width = 1;
    bool showValues = false;
};

class HistoryGraphScaner : public TThreadObject {
public:
    // How a point earlier than its series' last kept point counts.
    enum class Spacing {
        EitherWay, // kept when it lies at least the interval before it as well (the kept date stays)
        AfterOnly, // never kept
    };

    int FInterval = 2;
    int FPointLimit = 15;
    QDate FStartDate; // invalid: no bound
    QDate FEndDate;

    // True when a point of `series` dated `date` is charted; a point at least the interval after the
    // series' last kept date becomes its last kept date.
    bool CheckForUseDate(const QString &date, const QString &series);

protected:
    HistoryGraphScaner(ScanProgress *wait, HistoryChartSink *chart, Spacing spacing, QObject *ownerForm);

    // False when there is no site to chart.
    virtual bool HasSite() const = 0;
    // The site's points, oldest first (read under the site's lock).
    virtual std::vector<HistoryChartPoint> ReadPoints() = 0;
    // The chart's lines in their order; a point takes the first line of its series.
    virtual std::vector<HistoryChartLine> ChartLines() const = 0;

    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    ScanProgress *m_wait;
    HistoryChartSink *m_chart;
    Spacing m_spacing;
    std::vector<std::pair<QString, QDate>> m_lastKept;
};

} // namespace qx
