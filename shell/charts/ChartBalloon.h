#pragma once
// The balloon a history chart shows for the point under the mouse: its title and the HTML text (the
// balloon's dialect: B, U, FONT color, BR, SUP and IND x) with the point's date and value and, when the
// series has an earlier point, the earlier value and the change.
#include "shell/charts/GraphPlotClass.h"

#include <QString>
#include <cstdint>

namespace qx::chart {

// The colours of a change in the balloon: the site monitor marks a fall red and a rise green; the
// position monitor the other way round (a smaller position is better).
struct DeviationColours {
    QString fall = QStringLiteral("#FF0000");
    QString rise = QStringLiteral("#008000");
};
inline DeviationColours PositionDeviationColours() { return {QStringLiteral("#008000"), QStringLiteral("#FF0000")}; }

// The series name; a name longer than 255 characters is cut to 250 and "..." added.
QString PointBalloonTitle(const TGraphExtPointItem &point);
QString PointBalloonHtml(const TGraphExtPointItem &point, const DeviationColours &colours = {});
// The deviation mark of a change: the fall colour when it fell, the rise colour with "+" when it rose,
// else "no changes".
QString GetOtklonenieData(int64_t diff, const DeviationColours &colours = {});

} // namespace qx::chart
