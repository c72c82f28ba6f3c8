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
    HostUnitRegistration registration;
};

const std::array<HostUnitEntry, 13> &HostUnitTable();

// The feature units (run-input constants only in run mode).
void RegisterFullCheckListUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterPosEnginesUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterKeyGenListUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterPositionMonitorLibUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
// SYSTEM: Writeln, Readln, the base classes, the cache functions and the routines that reach the run
// slots (AddTrafValueData).
void RegisterSystemHostRoutines(pscript::ScriptEngine &engine, TScriptExecClass &host);
// The general and web units, each prepared once per process and bound per compile. A unit another
// builds on comes with it, once per compile: GRAPHICS and REGEXT bring CLASSES (as "Classes"), HTTP
// brings CLASSES and GRAPHICS (as "Graphics").
void RegisterClassesHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterSysUtilsHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterComObjHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterGraphicsHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterHttpHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterRegExtHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
// APPLIB: its routines bound, its constants (data root folders, the host's mode) per compile.
void RegisterAppLibHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);
void RegisterObjElementsHostUnit(pscript::ScriptEngine &engine, TScriptExecClass &host);

} // namespace qx
