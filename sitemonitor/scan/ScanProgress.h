#pragma once
// The progress of a monitor run lives in the shell, where both monitors' windows reach it.
#include "shell/progress/ScanProgress.h"
#include "sitemonitor/scan/ScanStrings.h"
