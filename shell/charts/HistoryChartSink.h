#pragma once
// What a history chart takes from a worker that picks the points to draw. Both monitors (sites and
// positions) feed the one chart renderer through it; the worker calls it on its own thread and the window
// paints only after the run.
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>

namespace qx {

class HistoryChartSink {
public:
    virtual ~HistoryChartSink();
    virtual void SetDateGroupLimit(int limit) = 0;
    virtual void AddData(const QString &date, const QString &title, int64_t value, TColor lineColor, TColor textColor,
                         int lineWidth, bool showValues) = 0;
};

} // namespace qx
