/*
 * Links script values to the native host objects behind them. The queries share one lookup that
 * yields a value's script object or nullptr, so nil and plain values end as nullptr, false or
 * "nil". Wrapping stores the native type and, for a watched borrowed object, a weak reference to
 * its owner; checked access later tests both before it returns the pointer.
 */
#include "HostObjects.h"
#include "Runtime_p.h"
#include "ScriptEngine.h"

namespace pscript {

namespace {
ObjectObj *objectIn(const Value &v)
{
    const Value *cell = const_cast<Value &>(v).deref();
    // Other heap values, such as arrays, share VT::Heap, so the dynamic_cast sorts them out.
    return cell->t == VT::Heap && cell->h ? dynamic_cast<ObjectObj *>(cell->h) : nullptr;
}
[[noreturn]] void accessViolation(NativeCall &c, const QString &why)
{
    c.raise(QStringLiteral("Access violation: ") + why, QStringLiteral("EAccessViolation"));
}
} // namespace

ClassInfo *classOf(const Value &v)
{
    ObjectObj *o = objectIn(v);
    return o ? o->cls : nullptr;
}

QString className(const ClassInfo *cls) { return cls ? cls->name : QStringLiteral("nil"); }

QString classNameOf(const Value &v) { return className(classOf(v)); }

bool inheritsFrom(const ClassInfo *cls, const ClassInfo *ancestor) { return cls && ancestor && cls->inheritsFrom(ancestor); }

bool inheritsFrom(const ClassInfo *cls, QStringView ancestorName)
{
    for (const ClassInfo *k = cls; k; k = k->parent)
        if (QStringView(k->name).compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isA(const Value &v, const ClassInfo *cls) { return inheritsFrom(classOf(v), cls); }

void *nativeOfClass(const Value &v, QStringView ancestorName)
{
    ObjectObj *o = objectIn(v);
    if (!o || !o->native || o->freed || o->ownerGone()) return nullptr;
    return inheritsFrom(o->cls, ancestorName) ? o->native : nullptr;
}

std::weak_ptr<const void> lifetimeOf(const Value &v)
{
    ObjectObj *o = objectIn(v);
    if (!o || !o->native || o->freed) return {};
    if (!o->release) return o->watchOwner ? o->owner : std::weak_ptr<const void>();   // lives as long as its owner
    // The token is made on first request and then reused, so sub-objects of one object watch the
    // same lifetime.
    if (!o->alive) o->alive = std::make_shared<int>(0);
    return o->alive;
}

namespace detail {

Value wrap(ClassInfo *cls, void *native, const std::type_info *type, std::function<void(void *)> release,
           std::weak_ptr<const void> owner, bool watchOwner)
{
    Value v = ScriptEngine::wrapObject(cls, native, std::move(release));
    if (ObjectObj *o = objectIn(v)) {
        o->nativeType = type;
        if (watchOwner) {
            o->owner = std::move(owner);
            o->watchOwner = true;
        }
    }
    return v;
}

void *checkedNative(NativeCall &c, int n, const std::type_info &type, const ClassInfo *cls, bool nilAllowed)
{
    const Value &v = c.arg(n);
    ObjectObj *o = objectIn(v);
    if (!o) {
        // Nil is a heap value without an object; an integer passed here still raises, even when
        // nil is allowed.
        if (nilAllowed && v.t == VT::Heap && !v.h) return nullptr;
        accessViolation(c, QStringLiteral("no object"));
    }
    if (cls && !inheritsFrom(o->cls, cls)) c.raise(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    if (o->freed) accessViolation(c, QStringLiteral("the object was freed"));
    if (o->ownerGone()) accessViolation(c, QStringLiteral("the object's owner was freed"));
    if (!o->native) accessViolation(c, QStringLiteral("the object was not made by its own class's constructor"));
    // The types must match exactly, because a void pointer cast to a different T, even a base
    // class, could point to the wrong place. Objects without a recorded type skip this test.
    if (o->nativeType && *o->nativeType != type) accessViolation(c, QStringLiteral("the object is no %1").arg(className(o->cls)));
    return o->native;
}

} // namespace detail

} // namespace pscript
