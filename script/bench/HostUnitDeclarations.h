#pragma once
// Every script declaration of the program's host units, as the units register them, bound to routines
// that do nothing: the fixture that shows what registering the host units costs a compile, and that
// the engine reads each declaration exactly as the units write it (odd spacing, missing final ";" and
// all). The real behaviour behind the declarations lives with the host, not here.
//
// One builder per unit makes the registration calls a unit register handler makes. Units build on each
// other the way the host's do: GRAPHICS and REGEXT register CLASSES first, HTTP registers CLASSES and
// GRAPHICS first, and CLASSES registers at most once per compile (skipped when TNotifyEvent is known).
// The feature units' run-input constants have builders of their own: their values change with every
// run, so a host registers them per compile even when it binds the rest prepared.
//
// The engine's stock imports are the CLASSES, COMOBJ and GRAPHICS bases (script/stdlib, script/stdgfx;
// a build without the GUI modules has no stock Graphics unit and gets small stand-ins for TGraphic,
// TBitmap and TIcon). SYSTEM declares stand-ins for the base classes TPersistent and TComponent, and
// SYSUTILS only the program's own list (the stock SysUtils unit declares many of the same names).
#include "script/engine/ScriptEngine.h"
#include <QStringList>
#include <vector>

namespace hostdecl {

using Builder = void (*)(pscript::ScriptEngine &);

void DeclareSystem(pscript::ScriptEngine &e);
void DeclareSysUtils(pscript::ScriptEngine &e);
void DeclareClasses(pscript::ScriptEngine &e);
void DeclareComObj(pscript::ScriptEngine &e);
void DeclareGraphics(pscript::ScriptEngine &e);
void DeclareAppLib(pscript::ScriptEngine &e);
void DeclareObjElements(pscript::ScriptEngine &e);
void DeclareHttp(pscript::ScriptEngine &e);
void DeclareRegExt(pscript::ScriptEngine &e);
void DeclareFullCheckList(pscript::ScriptEngine &e);
void DeclarePosingInes(pscript::ScriptEngine &e);
void DeclareKeyGenList(pscript::ScriptEngine &e);
void DeclarePositionMonitorLib(pscript::ScriptEngine &e);
// run-input constants (dummy values)
void DeclareFullCheckListRunInputs(pscript::ScriptEngine &e);
void DeclarePosingInesRunInputs(pscript::ScriptEngine &e);
void DeclareKeyGenListRunInputs(pscript::ScriptEngine &e);
void DeclarePositionMonitorLibRunInputs(pscript::ScriptEngine &e);

struct HostUnit {
    const char *name;              // upper case, as the register handler is asked
    Builder build;                 // declarations that never change
    Builder runInputs;             // constants of one run (nullptr when none)
    std::vector<const char *> uses;   // units registered first (SYSTEM is always there)
};
// Every host unit, SYSTEM first.
const std::vector<HostUnit> &HostUnits();
const HostUnit *FindHostUnit(const QString &upperName);

// A unit register handler that registers every declaration of the unit named, per compile.
bool RegisterHostUnit(pscript::ScriptEngine &e, const QString &upperName);
// The same units prepared once per process (on first use) and bound per compile; the run-input
// constants are registered per compile (left out with withRunInputs false).
bool BindHostUnit(pscript::ScriptEngine &e, const QString &upperName, bool withRunInputs = true);
// The prepared unit (nullptr, with the engine's error in *error, when a declaration is refused).
pscript::PreparedUnit PreparedHostUnit(const QString &upperName, QString *error = nullptr);

// A script that names every host unit and calls into each: a method, property reads and writes, event
// properties given script procedures, var parameters.
QString AllUnitsScript();

// Declarations the engine does not read yet, as "UNIT|Class.declaration" or "UNIT|declaration" keys
// (types and constants: "UNIT|type Name" / "UNIT|const Name"). The builders leave them out.
const QStringList &KnownGaps();

// One name a builder declared: a unit-level name (owner empty) or a member of class `owner`.
struct DeclaredName {
    QString unit;     // upper case
    QString owner;    // class of a member; empty for unit-level names
    QString name;
    QString kind;     // "type", "const", "class", "routine", "constructor", "method", "property"
    bool writable = false;   // properties: has a setter
    bool indexed = false;    // properties: has an index
    QString typeName;        // properties and constants: the type; classes: the ancestor
    QString declaration;     // routines, methods, constructors, properties: the text as registered
};

// Records what the builders declare on this thread while it lives.
class DeclarationLog {
public:
    DeclarationLog();
    ~DeclarationLog();
    DeclarationLog(const DeclarationLog &) = delete;
    DeclarationLog &operator=(const DeclarationLog &) = delete;
    const std::vector<DeclaredName> &names() const { return names_; }
    void add(DeclaredName n) { names_.push_back(std::move(n)); }
private:
    std::vector<DeclaredName> names_;
    DeclarationLog *outer_;
};

// One declaration the engine refused: its key (as in KnownGaps) and the engine's error.
struct Gap {
    QString key;
    QString error;
};
// Prepares every unit with all declarations, known gaps included, and answers each declaration the
// engine refuses (a refused declaration is left out and the unit prepared again, so one gap does not
// hide the next; declarations that depend on a refused one are listed as well).
std::vector<Gap> ProbeGaps();

} // namespace hostdecl
