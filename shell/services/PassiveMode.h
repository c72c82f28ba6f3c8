#pragma once
// Passive mode: the companion monitor program starts the program with "run:passivemode" as its first
// argument; the program then shows no main window and ends by itself when its run is done.
#include <QStringList>

namespace qx {

// True exactly when the first argument after the program's name is "run:passivemode" (case matters).
bool IsPassiveModeCommandLine(const QStringList &arguments);

// The process-wide flag, set once at entry.
bool PassiveMode();
void SetPassiveMode(bool on);

} // namespace qx
