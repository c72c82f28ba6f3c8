#pragma once
// The monitor windows' asker lives in the shell, where both monitors reach it.
#include "shell/ui/MonitorAsker.h"
