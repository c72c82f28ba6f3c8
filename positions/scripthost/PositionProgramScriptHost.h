#pragma once
// Plugs the program's script host into position checks: script engines and script value columns
// compile and run the column's script on the check's worker thread, seeing the checked site, the
// query and region, the check's proxy and its page events. A stop of the check ends the script.
#include <QString>

namespace qx {

// `programFolder` holds projects/redactor/units/, searched after the check's own unit folders.
void UseProgramScriptHostInPositions(const QString &programFolder);

} // namespace qx
