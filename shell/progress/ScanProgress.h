#pragma once
// What a progress window of a monitor run shows: two HTML lines with their percents, the traffic line
// and whether the window may close. Workers fill it in GUI-thread steps; the window (or a test) reads
// it in the GUI thread.
#include "ProgressStrings.h"

#include <QString>
#include <cmath>

namespace qx {

struct ScanProgress {
    QString line1 = qx::str::fm_progress_wait.Text();
    QString line2 = qx::str::fm_progress_wait.Text();
    int percent1 = 0;
    int percent2 = 0;
    QString traffic = qx::str::fm_progress_traffic.Text();
    bool canClose = false;
    QString resultText; // the run's message shown at its end (empty when it went well)
};

// "Текущий сайт <link> <B>i</B> из <B>total</B>" and its percent, the site line of scans and history runs.
inline void SetSiteLine(ScanProgress &p, const QString &address, int i, int total)
{
    p.line1 = qx::str::fm_progress_site.Text().arg(address).arg(i).arg(total);
    p.percent1 = int(std::lround(double(i) * 100.0 / double(total > 0 ? total : 1)));
}

// A worker's last GUI-thread step: its message and the window allowed to close.
inline void FinishProgress(ScanProgress *p, const QString &resultText)
{
    if (p) {
        p->resultText = resultText;
        p->canClose = true;
    }
}

} // namespace qx
