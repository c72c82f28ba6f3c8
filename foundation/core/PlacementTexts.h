#pragma once
// The words the set placement (FileSetPlacement) puts beside the system's reason in its causes ("No
// space left on device, cannot write [path]") are program strings: the cause reads in the program's
// language, the system's own words stay as the system gave them.
#include "ProgramString.h"

namespace qx {

// The program's text of a placement's own words given in English; any other text as it is.
QString PlacementText(const QString &english);

} // namespace qx
