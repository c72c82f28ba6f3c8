#pragma once
// The program's host units: the names a script's `uses` clause may give, matched in this order,
// each with its registration. One table for all of them: the feature units (FeatureUnits.cpp) and
// the general and web units.
#include "script/engine/ScriptEngine.h"
#include <array>

namespace qx {

class TScriptExecClass;

using HostUnitRegistration = void (*)(pscript::ScriptEngine &engine, TScriptExecClass &host);

struct HostUnitEntry {
    const char *name;                  // upper case
    HostUnitRegistration registration; // null: the unit has no declarations of its own yet
    bool needsClasses;                 // registers the CLASSES unit first (attributed to "Classes")
};

const std::array<HostUnitEntry, 13> &HostUnitTable();

// The feature units (run-input constants only in run mode).
void RegisterFullCheckListUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterPosEnginesUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterKeyGenListUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterPositionMonitorLibUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
// SYSTEM's routines that reach the run slots (AddTrafValueData).
void RegisterSystemHostRoutines(pscript::ScriptEngine &engine, TScriptExecClass &host);

} // namespace qx
