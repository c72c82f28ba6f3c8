#pragma once
// The program's host units (qx::HostUnitTable()) as a unit register handler for engines no host drives:
// what binding them costs a compile (bench_script_host_units) and whether the engine reads every
// declaration as the units write it (tests/hostdecl, against the reference table in its data folder).
// Each unit is prepared once per process and bound per compile. The feature units' run-input constants
// come from stand-in hosts of a run of each kind (a keyword-generator run with a site and a competitor
// request, and a position check), so every run-input name is there at once.
#include "script/engine/ScriptEngine.h"
#include <QString>

namespace hostdecl {

// Binds the unit named (upper case); false for a name that is no host unit. withRunInputs false leaves
// the feature units' run-input constants out.
bool BindHostUnit(pscript::ScriptEngine &e, const QString &upperName, bool withRunInputs = true);

// A script that names every host unit and calls into each: a method, property reads and writes, event
// properties given script procedures, var parameters.
QString AllUnitsScript();

} // namespace hostdecl
