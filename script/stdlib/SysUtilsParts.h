#pragma once
// The pieces of the SysUtils unit, each in its own file; RegisterSysUtilsUnit puts them together.
// Each registers only what the engine's built-in library does not have already.
#include "StockUnits.h"

namespace pscript::stdlib {

void RegisterSysUtilsStrings(ScriptEngine &e);   // string and currency routines
void RegisterSysUtilsDates(ScriptEngine &e);     // date-time routines
void RegisterSysUtilsFiles(ScriptEngine &e);     // file and folder routines
void RegisterSysUtilsSystem(ScriptEngine &e);    // errors, Abort, and the calls refused as unsafe

} // namespace pscript::stdlib
