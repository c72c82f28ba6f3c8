#pragma once
// The program's version: one number, the build's project version, for every place that shows it
// (title bar, About, reports, the exception log).
#include <QString>

namespace qx {

// "1.3.3".
QString ProgramVersion();
// "Quorvex v1.3.3".
QString ProgramNameVersion();

} // namespace qx
