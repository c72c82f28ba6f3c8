#pragma once
// The monitors' progress windows live in the shell, where both monitors reach them.
#include "shell/ui/MonitorProgressForm.h"
