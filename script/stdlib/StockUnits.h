#pragma once
// The stock import units old scripts expect beside the program's own host units: the system unit's
// base classes (TPersistent, TComponent), SysUtils (string,
// number, date-time and file routines the built-in library lacks), Classes (TStrings, TStringList and
// the stream classes) and ComObj (declared so old scripts compile; OLE automation is not available).
//
// Each builder makes its registration calls on the engine; call it from the unit register handler while
// that unit is compiled, e.g.
//   if (upperName == "CLASSES") { pscript::RegisterClassesUnit(eng); return true; }
// The builders keep no state of their own: they may run once per prepared unit and be bound to many
// compiles on many threads.
#include "script/engine/ScriptEngine.h"

class TStream;   // foundation/formats Streams.h

namespace pscript {

// The system unit's base classes beside TObject: TPersistent (Assign) and TComponent (Create(AOwner),
// Name, Tag, Owner, ComponentCount, Components[], FindComponent). A host registers them with its
// SYSTEM unit; Classes registers them itself when they are missing. Answers the classes either way.
struct SystemClasses {
    ClassInfo *persistent = nullptr;   // TPersistent
    ClassInfo *component = nullptr;    // TComponent
};
SystemClasses RegisterSystemClasses(ScriptEngine &e);

void RegisterSysUtilsUnit(ScriptEngine &e);

// The classes of the Classes unit, for hosts that register their own classes on top of them (a host
// property handing out its own list as TStrings wraps it with WrapOutsideStrings and `strings`).
struct ClassesUnitClasses {
    ClassInfo *persistent = nullptr;   // TPersistent
    ClassInfo *strings = nullptr;      // TStrings
    ClassInfo *stringList = nullptr;   // TStringList
    ClassInfo *stream = nullptr;       // TStream
    ClassInfo *memoryStream = nullptr; // TMemoryStream
    ClassInfo *fileStream = nullptr;   // TFileStream
    ClassInfo *stringStream = nullptr; // TStringStream
};
// Registers nothing when the compile knows TNotifyEvent already (the unit is there), and answers the
// classes either way.
ClassesUnitClasses RegisterClassesUnit(ScriptEngine &e);

void RegisterComObjUnit(ScriptEngine &e);

// The foundation stream behind a script TStream object (any of its descendants), or nullptr for nil,
// a freed object or an object of another class. The script object keeps owning the stream.
::TStream *ScriptStream(const Value &v);

// Wraps a host-made stream as a script object of `cls` (TStream or a descendant registered on top of
// it); `owned` makes the script object delete the stream when it is released.
Value WrapStream(ClassInfo *cls, ::TStream *stream, bool owned);

} // namespace pscript
