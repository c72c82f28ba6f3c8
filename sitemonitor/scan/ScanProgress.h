#pragma once
// What a progress window of a monitor run shows: two HTML lines with their percents, the traffic line
// and whether the window may close. Workers fill it in GUI-thread steps; the window (or a test) reads
// it in the GUI thread.
#include <QString>

namespace qx {

struct ScanProgress {
    QString line1 = QStringLiteral("<B>Ожидание...</B>");
    QString line2 = QStringLiteral("<B>Ожидание...</B>");
    int percent1 = 0;
    int percent2 = 0;
    QString traffic = QStringLiteral("<P align=\"right\">Израсходовано трафика: <B>0 Kb</B></P>");
    bool canClose = false;
    QString resultText; // the run's message shown at its end (empty when it went well)
};

} // namespace qx
