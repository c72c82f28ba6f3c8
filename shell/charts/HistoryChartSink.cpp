/*
 * Gives the sink interface its one out-of-line member, the defaulted destructor.
 */
#include "shell/charts/HistoryChartSink.h"

namespace qx {

HistoryChartSink::~HistoryChartSink() = default;

} // namespace qx
