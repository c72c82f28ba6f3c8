#pragma once
// A stopwatch on the monotonic clock: seconds since the last StartTime.
#include "TObject.h"

#include <QElapsedTimer>

class TTimeGetClass : public TObject {
    QX_OBJECT(TTimeGetClass, TObject)
public:
    TTimeGetClass() { StartTime(); }
    // Restarts the count; false when the machine has no monotonic clock.
    bool StartTime();
    // Seconds since the last StartTime.
    double GetTime();

private:
    QElapsedTimer FTimer;
};
