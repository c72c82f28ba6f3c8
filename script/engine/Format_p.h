#pragma once
// Write/Writeln of floats; Format, FormatFloat and FormatDateTime live in foundation/core/DelphiFormat.h.
#include "Types_p.h"

namespace pscript {

struct Ctx;

// Write(x), Write(x:w) and Write(x:w:d) of a float of the given kind.
QString formatWriteFloat(long double v, FK kind, int width, int decimals);
// Format for a script: `args` are the Variant cells of an `array of const`; a bad format raises
// EConvertError, a result beyond the run's longest string EOutOfMemory.
QString delphiFormat(Ctx &c, const QString &fmt, const std::vector<Value> &args);

} // namespace pscript
