/*
 * Converts elapsed nanoseconds to fractional seconds: 1500000000 ns reads as 1.5.
 */
#include "TimeGetClass.h"

bool TTimeGetClass::StartTime()
{
    FTimer.start();
    return FTimer.isMonotonic();
}

double TTimeGetClass::GetTime()
{
    return double(FTimer.nsecsElapsed()) / 1e9;
}
