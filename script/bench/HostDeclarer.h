#pragma once
// The registration calls of the host-unit fixture, with routines that do nothing. Each declaration
// gets a key ("UNIT|declaration", "UNIT|Class.declaration", "UNIT|type Name", "UNIT|const Name") by
// which the known gaps leave it out and the gap probe finds it.
#include "HostUnitDeclarations.h"

namespace hostdecl {

enum class Access { Read, ReadWrite };

class Declarer {
public:
    Declarer(pscript::ScriptEngine &e, const char *unit) : e_(e), unit_(QString::fromLatin1(unit)) {}

    void type(const char *name, const char *declaration);
    void constant(const char *name, const char *typeName, const pscript::Value &value);
    void constStr(const char *name, const QString &value) { constant(name, "string", pscript::Value::fromStr(value)); }
    void constBool(const char *name, bool value) { constant(name, "boolean", pscript::Value::fromBool(value)); }
    void constInt(const char *name, const char *typeName, int64_t value) { constant(name, typeName, pscript::Value::fromInt(value)); }
    void routine(const char *declaration);
    // A class whose constructor makes an object with no native part of its own.
    pscript::ClassInfo *cls(const char *name, const char *parent);
    void constructor(pscript::ClassInfo *cls, const char *declaration);
    void method(pscript::ClassInfo *cls, const char *declaration);
    // "Name: Type" or "Items[Index: LongInt]: Type"
    void property(pscript::ClassInfo *cls, const char *declaration, Access access);

private:
    bool skip(const QString &key);
    void log(const QString &owner, const QString &name, const char *kind, const QString &declaration = {},
             bool writable = false, bool indexed = false, const QString &typeName = {});

    pscript::ScriptEngine &e_;
    QString unit_;
};

// The routine name of "function Name(...)..." / "procedure Name..." / "constructor Name...".
QString RoutineName(const QString &declaration);

// While a probe runs on this thread: the keys to leave out, and the key being registered now.
struct ProbeState {
    QStringList skip;
    QString current;
};
ProbeState *&ActiveProbe();

} // namespace hostdecl
