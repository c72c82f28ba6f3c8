#pragma once
// What the host units' registrations share: units prepared once per process and bound per compile,
// and the running host behind a native call.
#include "script/engine/ScriptEngine.h"
#include <vector>

namespace qx {

class TScriptExecClass;

namespace hostunits {

// The host of the run (nullptr for an engine no host drives).
TScriptExecClass *HostOf(pscript::NativeCall &c);
// Whether the run calling was stopped (any stop source of its host).
bool RunStopped(pscript::NativeCall &c);

// Prepares `build` into a unit named `name`, with the units it builds on bound before it; throws when a
// declaration is refused (a fault of ours, found by the first compile of any test).
pscript::PreparedUnit Prepare(const char *name, void (*build)(pscript::ScriptEngine &),
                              const std::vector<pscript::PreparedUnit> &uses = {});
void Bind(pscript::ScriptEngine &e, const pscript::PreparedUnit &unit);

// The units, each prepared on first use (thread-safe) and then shared.
const pscript::PreparedUnit &SystemUnit();
const pscript::PreparedUnit &SysUtilsUnit();
const pscript::PreparedUnit &ClassesUnit();
const pscript::PreparedUnit &ComObjUnit();
const pscript::PreparedUnit &GraphicsUnit();
const pscript::PreparedUnit &AppLibUnit();
const pscript::PreparedUnit &ObjElementsUnit();
const pscript::PreparedUnit &HttpUnit();
const pscript::PreparedUnit &RegExtUnit();

// SYSTEM's routines that reach the run slots (FeatureUnits.cpp).
void BuildSystemSlotRoutines(pscript::ScriptEngine &e);

// Registrations that throw when a declaration is refused (a fault of ours, found by the first compile).
void fn(pscript::ScriptEngine &e, const char *declaration, pscript::NativeFn f);
void method(pscript::ScriptEngine &e, pscript::ClassInfo *cls, const char *declaration, pscript::NativeFn f);

// A class of the compile being prepared, by name (registered by a unit bound before).
pscript::ClassInfo *KnownClass(pscript::ScriptEngine &e, const char *name);

} // namespace hostunits
} // namespace qx
