#pragma once
// Helpers the Graphics unit's registrations share: reaching the native object behind a script value
// (checked against the class it must belong to), wrapping shared natives, TRect/TPoint records and
// font-style sets.
#include "CanvasDraw.h"
#include "ImageFiles.h"
#include "script/engine/HostObjects.h"
#include "script/engine/ScriptEngine.h"

namespace pscript::gfx {

// The class of a script object (nullptr for nil and for values that are no object).
ClassInfo *ClassOf(const Value &v);
bool IsA(const Value &v, const ClassInfo *cls);
// "nil" or the class name, for messages.
QString ClassNameOf(const Value &v);

// The native object of argument `n` when it is an object of `cls` or a descendant; nullptr for nil.
// Anything else raises EInvalidCast; a freed object or one made without a native raises
// EAccessViolation.
void *NativeArg(NativeCall &c, int n, const ClassInfo *cls);
template <class T> T *ArgAs(NativeCall &c, int n, const ClassInfo *cls) { return static_cast<T *>(NativeArg(c, n, cls)); }
// Self of a method or property (argument 0); never nullptr.
template <class T> T &SelfAs(NativeCall &c, const ClassInfo *cls)
{
    T *p = ArgAs<T>(c, 0, cls);
    if (!p) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return *p;
}

// A script object of `cls` over `native`, keeping `owner` alive as long as the script object lives.
Value WrapKept(ClassInfo *cls, void *native, std::shared_ptr<void> owner);
template <class T> Value WrapShared(ClassInfo *cls, const std::shared_ptr<T> &p) { return WrapKept(cls, p.get(), p); }

RectL RectArg(NativeCall &c, int n);
Value RectValue(const RectL &r);
QPoint PointArg(NativeCall &c, int n);
Value PointValue(const QPoint &p);
std::vector<QPoint> PointsArg(NativeCall &c, int n);

uint8_t SetArg(NativeCall &c, int n);
void SetSetResult(NativeCall &c, uint64_t bits);

// Raises the exception an image load or save failed with.
void Check(NativeCall &c, const IoResult &r);
// "Cannot assign a TStringList to a TFont", as Delphi's TPersistent says it.
[[noreturn]] void RaiseAssignError(NativeCall &c, const Value &source, const QString &targetClass);

} // namespace pscript::gfx
