#pragma once
// Host objects as host units handle them: what a script object is, wrapping a native object (owned,
// borrowed or shared), and the checked native object behind a call's Self or argument.
//
//   auto *cls = eng.registerClass("TNameList", "TObject");
//   eng.registerConstructor(cls, "constructor Create;", [](NativeCall &c) {
//       c.result() = wrapOwned(c.constructedClass(), new NameList);   // deleted at Free or run end
//   });
//   eng.registerMethod(cls, "function Count: Integer;", [](NativeCall &c) { c.setInt(self<NameList>(c)->count()); });
//
// self<T>() raises "Access violation" (EAccessViolation) for a freed object, for a borrowed object
// whose owner is gone, and for an object that wraps no T.
#include "NativeCall.h"
#include <QStringView>
#include <memory>
#include <typeinfo>

namespace pscript {

struct ClassInfo;

// ---- what a script object is ----
// The class of the object in v (nullptr for nil and for values that are no object).
ClassInfo *classOf(const Value &v);
// The class's name; "nil" for nullptr.
QString className(const ClassInfo *cls);
QString classNameOf(const Value &v);
// Whether cls is `ancestor` or descends from it (by class, or by name ignoring case).
bool inheritsFrom(const ClassInfo *cls, const ClassInfo *ancestor);
bool inheritsFrom(const ClassInfo *cls, QStringView ancestorName);
bool isA(const Value &v, const ClassInfo *cls);
// The native object of a live host object of class `ancestorName` or a descendant; nullptr otherwise.
void *nativeOfClass(const Value &v, QStringView ancestorName);

// ---- wrapping ----
namespace detail {
Value wrap(ClassInfo *cls, void *native, const std::type_info *type, std::function<void(void *)> release,
           std::weak_ptr<const void> owner, bool watchOwner);
void *checkedNative(NativeCall &c, int n, const std::type_info &type, const ClassInfo *cls, bool nilAllowed);
} // namespace detail

// The script owns it: deleted at the script's Free, with its last reference or at the end of the run.
template <class T> Value wrapOwned(ClassInfo *cls, T *native)
{
    return detail::wrap(cls, native, &typeid(T), [](void *p) { delete static_cast<T *>(p); }, {}, false);
}
// The host owns it (a member handed out by a property). With an owner, calls after the owner is gone
// raise "Access violation" instead of reaching freed memory.
template <class T> Value wrapBorrowed(ClassInfo *cls, T *native, std::weak_ptr<const void> owner = {})
{
    const bool watch = !owner.expired();
    return detail::wrap(cls, native, &typeid(T), {}, std::move(owner), watch);
}
// Shared with the host: the script object keeps `native` alive while it lives.
template <class T> Value wrapShared(ClassInfo *cls, std::shared_ptr<T> native)
{
    T *p = native.get();
    return detail::wrap(cls, p, &typeid(T), [keep = std::move(native)](void *) mutable { keep.reset(); }, {}, false);
}

// What sub-objects handed out by the object in v watch (the owner argument of wrapBorrowed): expires
// when v's native object goes, whether the script frees an object it owns or the owner of a borrowed
// one goes. Empty (nothing to watch) for nil and for objects the host keeps for good.
std::weak_ptr<const void> lifetimeOf(const Value &v);

// ---- the native object of a call ----
// Self (argument 0) of a host method or property as T; never nullptr.
template <class T> T *self(NativeCall &c) { return static_cast<T *>(detail::checkedNative(c, 0, typeid(T), nullptr, false)); }
// Argument n as T when it is an object of `cls` (or a descendant); nullptr for nil. Another class
// raises EInvalidCast.
template <class T> T *argObject(NativeCall &c, int n, const ClassInfo *cls = nullptr)
{
    return static_cast<T *>(detail::checkedNative(c, n, typeid(T), cls, true));
}

} // namespace pscript
