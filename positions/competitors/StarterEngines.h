#pragma once
// The starter engines the program ships in the incoming engines file (projects/engines/i_fposengines.bin,
// written by starter_engines.py beside this file): their scripts are the program's own, so an engine
// whose script is exactly one of them is trusted when it becomes the user's.
#include <QString>

namespace qx {

bool IsStarterEngineScript(const QString &script);

} // namespace qx
