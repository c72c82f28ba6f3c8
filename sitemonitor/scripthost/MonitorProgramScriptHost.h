#pragma once
// Plugs the program's script host into the monitor's scans: every scan worker that meets a scripted
// column gets a run-mode TScriptExecClass of its own, which compiles and runs the column's script on
// the worker's thread with the worker's current site and proxy.
#include <QString>

namespace qx {

// `programFolder` holds projects/redactor/units/, searched after the column's own unit folders.
void UseProgramScriptHostInMonitor(const QString &programFolder);

} // namespace qx
