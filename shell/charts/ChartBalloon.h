#pragma once
// The balloon a history chart shows for the point under the mouse: its title and the HTML text (the
// balloon's dialect: B, U, FONT color, BR, SUP and IND x) with the point's date and value and, when the
// series has an earlier point, the earlier value and the change.
#include "shell/charts/GraphPlotClass.h"

#include <QString>
#include <cstdint>

namespace qx::chart {

// The series name; a name longer than 255 characters is cut to 250 and "..." added.
QString PointBalloonTitle(const TGraphExtPointItem &point);
QString PointBalloonHtml(const TGraphExtPointItem &point);
// The deviation mark of a change: red when it fell, green with "+" when it rose, else "no changes".
QString GetOtklonenieData(int64_t diff);

} // namespace qx::chart
